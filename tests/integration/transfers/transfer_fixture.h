/*
 * Shared helpers and a gtest fixture for transfer tests that run against a simulated receiver. One
 * receiver is created per test suite in SetUpTestSuite, shared through a static pointer and
 * deleted in TearDownTestSuite. Each test's SetUp connects its own session's main FTP connection,
 * creates a uniquely named folder under /tmp on the receiver and changes into it. Tests then place
 * files directly on the receiver's host side with host() and PutOnReceiver, and check results with
 * ReadFile and Snapshot. Scripted prompts stay installed through promptScope for the whole life of
 * the fixture.
 */
#pragma once
// A session logged in to a simulated receiver (FTP only), standing in a
// fresh folder of its own, for the transfer tests.
#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "platform/ftp_client.h"
#include "platform/prompts.h"
#include "simulated_receiver.h"
#include "temp_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

// Produces deterministic content from the index and the seed. For example, with seed 7, byte 0 is
// 7 and byte 1 is 38. The i / 4093 term adds one every 4093 bytes, so the sequence does not just
// repeat every 256 bytes.
inline QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + i / 4093) & 0xff);
    return bytes;
}

inline bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // Truncates any existing file. Returns true only if the file opened and every byte was
    // written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file yields the marker "<missing>" rather than empty bytes, so it
    // never equals an expected empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Relative path -> content (folders end in "/") of a local tree.
inline std::map<QString, QByteArray> Snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    // Walks the whole tree, including hidden entries and excluding "." and "..".
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // A folder is recorded under its name plus "/" with empty content, so empty folders also
        // count in comparisons.
        if (QFileInfo(path).isDir())
            files[rel + "/"] = {};
        else
            files[rel] = ReadFile(path);
    }
    return files;
}

class ReceiverFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SimulatedReceiver::Options options;
        options.withVdr = false;
        receiver_ = new SimulatedReceiver(options);
    }
    static void TearDownTestSuite()
    {
        delete receiver_;
        receiver_ = nullptr;
    }

    void SetUp() override
    {
        // Stops the test if the shared receiver failed to start, and prints the receiver's error.
        ASSERT_TRUE(receiver_->ok()) << receiver_->error().toStdString();
        session.BoxUsesUtf8 = true;
        files = session.Files;
        // The lambda reads the static receiver each time it is called, and hands the transfer
        // engine the same address, port and credentials for the connections it opens itself.
        files->UpDown->LoginProvider = [] {
            return FtpLoginData{receiver_->address(), receiver_->ftpPort(), receiver_->login().toUtf8(),
                                receiver_->password().toUtf8(), true};
        };
        ASSERT_TRUE(session.Ftp1->connectToHost(receiver_->address(), receiver_->ftpPort(), receiver_->login().toUtf8(),
                                                receiver_->password().toUtf8(), true));
        // a folder of our own, owned by the receiver's user
        folder = "/tmp/t" + QByteArray::number(++counter_) + "-" + QByteArray::number(getpid());
        // The folder name joins a per-process counter with the process id, for example
        // "/tmp/t3-4711" for the third test in process 4711, so tests never share a folder. It is
        // created over FTP, so the receiver's user owns it.
        ASSERT_TRUE(session.Ftp1->makeFolder(folder));
        ASSERT_TRUE(files->ChangeFolder(folder));
        // The owner and group are read from the newly created folder on the host side.
        // PutOnReceiver then gives files written there this same ownership.
        owner = QFileInfo(host("")).ownerId();
        group = QFileInfo(host("")).groupId();
    }

    // Maps a name inside the test folder to its host path; an empty name maps to the folder
    // itself.
    QString host(const QString &name) const
    {
        return receiver_->hostPath(QString::fromUtf8(folder) + "/" + name);
    }
    // A receiver file put there directly, owned like the receiver's own.
    void PutOnReceiver(const QString &name, const QByteArray &content)
    {
        ASSERT_TRUE(WriteFile(host(name), content));
        // Without this chown the file would belong to the test process rather than to the
        // receiver's user.
        ASSERT_EQ(::chown(QFile::encodeName(host(name)).constData(), owner, group), 0);
    }

    static SimulatedReceiver *receiver_;
    // The counter is never reset, so numbering continues across every suite derived from this
    // fixture in the process.
    static int counter_;
    KzvSession session;
    ReceiverFileAccess *files = nullptr;
    QByteArray folder;
    uint owner = 0, group = 0;
    TempFolder local;
    platform::ScriptedPrompts prompts;
    // Declared after `prompts`, so it is constructed from a live object and destroyed before that
    // object.
    platform::ScopedPrompts promptScope{&prompts};
};
inline SimulatedReceiver *ReceiverFixture::receiver_ = nullptr;
inline int ReceiverFixture::counter_ = 0;

