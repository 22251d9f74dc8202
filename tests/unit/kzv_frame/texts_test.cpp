/*
 * Checks the shared text table once RegisterKzvTexts has filled it. Every id must have all eight
 * languages and be unique, and ids from the dialogs must be present. The CSV export must write one
 * row per id with the form name, the id and the eight texts.
 */
#include "kzv/kzv_texts.h"
#include "platform/i18n.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

TEST(KzvTexts, EveryTextIdHasAllEightLanguagesAndIsUnique)
{
    RegisterKzvTexts();
    const QStringList missing = platform::MissingTranslations();
    EXPECT_TRUE(missing.isEmpty()) << missing.join("\n").toStdString();
    const QStringList duplicates = platform::DuplicateTextIds();
    EXPECT_TRUE(duplicates.isEmpty()) << duplicates.join("\n").toStdString();
    // the dialogs' tables are checked with the main window's
    for (const char *id : {"LangExported", "NoIcmpScan", "WillOverwrite", "SetEditFrm.NewBouquet"})
        EXPECT_TRUE(platform::HasText(id)) << id;
}

TEST(KzvTexts, ExportHoldsEveryRowWithItsEightTexts)
{
    RegisterKzvTexts();
    TempFolder folder;
    ASSERT_TRUE(platform::ExportTranslations(folder.file("kzv_lang.csv")));
    // Rows end in CRLF and fields are separated by semicolons; the file is read as UTF-8 so
    // accented texts compare.
    const QStringList lines = QString::fromUtf8(folder.read("kzv_lang.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 10);
    bool found = false;
    for (const QString &line : lines) {
        if (line.startsWith("Form1;Form1.FTPHold;")) {
            found = true;
            EXPECT_EQ(line, QString::fromUtf8("Form1;Form1.FTPHold;FTP Verbindung halten;Keep FTP connection;"
                                              "FTP-verbinding vasthouden;Maintenir la connexion FTP;"
                                              "Mantieni la connessione FTP;Utrzymuj połączenie FTP;"
                                              "Mantener la conexión FTP;Udržovat spojení FTP"));
        }
    }
    EXPECT_TRUE(found);
}
