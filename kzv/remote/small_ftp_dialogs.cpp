/*
 * Builds the three small FTP dialogs in code and wires their buttons. The overwrite dialog takes
 * its captions from a registered text table and sets them again when the language changes; each
 * showing resets Answer and picks the delete or overwrite message from DeleteMode, and each of its
 * buttons stores an answer and closes with Accepted. The permission editor keeps ModeText and the
 * nine check boxes in step in both directions: showing it or pressing a preset fills the boxes
 * from the text, and a box click rebuilds the text from the boxes. The link dialog clears both
 * edits on each showing and accepts only when both hold text.
 */
#include "kzv/remote/small_ftp_dialogs.h"

#include "kzv/components/ma_edit_ex.h"
#include "platform/i18n.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::TextRow;

namespace {

// Deutsch, English, Nederlands, Français, Italiano, Polski, Español, Čeština.
const TextRow overwriteTexts[] = {
    {"OverwriteDlg.Caption", {"Datei Operation", "File Operations", "Bestandsbewerking", "Opérations sur fichier", "Operazioni sui file", "Operacje na plikach", "Operaciones de archivo", "Operace se souborem"}},
    {"OverwriteDlg.OKBtn", {"&Ja", "&Yes", "&Ja", "&Oui", "&Sì", "&Tak", "&Sí", "&Ano"}},
    {"OverwriteDlg.AlleBtn", {"&Alle", "&All", "&Alle", "&Tous", "&Tutti", "&Wszystkie", "&Todos", "&Vše"}},
    {"OverwriteDlg.CancelBtn", {"&Nein", "&No", "&Nee", "&Non", "&No", "&Nie", "&No", "&Ne"}},
    {"OverwriteDlg.Label1", {"Datei:", "File:", "Bestand:", "Fichier :", "File:", "Plik:", "Archivo:", "Soubor:"}},
    {"WillOverwrite", {"existiert bereits!  Überschreiben?", "already exists!  Overwrite?", "bestaat al!  Overschrijven?", "existe déjà !  Écraser ?", "esiste già!  Sovrascrivere?", "już istnieje!  Zastąpić?", "¡ya existe!  ¿Sobrescribir?", "již existuje!  Přepsat?"}},
    {"WillDelete", {"wird gelöscht!  Sind Sie sicher?", "will be deleted!  Are You shure?", "wordt verwijderd!  Weet u het zeker?", "sera supprimé !  Êtes-vous sûr ?", "verrà eliminato!  Sei sicuro?", "zostanie usunięty!  Czy na pewno?", "¡será eliminado!  ¿Está seguro?", "bude smazán!  Jste si jisti?"}},
};


// autoDefault is off, so focusing one of these buttons does not make it the Enter button; only a
// button marked default (OK) reacts to Enter.
QPushButton *Button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The texts are registered under the "OverwriteDlg" group; the constructor calls this before
// applyTexts, so the ids it looks up exist.
void RegisterOverwriteTexts()
{
    platform::RegisterTexts(QStringLiteral("OverwriteDlg"), overwriteTexts);
}

// ------------------------------------------------------------- TOverwriteDlg

TOverwriteDlg::TOverwriteDlg(QWidget *parent) : QDialog(parent)
{
    // Must come before applyTexts below, which reads these ids.
    RegisterOverwriteTexts();
    setObjectName("OverwriteDlg");
    Label1 = new QLabel(this);
    Datei = new QLabel(this);
    Datei->setObjectName("Datei");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    OKBtn = Button(QString(), "OKBtn", this);
    // Enter therefore answers Yes (1).
    OKBtn->setDefault(true);
    AlleBtn = Button(QString(), "AlleBtn", this);
    CancelBtn = Button(QString(), "CancelBtn", this);
    connect(OKBtn, &QPushButton::clicked, this, &TOverwriteDlg::OKBtnClick);
    connect(AlleBtn, &QPushButton::clicked, this, &TOverwriteDlg::AlleBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOverwriteDlg::CancelBtnClick);
    // Esc and the close box answer No (Answer stays 0)
    auto *column = new QVBoxLayout(this);
    auto *name = new QHBoxLayout;
    name->addWidget(Label1);
    // Stretch 1 gives the file name label all the width left beside its caption.
    name->addWidget(Datei, 1);
    column->addLayout(name);
    column->addWidget(Label2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(AlleBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    applyTexts();
    // Captions follow a language switch while the dialog exists; Label2 is not set here because
    // its text depends on DeleteMode.
    connect(&platform::LanguageNotifier::instance(), &platform::LanguageNotifier::languageChanged, this,
            &TOverwriteDlg::applyTexts);
}

void TOverwriteDlg::applyTexts()
{
    setWindowTitle(platform::Text("OverwriteDlg.Caption"));
    OKBtn->setText(platform::Text("OverwriteDlg.OKBtn"));
    AlleBtn->setText(platform::Text("OverwriteDlg.AlleBtn"));
    CancelBtn->setText(platform::Text("OverwriteDlg.CancelBtn"));
    Label1->setText(platform::Text("OverwriteDlg.Label1"));
}

// FormShow runs before the base showEvent, so each exec of the reused dialog starts with Answer 0
// and the message that matches the current DeleteMode.
void TOverwriteDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TOverwriteDlg::FormShow()
{
    Answer = 0;
    Label2->setText(platform::Text(DeleteMode ? "WillDelete" : "WillOverwrite"));
}

// All three buttons close with Accepted, so exec's result does not tell Yes from No; callers read
// Answer.
void TOverwriteDlg::answer(int value)
{
    Answer = value;
    done(QDialog::Accepted);
}

void TOverwriteDlg::OKBtnClick() { answer(1); }
void TOverwriteDlg::AlleBtnClick() { answer(2); }
void TOverwriteDlg::CancelBtnClick() { answer(0); }

// ------------------------------------------------------------- TAttributeDlg

QString AttributeModeText(const QString &modeText)
{
    // Texts of three or more characters pass unchanged, so only their first three characters are
    // read as owner, group and other.
    if (modeText.isEmpty())
        return QStringLiteral("644");
    return modeText.size() < 3 ? modeText.rightJustified(3, QLatin1Char('0')) : modeText;
}

int ModeDigit(const QString &modeText, int column)
{
    // A column past the end of the text counts 0, so "7" read at column 2 gives 0.
    if (column < 0 || column >= modeText.size())
        return 0;
    // Any character outside '0'..'7' gives 0: '8' gives 8 and '-' a negative value, both rejected
    // by the range check.
    const int digit = modeText[column].unicode() - '0';
    return digit >= 0 && digit <= 7 ? digit : 0;
}

TAttributeDlg::TAttributeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("AttributeDlg");
    setWindowTitle(QStringLiteral("File Attribute"));
    auto *grid = new QGridLayout;
    const char *columns[] = {"Owner", "Group", "Other"};
    const char *rows[] = {"Read", "Write", "Execute"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(columns[c]), this), 0, c + 1);
    // Rows are the bit values 4, 2, 1 (read, write, execute) and columns owner, group, other; the
    // table holds the member slots so the loop fills A4 to C1.
    QCheckBox **boxes[3][3] = {{&A4, &B4, &C4}, {&A2, &B2, &C2}, {&A1, &B1, &C1}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[r]), this), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto *b = new QCheckBox(this);
            // The name is column letter plus bit value: row 1, column 2 gives "C2".
            b->setObjectName(QString(QChar('A' + c)) + QString::number(4 >> r));
            // Every box goes to A4Click, which rebuilds all three digits, not only the clicked
            // column.
            connect(b, &QCheckBox::clicked, this, &TAttributeDlg::A4Click);
            *boxes[r][c] = b;
            grid->addWidget(b, r + 1, c + 1);
        }
    }
    Panel1 = new QLabel(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setAlignment(Qt::AlignCenter);
    OKBtn = Button(QStringLiteral("OK"), "OKBtn", this);
    OKBtn->setDefault(true);
    CancelBtn = Button(QStringLiteral("Abbrechen"), "CancelBtn", this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    VA1 = Button(QStringLiteral("777"), "VA1", this);
    VA2 = Button(QStringLiteral("755"), "VA2", this);
    VA3 = Button(QStringLiteral("644"), "VA3", this);
    for (QPushButton *preset : {VA1, VA2, VA3}) {
        // The preset's value comes from its own caption: "755" gives 755.
        const int tag = preset->text().toInt();
        connect(preset, &QPushButton::clicked, this, [this, tag] { VA1Click(tag); });
    }
    auto *presets = new QHBoxLayout;
    for (QPushButton *b : {VA1, VA2, VA3})
        presets->addWidget(b);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Panel1, 1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(presets);
    column->addLayout(buttons);
}

// Maps a column (0 owner, 1 group, 2 other) and a bit value to its box; any bit other than 4 or 2
// picks the execute box.
QCheckBox *TAttributeDlg::box(int column, int bit) const
{
    QCheckBox *const table[3][3] = {{A4, A2, A1}, {B4, B2, B1}, {C4, C2, C1}};
    return table[column][bit == 4 ? 0 : bit == 2 ? 1 : 2];
}

void TAttributeDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TAttributeDlg::FormShow()
{
    // Padding first lets fillBoxes and A4Click rely on three columns. shownWith_ keeps the padded
    // text, so a row shown as "44" and confirmed untouched reports no change although ModeText now
    // reads "044".
    ModeText = AttributeModeText(ModeText);
    shownWith_ = ModeText;
    fillBoxes();
}

void TAttributeDlg::fillBoxes()
{
    // While Updating is true A4Click returns at once, so setting the boxes from the text cannot
    // rewrite the text halfway.
    Updating = true;
    for (int column = 0; column < 3; ++column)
        for (int bit : {4, 2, 1})
            box(column, bit)->setChecked(ModeDigit(ModeText, column) & bit);
    Panel1->setText(ModeText);
    Updating = false;
}

void TAttributeDlg::A4Click()
{
    if (Updating)
        return;
    // Each digit is the sum of the checked bits of its column: owner read, write and execute with
    // group read and execute gives "75" in the first two places.
    for (int column = 0; column < 3; ++column) {
        int digit = 0;
        for (int bit : {4, 2, 1})
            digit += box(column, bit)->isChecked() ? bit : 0;
        // Writes the character in place, which needs ModeText to have at least three characters,
        // as FormShow and VA1Click make sure.
        ModeText[column] = QChar('0' + digit);
    }
    Panel1->setText(ModeText);
}

void TAttributeDlg::VA1Click(int tag)
{
    // A three-digit preset passes AttributeModeText unchanged; only shorter texts would be padded.
    ModeText = QString::number(tag);
    ModeText = AttributeModeText(ModeText);
    fillBoxes();
}

// ------------------------------------------------------------- TSymlinkDlg

TSymlinkDlg::TSymlinkDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("SymlinkDlg");
    setWindowTitle(QStringLiteral("New Symlink"));
    Target = new TMAEditEx(this);
    Target->setObjectName("Target");
    Name = new TMAEditEx(this);
    Name->setObjectName("Name");
    OKBtn = Button(QStringLiteral("OK"), "OKBtn", this);
    CancelBtn = Button(QStringLiteral("Abbrechen"), "CancelBtn", this);
    connect(OKBtn, &QPushButton::clicked, this, &TSymlinkDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Target:"), Target);
    form->addRow(QStringLiteral("Name:"), Name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
}

void TSymlinkDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSymlinkDlg::FormShow()
{
    // Both fields start empty on each showing, with the cursor in Target.
    Target->clear();
    Name->clear();
    Target->setFocus();
}

void TSymlinkDlg::OKBtnClick()
{
    // Checks Target first, then Name: the first empty field gets focus and the dialog stays open;
    // accept runs only when both hold text.
    if (Target->text().isEmpty())
        Target->setFocus();
    else if (Name->text().isEmpty())
        Name->setFocus();
    else
        accept();
}
