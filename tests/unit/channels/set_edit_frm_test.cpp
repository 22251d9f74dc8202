/*
 * Drives the TSetEditFrm dialog against a temporary set folder. SetUp writes a channels.conf with
 * two groups and a sport.conf list, points KZV_HOME at a home folder, and fixes base folder, set
 * name, layout and edit mode before each test shows the form. Questions and notices go through
 * ScriptedPrompts, so a test scripts its answers in advance and reads the notices back. The tests
 * cover group and filter views, search, sorting, saving and failed saves, switching lists, new
 * list files, the clipboard on close, the page editors of a backup, an empty set, translations,
 * and opening a single file.
 */
#include "kzv/channels/set_edit_frm.h"

#include "platform/i18n.h"
#include "platform/prompts.h"
#include "temp_folder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include "kzv/components/ma_edit_ex.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The mixed-case polarisation, the "160+20" VPID and the '#' in a name must all survive an
// unedited save byte for byte.
const QByteArray channelsConf =
    ":Gruppe A\n"
    "Das Erste;ARD:11836:hC34:S19.2E:27500:101:102=deu:104:0:28106:1:1101:0\n"
    "Bayern 3;ARD:11836:HC34:S19.2E:27500:0:3011:0:0:28005:1:1101:0\n"
    "ZDF;ZDFvision:346000:C0M256:C:6900:160+20:120=deu:130:0:28006:0:0:0\n"
    ":@1 Gruppe B\n"
    "Sky#1;Sky:11797:hC34:S13E:27500:511:512:32:D05:10:133:2:0\n"
    "Radio ARD;ARD:11836:hC34:S19.2E:27500:0:3012:0:0:28009:1:1101:0\n";

class SetEditFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clipboard file ablage.kzv is written in this home folder, as the close test checks.
        qputenv("KZV_HOME", (dir.path() + "/home").toUtf8());
        QDir().mkpath(dir.file("home"));
        QDir().mkpath(dir.file("set/vdr/channels"));
        dir.write("set/vdr/channels.conf", channelsConf);
        dir.write("set/vdr/channels/sport.conf", ":Sport\nSport1;S:11000:h:S19.2E:22000:1:2:0:0:1:1:1:0\n");
        // These fields are set before show(), which reads them to load the set.
        form.BaseFolder = dir.file("set");
        form.SetName = "Aktuell";
        form.NewLayout = true;
        form.EditMode = EditWorkFolder;
    }
    void TearDown() override { qunsetenv("KZV_HOME"); }

    // Collects one column of every top-level row, in display order.
    static QStringList column(QTreeWidget *view, int col)
    {
        QStringList out;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            out << view->topLevelItem(i)->text(col);
        return out;
    }

    // Making a group current fills CList with that group's channels.
    void selectGroup(int row) { form.BList->setCurrentItem(form.BList->topLevelItem(row)); }

    TempFolder dir;
    // The members are destroyed in reverse order, so the form goes first while the scripted
    // prompts still exist.
    platform::ScriptedPrompts prompts;
    platform::ScopedPrompts scoped{&prompts};
    TSetEditFrm form;
};

TEST_F(SetEditFrmTest, ShowsGroupsNumbersFiltersSearchAndSavesUneditedBytes)
{
    form.show();
    EXPECT_EQ(form.Titel->text(), "KZV Settings Editor [Aktuell]");
    EXPECT_EQ(form.Auswahl2->currentText(), "channels.conf");
    EXPECT_EQ(column(form.BList, 0), (QStringList{"Gruppe A", "@1 Gruppe B"}));
    EXPECT_EQ(column(form.Channels, 0), (QStringList{"1", "2", "3", "11", "12"}));
    EXPECT_EQ(column(form.Channels, 1), (QStringList{"Das Erste", "Bayern 3", "ZDF", "Sky#1", "Radio ARD"}));
    // The DiSEqC and video tabs stay hidden in work-folder mode; the backup test shows them.
    EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabDiseqc)));
    EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabVideo)));

    // The first group is selected; the second shows its channels.
    EXPECT_EQ(column(form.CList, 0), (QStringList{"1", "2", "3"}));
    selectGroup(1);
    EXPECT_EQ(column(form.CList, 1), (QStringList{"Sky#1", "Radio ARD"}));
    EXPECT_EQ(form.GroupFirstNumber, 11);
    EXPECT_EQ(form.GroupLastNumber, 12);
    EXPECT_EQ(form.GroupFirstLine, 5);

    // Radio of ARD; then all filters off.
    form.BFilter3->setCurrentIndex(2);
    form.BFilter2->setCurrentIndex(form.BFilter2->findText("ARD"));
    form.BFilter1Click();
    EXPECT_EQ(column(form.Channels, 1), (QStringList{"Bayern 3", "Radio ARD"}));
    form.FilterOffClick();
    EXPECT_EQ(form.Channels->topLevelItemCount(), 5);
    // The source filter offers "All Sats" and then each source once.
    EXPECT_EQ(form.BFilter1->count(), 4); // All Sats, C, S13E, S19.2E

    // Search: forward, then a beep at the end with nothing selected.
    form.SearchText->setText("ARD");
    // No name before "Radio ARD" contains "ARD", so the first search lands there.
    form.SearchBtnClick();
    ASSERT_EQ(form.Channels->selectedItems().size(), 1);
    EXPECT_EQ(form.Channels->selectedItems().first()->text(1), "Radio ARD");
    // Searching past the last hit does not wrap around; it clears the selection.
    form.SearchBtnClick();
    EXPECT_TRUE(form.Channels->selectedItems().isEmpty());

    // Sort by name, then back by number.
    form.ChannelsColumnClick(1);
    EXPECT_EQ(column(form.Channels, 1).first(), "Bayern 3");
    form.ChannelsColumnClick(0);
    EXPECT_EQ(column(form.Channels, 0).first(), "1");

    // Save writes the file back unchanged.
    form.ListModified = true;
    form.SaveChannelsClick();
    EXPECT_EQ(dir.read("set/vdr/channels.conf"), channelsConf);
    EXPECT_TRUE(form.ListsSaved);
    EXPECT_FALSE(form.ListModified);
    // German is active by default, so the notice is German.
    EXPECT_EQ(prompts.notices().last(), "Einstellung wurde gesichert.");
}

TEST_F(SetEditFrmTest, FailedSaveIsReportedAndNotCountedAsSaved)
{
    form.show();
    form.ListModified = true;
    QFile::remove(dir.file("set/vdr/channels.conf"));
    // A folder in place of the file makes opening it fail, and ListModified stays true so the
    // edits are not treated as saved.
    QDir().mkdir(dir.file("set/vdr/channels.conf")); // a folder where the list should be
    form.SaveChannelsClick();
    EXPECT_FALSE(form.ListsSaved);
    EXPECT_TRUE(form.ListModified);
    ASSERT_FALSE(prompts.notices().isEmpty());
    EXPECT_TRUE(prompts.notices().last().startsWith("Fehler beim Öffnen von '" + dir.file("set/vdr/channels.conf")));
}

TEST_F(SetEditFrmTest, SwitchingListsAsksAboutUnsavedEdits)
{
    form.show();
    form.ListModified = true;
    const int sport = form.Auswahl2->findText("sport.conf");
    form.Auswahl2->setCurrentIndex(sport);
    // With no yes/no answer scripted, the answer is No: the combo box returns to channels.conf and
    // the list stays loaded.
    form.Auswahl2Change(sport); // answered No
    EXPECT_EQ(form.Auswahl2->currentText(), "channels.conf");
    EXPECT_TRUE(form.ListModified);
    EXPECT_EQ(form.Channels->topLevelItemCount(), 5);

    // A Yes discards the edits and loads sport.conf.
    prompts.yesNoAnswers = {true};
    form.Auswahl2->setCurrentIndex(sport);
    form.Auswahl2Change(sport);
    EXPECT_FALSE(form.ListModified);
    EXPECT_EQ(form.BouquetFile, "sport.conf");
    EXPECT_EQ(column(form.Channels, 1), QStringList{"Sport1"});
    // The other list offers the set's channels.conf and loads it.
    ASSERT_EQ(form.Auswahl1->count(), 1);
    form.Auswahl1->setCurrentIndex(0);
    form.Auswahl1Change(0);
    EXPECT_EQ(form.Andere->topLevelItemCount(), 5);
    // "Radio ARD" is the seventh line of channels.conf.
    EXPECT_EQ(column(form.Andere, 0).last(), "7"); // line number in the other list
}

TEST_F(SetEditFrmTest, NewListFileAndClipboardOnClose)
{
    form.show();
    prompts.textAnswers = {"Favoriten.conf"};
    // The file name comes from the scripted text answer; the new file becomes the current list
    // with one empty group.
    form.BouquetNewClick();
    EXPECT_EQ(dir.read("set/vdr/channels/Favoriten.conf"), ":Favoriten");
    EXPECT_EQ(form.Auswahl2->currentText(), "Favoriten.conf");
    EXPECT_EQ(column(form.BList, 0), QStringList{"Favoriten"});
    EXPECT_EQ(form.Channels->topLevelItemCount(), 0);
    prompts.textAnswers = {"Favoriten"};
    // "Favoriten" is completed to Favoriten.conf, which now exists, so only a notice follows.
    form.BouquetNewClick();
    EXPECT_EQ(prompts.notices().last(), "Datei Existiert bereits!\nEs muss eine neue Datei angelegt werden.");

    // The clipboard survives a close without saving its file.
    const QString clipboardFile = dir.file("home/ablage.kzv");
    form.ClipboardLines = {"A;B:1:h:S19.2E:1:1:1:0:0:1:1:1:0"};
    // With SaveCB checked, closing writes the clipboard file with CRLF line ends, and the next
    // show loads it into Ablage.
    form.SaveCB->setChecked(true);
    form.EndeClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(dir.read("home/ablage.kzv"), "A;B:1:h:S19.2E:1:1:1:0:0:1:1:1:0\r\n");
    form.show();
    EXPECT_EQ(form.Ablage->topLevelItemCount(), 1);
    // With SaveCB unchecked, closing removes the file, but the lines stay in memory for the next
    // show.
    form.SaveCB->setChecked(false);
    form.EndeClick();
    EXPECT_FALSE(QFile::exists(clipboardFile));
    form.show();
    EXPECT_EQ(form.ClipboardLines.size(), 1);
    form.reject();
}

TEST_F(SetEditFrmTest, DiseqcPageOfABackup)
{
    form.EditMode = EditBackup;
    form.show();
    EXPECT_TRUE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabDiseqc)));
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    // Saving an unchanged empty page only shows a notice; no file is created.
    form.SaveDiseqcClick();
    EXPECT_EQ(prompts.notices().last(), "Einstellung ist nicht verändert!");
    EXPECT_FALSE(QFile::exists(dir.file("set/vdr/diseqc.conf")));

    dir.write("set/vdr/diseqc.conf", "S19.2E 11700 V 9750 t v\r\nS19.2E 99999 H 10600 T V\r\n");
    // The page is reloaded from disk, and the save after the added line writes LF line ends.
    form.ReloadDiseqcClick();
    form.Memo1->appendPlainText("S13E 99999 H 10600 T V");
    form.SaveDiseqcClick();
    EXPECT_EQ(dir.read("set/vdr/diseqc.conf"),
              "S19.2E 11700 V 9750 t v\nS19.2E 99999 H 10600 T V\nS13E 99999 H 10600 T V\n");

    QDir().mkpath(dir.file("set/fs453"));
    // The optimised modelines fill the video page, and saving writes them into the set's fs453
    // folder, which the test makes first.
    form.OptimizeClick();
    form.SaveVideoClick();
    EXPECT_EQ(dir.read("set/fs453/modelines"), "n 20\nf 4\no 655\nc 999\nb 270\nwf 4e 236 2\nq\n");

    // Unsaved page edits are asked about on close.
    form.Memo1->appendPlainText("x");
    // The close question is answered No by default, so the dialog stays open.
    form.EndeClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompts.shown.back().text, "diseqc.conf wurde geändert!\nWirklich beenden ohne diese zu sichern?");
    form.reject();
}

TEST_F(SetEditFrmTest, SetWithoutListsShowsNothing)
{
    form.show();
    // A first show and close load the set before the folder is switched to one that does not
    // exist.
    form.reject();
    form.BaseFolder = dir.file("empty-set");
    form.BouquetFile = "channels.conf";
    form.show();
    EXPECT_EQ(form.Auswahl2->count(), 0);
    // A stale BouquetFile is cleared when the set has no lists.
    EXPECT_TRUE(form.BouquetFile.isEmpty());
    EXPECT_EQ(form.Channels->topLevelItemCount(), 0);
    EXPECT_EQ(form.BList->topLevelItemCount(), 0);
    form.ListModified = true;
    form.SaveChannelsClick();
    EXPECT_FALSE(form.ListsSaved);
    // Saving with no list chosen writes nothing, not even the set folder.
    EXPECT_FALSE(QDir(dir.file("empty-set")).exists());
    form.reject();
}

TEST_F(SetEditFrmTest, MessagesInEveryLanguage)
{
    // Each message id must have a text in every language, and each id may appear only once.
    EXPECT_TRUE(platform::MissingTranslations().isEmpty()) << platform::MissingTranslations().join(' ').toStdString();
    EXPECT_TRUE(platform::DuplicateTextIds().isEmpty());
    form.show();
    ASSERT_TRUE(platform::SetActiveLanguage(platform::English));
    form.SaveChannelsClick();
    // Switching back right away keeps the later tests on German.
    platform::SetActiveLanguage(platform::German);
    EXPECT_EQ(prompts.notices().last(), "Config saved successfull.");
    form.reject();
}

// Every caption of the window: title, button and group texts, hints, tab
// texts, column headers and drop-down entries.
QStringList captions(const TSetEditFrm &form)
{
    QStringList out{form.windowTitle(), form.Titel->text()};
    // Comparing two capture lists element by element relies on the widget tree being unchanged
    // between the captures.
    for (const QWidget *w : form.findChildren<QWidget *>()) {
        out << w->toolTip();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            out << b->text();
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            out << g->title();
        if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        if (auto *v = qobject_cast<const QTreeWidget *>(w))
            for (int i = 0; i < v->columnCount(); ++i)
                out << v->headerItem()->text(i);
        if (auto *c = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
    }
    return out;
}

TEST_F(SetEditFrmTest, LanguageSwitchRenamesCaptionsAndGermanComesBack)
{
    struct BackToGerman
    {
        // The destructor restores German even when an ASSERT leaves the test early.
        ~BackToGerman() { platform::SetActiveLanguage(platform::German); }
    } backToGerman;
    form.show();
    form.BFilter3->setCurrentIndex(2); // Radio
    form.BFilter1Click();
    // The German captions and the filtered row count are taken before any switch, so they can be
    // compared later.
    const QStringList german = captions(form);
    const int shownRows = form.Channels->topLevelItemCount();

    struct Case
    {
        platform::Language language;
        const char *title, *tab, *button, *hint, *header, *filter;
    };
    // One expected caption per kind of widget for each language; the title keeps the set name in
    // brackets.
    const Case cases[] = {
        {platform::German, "KZV Settings Editor [Aktuell]", "Ablage", "Dateiauswahl", "Weiter suchen (F3, Strg-F)",
         "ChNr", "All Sats"},
        {platform::English, "KZV Settings Editor [Aktuell]", "Clipboard", "Choose file", "Find next (F3, Ctrl-F)",
         "ChNo", "All Sats"},
        {platform::French, "Éditeur de paramètres KZV [Aktuell]", "Presse-papiers", "Choisir un fichier",
         "Rechercher le suivant (F3, Ctrl-F)", "N°", "Tous les satellites"},
        {platform::Czech, "Editor nastavení KZV [Aktuell]", "Schránka", "Vybrat soubor", "Najít další (F3, Ctrl-F)",
         "Č.", "Všechny satelity"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(platform::SetActiveLanguage(c.language));
        EXPECT_EQ(form.Titel->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.PC1->tabText(form.PC1->indexOf(form.TabC)), QString::fromUtf8(c.tab));
        EXPECT_EQ(form.OtherOpen->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(form.SearchBtn->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(form.Channels->headerItem()->text(0), QString::fromUtf8(c.header));
        EXPECT_EQ(form.CList->headerItem()->text(0), QString::fromUtf8(c.header));
        EXPECT_EQ(form.BFilter1->itemText(0), QString::fromUtf8(c.filter));
        // Renaming keeps the filter choice and what it shows.
        EXPECT_EQ(form.BFilter3->currentIndex(), 2);
        EXPECT_EQ(form.Channels->topLevelItemCount(), shownRows);
    }

    // No caption in any language is left as an unknown id.
    for (int language = 1; language <= platform::LanguageCount; ++language) {
        ASSERT_TRUE(platform::SetActiveLanguage(language));
        for (const QString &caption : captions(form))
            EXPECT_FALSE(caption.contains("SetEditFrm.")) << language << ' ' << caption.toStdString();
    }
    // A list loaded in another language starts its filters in that language.
    form.LoadBouquet();
    EXPECT_EQ(form.BFilter2->itemText(0), QString::fromUtf8("Všichni poskytovatelé"));

    ASSERT_TRUE(platform::SetActiveLanguage(platform::German));
    // Switching back restores every caption exactly as it first was.
    EXPECT_EQ(captions(form), german);
    form.reject();
}

TEST_F(SetEditFrmTest, OpenLocalShowsOneListFile)
{
    const QString path = dir.write("single.conf", "Solo;P:1:h:S19.2E:1:1:1:0:0:1:1:1:0\n");
    // openLocal runs the dialog and returns its result, so the checks are queued on a zero timer
    // to run while it is open; EndeClick then closes it as accepted.
    QTimer::singleShot(0, &form, [this] {
        EXPECT_EQ(form.EditMode, EditSingleFile);
        EXPECT_EQ(column(form.Channels, 1), QStringList{"Solo"});
        EXPECT_FALSE(form.Auswahl1->isEnabled());
        form.EndeClick();
    });
    EXPECT_EQ(form.openLocal(path), QDialog::Accepted);
    // For a single file, the set name is the file name.
    EXPECT_EQ(form.SetName, "single.conf");
}

} // namespace
