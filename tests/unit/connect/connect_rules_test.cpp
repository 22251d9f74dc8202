/*
 * Checks the connection rules of the session code: whether an address is used as typed, how a box
 * version string becomes a number and picks the file layout, how the release file is parsed and
 * logged, which path tables each layout uses, and how the LAN diagram's five cables and status
 * text follow a reconnect. Table-driven cases are looped with the input streamed into each failure
 * message, so a failing row names itself. The diagram tests drive LanDiagramState in the order the
 * window uses: Reset, ReceiverChecked, ConnectionChanged, RouterChecked, then Finish.
 */
#include "kzv/session/connect_rules.h"

#include <gtest/gtest.h>

namespace {

// Text beginning with a digit counts as typed even when it is a host name, and spaces before that
// digit are allowed. The all-zero address and empty text are resolved instead.
TEST(ConnectRules, AddressUsedAsTypedOrResolved)
{
    struct Case
    {
        const char *text;
        bool asTyped;
    } cases[] = {
        {"192.168.0.175", true}, {"10.0.0.7", true},   {"2corvion.lan", true},  // digits first: as typed
        {"corvion", false},      {"corvion.lan", false}, {"0.0.0.0", false},    // zero: resolved
        {"", false},             {"  17", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsedAsTyped(c.text), c.asTyped) << c.text;
}

// The version number is the string's digits run together, for example 1.9.9.9999 gives 1999999,
// and a longer run keeps only its first eight digits. Other characters are skipped, so v3 gives 3
// and text without digits gives 0. The newer layout needs a number above 1989999, so 1999999
// qualifies and 1989999 does not. A true first argument to IsNewLayout picks the newer layout
// whatever the number.
TEST(ConnectRules, VersionNumberAndLayout)
{
    struct Case
    {
        const char *version;
        int number;
        bool newLayout;
    } cases[] = {
        {"2.0.0.20240511", 20020240, true},  // digits cut after eight
        {"1.9.9.9999", 1999999, true},
        {"1.9.8.9", 1989, false},            // four digits: always the older layout
        {"1.98.99.99", 1989999, false},      // exactly the limit is still old
        {"1.99.0.0", 19900, false},
        {"Unknown", 0, false},
        {"", 0, false},
        {"v3", 3, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BoxVersionNumber(c.version), c.number) << c.version;
        EXPECT_EQ(IsNewLayout(false, BoxVersionNumber(c.version)), c.newLayout) << c.version;
        EXPECT_TRUE(IsNewLayout(true, BoxVersionNumber(c.version))) << c.version;
    }
}

// Only the five known keys are stored and logged, in file order. Unknown keys such as Junk and
// Releasenotes are neither stored nor logged, and fields that are missing read as Unknown.
TEST(ConnectRules, ReleaseFileFieldsAndLogLines)
{
    const QStringList file{"Distribution=Corvo Linux", "Release=3.2", "Junk=1", "VersionString=3.2.0.2024",
                           "Build=1187", "BuildDate=2024-05-11", "Releasenotes=none"};
    const BoxRelease old = ParseReleaseFile(file, false);
    EXPECT_EQ(old.Distribution, "Corvo Linux");
    EXPECT_EQ(old.Release, "3.2");
    EXPECT_EQ(old.VersionString, "3.2.0.2024");
    EXPECT_EQ(old.Build, "1187");
    EXPECT_EQ(old.BuildDate, "2024-05-11");
    EXPECT_EQ(old.LogLines, QStringList({"Distribution=Corvo Linux", "Release=3.2", "VersionString=3.2.0.2024",
                                         "Build=1187", "BuildDate=2024-05-11"}));
    // the newer model does not log the file's first line
    const BoxRelease newer = ParseReleaseFile(file, true);
    EXPECT_EQ(newer.Distribution, "Corvo Linux");
    // The newer model still parses the distribution and only leaves out its log line, so the log
    // starts with the release.
    EXPECT_EQ(newer.LogLines.first(), "Release=3.2");

    const BoxRelease none = ParseReleaseFile({}, false);
    EXPECT_EQ(none.Distribution, "Unknown");
    EXPECT_EQ(none.VersionString, "Unknown");
    EXPECT_TRUE(none.LogLines.isEmpty());
}

// The description value is added in brackets when the file has one; without it the line ends after
// the detection text.
TEST(ConnectRules, VeltaroLogLine)
{
    EXPECT_EQ(VeltaroLogLine({"DISTRIB_ID=Corvo", "DISTRIB_DESCRIPTION=Corvo Linux 3.2"}),
              "Veltaro detected (Corvo Linux 3.2)");
    EXPECT_EQ(VeltaroLogLine({"DISTRIB_ID=Corvo"}), "Veltaro detected");
}

// Within each layout the automatic and stored tables differ in one slot. The newer automatic table
// has video where its stored defaults have movies, and the older automatic table has video where
// its stored one has movie. Whole tables are compared so any changed slot fails.
TEST(ConnectRules, PathTables)
{
    const BoxPaths autoNew{"/media/hd/recordings", "/etc/vdr", "/etc/vdr/channels", "/media/hd/video",
                           "/media/hd/music"};
    const BoxPaths autoOld{"/mnt/hd/video", "/etc", "/etc/video/channels", "/mnt/hd/movies", "/mnt/hd/music"};
    const BoxPaths storedNew{"/media/hd/recordings", "/etc/vdr", "/etc/vdr/channels", "/media/hd/movies",
                             "/media/hd/music"};
    const BoxPaths storedOld{"/mnt/hd/movie", "/etc", "/etc/video/channels", "/mnt/hd/movies", "/mnt/hd/music"};
    EXPECT_EQ(AutomaticPaths(true), autoNew);
    EXPECT_EQ(AutomaticPaths(false), autoOld);
    EXPECT_EQ(StoredPathDefaults(true), storedNew);
    EXPECT_EQ(StoredPathDefaults(false), storedOld);
}

// Only the direct type draws the single cable and only the router type shows a router address. The
// third device's caption names the hub or the router.
TEST(ConnectRules, DiagramShapeByConnectionType)
{
    const LanDiagramShape direct = ShapeOf(LanType::Direct);
    EXPECT_TRUE(direct.directCable);
    EXPECT_FALSE(direct.lineCables);
    EXPECT_FALSE(direct.routerAddress);
    const LanDiagramShape hub = ShapeOf(LanType::SwitchHub);
    EXPECT_FALSE(hub.directCable);
    EXPECT_TRUE(hub.lineCables);
    EXPECT_FALSE(hub.routerAddress);
    EXPECT_EQ(hub.thirdCaption, "Switch/Hub");
    const LanDiagramShape router = ShapeOf(LanType::Router);
    EXPECT_TRUE(router.routerAddress);
    EXPECT_EQ(router.thirdCaption, "Router");
}

// One reconnect as the window runs it: receiver check, the connection
// events of the logins, router check, final status.
TEST(ConnectRules, StatusAndCablesTruthTable)
{
    constexpr CableColor R = CableColor::Red, Y = CableColor::Yellow, L = CableColor::Lime;
    struct Case
    {
        LanType type;
        bool receiver;
        bool router;
        bool telnet;
        bool ftp;
        const char *status;
        // Expected colours of cables 0 to 4 after Finish. A failed login leaves cable 1 yellow on
        // a direct link but lime through a hub. When the receiver is silent, cables 3 and 4 are
        // lime only for a hub or for a router that answered.
        Cables cables;
    } cases[] = {
        // everything answers
        {LanType::Direct, true, false, true, true, "LanOK", {L, L, L, R, R}},
        {LanType::SwitchHub, true, false, true, true, "LanOK", {L, L, L, L, L}},
        {LanType::Router, true, true, true, true, "LanOK", {L, L, L, L, L}},
        // router mode without an answering router (e.g. empty address)
        {LanType::Router, true, false, true, true, "ReconLan", {L, L, L, R, R}},
        // a login failed: cables 0 and 2 red whatever else
        {LanType::Direct, true, false, true, false, "Corvion login failed!", {R, Y, R, R, R}},
        {LanType::Direct, true, false, false, true, "Corvion login failed!", {R, Y, R, R, R}},
        {LanType::SwitchHub, true, false, false, false, "Corvion login failed!", {R, L, R, L, L}},
        // the receiver does not answer
        {LanType::SwitchHub, false, false, false, false, "ReconDream", {R, L, R, L, L}},
        {LanType::Router, false, true, false, false, "ReconDream", {R, L, R, L, L}},
        {LanType::Router, false, false, false, false, "LanNotOK", {R, R, R, R, R}},
        {LanType::Direct, false, false, false, false, "LanNotOK", {R, R, R, R, R}},
    };
    for (const Case &c : cases) {
        LanDiagramState lan;
        lan.Reset();
        lan.ReceiverChecked(c.receiver);
        if (c.receiver) {
            if (c.telnet)
                lan.ConnectionChanged(true, false);
            if (c.ftp)
                lan.ConnectionChanged(true, c.telnet);
        }
        lan.RouterChecked(c.type, c.router);
        // The streamed type, receiver, telnet and FTP flags identify the row when a status or a
        // cable table differs.
        EXPECT_EQ(lan.Finish(c.type, c.telnet, c.ftp), c.status) << int(c.type) << c.receiver << c.telnet << c.ftp;
        EXPECT_EQ(lan.cables(), c.cables) << int(c.type) << c.receiver << c.telnet << c.ftp;
    }
}

// Cables 0 and 2 follow the two connections together: red with none up, yellow with one, lime with
// both. Cable 1 turns yellow with the first connection and stays lime once both were up, even
// after both drop. Cables 3 and 4 stay red because no router or hub check ran.
TEST(ConnectRules, CablesFollowConnectionEvents)
{
    constexpr CableColor R = CableColor::Red, Y = CableColor::Yellow, L = CableColor::Lime;
    LanDiagramState lan;
    lan.Reset();
    lan.ConnectionChanged(true, false);  // telnet up, FTP down
    EXPECT_EQ(lan.cables(), (Cables{Y, Y, Y, R, R}));
    lan.ConnectionChanged(true, true);   // FTP up too
    EXPECT_EQ(lan.cables(), (Cables{L, L, L, R, R}));
    lan.ConnectionChanged(false, true);  // one goes, the other stays
    EXPECT_EQ(lan.cables(), (Cables{Y, L, Y, R, R}));
    lan.ConnectionChanged(false, false); // both gone
    EXPECT_EQ(lan.cables(), (Cables{R, L, R, R, R}));
}

} // namespace
