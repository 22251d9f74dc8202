/*
 * Tests the text table, in which rows registered under a form name carry one string per language
 * and are looked up by a case-insensitive id, either in the active language or in a given one. The
 * fixture registers the sample rows and sets German before each test, then undoes both afterwards,
 * so every test starts from the same table and language. Lookups fall back to the German column
 * and then to the id itself. A language switch notifies listeners only when it succeeds. The
 * missing-text report and the CSV export are checked last.
 */
#include "platform/i18n.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Each row holds an id and eight texts in the column order of the export header below: German,
// English, Dutch, French, Italian, Polish, Spanish, Czech. The Semi row holds a semicolon, quotes
// and a newline to test CSV quoting, and the Gap row leaves English empty.
const TextRow sampleRows[] = {
    {"Sample.Hello", {"Hallo", "Hello", "Hallo", "Bonjour", "Ciao", "Cześć", "Hola", "Ahoj"}},
    {"Sample.Semi", {"a;b", "say \"hi\"", "two\nlines", "d", "e", "f", "g", "h"}},
    {"Sample.Gap", {"Nur Deutsch", "", "x", "x", "x", "x", "x", "x"}},
};

class I18nTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTexts("Sample", sampleRows);
        SetActiveLanguage(German);
    }
    void TearDown() override
    {
        // Registering the form again with no rows drops the sample texts, so they do not show up
        // in other tests.
        RegisterTexts("Sample", {});
        SetActiveLanguage(German);
    }
};

TEST_F(I18nTest, LooksUpByIdInTheActiveLanguage)
{
    struct Case
    {
        int language;
        const char *expected;
    };
    // Spanish is checked below through the explicit language argument, which does not depend on
    // the active language.
    const Case cases[] = {{German, "Hallo"}, {English, "Hello"}, {French, "Bonjour"}, {Polish, "Cześć"},
                          {Czech, "Ahoj"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(SetActiveLanguage(c.language));
        EXPECT_EQ(Text("Sample.Hello"), QString::fromUtf8(c.expected)) << c.language;
        EXPECT_EQ(Text("sample.hello"), QString::fromUtf8(c.expected)) << "ids ignore case";
    }
    EXPECT_EQ(Text("Sample.Hello", Spanish), "Hola");
}

TEST_F(I18nTest, FallsBackToGermanThenToTheId)
{
    SetActiveLanguage(English);
    // English is empty for this id, so the German column is returned; an unknown id comes back
    // unchanged rather than empty.
    EXPECT_EQ(Text("Sample.Gap"), "Nur Deutsch");
    EXPECT_EQ(Text("No.Such.Id"), "No.Such.Id");
    EXPECT_FALSE(HasText("No.Such.Id"));
}

TEST_F(I18nTest, OutOfRangeSwitchKeepsTheLanguageAndDoesNotNotify)
{
    // Italian is set first, so a rejected switch is seen to keep a language other than the
    // fixture's German.
    SetActiveLanguage(Italian);
    std::vector<int> notified;
    QObject receiver;
    QObject::connect(&LanguageNotifier::instance(), &LanguageNotifier::languageChanged, &receiver,
                     [&](int language) { notified.push_back(language); });
    // Each of these lies outside the language range, so each call must return false and leave the
    // active language as it was.
    for (int bad : {0, 9, -1}) {
        EXPECT_FALSE(SetActiveLanguage(bad));
        EXPECT_EQ(ActiveLanguage(), Italian);
    }
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(SetActiveLanguage(Dutch));
    // Only the successful switch emits languageChanged, and it carries the new language number.
    EXPECT_EQ(notified, std::vector<int>{Dutch});
}

TEST_F(I18nTest, ReportsMissingTexts)
{
    const QStringList missing = MissingTranslations();
    // Entries read form:id:language; the fully filled Hello row must not appear for any language.
    EXPECT_TRUE(missing.contains("Sample:Sample.Gap:English")) << missing.join(", ").toStdString();
    for (const QString &m : missing)
        EXPECT_FALSE(m.startsWith("Sample:Sample.Hello")) << m.toStdString();
}

TEST_F(I18nTest, ExportWritesOneQuotedRecordPerRowAndOverwrites)
{
    TempFolder folder;
    // The file is filled first, so the check below proves the export truncates the file instead of
    // appending to it.
    const QString file = folder.write("kzv_lang.csv", "old content that must go\n");
    ASSERT_TRUE(ExportTranslations(file));
    const QString csv = QString::fromUtf8(folder.read("kzv_lang.csv"));
    EXPECT_FALSE(csv.contains("old content"));
    // Records use semicolons and CR LF line ends, and the header names each language in its own
    // tongue after the Form and Id columns.
    EXPECT_TRUE(csv.startsWith("Form;Id;Deutsch;English;Nederlands;Français;Italiano;Polski;Español;Čeština\r\n"));
    EXPECT_TRUE(csv.contains("Sample;Sample.Hello;Hallo;Hello;Hallo;Bonjour;Ciao;Cześć;Hola;Ahoj\r\n"));
    // A field holding a semicolon, a quote or a line break is wrapped in double quotes with inner
    // quotes doubled; the embedded newline stays a bare LF, unlike the CR LF that ends the record.
    EXPECT_TRUE(csv.contains("Sample;Sample.Semi;\"a;b\";\"say \"\"hi\"\"\";\"two\nlines\";d;e;f;g;h\r\n"));
}

TEST_F(I18nTest, ExportToAnUnwritablePlaceFails)
{
    // The folder does not exist, so the file cannot be opened and the export must return false.
    EXPECT_FALSE(ExportTranslations("/nonexistent-folder/kzv_lang.csv"));
}

} // namespace
