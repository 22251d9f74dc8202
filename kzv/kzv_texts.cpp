/*
 * Defines the eight-language text rows of the main window, the recordings editor and the restart
 * dialog, and registers them with the platform text lookup. Each row is an id followed by its
 * texts in the order German, English, Dutch, French, Italian, Polish, Spanish, Czech. The Form1
 * table covers the side-bar groups, the network, experts, tools, FTP and settings pages, and two
 * messages about exporting kzv_lang.csv. RegisterKzvTexts adds each table under its form name,
 * then calls the registration functions of the connect texts, the overwrite dialogs and the set
 * editor.
 */
#include "kzv/kzv_texts.h"

#include "kzv/channels/set_edit_texts.h"
#include "kzv/connect_texts.h"
#include "kzv/remote/small_ftp_dialogs.h"
#include "platform/i18n.h"

using platform::TextRow;

namespace {

// Languages: Deutsch, English, Nederlands, Français, Italiano, Polski, Español, Čeština.
const TextRow form1Texts[] = {
    {"Form1.Beenden", {"Beenden", "Exit", "Afsluiten", "Quitter", "Esci", "Zakończ", "Salir", "Konec"}},
    {"Form1.ShowSVDRP", {"Guidedesk starten", "Start Guidedesk", "Guidedesk starten", "Lancer Guidedesk", "Avvia Guidedesk", "Uruchom Guidedesk", "Iniciar Guidedesk", "Spustit Guidedesk"}},
    {"Form1.ShowTunerview", {"Tunerview starten", "Start Tunerview", "Tunerview starten", "Lancer Tunerview", "Avvia Tunerview", "Uruchom Tunerview", "Iniciar Tunerview", "Spustit Tunerview"}},
    {"Form1.ShowWI", {"Web-Interface öffnen", "Open web interface", "Webinterface openen", "Ouvrir l'interface web", "Apri l'interfaccia web", "Otwórz interfejs WWW", "Abrir la interfaz web", "Otevřít webové rozhraní"}},
    {"Form1.Group0", {"Konfiguration", "Configuration", "Configuratie", "Configuration", "Configurazione", "Konfiguracja", "Configuración", "Konfigurace"}},
    {"Form1.Group1", {"Tools", "Tools", "Tools", "Outils", "Strumenti", "Narzędzia", "Herramientas", "Nástroje"}},
    {"Form1.Group2", {"Telnet", "Telnet", "Telnet", "Telnet", "Telnet", "Telnet", "Telnet", "Telnet"}},
    {"Form1.Group3", {"FTP", "FTP", "FTP", "FTP", "FTP", "FTP", "FTP", "FTP"}},
    {"Form1.Group4", {"Settings", "Settings", "Instellingen", "Paramètres", "Impostazioni", "Ustawienia", "Ajustes", "Nastavení"}},
    // Netzwerk page
    {"Form1.LanTypeBox", {"Verbindungsart", "Connection type", "Verbindingstype", "Type de connexion", "Tipo di connessione", "Typ połączenia", "Tipo de conexión", "Typ připojení"}},
    {"Form1.CfgV1", {"Direkt Crossover", "Direct crossover", "Direct crossover", "Direct (câble croisé)", "Diretto (crossover)", "Bezpośrednio (crossover)", "Directo (cruzado)", "Přímo (křížený kabel)"}},
    {"Form1.CfgV2", {"Switch / Hub", "Switch / hub", "Switch / hub", "Switch / hub", "Switch / hub", "Switch / hub", "Switch / hub", "Switch / hub"}},
    {"Form1.CfgV3", {"Router", "Router", "Router", "Routeur", "Router", "Router", "Router", "Router"}},
    {"Form1.NoCheck", {"Kein Test (Ping)", "No test (ping)", "Geen test (ping)", "Pas de test (ping)", "Nessun test (ping)", "Bez testu (ping)", "Sin prueba (ping)", "Bez testu (ping)"}},
    {"Form1.LabelBoxIP", {"Receiver-Adresse:", "Receiver address:", "Receiveradres:", "Adresse du récepteur :", "Indirizzo del ricevitore:", "Adres odbiornika:", "Dirección del receptor:", "Adresa přijímače:"}},
    {"Form1.LabelRouterIP", {"Router-Adresse:", "Router address:", "Routeradres:", "Adresse du routeur :", "Indirizzo del router:", "Adres routera:", "Dirección del router:", "Adresa routeru:"}},
    {"Form1.LabelLocalIP", {"PC-Adresse:", "PC address:", "PC-adres:", "Adresse du PC :", "Indirizzo del PC:", "Adres komputera:", "Dirección del PC:", "Adresa PC:"}},
    {"Form1.TelnetLoginBox", {"Telnet-Login", "Telnet login", "Telnet-login", "Connexion Telnet", "Accesso Telnet", "Logowanie Telnet", "Acceso Telnet", "Přihlášení Telnet"}},
    {"Form1.FtpLoginBox", {"FTP-Login", "FTP login", "FTP-login", "Connexion FTP", "Accesso FTP", "Logowanie FTP", "Acceso FTP", "Přihlášení FTP"}},
    {"Form1.LabelUser", {"Benutzer:", "User:", "Gebruiker:", "Utilisateur :", "Utente:", "Użytkownik:", "Usuario:", "Uživatel:"}},
    {"Form1.LabelPassword", {"Passwort:", "Password:", "Wachtwoord:", "Mot de passe :", "Password:", "Hasło:", "Contraseña:", "Heslo:"}},
    {"Form1.CfgLangLabel", {"Sprache:", "Language:", "Taal:", "Langue :", "Lingua:", "Język:", "Idioma:", "Jazyk:"}},
    {"Form1.CfgLangLabelHint", {"Doppelklick: alle Übersetzungen nach kzv_lang.csv exportieren", "Double click: export all translations to kzv_lang.csv", "Dubbelklik: alle vertalingen naar kzv_lang.csv exporteren", "Double-clic : exporter toutes les traductions vers kzv_lang.csv", "Doppio clic: esporta tutte le traduzioni in kzv_lang.csv", "Dwuklik: eksportuj wszystkie tłumaczenia do kzv_lang.csv", "Doble clic: exportar todas las traducciones a kzv_lang.csv", "Dvojklik: exportovat všechny překlady do kzv_lang.csv"}},
    // Experts page
    {"Form1.PathsBox", {"Receiver-Pfade", "Receiver paths", "Receiverpaden", "Chemins du récepteur", "Percorsi del ricevitore", "Ścieżki odbiornika", "Rutas del receptor", "Cesty přijímače"}},
    {"Form1.CfgAuto", {"Autoconfig", "Autoconfig", "Autoconfig", "Configuration automatique", "Configurazione automatica", "Autokonfiguracja", "Configuración automática", "Automatická konfigurace"}},
    {"Form1.LabelPathRecordings", {"Aufnahmen:", "Recordings:", "Opnamen:", "Enregistrements :", "Registrazioni:", "Nagrania:", "Grabaciones:", "Nahrávky:"}},
    {"Form1.LabelPathSettings", {"Einstellungen:", "Settings:", "Instellingen:", "Paramètres :", "Impostazioni:", "Ustawienia:", "Ajustes:", "Nastavení:"}},
    {"Form1.LabelPathChannels", {"Kanallisten:", "Channel lists:", "Zenderlijsten:", "Listes de chaînes :", "Liste dei canali:", "Listy kanałów:", "Listas de canales:", "Seznamy kanálů:"}},
    {"Form1.LabelPathMovies", {"Filme:", "Movies:", "Films:", "Films :", "Film:", "Filmy:", "Películas:", "Filmy:"}},
    {"Form1.LabelPathMusic", {"Musik:", "Music:", "Muziek:", "Musique :", "Musica:", "Muzyka:", "Música:", "Hudba:"}},
    {"Form1.PortsBox", {"Ports", "Ports", "Poorten", "Ports", "Porte", "Porty", "Puertos", "Porty"}},
    {"Form1.LabelWebPort", {"Web-Port:", "Web port:", "Webpoort:", "Port web :", "Porta web:", "Port WWW:", "Puerto web:", "Webový port:"}},
    {"Form1.LabelSvdrpPort", {"SVDRP-Port:", "SVDRP port:", "SVDRP-poort:", "Port SVDRP :", "Porta SVDRP:", "Port SVDRP:", "Puerto SVDRP:", "Port SVDRP:"}},
    {"Form1.BrowserBox", {"Web-Interface", "Web interface", "Webinterface", "Interface web", "Interfaccia web", "Interfejs WWW", "Interfaz web", "Webové rozhraní"}},
    {"Form1.Browser1", {"System-Browser", "System browser", "Systeembrowser", "Navigateur du système", "Browser di sistema", "Przeglądarka systemowa", "Navegador del sistema", "Systémový prohlížeč"}},
    {"Form1.Browser2", {"Interner Browser", "Internal browser", "Interne browser", "Navigateur interne", "Browser interno", "Przeglądarka wewnętrzna", "Navegador interno", "Vestavěný prohlížeč"}},
    {"Form1.HTTPLogin", {"Login in der Web-Adresse", "Login in the web address", "Login in het webadres", "Identifiants dans l'adresse web", "Accesso nell'indirizzo web", "Login w adresie WWW", "Acceso en la dirección web", "Přihlášení v adrese webu"}},
    {"Form1.FtpBox", {"FTP", "FTP", "FTP", "FTP", "FTP", "FTP", "FTP", "FTP"}},
    {"Form1.FTPPassive", {"Passiv", "Passive", "Passief", "Passif", "Passivo", "Pasywny", "Pasivo", "Pasivní"}},
    {"Form1.FTPActive", {"Aktiv", "Active", "Actief", "Actif", "Attivo", "Aktywny", "Activo", "Aktivní"}},
    {"Form1.FTPHold", {"FTP Verbindung halten", "Keep FTP connection", "FTP-verbinding vasthouden", "Maintenir la connexion FTP", "Mantieni la connessione FTP", "Utrzymuj połączenie FTP", "Mantener la conexión FTP", "Udržovat spojení FTP"}},
    {"Form1.CfgShowHidden", {"Versteckte Dateien zeigen", "Show hidden files", "Verborgen bestanden tonen", "Afficher les fichiers cachés", "Mostra i file nascosti", "Pokaż ukryte pliki", "Mostrar archivos ocultos", "Zobrazit skryté soubory"}},
    {"Form1.CfgMoveAllowed", {"Lokales Verschieben erlauben", "Allow local moving", "Lokaal verplaatsen toestaan", "Autoriser le déplacement local", "Consenti lo spostamento locale", "Zezwalaj na przenoszenie lokalne", "Permitir mover en local", "Povolit místní přesun"}},
    {"Form1.IsUTF8", {"Zeichensatz UTF-8:", "Character set UTF-8:", "Tekenset UTF-8:", "Jeu de caractères UTF-8 :", "Set di caratteri UTF-8:", "Zestaw znaków UTF-8:", "Juego de caracteres UTF-8:", "Znaková sada UTF-8:"}},
    {"Form1.LabelDelayUp", {"Paketpause Upload (ms):", "Packet delay upload (ms):", "Pakketpauze upload (ms):", "Pause entre paquets, envoi (ms) :", "Pausa tra pacchetti, upload (ms):", "Przerwa między pakietami, wysyłanie (ms):", "Pausa entre paquetes, subida (ms):", "Prodleva paketů, odesílání (ms):"}},
    {"Form1.LabelDelayDown", {"Paketpause Download (ms):", "Packet delay download (ms):", "Pakketpauze download (ms):", "Pause entre paquets, réception (ms) :", "Pausa tra pacchetti, download (ms):", "Przerwa między pakietami, pobieranie (ms):", "Pausa entre paquetes, descarga (ms):", "Prodleva paketů, stahování (ms):"}},
    {"Form1.DrivesBox", {"Ausstattung des Receivers", "Receiver equipment", "Uitrusting van de receiver", "Équipement du récepteur", "Dotazione del ricevitore", "Wyposażenie odbiornika", "Equipamiento del receptor", "Vybavení přijímače"}},
    {"Form1.CfgHDD", {"Festplatte", "Hard disk", "Harde schijf", "Disque dur", "Disco rigido", "Dysk twardy", "Disco duro", "Pevný disk"}},
    {"Form1.CfgCF", {"CardFlash", "CardFlash", "CardFlash", "CardFlash", "CardFlash", "CardFlash", "CardFlash", "CardFlash"}},
    {"Form1.CfgUSB", {"USB-Stick", "USB stick", "USB-stick", "Clé USB", "Chiavetta USB", "Pamięć USB", "Memoria USB", "USB flash disk"}},
    {"Form1.CfgSaveSize", {"Fenstergröße speichern", "Save window size", "Venstergrootte opslaan", "Enregistrer la taille de la fenêtre", "Salva le dimensioni della finestra", "Zapisz rozmiar okna", "Guardar el tamaño de la ventana", "Uložit velikost okna"}},
    // Tools, FTP and Settings pages
    {"Form1.TimerAktiv", {"Timer aktiv", "Timer active", "Timer actief", "Minuterie active", "Timer attivo", "Timer aktywny", "Temporizador activo", "Časovač aktivní"}},
    {"Form1.HTTP_Proxy", {"HTTP-Proxy verwenden", "Use HTTP proxy", "HTTP-proxy gebruiken", "Utiliser un proxy HTTP", "Usa un proxy HTTP", "Użyj proxy HTTP", "Usar proxy HTTP", "Použít proxy HTTP"}},
    {"Form1.LabelMoviePath", {"Download-Ordner:", "Download folder:", "Downloadmap:", "Dossier de téléchargement :", "Cartella di download:", "Folder pobierania:", "Carpeta de descarga:", "Složka pro stahování:"}},
    {"Form1.RememberFolder", {"Verzeichnis merken", "Remember folder", "Map onthouden", "Mémoriser le dossier", "Memorizza la cartella", "Zapamiętaj folder", "Recordar carpeta", "Zapamatovat složku"}},
    // messages
    {"LangExported", {"Die Sprachdatei kzv_lang.csv wurde erstellt.", "The language file kzv_lang.csv has been created.", "Het taalbestand kzv_lang.csv is aangemaakt.", "Le fichier de langues kzv_lang.csv a été créé.", "Il file delle lingue kzv_lang.csv è stato creato.", "Plik językowy kzv_lang.csv został utworzony.", "Se ha creado el archivo de idiomas kzv_lang.csv.", "Jazykový soubor kzv_lang.csv byl vytvořen."}},
    {"LangExportFailed", {"Die Sprachdatei kzv_lang.csv konnte nicht geschrieben werden.", "The language file kzv_lang.csv could not be written.", "Het taalbestand kzv_lang.csv kon niet worden geschreven.", "Le fichier de langues kzv_lang.csv n'a pas pu être écrit.", "Impossibile scrivere il file delle lingue kzv_lang.csv.", "Nie można zapisać pliku językowego kzv_lang.csv.", "No se ha podido escribir el archivo de idiomas kzv_lang.csv.", "Jazykový soubor kzv_lang.csv nelze zapsat."}},
};

// Rows for the recordings editor; every id carries the RecEditDlg prefix that TRecEditDlg binds
// to. The list's ID column header has no row here.
const TextRow recEditTexts[] = {
    {"RecEditDlg.Caption", {"Recordings Editor", "Recordings Editor", "Opnamen bewerken", "Éditeur d'enregistrements", "Editor delle registrazioni", "Edytor nagrań", "Editor de grabaciones", "Editor nahrávek"}},
    {"RecEditDlg.ColumnTitle", {"Filmtitel", "Movie title", "Filmtitel", "Titre du film", "Titolo del film", "Tytuł filmu", "Título de la película", "Název filmu"}},
    {"RecEditDlg.Rename", {"Umbenennen", "Rename", "Hernoemen", "Renommer", "Rinomina", "Zmień nazwę", "Renombrar", "Přejmenovat"}},
    {"RecEditDlg.Delete", {"Löschen", "Delete", "Verwijderen", "Supprimer", "Elimina", "Usuń", "Eliminar", "Smazat"}},
    {"RecEditDlg.RenameFiles", {"Dateien mit umbenennen", "Rename the files too", "Ook de bestanden hernoemen", "Renommer aussi les fichiers", "Rinomina anche i file", "Zmień też nazwy plików", "Renombrar también los archivos", "Přejmenovat i soubory"}},
    {"RecEditDlg.Cancel", {"Abbruch", "Cancel", "Annuleren", "Annuler", "Annulla", "Anuluj", "Cancelar", "Zrušit"}},
    {"RecEditDlg.Save", {"Sichern und Fertig", "Save and finish", "Opslaan en klaar", "Enregistrer et terminer", "Salva e termina", "Zapisz i zakończ", "Guardar y terminar", "Uložit a dokončit"}},
};

// Rows for the restart dialog's caption, its three choices and Cancel. The OK button's text is not
// among them.
const TextRow restartTexts[] = {
    {"RestartDlg.Caption", {"Neustart", "Restart", "Herstarten", "Redémarrage", "Riavvio", "Ponowne uruchomienie", "Reinicio", "Restart"}},
    {"RestartDlg.ReconnectAuto", {"Automatisch neu verbinden", "Reconnect automatically", "Automatisch opnieuw verbinden", "Reconnecter automatiquement", "Riconnetti automaticamente", "Połącz ponownie automatycznie", "Reconectar automáticamente", "Znovu připojit automaticky"}},
    {"RestartDlg.ReconnectManual", {"Von Hand neu verbinden", "Reconnect by hand", "Handmatig opnieuw verbinden", "Reconnecter manuellement", "Riconnetti manualmente", "Połącz ponownie ręcznie", "Reconectar manualmente", "Znovu připojit ručně"}},
    {"RestartDlg.LeaveProgram", {"Programm beenden", "Leave the program", "Programma afsluiten", "Quitter le programme", "Esci dal programma", "Zamknij program", "Salir del programa", "Ukončit program"}},
    {"RestartDlg.Cancel", {"Abbrechen", "Cancel", "Annuleren", "Annuler", "Annulla", "Anuluj", "Cancelar", "Zrušit"}},
};

} // namespace

// main calls this before CreateForms, so these tables are registered before any form is built.
void RegisterKzvTexts()
{
    // Most ids in form1Texts start with this form name; the two message ids LangExported and
    // LangExportFailed do not.
    platform::RegisterTexts(QStringLiteral("Form1"), form1Texts);
    platform::RegisterTexts(QStringLiteral("RecEditDlg"), recEditTexts);
    platform::RegisterTexts(QStringLiteral("RestartDlg"), restartTexts);
    // The connect texts and the two dialog tables below come from their own files and are
    // registered through their own functions.
    RegisterConnectTexts();
    // the dialogs' tables too, so the check of every language and the
    // export cover the whole program whichever forms exist yet
    RegisterOverwriteTexts();
    RegisterSetEditTexts();
}
