/*
 * Checks the channel-list file helpers against a temporary folder: which set folder is chosen,
 * which list files are offered, where a chosen list lives in each edit mode, how a typed name
 * becomes a new list file, and how the clipboard and the plain text pages are written and read
 * back. Each test builds its files through TempFolder, so expected paths are formed with dir.file.
 */
#include "kzv/channels/channel_files.h"

#include "temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ChannelFiles, ListChoiceAndPaths)
{
    TempFolder dir;
    // The flag picks the "vdr" folder when true and the "video" folder when false.
    const QString set = SetFolderOf(dir.path(), true);
    EXPECT_EQ(set, dir.file("vdr"));
    EXPECT_EQ(SetFolderOf(dir.path(), false), dir.file("video"));
    // Without a channels folder or channels.conf, no list is offered at all.
    EXPECT_TRUE(ListChoiceNames(set).isEmpty());

    QDir().mkpath(set + "/channels");
    dir.write("vdr/channels/sport.conf", ":Sport\n");
    dir.write("vdr/channels/Favoriten.conf", ":Favoriten\n");
    dir.write("vdr/channels/notes.txt", "x");
    // Only .conf files are offered, so notes.txt is left out.
    EXPECT_EQ(ListChoiceNames(set), (QStringList{"Favoriten.conf", "sport.conf"}));
    dir.write("vdr/channels.conf", ":Alle\n");
    // Once the set folder holds its own channels.conf, it joins the choice and comes first.
    EXPECT_EQ(ListChoiceNames(set), (QStringList{"channels.conf", "Favoriten.conf", "sport.conf"}));

    // The last argument picks the place: 0 gives the set folder's own channels.conf, while 2 gives
    // a file of the same name inside channels/.
    EXPECT_EQ(ListFilePath(EditWorkFolder, set, dir.path(), "channels.conf", 0), set + "/channels.conf");
    EXPECT_EQ(ListFilePath(EditWorkFolder, set, dir.path(), "channels.conf", 2), set + "/channels/channels.conf");
    EXPECT_EQ(ListFilePath(EditBackup, set, dir.path(), "sport.conf", 1), set + "/channels/sport.conf");
    // A single file resolves against the second folder argument, not against the set folder.
    EXPECT_EQ(ListFilePath(EditSingleFile, set, dir.path(), "my.conf", 0), dir.file("my.conf"));
}

TEST(ChannelFiles, NewListFile)
{
    const struct
    {
        QString typed, name;
    } names[] = {{"Favoriten.conf", "Favoriten.conf"}, {"Favoriten", "Favoriten.conf"},
                 {" Sport.conf.bak", "Sport.conf"},     {"../../etc/x", ".._.._etc_x.conf"},
                 {".conf", ""},                          {"  ", ""}};
    // Blanks around the text are dropped, text after ".conf" is cut off, ".conf" is added when
    // missing, and slashes become underscores. A name that is empty without ".conf" gives an empty
    // result.
    for (const auto &n : names)
        EXPECT_EQ(NewBouquetFileName(n.typed), n.name) << n.typed.toStdString();

    TempFolder dir;
    const QString path = dir.file("Favoriten.conf");
    // A new list file holds just one group line, named after the file without ".conf" and with no
    // line end.
    EXPECT_EQ(CreateBouquetFile(path, "Favoriten.conf"), CreateListResult::Created);
    EXPECT_EQ(dir.read("Favoriten.conf"), ":Favoriten");
    EXPECT_EQ(CreateBouquetFile(path, "Favoriten.conf"), CreateListResult::Exists);
    // A missing parent folder is reported as Failed; the folder is not created.
    EXPECT_EQ(CreateBouquetFile(dir.file("missing/x.conf"), "x.conf"), CreateListResult::Failed);
}

TEST(ChannelFiles, ClipboardRoundTrip)
{
    TempFolder dir;
    QList<QByteArray> clipboard;
    const QByteArray a = "Das Erste;ARD:11836:hC34:S19.2E:27500:101:102=deu:104:0:28106:1:1101:0";
    const QByteArray b = QByteArray("K\xf6ln;WDR:11836:HC34:S19.2E:27500:5101=27:102:104:D05:28111:1:1101:0");
    EXPECT_TRUE(AddClipboardLine(clipboard, a));
    EXPECT_TRUE(AddClipboardLine(clipboard, b));
    // The line `b` holds a byte outside ASCII, and it must still come back unchanged after the
    // save and load below.
    EXPECT_FALSE(AddClipboardLine(clipboard, a)); // no two equal lines
    const QString path = dir.file("ablage.kzv");
    ASSERT_TRUE(SaveClipboardFile(path, clipboard));
    EXPECT_EQ(dir.read("ablage.kzv"), a + "\r\n" + b + "\r\n");
    QList<QByteArray> loaded = {"old"};
    // Loading replaces what the list held ("old") instead of appending to it.
    ASSERT_TRUE(LoadClipboardFile(path, &loaded));
    EXPECT_EQ(loaded, clipboard);
    // A missing file leaves the clipboard as it was.
    EXPECT_FALSE(LoadClipboardFile(dir.file("none.kzv"), &loaded));
    EXPECT_EQ(loaded, clipboard);
    // KZV_HOME decides the folder of ablage.kzv; it is unset again so later tests do not see it.
    qputenv("KZV_HOME", dir.path().toUtf8());
    EXPECT_EQ(ClipboardFilePath(), dir.file("ablage.kzv"));
    qunsetenv("KZV_HOME");
}

TEST(ChannelFiles, TextPages)
{
    TempFolder dir;
    EXPECT_TRUE(LoadTextPage(dir.file("diseqc.conf")).isEmpty());
    const QString path = dir.write("diseqc.conf", "S19.2E 11700 V 9750 t v\r\nS19.2E 99999 H 10600 T V\r\n");
    const QStringList lines = LoadTextPage(path);
    // CRLF line ends are stripped when the page is read.
    EXPECT_EQ(lines, (QStringList{"S19.2E 11700 V 9750 t v", "S19.2E 99999 H 10600 T V"}));
    ASSERT_TRUE(SaveTextPage(path, lines));
    // Saving writes LF line ends, including one after the last line.
    EXPECT_EQ(dir.read("diseqc.conf"), "S19.2E 11700 V 9750 t v\nS19.2E 99999 H 10600 T V\n");

    QDir().mkpath(dir.file("fs453"));
    // The modelines file lies in the fs453 folder under the given base, which the test makes
    // first.
    const QString modelines = ModelinesFilePath(dir.path());
    ASSERT_TRUE(SaveTextPage(modelines, OptimizedModelines()));
    EXPECT_EQ(dir.read("fs453/modelines"), "n 20\nf 4\no 655\nc 999\nb 270\nwf 4e 236 2\nq\n");
    EXPECT_EQ(DiseqcFilePath(dir.path()), dir.file("diseqc.conf"));
}

} // namespace
