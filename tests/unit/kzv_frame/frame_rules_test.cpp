/*
 * Checks the frame's plain rules, one table at a time. They cover which page and side effects a
 * side bar item opens, how each group remembers its last item, width scaling on resize, path
 * clean-up and the address edit's geometry. They also cover side bar captions per language, when
 * activation may reload, and how a saved window rectangle is kept on a screen. Each test builds
 * its input directly and compares the returned values, so no window is needed.
 */
#include "kzv/frame_rules.h"

#include <gtest/gtest.h>

TEST(FrameRules, SideBarItemsOpenTheirPages)
{
    // One row per side bar item: the group and item index, the veltaro flag, and the page, add-on
    // refresh and telnet action expected from TargetOfItem. Here telnetAction is -1 for every item
    // outside the telnet group and equals the item index for both telnet rows.
    struct Case
    {
        int group, item;
        bool veltaro;
        Page page;
        bool refresh;
        int telnetAction;
    };
    // GroupTools item 4 appears twice: the veltaro flag alone changes the page, and only the false
    // case asks for an add-on refresh.
    const Case cases[] = {
        {GroupConfig, 0, false, Page::TabCfgLan, false, -1},
        {GroupConfig, 5, false, Page::TabPro2, false, -1},
        {GroupTools, 1, false, Page::TabTools3, false, -1},
        {GroupTools, 2, false, Page::TabTools5, false, -1},
        {GroupTools, 4, false, Page::TabTools7, true, -1},
        {GroupTools, 4, true, Page::TabTools8, false, -1},
        {GroupTelnet, 2, false, Page::TabTN1, false, 2},
        {GroupTelnet, 3, false, Page::TabTN2, false, 3},
        {GroupFtp, 2, false, Page::TabPlaylists, false, -1},
        {GroupSettings, 0, false, Page::TabSE1, false, -1},
    };
    for (const Case &c : cases) {
        const ItemTarget t = TargetOfItem(c.group, c.item, c.veltaro);
        // The streamed group/item pair names the failing row, since the loop gives no other label.
        EXPECT_EQ(t.page, c.page) << c.group << "/" << c.item;
        EXPECT_EQ(t.refreshAddons, c.refresh) << c.group << "/" << c.item;
        EXPECT_EQ(t.telnetAction, c.telnetAction) << c.group << "/" << c.item;
    }
    // Only the settings group's first item is checked for the backup listing flag.
    EXPECT_TRUE(TargetOfItem(GroupSettings, 0, false).listSettingsBackups);
}

TEST(FrameRules, EachGroupReopensItsLastItem)
{
    SideBarNavigation nav;
    // A fresh navigation starts every group at item 0.
    for (int g = 0; g < GroupCount; ++g)
        EXPECT_EQ(nav.LastGroupItem(g), 0);
    nav.SetActiveGroup(GroupConfig);
    EXPECT_EQ(nav.OpenItem(3), 3);
    nav.SetActiveGroup(GroupFtp);
    EXPECT_EQ(nav.OpenItem(-1), 0) << "a group never opened starts at item 0";
    EXPECT_EQ(nav.OpenItem(2), 2);
    // Passing -1 asks for the group's remembered item: Config still gives 3 after Ftp was used, so
    // the memory is kept per group.
    nav.SetActiveGroup(GroupConfig);
    EXPECT_EQ(nav.OpenItem(-1), 3);
    nav.SetActiveGroup(GroupFtp);
    EXPECT_EQ(nav.OpenItem(-1), 2);
    // Item 7 is past the group's items, so the stored 2 is returned and kept.
    EXPECT_EQ(nav.OpenItem(7), 2) << "an item beyond the group re-opens the last one";
}

TEST(FrameRules, ResizeScalesByTheWidthFactorTruncated)
{
    // The factor is the new width over the old: 1000 / 800 = 1.25. A zero old width yields 1.0
    // instead of a division.
    EXPECT_DOUBLE_EQ(ResizeFactor(1000, 800), 1.25);
    // ScaledWidth truncates: 390 × 1.25 = 487.5 gives 487, 170 × 1.25 = 212.5 gives 212, and 487 ×
    // 0.8 = 389.6 gives 389. Scaling up and back therefore loses a pixel (390 → 487 → 389).
    EXPECT_EQ(ScaledWidth(390, 1.25), 487);
    EXPECT_EQ(ScaledWidth(170, ResizeFactor(1000, 800)), 212);
    EXPECT_EQ(ScaledWidth(487, ResizeFactor(800, 1000)), 389);
    EXPECT_DOUBLE_EQ(ResizeFactor(900, 0), 1.0);
}

TEST(FrameRules, PathEditsUseSlashesWithoutTrailingOne)
{
    // Backslashes become slashes and exactly one trailing slash is removed, so "/" turns empty and
    // "/media/hd//" keeps one. Text that is not a path, such as "8080", passes through.
    const std::pair<const char *, const char *> cases[] = {
        {"\\mnt\\hd\\video\\", "/mnt/hd/video"},
        {"/", ""},
        {"/etc/vdr", "/etc/vdr"},
        {"/media/hd//", "/media/hd/"},
        {"", ""},
        {"8080", "8080"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(NormalisedBoxPath(in), out) << in;
}

TEST(FrameRules, AddressEditGrowsAroundItsCentre)
{
    const struct
    {
        int textWidth, left, width;
    } cases[] = {{0, 180, 96}, {88, 180, 96}, {89, 180, 97}, {100, 174, 108}, {200, 124, 208}};
    for (const auto &c : cases) {
        const EditGeometry g = AddressEditGeometry(c.textWidth);
        EXPECT_EQ(g.left, c.left) << c.textWidth;
        EXPECT_EQ(g.width, c.width) << c.textWidth;
    }
}

TEST(FrameRules, SideBarCaptionsFollowTheLanguageTable)
{
    // Arguments are group, item, language number and the veltaro flag. SideBarFormCaption takes no
    // item and may differ from the item caption, as the tools pair shows.
    EXPECT_EQ(SideBarCaption(GroupConfig, 0, 2, false), "Network");
    EXPECT_EQ(SideBarCaption(GroupConfig, 2, 2, false), "Scripts");
    EXPECT_EQ(SideBarCaption(GroupConfig, 1, 2, false), "Experts");
    EXPECT_EQ(SideBarCaption(GroupTools, 1, 1, false), "Kommandos senden");
    EXPECT_EQ(SideBarFormCaption(GroupTools, 1, false), "Kommando senden");
    EXPECT_EQ(SideBarCaption(GroupTelnet, 3, 7, false), "Scripts usuario");
    EXPECT_EQ(SideBarCaption(GroupFtp, 1, 6, false), "Nagrania");
    EXPECT_EQ(SideBarCaption(GroupConfig, 0, 8, false), QString::fromUtf8("Síť"));
    EXPECT_EQ(SideBarCaption(GroupFtp, 2, 4, false), "MP3 Playlists");
    // The veltaro flag switches the caption of tools item 4 between the DPKG and IPKG text.
    EXPECT_EQ(SideBarCaption(GroupTools, 4, 3, true), "Plugins (DPKG)");
    EXPECT_EQ(SideBarCaption(GroupTools, 4, 3, false), "Plugins (IPKG)");
    // Every item of every group, bounded by GroupItemCount, must have a non-empty caption in each
    // language number from 1 to 8.
    for (int language = 1; language <= 8; ++language)
        for (int g = 0; g < GroupCount; ++g)
            for (int i = 0; i < GroupItemCount(g); ++i)
                EXPECT_FALSE(SideBarCaption(g, i, language, false).isEmpty()) << language << g << i;
}

TEST(FrameRules, ActivationReloadsOncePerDownPeriod)
{
    ActivationGate gate;
    // Begin returns true only for the first activation of a period in which FTP is down. Finished
    // does not reopen the gate, so a failed connect is not retried on each activation.
    EXPECT_TRUE(gate.Begin(false));
    EXPECT_FALSE(gate.Begin(false)) << "not while the first reload runs";
    gate.Finished();
    EXPECT_FALSE(gate.Begin(false)) << "the connect failed: no second reload in the same period";
    // FTP coming up blocks Begin, and FTP going down again starts a new period that allows one
    // reload.
    gate.FtpSessionChanged(true);
    EXPECT_FALSE(gate.Begin(true)) << "nothing while FTP is up";
    gate.FtpSessionChanged(false);
    // The second argument marks an activation caused by the program's own message box closing. It
    // returns false and does not use up the period's reload, as the next call shows.
    EXPECT_FALSE(gate.Begin(false, true)) << "our own message box closing does not reload";
    EXPECT_TRUE(gate.Begin(false)) << "a new down period reloads once";
    gate.Finished();
    EXPECT_FALSE(gate.Begin(false));
}

TEST(FrameRules, SavedWindowStaysOnAVisibleScreen)
{
    // Two screens side by side, and a minimum window size of 800 × 600.
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
    const QSize minimum(800, 600);
    const struct
    {
        QRect saved, expected;
    } cases[] = {
        {QRect(100, 50, 900, 700), QRect(100, 50, 900, 700)},
        {QRect(1400, 100, 1000, 700), QRect(1400, 100, 1000, 700)},      // second screen
        {QRect(5000, 3000, 900, 700), QRect(0, 0, 900, 700)},            // off every screen
        {QRect(-2000, 10, 900, 700), QRect(0, 0, 900, 700)},
        {QRect(100, 50, 3000, 2000), QRect(0, 0, 1280, 800)},            // larger than its screen
        {QRect(900, 500, 900, 700), QRect(380, 100, 900, 700)},          // sticks out: pulled back
        {QRect(10, 10, 200, 100), QRect(10, 10, 800, 600)},              // below the minimum size
    };
    // A rect inside any screen stays, and one on no screen moves to (0,0). One larger than its
    // screen becomes that screen. One sticking out is moved back by the overhang (1280 − 900 =
    // 380, 800 − 700 = 100), and one below the minimum grows to it and keeps its corner.
    for (const auto &c : cases)
        EXPECT_EQ(VisibleWindowRect(c.saved, screens, minimum), c.expected)
            << c.saved.x() << "," << c.saved.y() << " " << c.saved.width() << "x" << c.saved.height();
}
