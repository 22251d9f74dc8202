/*
 * Tests the INI reader and writer on files as they occur in practice: CR LF line ends, Latin-1
 * bytes, comments, malformed values, duplicate sections, random garbage and very large input.
 * Section and key names match without regard to case. A write rewrites the file and keeps
 * everything else in it. Names or values that would break the line format are refused before
 * anything is written. One IniFile instance also sees what another has written to the same path.
 */
#include "platform/ini_file.h"
#include "temp_folder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

TEST(IniFile, ReadsWindowsFileWithCrLfAndLatin1)
{
    TempFolder dir;
    // The keys are spelled in a different case from the later lookups, and the CorvoIP value has a
    // trailing space that the read trims. \xFC is a single Latin-1 byte that is not valid UTF-8.
    const QString path = dir.write("kzv.ini", "[Network]\r\nCorvoIP = 10.0.0.5 \r\nWebPort=8080x\r\n"
                                              "[system]\r\nLanguage=3\r\nMoviePath=C:\\Filme\\M\xFC" "ll\r\n"
                                              "; a comment\r\nIsUTF8=1\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("NETWORK", "corvoip", "x"), "10.0.0.5");
    EXPECT_EQ(ini.readInteger("Network", "WebPort", 80), 80) << "non-numbers read as the default";
    EXPECT_EQ(ini.readInteger("System", "Language", 0), 3);
    EXPECT_EQ(ini.readString("System", "MoviePath", ""), QString::fromLatin1("C:\\Filme\\M\xFCll"));
    // IsUTF8 comes after the comment line, so a comment does not end the section.
    EXPECT_TRUE(ini.readBool("System", "IsUTF8", false));
    EXPECT_EQ(ini.readString("System", "Missing", "dflt"), "dflt");

    // a write keeps the comment, the other keys and the CR LF line ends
    ASSERT_TRUE(ini.writeInteger("System", "Language", 1));
    // The raw bytes are checked because a reread through IniFile would not show a lost CR or a
    // dropped comment.
    const QByteArray after = dir.read("kzv.ini");
    EXPECT_TRUE(after.contains("; a comment\r\n"));
    EXPECT_TRUE(after.contains("Language=1\r\n"));
    EXPECT_TRUE(after.contains("WebPort=8080x\r\n"));
    // A fresh instance rereads the rewritten file, which proves the write kept the Latin-1 byte as
    // the same character.
    EXPECT_EQ(IniFile(path).readString("System", "MoviePath", ""), QString::fromLatin1("C:\\Filme\\M\xFCll"));
}

TEST(IniFile, ValueForms)
{
    TempFolder dir;
    // The file does not exist yet; the first write creates it.
    IniFile ini(dir.file("a.ini"));
    EXPECT_FALSE(ini.exists());
    ASSERT_TRUE(ini.writeBool("S", "On", true));
    ASSERT_TRUE(ini.writeBool("S", "Off", false));
    ASSERT_TRUE(ini.writeString("S", "Proxy", "export http_proxy=''"));
    ASSERT_TRUE(ini.writeString("S", "Comma", "a,b;c \"q\""));
    // A file the writer creates uses bare LF line ends and stores booleans as 1 and 0. Values are
    // written verbatim, with no quoting of commas, semicolons or quotes.
    EXPECT_EQ(dir.read("a.ini"), "[S]\nOn=1\nOff=0\nProxy=export http_proxy=''\nComma=a,b;c \"q\"\n");

    struct Case { const char *stored; int asInt; bool asBool; };
    // Integers accept decimal, a $ hex prefix ($1F gives 31) and a 0x hex prefix (0x10 gives 16).
    // Text, an empty value, trailing letters and values too large for an int read as the default
    // 42. For booleans only 0 gives false. Because the default passed is true, these cases cannot
    // show whether an unparsable value was parsed or defaulted.
    const Case cases[] = {{"1", 1, true}, {"0", 0, false}, {"-7", -7, true}, {"$1F", 31, true},
                          {"0x10", 16, true}, {"true", 42, true}, {"", 42, true}, {"12abc", 42, true},
                          {"99999999999", 42, true}};
    for (const auto &c : cases) {
        // The same key is overwritten on each pass, so each case reads only its own value.
        ini.writeString("T", "k", c.stored);
        EXPECT_EQ(ini.readInteger("T", "k", 42), c.asInt) << c.stored;
        EXPECT_EQ(ini.readBool("T", "k", true), c.asBool) << c.stored;
    }
}

TEST(IniFile, SectionsAndKeys)
{
    TempFolder dir;
    // The lowercase [a] repeats section A, so its x=dup must not win on read.
    const QString path = dir.write("a.ini", "[A]\nx=1\ny=2\n\n[B]\nz=3\n[a]\nx=dup\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("a", "X", ""), "1") << "the first of duplicate sections wins";
    // readSection lists the key names in file order, not their values.
    EXPECT_EQ(ini.readSection("A"), (QStringList{"x", "y"}));
    EXPECT_TRUE(ini.sectionExists("b"));
    EXPECT_TRUE(ini.valueExists("B", "Z"));
    EXPECT_FALSE(ini.valueExists("B", "x"));

    ASSERT_TRUE(ini.writeString("A", "new", "v"));
    // A new key is appended after the keys already in the section.
    EXPECT_EQ(ini.readSection("A"), (QStringList{"x", "y", "new"}));
    ASSERT_TRUE(ini.deleteKey("a", "x"));
    EXPECT_FALSE(ini.valueExists("A", "x"));
    ASSERT_TRUE(ini.eraseSection("A"));
    EXPECT_FALSE(ini.sectionExists("A")) << "duplicates of an erased section go too";
    EXPECT_EQ(ini.readString("B", "z", ""), "3");
    EXPECT_EQ(ini.readSections(), (QStringList{"B"}));
}

TEST(IniFile, RefusesNamesAndValuesTheFormatCannotHold)
{
    TempFolder dir;
    IniFile ini(dir.file("a.ini"));
    // Each name is refused either as a key or as a section name if it holds a line break, '=' or a
    // bracket, is empty or only blanks, or starts with ';', which would read back as a comment.
    const QString badNames[] = {"a\nb", "a\rb", "k=v", "[x", "x]", "", "   ", ";comment"};
    for (const QString &bad : badNames) {
        EXPECT_FALSE(ini.writeString("S", bad, "v")) << bad.toStdString();
        EXPECT_FALSE(ini.writeString(bad, "k", "v")) << bad.toStdString();
    }
    // A value with line breaks could inject a new section and key, so it is refused as well.
    EXPECT_FALSE(ini.writeString("S", "k", "line1\r\n[Evil]\r\nx=1"));
    EXPECT_FALSE(ini.exists()) << "nothing was written";
    // Spaces, dashes and dots are allowed inside names and values.
    EXPECT_TRUE(ini.writeString("S", "Backup 2024-01-02", "02.01.2024"));
}

TEST(IniFile, GarbledFilesLoadWithoutCrash)
{
    TempFolder dir;
    // 64 KiB of bytes from a fixed seed, so a failure repeats on every run.
    QByteArray junk(64 * 1024, '\0');
    QRandomGenerator rng(7);
    for (char &c : junk)
        c = char(rng.bounded(256));
    // Besides the random bytes, the list holds an empty file, lines without a key or without a
    // name, a header with no closing bracket, a key before any section, and three sections of the
    // same name.
    const QByteArray files[] = {
        junk,
        "",
        "no equals here\n=value only\n[unterminated\nkey=before any section\n",
        "[S]\nk=1\n[S]\nk=2\n[S]\nk=3\n",
    };
    for (const QByteArray &bytes : files) {
        const QString path = dir.write("g.ini", bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.readInteger("Network", "WebPort", 80), 80);
        EXPECT_TRUE(ini.writeInteger("Network", "WebPort", 81));
        // A second instance rereads the file, so the write must have landed even though the rest
        // of the file was garbage.
        EXPECT_EQ(IniFile(path).readInteger("Network", "WebPort", 80), 81);
    }
    // With three [S] sections, the value from the first one is returned.
    EXPECT_EQ(IniFile(dir.write("d.ini", files[3])).readString("S", "k", ""), "1");

    // 10 MB of lines
    QByteArray big;
    big.reserve(10 * 1024 * 1024 + 64);
    big += "[Big]\n";
    // The file is filled to just over 10 MiB so that the Network section at its very end must
    // still be found.
    while (big.size() < 10 * 1024 * 1024)
        big += "SomeKey=some value that fills the file\n";
    big += "[Network]\nCorvoIP=1.2.3.4\n";
    IniFile large(dir.write("big.ini", big));
    EXPECT_EQ(large.readString("Network", "CorvoIP", ""), "1.2.3.4");
}

TEST(IniFile, SeesChangesOfOtherWriters)
{
    TempFolder dir;
    // The reader is created and used before the file exists.
    IniFile reader(dir.file("a.ini"));
    EXPECT_EQ(reader.readString("S", "k", "none"), "none");
    IniFile writer(dir.file("a.ini"));
    ASSERT_TRUE(writer.writeString("S", "k", "written elsewhere"));
    // The same reader is used again, so it must notice that the file changed after its first read.
    EXPECT_EQ(reader.readString("S", "k", "none"), "written elsewhere");
}
