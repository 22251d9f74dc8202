/*
 * Registers two translation tables with the platform text registry: the connect table holds the
 * network page's search and reconnect captions and the status messages of the connect sequence,
 * and the scan table holds the address-scan dialog's caption, column headers, buttons and error
 * texts. Each TextRow pairs a text id with eight strings in the column order named in the
 * languages comment, so a new language or a reordering has to touch every row. Rows whose text is
 * the same in every language, such as "Ping (ms)" and "TTL", still carry all eight columns.
 */
#include "kzv/connect_texts.h"

#include "platform/i18n.h"

using platform::TextRow;

namespace {

// Languages: Deutsch, English, Nederlands, Français, Italiano, Polski, Español, Čeština.
const TextRow connectTexts[] = {
    {"Form1.CfgReconnect", {"Reconnect", "Reconnect", "Reconnect", "Reconnect", "Reconnect", "Reconnect", "Reconnect", "Reconnect"}},
    {"Form1.CfgSuche", {"Suchen", "Search", "Zoeken", "Chercher", "Cerca", "Szukaj", "Buscar", "Hledat"}},
    {"Form1.CfgTitel1", {"Dieser Computer", "This computer", "Deze computer", "Cet ordinateur", "Questo computer", "Ten komputer", "Este ordenador", "Tento počítač"}},
    {"Form1.CfgTitel2", {"Corvion", "Corvion", "Corvion", "Corvion", "Corvion", "Corvion", "Corvion", "Corvion"}},
    {"CheckLan", {"Prüfe Netzwerk...", "Checking network...", "Netwerk controleren...", "Vérification du réseau...", "Verifica della rete...", "Sprawdzanie sieci...", "Comprobando la red...", "Kontrola sítě..."}},
    {"LanOK", {"Netzwerk OK", "Network OK", "Netwerk OK", "Réseau OK", "Rete OK", "Sieć OK", "Red OK", "Síť OK"}},
    {"LanNotOK", {"Netzwerk nicht ok!", "Network not ok!", "Netwerk niet ok!", "Réseau pas ok !", "Rete non ok!", "Sieć nie działa!", "¡Red no ok!", "Síť není v pořádku!"}},
    {"ReconLan", {"IP-Adresse Router prüfen!", "Check Router-IP!", "IP-adres router controleren!", "Vérifier l'IP du routeur !", "Controllare l'IP del router!", "Sprawdź IP routera!", "¡Compruebe la IP del router!", "Zkontrolujte IP routeru!"}},
    {"ReconDream", {"IP-Adresse Corvion prüfen!", "Check Corvion-IP!", "IP-adres Corvion controleren!", "Vérifier l'IP du Corvion !", "Controllare l'IP del Corvion!", "Sprawdź IP Corviona!", "¡Compruebe la IP del Corvion!", "Zkontrolujte IP Corvionu!"}},
    {"NoIP", {"Keine IP-Adresse für die Corvion eingetragen!", "Corvion has no IP-Address!", "Geen IP-adres voor de Corvion ingevuld!", "Aucune adresse IP saisie pour le Corvion !", "Nessun indirizzo IP inserito per il Corvion!", "Nie podano adresu IP Corviona!", "¡No se ha introducido ninguna IP para el Corvion!", "Pro Corvion není zadána IP adresa!"}},
    {"NoIcmp", {"Ping ist auf diesem System nicht erlaubt; der Receiver wird ohne Ping geprüft.", "Ping is not permitted on this system; the receiver is checked without ping.", "Ping is op dit systeem niet toegestaan; de receiver wordt zonder ping gecontroleerd.", "Le ping n'est pas autorisé sur ce système ; le récepteur est vérifié sans ping.", "Il ping non è consentito su questo sistema; il ricevitore viene verificato senza ping.", "Ping jest w tym systemie niedozwolony; odbiornik jest sprawdzany bez pingu.", "El ping no está permitido en este sistema; el receptor se comprueba sin ping.", "Ping není v tomto systému povolen; přijímač se ověří bez pingu."}},
};

// Ids here are either bare dialog texts or carry the "SucheIPDlg." prefix of the dialog's
// controls. The two-line messages embed "\n", so the line break sits inside the translated text
// and not in the caller. "WinCaption" ends in a space in every column, and that space is part of
// the stored text. Keep each row at eight entries in the same language order as the connect table.
const TextRow sucheTexts[] = {
    {"Suche", {"Suche", "Search", "Zoeken", "Recherche", "Cerca", "Szukaj", "Buscar", "Hledat"}},
    {"Abbruch", {"Abbruch", "Cancel", "Afbreken", "Annuler", "Annulla", "Przerwij", "Cancelar", "Přerušit"}},
    {"WinCaption", {"IP Adresse suchen ", "Search for IP address ", "IP-adres zoeken ", "Rechercher une adresse IP ", "Cerca indirizzo IP ", "Szukaj adresu IP ", "Buscar dirección IP ", "Hledat IP adresu "}},
    {"NoLocalIP", {"Keine Locale IP-Adresse gefunden!\nNetzwerk-Konfiguration überprüfen.", "Local IP address not found.\nPlease check Your lan configuration.", "Geen lokaal IP-adres gevonden.\nControleer de netwerkconfiguratie.", "Adresse IP locale introuvable.\nVérifiez la configuration réseau.", "Indirizzo IP locale non trovato.\nControllare la configurazione di rete.", "Nie znaleziono lokalnego adresu IP.\nSprawdź konfigurację sieci.", "No se encontró la dirección IP local.\nCompruebe la configuración de red.", "Místní IP adresa nenalezena.\nZkontrolujte nastavení sítě."}},
    {"NoIcmpScan", {"Ping ist auf diesem System nicht erlaubt, die Suche ist nicht möglich.", "Ping is not permitted on this system, so the search cannot run.", "Ping is op dit systeem niet toegestaan, zoeken is niet mogelijk.", "Le ping n'est pas autorisé sur ce système, la recherche est impossible.", "Il ping non è consentito su questo sistema, la ricerca non è possibile.", "Ping jest w tym systemie niedozwolony, wyszukiwanie jest niemożliwe.", "El ping no está permitido en este sistema; la búsqueda no es posible.", "Ping není v tomto systému povolen, hledání nelze provést."}},
    {"SucheIPDlg.Caption", {"IP Adressen suchen", "Search IP addresses", "IP-adressen zoeken", "Rechercher des adresses IP", "Cerca indirizzi IP", "Szukaj adresów IP", "Buscar direcciones IP", "Hledat IP adresy"}},
    {"SucheIPDlg.EasterEgg", {"Adressraum", "Address range", "Adresbereik", "Plage d'adresses", "Intervallo di indirizzi", "Zakres adresów", "Rango de direcciones", "Rozsah adres"}},
    {"SucheIPDlg.Label3", {"bis", "to", "tot", "à", "a", "do", "a", "až"}},
    {"SucheIPDlg.TabelleHint", {"Doppelklick zum übernehmen", "Double click to accept", "Dubbelklik om over te nemen", "Double-cliquer pour accepter", "Doppio clic per accettare", "Kliknij dwukrotnie, aby przyjąć", "Doble clic para aceptar", "Dvojklikem převzít"}},
    {"SucheIPDlg.ColAddress", {"IP-Adresse", "IP address", "IP-adres", "Adresse IP", "Indirizzo IP", "Adres IP", "Dirección IP", "IP adresa"}},
    {"SucheIPDlg.ColPing", {"Ping (ms)", "Ping (ms)", "Ping (ms)", "Ping (ms)", "Ping (ms)", "Ping (ms)", "Ping (ms)", "Ping (ms)"}},
    {"SucheIPDlg.ColTtl", {"TTL", "TTL", "TTL", "TTL", "TTL", "TTL", "TTL", "TTL"}},
    {"SucheIPDlg.ColName", {"Name", "Name", "Naam", "Nom", "Nome", "Nazwa", "Nombre", "Název"}},
    {"SucheIPDlg.OKBtn", {"Übernehmen", "Accept", "Overnemen", "Accepter", "Accetta", "Przyjmij", "Aceptar", "Převzít"}},
    {"SucheIPDlg.CancelBtn", {"Abbrechen", "Cancel", "Annuleren", "Annuler", "Annulla", "Anuluj", "Cancelar", "Zrušit"}},
};

} // namespace

// Each table goes under its own group name, "Connect" or "SucheIPDlg", so an id in one group stays
// separate from the same id in the other.
void RegisterConnectTexts()
{
    platform::RegisterTexts(QStringLiteral("Connect"), connectTexts);
    platform::RegisterTexts(QStringLiteral("SucheIPDlg"), sucheTexts);
}
