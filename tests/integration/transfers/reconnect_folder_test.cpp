// The main connection's reconnect returns to the folder it stood in, on a
// receiver whose names are Latin-1.
#include "../ftp/scripted_ftp_server.h"
#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "platform/box_names.h"
#include "platform/ftp_client.h"

#include <gtest/gtest.h>

TEST(SessionReconnect, ReturnsToAFolderWithALatin1Name)
{
    const QByteArray latin1 = "/Fl\xfc" "ge";
    ScriptedFtpServer server;
    server.folders.insert(latin1);
    KzvSession session;
    session.BoxUsesUtf8 = false;
    session.FtpPort = server.port();
    ASSERT_TRUE(session.LoginFtp("127.0.0.1", "root", "secret", true));
    session.Ftp1->quit();
    ASSERT_FALSE(session.Ftp1->isConnected());

    session.ConnectFtp(DecodeBoxText(latin1));
    EXPECT_EQ(server.cwd, latin1);
    EXPECT_EQ(session.Files->CurrentFolder, latin1);
}
