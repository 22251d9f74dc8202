/*
 * Runs the libVLC-backed player with dummy video and audio outputs. One test checks playlist
 * numbering, clearing and volume clamping without playing anything. The other plays a clip from
 * the source tree, when one is present, and waits until libVLC reports a length and a position.
 */
#include "platform/wait.h"
#include "tunerview/libvlc_player.h"

#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QStringList quietOutputs()
{
    // Dummy outputs keep the tests from opening windows or sound devices.
    return {"--vout=dummy", "--aout=dummy", "--quiet"};
}

} // namespace

TEST(LibVlcPlayerTest, PlaylistHoldsItemsUntilCleared)
{
    LibVlcPlayer player(quietOutputs(), false);
    ASSERT_TRUE(player.ok());
    EXPECT_EQ(player.videoWidget(), nullptr);
    EXPECT_TRUE(player.versionInfo().startsWith("3.")) << player.versionInfo().toStdString();
    // Items are numbered from 0 in the order added; nothing is played in this test.
    EXPECT_EQ(player.playlistAdd("http://127.0.0.1:1/TS/1", "", {":deinterlace-mode=blend"}), 0);
    EXPECT_EQ(player.playlistAdd("http://127.0.0.1:1/TS/2", "Zwei", {}), 1);
    EXPECT_EQ(player.itemCount(), 2);
    player.playlistStop();
    player.playlistClear();
    EXPECT_EQ(player.itemCount(), 0);
    // After a clear, numbering starts at 0 again.
    EXPECT_EQ(player.playlistAdd("http://127.0.0.1:1/TS/3", "", {}), 0);
    player.setVolume(150);
    // Volume is clamped to 0..100 in both directions.
    EXPECT_EQ(player.volume(), 100);
    player.setVolume(-5);
    EXPECT_EQ(player.volume(), 0);
}

TEST(LibVlcPlayerTest, PlaysALocalClipAndReportsItsLength)
{
    const QString clip = qEnvironmentVariable("KZV_SOURCE_DIR") + "/receiver/media/clip.ts";
    // Skipped, not failed, when the tree named by KZV_SOURCE_DIR has no clip.
    if (!QFileInfo::exists(clip))
        GTEST_SKIP() << "no clip at " << clip.toStdString();
    LibVlcPlayer player(quietOutputs(), false);
    ASSERT_TRUE(player.ok());
    const int id = player.playlistAdd(QUrl::fromLocalFile(clip).toString(), "", {":vout-filter=deinterlace"});
    player.playlistPlayItem(id);
    // Polls until both values are positive or 15 seconds pass; if the timeout hits, the checks
    // below fail.
    platform::WaitFor({.done = [&] { return player.inputLength() > 0 && player.inputPosition() > 0; },
                       .aborted = nullptr,
                       .disconnected = nullptr,
                       .timeoutMs = 15000});
    EXPECT_GT(player.inputLength(), 0);
    EXPECT_GT(player.inputPosition(), 0.0);
    player.playlistStop();
}
