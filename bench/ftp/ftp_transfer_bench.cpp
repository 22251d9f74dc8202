// Download and upload of one large file with our FTP client and with curl,
// side by side against the same server in the same run. Prints MB/s of both,
// the ratio, and the peak memory of this process and of curl.
//
//   ftp_transfer_bench [--mib N] [--rounds R] [--active]
//       starts the simulated receiver (FTP only) on loopback and uses it;
//   ftp_transfer_bench --host H --port P --user U --password-file F
//                      --ftp-dir /tmp --disk-dir /path/of/that/folder
//       uses a server that is already running (loopback only).
#include "platform/ftp_client.h"

#if __has_include("simulated_receiver.h")
#include "simulated_receiver.h"
#define KZV_HAVE_SIMULATED_RECEIVER 1
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "support/pattern_file.h"

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

// Connection details for one FTP server. ftpDir and diskDir must name the same folder: the
// download file is written locally under diskDir and then fetched through ftpDir.
struct Server
{
    QString host;
    // Stays 21 only until --port or the simulated receiver's port replaces it.
    quint16 port = 21;
    QByteArray user;
    QByteArray password;
    QString ftpDir;  // the folder as the server names it
    QString diskDir; // the same folder on this machine
};

// Reads VmHWM, the resident-set high-water mark in kB, from /proc/self/status. For "VmHWM:
// 123456 kB", mid(6) and trimmed give "123456 kB", and the first space-separated field is 123456.
// Returns -1 when the file cannot be opened or has no such line.
qint64 PeakRssKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Decimal megabytes per second. For example, 1073741824 bytes in 2000 ms gives about 536.9. It
// returns 0 for ms of zero or less, so there is no division by zero.
double MBps(qint64 bytes, qint64 ms) { return ms > 0 ? bytes / 1e6 / (ms / 1000.0) : 0; }

// The best of several rounds is the maximum of each column on its own, so the reported download
// and upload figures may come from different rounds.
struct Figures
{
    double oursDown = 0, curlDown = 0, oursUp = 0, curlUp = 0;
};

// curl reads the login from a netrc file, so no password shows on a command line.
qint64 RunCurl(const QStringList &arguments)
{
    // The clock starts before the process does, so curl's figures include its start-up, login and
    // logout.
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    // curl's stderr, where -S prints errors, goes straight to this process's stderr. stdout stays
    // with QProcess.
    curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    curl.start("curl", arguments);
    // There is no timeout. A crash or a non-zero exit code both count as failure, and -1 tells the
    // caller to stop.
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", qPrintable(arguments.join(' ')));
        return -1;
    }
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"mib", "File size in MiB (1024).", "n", "1024"},
        {"rounds", "Rounds; the best of each is reported (2).", "n", "2"},
        {"active", "Active mode for both clients instead of passive."},
        {"host", "Server address (loopback only).", "address"},
        {"port", "Server port.", "port", "21"},
        {"user", "Login.", "name"},
        {"password-file", "File holding the password.", "file"},
        {"ftp-dir", "Server folder to use.", "path"},
        {"disk-dir", "That folder on this machine.", "path"},
    });
    parser.process(app);

    // MiB to bytes: the default of 1024 gives 1073741824. A non-numeric value gives 0.
    const qint64 bytes = parser.value("mib").toLongLong() * 1024 * 1024;
    // At least one round, even for 0 or a non-numeric value.
    const int rounds = qMax(1, parser.value("rounds").toInt());
    // Passive is the default, and --active switches our client and curl alike.
    const bool passive = !parser.isSet("active");

    Server server;
#ifdef KZV_HAVE_SIMULATED_RECEIVER
    std::unique_ptr<SimulatedReceiver> receiver;
#endif
    // With --host, every detail comes from the options. The password file's trailing newline is
    // trimmed, and an unreadable file leaves the password empty.
    if (parser.isSet("host")) {
        server.host = parser.value("host");
        server.port = quint16(parser.value("port").toUInt());
        server.user = parser.value("user").toUtf8();
        QFile secret(parser.value("password-file"));
        if (secret.open(QIODevice::ReadOnly))
            server.password = secret.readAll().trimmed();
        server.ftpDir = parser.value("ftp-dir");
        server.diskDir = parser.value("disk-dir");
    } else {
#ifdef KZV_HAVE_SIMULATED_RECEIVER
        SimulatedReceiver::Options options;
        // Only the FTP side of the simulated receiver is needed here.
        options.withVdr = false;
        receiver = std::make_unique<SimulatedReceiver>(options);
        if (!receiver->ok()) {
            std::fprintf(stderr, "the simulated receiver did not start: %s\n", qPrintable(receiver->error()));
            return 1;
        }
        server.host = receiver->address();
        server.port = receiver->ftpPort();
        server.user = receiver->login().toUtf8();
        server.password = receiver->password().toUtf8();
        server.ftpDir = "/tmp";
        // hostPath maps the receiver's /tmp to a local folder, so the test file can be written
        // there directly.
        server.diskDir = receiver->hostPath("/tmp");
#else
        std::fprintf(stderr, "no simulated receiver in this build: pass --host and the rest\n");
        return 1;
#endif
    }
    // QHostAddress parses only literal addresses, so a name such as "localhost" is rejected along
    // with every non-loopback address.
    if (!QHostAddress(server.host).isLoopback()) {
        std::fprintf(stderr, "only loopback servers are measured\n");
        return 1;
    }

    QTemporaryDir work;
    const QString remoteFile = server.diskDir + "/bench-down.bin";
    const QString upSource = work.filePath("up.bin");
    // Both files use the default seed, so the download and upload carry the same pattern.
    if (!WritePatternFile(remoteFile, bytes) || !WritePatternFile(upSource, bytes)) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    // The download file is made readable by group and others so that a server process under
    // another account can read it.
    QFile::setPermissions(remoteFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString netrc = work.filePath("netrc");
    {
        QFile file(netrc);
        file.open(QIODevice::WriteOnly);
        // Owner-only permissions are set before the password is written.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write("machine " + server.host.toUtf8() + " login " + server.user + " password " + server.password + "\n");
    }
    const QString base = QStringLiteral("ftp://%1:%2%3/").arg(server.host).arg(server.port).arg(server.ftpDir);
    // -s hides curl's progress meter and -S still reports errors. Login comes from the netrc file.
    QStringList curlCommon = {"-s", "-S", "--netrc-file", netrc};
    // With "-P -", curl uses active mode with the address of its control connection.
    if (!passive)
        curlCommon << "-P" << "-";

    // Our client logs in once and stays connected for every round, while each curl run logs in
    // anew.
    platform::FtpClient ftp;
    if (!ftp.connectToHost(server.host, server.port, server.user, server.password, passive)
        || !ftp.cwd(server.ftpDir.toUtf8())) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(ftp.errorString()));
        return 1;
    }

    Figures best;
    for (int round = 0; round < rounds; ++round) {
        Figures now;
        {
            QFile sink(work.filePath("ours-down.bin"));
            sink.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QElapsedTimer clock;
            clock.start();
            // The name is relative to the folder set by cwd above.
            const auto outcome = ftp.retrieve("bench-down.bin", &sink);
            sink.close();
            // The size check catches a transfer that ends early but still reports Done.
            if (outcome != platform::FtpClient::Outcome::Done || sink.size() != bytes) {
                std::fprintf(stderr, "our download failed: %s\n", qPrintable(ftp.errorString()));
                return 1;
            }
            now.oursDown = MBps(bytes, clock.elapsed());
        }
        // Both local copies are removed at once, so a large file never exists three times on disk.
        QFile::remove(work.filePath("ours-down.bin"));
        const qint64 curlDownMs = RunCurl(curlCommon + QStringList{"-o", work.filePath("curl-down.bin"), base + "bench-down.bin"});
        QFile::remove(work.filePath("curl-down.bin"));
        if (curlDownMs < 0)
            return 1;
        now.curlDown = MBps(bytes, curlDownMs);
        {
            QFile source(upSource);
            source.open(QIODevice::ReadOnly);
            QElapsedTimer clock;
            clock.start();
            const auto outcome = ftp.store("bench-up-ours.bin", &source);
            // The upload is checked by the size the server reports for the stored file.
            if (outcome != platform::FtpClient::Outcome::Done || ftp.size("bench-up-ours.bin") != bytes) {
                std::fprintf(stderr, "our upload failed: %s\n", qPrintable(ftp.errorString()));
                return 1;
            }
            now.oursUp = MBps(bytes, clock.elapsed());
        }
        // Both uploaded files are deleted on the server each round, so the next round starts from
        // the same state.
        ftp.remove("bench-up-ours.bin");
        const qint64 curlUpMs = RunCurl(curlCommon + QStringList{"-T", upSource, base + "bench-up-curl.bin"});
        ftp.remove("bench-up-curl.bin");
        if (curlUpMs < 0)
            return 1;
        now.curlUp = MBps(bytes, curlUpMs);
        std::printf("round %d: download ours %.0f MB/s, curl %.0f MB/s; upload ours %.0f MB/s, curl %.0f MB/s\n",
                    round + 1, now.oursDown, now.curlDown, now.oursUp, now.curlUp);
        best.oursDown = qMax(best.oursDown, now.oursDown);
        best.curlDown = qMax(best.curlDown, now.curlDown);
        best.oursUp = qMax(best.oursUp, now.oursUp);
        best.curlUp = qMax(best.curlUp, now.curlUp);
    }
    ftp.quit();
    QFile::remove(remoteFile);

    // On Linux, ru_maxrss for RUSAGE_CHILDREN is in kB and belongs to the largest waited-for
    // child, here the biggest curl run.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("\n%s mode, %lld MiB file, best of %d rounds\n", passive ? "passive" : "active",
                static_cast<long long>(bytes / (1024 * 1024)), rounds);
    std::printf("%-10s %12s %12s %8s\n", "", "ours MB/s", "curl MB/s", "ratio");
    // A ratio above 1 means our client was faster. A zero curl figure makes the ratio infinite.
    std::printf("%-10s %12.0f %12.0f %8.2f\n", "download", best.oursDown, best.curlDown, best.oursDown / best.curlDown);
    std::printf("%-10s %12.0f %12.0f %8.2f\n", "upload", best.oursUp, best.curlUp, best.oursUp / best.curlUp);
    std::printf("peak memory: this process %.1f MB, curl %.1f MB\n", PeakRssKiB() / 1024.0, children.ru_maxrss / 1024.0);
    return 0;
}
