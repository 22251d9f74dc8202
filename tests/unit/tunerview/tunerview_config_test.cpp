/*
 * Checks how the viewer's settings are read from and written to its ini file. It covers the
 * defaults for a missing file and a setup round trip written as digits under named sections. It
 * also covers the range check on the deinterlace mode, the start position and layout taken from
 * the last run, and the keys written at exit. Each case writes the file text through withText and
 * reads it with a fresh IniFile.
 */
#include "platform/ini_file.h"
#include "temp_folder.h"
#include "tunerview/tunerview_config.h"

#include <gtest/gtest.h>

namespace {

const QRect Screen(0, 0, 1000, 800);
// (1000 - 800) / 2 = 100 and (800 - 400) / 2 = 200.
const QSize Window(800, 400); // centred: (100, 200)

struct ViewerIniFixture : ::testing::Test
{
    TempFolder folder;
    QString fileName = folder.file("tunerview.ini");

    // Replaces the whole file each time, so cases never see each other's keys.
    IniFile withText(const QByteArray &text)
    {
        folder.write("tunerview.ini", text);
        return IniFile(fileName);
    }
};

} // namespace

TEST_F(ViewerIniFixture, MissingFileGivesTheDefaults)
{
    IniFile ini(fileName);
    const TunerviewConfig c = ReadTunerviewConfig(ini);
    EXPECT_EQ(c.TV, 1);
    EXPECT_EQ(c.RC, 1);
    EXPECT_EQ(c.Switch, 0);
    EXPECT_EQ(c.StreamType, 0);
    EXPECT_EQ(c.Deinterlace, 1);
    EXPECT_FALSE(c.UseLast);
    EXPECT_FALSE(c.UsePos);
    EXPECT_FALSE(c.UseRecs);
    EXPECT_TRUE(c.RecPath.isEmpty());
}

TEST_F(ViewerIniFixture, SetupRoundTripWritesBoolsAsDigitsInTheirSections)
{
    IniFile ini(fileName);
    TunerviewConfig c;
    c.TV = 0;
    c.RC = 0;
    c.Switch = 1;
    c.StreamType = 1;
    c.Deinterlace = 5;
    c.UseLast = true;
    c.UsePos = true;
    c.UseRecs = true;
    c.RecPath = "/media/receiver/video dir";
    ASSERT_TRUE(WriteTunerviewSetup(ini, c));

    const TunerviewConfig back = ReadTunerviewConfig(IniFile(fileName));
    EXPECT_EQ(back.TV, 0);
    EXPECT_EQ(back.RC, 0);
    EXPECT_EQ(back.Switch, 1);
    EXPECT_EQ(back.StreamType, 1);
    EXPECT_EQ(back.Deinterlace, 5);
    EXPECT_TRUE(back.UseLast);
    EXPECT_TRUE(back.UsePos);
    EXPECT_TRUE(back.UseRecs);
    EXPECT_EQ(back.RecPath, c.RecPath);

    const QString text = QString::fromUtf8(folder.read("tunerview.ini"));
    for (const char *expected : {"[Defaults]", "UseLast=1", "UsePos=1", "[Zapping]", "Switch=1", "[VLC]",
                                 "StreamType=1", "Deinterlace=5", "[Recordings]", "UseRecs=1"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
    // Bools are stored as 1 and 0, not as words.
    EXPECT_FALSE(text.contains("true"));
}

TEST_F(ViewerIniFixture, DeinterlaceOutsideTheModeTableReadsAsBlend)
{
    // Values above 5, below 0 or not a number fall back to 1. The in-range 4 is kept, and 5
    // round-trips in the test above.
    for (const QByteArray value : {"6", "-1", "x"}) {
        const TunerviewConfig c = ReadTunerviewConfig(withText("[VLC]\nDeinterlace=" + value + "\n"));
        EXPECT_EQ(c.Deinterlace, 1) << value.constData();
    }
    EXPECT_EQ(ReadTunerviewConfig(withText("[VLC]\nDeinterlace=4\n")).Deinterlace, 4);
}

TEST_F(ViewerIniFixture, StartPositionFollowsUsePosAndTheLastCoordinates)
{
    struct Case
    {
        QByteArray ini;
        QPoint expected;
        bool fromLastRun;
    };
    // A negative coordinate falls back to the centred value for its own axis only, while 0 is
    // kept. fromLastRun follows UsePos even when no Last keys exist.
    const QList<Case> cases = {
        {"[Defaults]\nLastLeft=10\nLastTop=20\n", {100, 200}, false}, // without UsePos: centred
        {"[Defaults]\nUsePos=1\nLastLeft=10\nLastTop=20\n", {10, 20}, true},
        {"[Defaults]\nUsePos=1\nLastLeft=-1\nLastTop=200\n", {100, 200}, true},
        {"[Defaults]\nUsePos=1\nLastLeft=0\nLastTop=-5\n", {0, 200}, true},
        {"[Defaults]\nUsePos=1\n", {100, 200}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini.constData());
        const IniFile ini = withText(c.ini);
        const StartPlacement p = StartPosition(ini, ReadTunerviewConfig(ini), Screen, Window);
        EXPECT_EQ(p.topLeft, c.expected);
        EXPECT_EQ(p.fromLastRun, c.fromLastRun);
    }
}

TEST_F(ViewerIniFixture, UseLastTakesLayoutAndPadOfThePreviousRun)
{
    struct Case
    {
        QByteArray ini;
        int tv, rc;
    };
    // With UseLast, LastTV and LastRC replace TV and RC, and missing Last keys count as 1 rather
    // than the TV and RC values. Without UseLast they are ignored.
    const QList<Case> cases = {
        {"[Defaults]\nUseLast=1\nTV=1\nLastTV=0\n", 0, 1},
        {"[Defaults]\nUseLast=1\nRC=1\nLastRC=0\n", 1, 0},
        {"[Defaults]\nUseLast=1\nTV=0\nRC=0\n", 1, 1}, // no Last keys: their defaults
        {"[Defaults]\nUseLast=0\nTV=0\nRC=0\nLastTV=1\nLastRC=1\n", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini.constData());
        const IniFile ini = withText(c.ini);
        TunerviewConfig config = ReadTunerviewConfig(ini);
        ApplyLastLayout(ini, config);
        EXPECT_EQ(config.TV, c.tv);
        EXPECT_EQ(config.RC, c.rc);
    }
}

TEST_F(ViewerIniFixture, ExitKeysAreWrittenAndReadBackByTheNextStart)
{
    IniFile ini = withText("[Defaults]\nUseLast=1\nUsePos=1\nTV=1\n");
    // padVisible false and tvFormat 0 are written as LastRC=0 and LastTV=0; left and top become
    // the next start position.
    ASSERT_TRUE(WriteTunerviewExitKeys(ini, {.padVisible = false, .tvFormat = 0, .left = 33, .top = 44}));
    const QString text = QString::fromUtf8(folder.read("tunerview.ini"));
    EXPECT_TRUE(text.contains("LastRC=0"));
    EXPECT_TRUE(text.contains("LastTV=0"));

    const IniFile again(fileName);
    TunerviewConfig config = ReadTunerviewConfig(again);
    ApplyLastLayout(again, config);
    EXPECT_EQ(config.TV, 0);
    EXPECT_EQ(config.RC, 0);
    // UsePos in the file makes the written 33, 44 the next start position.
    EXPECT_EQ(StartPosition(again, config, Screen, Window).topLeft, QPoint(33, 44));
}
