// The FTP client against the simulated receiver's real FTP server, in
// passive and active mode.
#include "kzv/remote/listing.h"
#include "platform/ftp_client.h"
#include "simulated_receiver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::FtpClient;
using Outcome = platform::FtpClient::Outcome;

namespace {

// Gives deterministic bytes for each seed; the i / 509 term shifts the pattern every 509 bytes, so
// blocks do not repeat every 256 bytes. For example, seed 1 gives 1 at i = 0 and (6617 + 1 + 1) &
// 0xff = 219 at i = 509.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + i / 509) & 0xff);
    return bytes;
}

// An unreadable file yields a marker rather than empty bytes, so a missing file never compares
// equal to an expected empty content.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper returns only from this helper, not from the test that called it;
// the write is not checked.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

// One receiver for the whole binary; each test works in a fresh folder of
// its /tmp.
class ReceiverFtp : public ::testing::TestWithParam<bool>
{
protected:
    // Starts one receiver, without VDR, for all tests of the suite; if it failed, every test stops
    // at the ok() check in SetUp.
    static void SetUpTestSuite()
    {
        SimulatedReceiver::Options options;
        options.withVdr = false;
        receiver = new SimulatedReceiver(options);
    }
    static void TearDownTestSuite()
    {
        delete receiver;
        receiver = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(receiver->ok()) << qPrintable(receiver->error());
        // The folder name joins the process id, a per-process counter and the mode, as in
        // ftptest-4242-3-pasv, so tests in one run and runs side by side get different folders.
        folderName = QStringLiteral("ftptest-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(++counter).arg(GetParam() ? "pasv" : "port");
        // remoteFolder is the path as the FTP server sees it; diskFolder is the same folder on
        // this host, through hostPath, where the test reads and writes files directly.
        remoteFolder = "/tmp/" + folderName.toUtf8();
        diskFolder = receiver->hostPath("/tmp/" + folderName);
        ASSERT_TRUE(QDir().mkpath(diskFolder));
        // As Qt permission flags, 0x7777 grants read, write and execute to owner, user, group and
        // other, so the server's user may create and remove files here.
        QFile::setPermissions(diskFolder, QFile::Permissions(0x7777));
        // Each test starts with ftp logged in and already inside its own folder.
        ASSERT_TRUE(connect(ftp));
        ASSERT_TRUE(ftp.cwd(remoteFolder));
    }

    // The test parameter is passed as the passive flag, so each test runs once per data-connection
    // mode.
    bool connect(FtpClient &client)
    {
        client.setReplyTimeout(10000);
        return client.connectToHost(receiver->address(), receiver->ftpPort(), receiver->login().toUtf8(),
                                    receiver->password().toUtf8(), GetParam());
    }

    QString disk(const QString &name) const { return diskFolder + "/" + name; }

    static inline SimulatedReceiver *receiver = nullptr;
    static inline int counter = 0;
    FtpClient ftp;
    QString folderName;
    QByteArray remoteFolder;
    QString diskFolder;
};

} // namespace

TEST_P(ReceiverFtp, ListingsParseIntoRows)
{
    WriteFile(disk("settings.conf"), Pattern(1234567, 1));
    WriteFile(disk(".hidden"), "x");
    WriteFile(disk("with blank.txt"), "abc");
    ASSERT_TRUE(QDir().mkdir(disk("media")));
    ASSERT_TRUE(QFile::link("/var/tmp", disk("tmp")));
    QFile::setPermissions(disk("settings.conf"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // Both the bare LIST and LIST -al must yield the same rows for the visible entries.
    for (const QByteArray &argument : {QByteArray(), QByteArray("-al")}) {
        SCOPED_TRACE(argument.constData());
        const auto lines = ftp.list(argument);
        ASSERT_TRUE(lines.has_value()) << qPrintable(ftp.errorString());
        QMap<QByteArray, ListingEntry> entries;
        // Rows are keyed by the name before the arrow, so the link is found under tmp while its
        // Name still carries " -> /var/tmp".
        for (const QByteArray &line : *lines)
            if (const auto entry = ParseListingLine(line, true))
                entries.insert(NameBeforeArrow(entry->Name), *entry);
        ASSERT_TRUE(entries.contains("settings.conf")) << lines->join('\n').constData();
        EXPECT_EQ(entries["settings.conf"].Kind, ListingFile);
        EXPECT_EQ(entries["settings.conf"].Size, 1234567.0);
        // The expected 644 matches the owner read-write and the group and other read set on
        // settings.conf above.
        EXPECT_EQ(entries["settings.conf"].Mode, 644);
        EXPECT_EQ(entries["media"].Kind, ListingFolder);
        EXPECT_EQ(entries["tmp"].Kind, ListingLink);
        EXPECT_EQ(entries["tmp"].Name, "tmp -> /var/tmp");
        EXPECT_EQ(entries["with blank.txt"].Size, 3.0);
        EXPECT_FALSE(entries.contains("."));
        if (argument == "-al") {
            EXPECT_TRUE(entries.contains(".hidden"));
        }
        // When parsed without showing hidden entries, no row may be named .hidden, whichever
        // argument the listing came from.
        bool hiddenWithoutShow = false;
        for (const QByteArray &line : *lines)
            if (const auto entry = ParseListingLine(line, false))
                hiddenWithoutShow |= entry->Name == ".hidden";
        EXPECT_FALSE(hiddenWithoutShow);
        // The file was written moments ago, so its date text must format to today, dd.MM.yyyy in
        // the first ten characters.
        const QString date = FormatListingDate(entries["settings.conf"].DateText, QDate::currentDate().year());
        EXPECT_EQ(date.left(10), QDate::currentDate().toString("dd.MM.yyyy"));
    }
}

TEST_P(ReceiverFtp, UploadDownloadAppendByteExact)
{
    // This is 3 MiB plus 5 bytes, a size that is not a multiple of any power-of-two buffer.
    const QByteArray first = Pattern(3 * 1024 * 1024 + 5, 2);
    const QByteArray second = Pattern(700001, 3);
    {
        // The const_cast is needed only because QBuffer takes a non-const pointer; the buffer is
        // opened read-only, so first is not changed.
        QBuffer source(const_cast<QByteArray *>(&first));
        source.open(QIODevice::ReadOnly);
        qint64 lastProgress = 0;
        QObject::connect(&ftp, &FtpClient::transferProgress, [&](qint64 n) { lastProgress = n; });
        ASSERT_EQ(ftp.store("up.bin", &source), Outcome::Done) << qPrintable(ftp.errorString());
        // The disconnect must happen before the block ends, because the lambda holds a reference
        // to lastProgress, which lives only in this block.
        QObject::disconnect(&ftp, &FtpClient::transferProgress, nullptr, nullptr);
        // The last progress value equals the full size, so progress reports the bytes sent so far.
        EXPECT_EQ(lastProgress, first.size());
    }
    EXPECT_EQ(ReadFile(disk("up.bin")), first);
    {
        QBuffer source(const_cast<QByteArray *>(&second));
        source.open(QIODevice::ReadOnly);
        // With the third argument true the upload appends, so the file becomes first followed by
        // second.
        ASSERT_EQ(ftp.store("up.bin", &source, true), Outcome::Done);
    }
    EXPECT_EQ(ReadFile(disk("up.bin")), first + second);
    EXPECT_EQ(ftp.size("up.bin"), first.size() + second.size());

    // Two downloads into one open file join the parts.
    WriteFile(disk("part2.bin"), second);
    // local stays open across both retrieves, so the second download is written after the first
    // instead of over it.
    QTemporaryFile local;
    ASSERT_TRUE(local.open());
    EXPECT_EQ(ftp.retrieve("up.bin", &local), Outcome::Done);
    EXPECT_EQ(ftp.retrieve("part2.bin", &local), Outcome::Done);
    local.close();
    EXPECT_EQ(ReadFile(local.fileName()), first + second + second);

    // An empty file both ways.
    QByteArray nothing;
    QBuffer empty(&nothing);
    empty.open(QIODevice::ReadOnly);
    EXPECT_EQ(ftp.store("empty", &empty), Outcome::Done);
    EXPECT_TRUE(QFileInfo(disk("empty")).exists());
    // got starts as "keep" and the sink appends, so an empty download must leave it unchanged
    // rather than clear it.
    QByteArray got("keep");
    QBuffer sink(&got);
    sink.open(QIODevice::WriteOnly | QIODevice::Append);
    EXPECT_EQ(ftp.retrieve("empty", &sink), Outcome::Done);
    EXPECT_EQ(got, "keep");
}

TEST_P(ReceiverFtp, FolderAndFileOperations)
{
    // Uploaded, so that the server's user owns it and may change its mode.
    QByteArray content("content");
    QBuffer source(&content);
    source.open(QIODevice::ReadOnly);
    ASSERT_EQ(ftp.store("old.name", &source), Outcome::Done);
    EXPECT_TRUE(ftp.rename("old.name", "new.name"));
    EXPECT_FALSE(QFileInfo::exists(disk("old.name")));
    EXPECT_EQ(ReadFile(disk("new.name")), "content");
    // Renaming a file that does not exist must report failure.
    EXPECT_FALSE(ftp.rename("absent", "x"));

    EXPECT_TRUE(ftp.makeFolder("sub dir"));
    EXPECT_TRUE(QFileInfo(disk("sub dir")).isDir());
    EXPECT_TRUE(ftp.cwd("sub dir"));
    // currentFolder follows the relative CWD, joining "sub dir" to the test folder.
    EXPECT_EQ(ftp.currentFolder(), remoteFolder + "/sub dir");
    EXPECT_TRUE(ftp.cdup());
    EXPECT_EQ(ftp.currentFolder(), remoteFolder);
    EXPECT_TRUE(ftp.removeFolder("sub dir"));
    EXPECT_FALSE(QFileInfo::exists(disk("sub dir")));

    EXPECT_EQ(ftp.size("new.name"), 7);
    EXPECT_EQ(ftp.size("absent"), -1);
    // The SITE command goes to the server as given; stat then checks that the low twelve mode bits
    // on disk are 0600.
    EXPECT_TRUE(ftp.site("CHMOD 600 new.name"));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(disk("new.name")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(ftp.remove("new.name"));
    EXPECT_FALSE(QFileInfo::exists(disk("new.name")));
    // A second remove of the same file fails.
    EXPECT_FALSE(ftp.remove("new.name"));
    EXPECT_TRUE(ftp.noop());
}

TEST_P(ReceiverFtp, CheckedCwdIntoMissingFolder)
{
    WriteFile(disk("here.txt"), "12345");
    EXPECT_FALSE(ftp.cwd("missing"));
    // Only the reply class is checked: any 5xx code passes.
    EXPECT_EQ(ftp.lastReplyCode() / 100, 5);
    EXPECT_EQ(ftp.currentFolder(), remoteFolder);
    // pwd asks the server, while currentFolder is the client's own record; both must still name
    // the test folder.
    EXPECT_EQ(ftp.pwd(), remoteFolder) << "the server stayed where it was";
    EXPECT_EQ(ftp.size("here.txt"), 5);
    // An absolute path with a missing part fails as well.
    EXPECT_FALSE(ftp.cwd(remoteFolder + "/missing/deeper"));
    // Moving to the root and back shows the session still takes folder changes after the refusals.
    EXPECT_TRUE(ftp.cwd("/"));
    EXPECT_TRUE(ftp.cwd(remoteFolder));
}

TEST_P(ReceiverFtp, TwoSessionsAtOnce)
{
    // At 8 MiB the download lasts long enough for the second session to work inside its progress
    // signal.
    WriteFile(disk("big.bin"), Pattern(8 * 1024 * 1024, 4));
    WriteFile(disk("small.txt"), "small");
    FtpClient second;
    ASSERT_TRUE(connect(second));
    ASSERT_TRUE(second.cwd(remoteFolder));

    // While the first session downloads, the second one lists and reads:
    // its calls run inside the first one's wait.
    bool listed = false;
    QByteArray small;
    // Only the first progress signal does the nested work; listed stops later signals from
    // repeating it.
    QObject::connect(&ftp, &FtpClient::transferProgress, [&](qint64) {
        if (listed)
            return;
        listed = true;
        const auto lines = second.list();
        EXPECT_TRUE(lines.has_value());
        QBuffer sink(&small);
        sink.open(QIODevice::WriteOnly);
        EXPECT_EQ(second.retrieve("small.txt", &sink), Outcome::Done);
    });
    QTemporaryFile local;
    ASSERT_TRUE(local.open());
    EXPECT_EQ(ftp.retrieve("big.bin", &local), Outcome::Done);
    local.close();
    EXPECT_TRUE(listed);
    EXPECT_EQ(small, "small");
    EXPECT_EQ(ReadFile(local.fileName()), ReadFile(disk("big.bin")));
    EXPECT_TRUE(second.quit());
    EXPECT_TRUE(ftp.noop());
}

TEST_P(ReceiverFtp, AbortedDownloadAndUploadKeepTheSession)
{
    WriteFile(disk("big.bin"), Pattern(32 * 1024 * 1024, 5));
    // abort is connected to every progress signal, so each transfer below is aborted at its first
    // progress report.
    QObject::connect(&ftp, &FtpClient::transferProgress, &ftp, &FtpClient::abort);
    QTemporaryFile local;
    ASSERT_TRUE(local.open());
    EXPECT_EQ(ftp.retrieve("big.bin", &local), Outcome::Aborted);
    // The download stopped short of the full 32 MiB, so the abort took effect mid-transfer.
    EXPECT_LT(local.size(), 32 * 1024 * 1024);

    QFile source(disk("big.bin"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(ftp.store("copy.bin", &source), Outcome::Aborted);
    QObject::disconnect(&ftp, &FtpClient::transferProgress, nullptr, nullptr);
    EXPECT_TRUE(ftp.isConnected());
    EXPECT_TRUE(ftp.noop());
    // The 200 from NOOP shows that the replies belonging to both aborts were consumed and the
    // session is in step.
    EXPECT_EQ(ftp.lastReplyCode(), 200);
    // The aborted upload went to copy.bin, so big.bin keeps its full size on the server.
    EXPECT_EQ(ftp.size("big.bin"), 32 * 1024 * 1024);
}

// The parameter true runs passive mode and false runs active mode; the lambda names the instances
// Passive and Active.
INSTANTIATE_TEST_SUITE_P(Modes, ReceiverFtp, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Passive" : "Active"; });
