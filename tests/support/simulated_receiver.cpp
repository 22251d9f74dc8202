/*
 * Runs the receiver/start script on a loopback address and reads the key=value description it
 * prints into the accessor fields; receiver/stop ends the instance. The constructor tries
 * addresses from a random offset and stops at the first success or at any failure other than
 * "address busy". error_ always holds the last reason. stop() halts a running instance but keeps
 * its tree. The destructor calls receiver/stop with --remove whenever an address was parsed, even
 * after stop().
 */
#include "simulated_receiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#ifndef KZV_RECEIVER_SCRIPTS
// An empty default leaves KZV_SOURCE_DIR as the only way scriptsFolder() finds the scripts.
#define KZV_RECEIVER_SCRIPTS ""
#endif
#ifndef KZV_RECEIVER_PLUGIN_DIR
// Empty means startAt passes no --plugin-dir.
#define KZV_RECEIVER_PLUGIN_DIR ""
#endif

namespace {

// Instances of parallel tests spread over 127.0.1.2 .. 127.0.1.254; a taken
// address (locked by another instance) makes start exit with status 3 and the
// next address is tried.
constexpr int kFirstHost = 2;
// 253 hosts cover the last octets 2 through 254.
constexpr int kHostCount = 253;
constexpr int kBusy = 3;
constexpr int kStartTimeoutMs = 60000;

// Each host gets its own SVDRP port, e.g. host 2 gives 20258 and host 254 gives 20510.
quint16 SvdrpPortFor(int host) { return quint16(20256 + host); }

} // namespace

QString SimulatedReceiver::scriptsFolder()
{
    // The environment variable wins over the compiled-in folder.
    const QString fromEnv = qEnvironmentVariable("KZV_SOURCE_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv + "/receiver";
    return QStringLiteral(KZV_RECEIVER_SCRIPTS);
}

SimulatedReceiver::SimulatedReceiver(Options options) : options_(std::move(options))
{
    // A random start spreads parallel instances over the range; with offset 252 the order is host
    // 254, then 2, 3, and so on, wrapping through the modulo.
    const int offset = int(QRandomGenerator::global()->bounded(kHostCount));
    for (int i = 0; i < kHostCount; ++i) {
        const int host = kFirstHost + (offset + i) % kHostCount;
        int exitCode = 0;
        if (startAt(QString("127.0.1.%1").arg(host), SvdrpPortFor(host), exitCode))
            return;
        // A timeout (-1), a crash or any other exit status ends the search, because only status 3
        // means another instance holds the address.
        if (exitCode != kBusy)
            return; // error_ says why
    }
    // Reached only after all 253 addresses answered busy.
    error_ = "no free loopback address for a simulated receiver";
}

bool SimulatedReceiver::startAt(const QString &address, quint16 svdrpPort, int &exitCode)
{
    // The test process id goes to the script so the instance can end when this process dies.
    QStringList args{"--address", address, "--svdrp-port", QString::number(svdrpPort),
                     "--layout", options_.layout,
                     "--watch-pid", QString::number(QCoreApplication::applicationPid())};
    if (options_.standby)
        args << "--standby";
    if (!options_.withVdr)
        args << "--no-vdr";
    if (!QStringLiteral(KZV_RECEIVER_PLUGIN_DIR).isEmpty())
        args << "--plugin-dir" << QStringLiteral(KZV_RECEIVER_PLUGIN_DIR);

    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password is passed in the environment so it stays off the command line.
    env.insert("KZV_RECEIVER_PASSWORD", options_.password); // not on the command line
    start.setProcessEnvironment(env);
    start.start(scriptsFolder() + "/start", args);
    // After a timeout the script is killed and awaited, so no process is left unreaped.
    if (!start.waitForFinished(kStartTimeoutMs)) {
        start.kill();
        start.waitForFinished();
        error_ = "receiver/start did not finish: " + start.errorString();
        exitCode = -1;
        return false;
    }
    // A crash counts as -1, so it is never mistaken for success (0) or busy (3).
    exitCode = start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1;
    if (exitCode != 0) {
        error_ = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
        return false;
    }

    // Each line is read as key=value, split at its first '='. Lines without '=' and unknown keys
    // are ignored, so a line like "ftp=2121" sets only ftpPort_.
    const QStringList lines = QString::fromLocal8Bit(start.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == "address") address_ = value;
        else if (key == "telnet") telnetPort_ = quint16(value.toUInt());
        else if (key == "ftp") ftpPort_ = quint16(value.toUInt());
        else if (key == "svdrp") svdrpPort_ = quint16(value.toUInt());
        else if (key == "http") httpPort_ = quint16(value.toUInt());
        else if (key == "stream") streamPort_ = quint16(value.toUInt());
        else if (key == "login") login_ = value;
        else if (key == "tree") treePath_ = value;
        else if (key == "commandlog") commandLogPath_ = value;
    }
    // Set before the completeness check, so stop() still stops an instance whose description was
    // incomplete.
    running_ = true;
    // Only the address, tree, telnet port and FTP port are required; the SVDRP, HTTP and stream
    // ports, login and command log may stay empty or 0.
    ok_ = !address_.isEmpty() && !treePath_.isEmpty() && telnetPort_ && ftpPort_;
    if (!ok_)
        error_ = "receiver/start printed no complete description";
    return ok_;
}

SimulatedReceiver::~SimulatedReceiver()
{
    // Stops the instance if it still runs and removes its tree and logs.
    if (!address_.isEmpty())
        runStop(true);
}

void SimulatedReceiver::stop()
{
    if (running_)
        runStop(false);
}

void SimulatedReceiver::runStop(bool removeFolder)
{
    // Cleared first, so a second stop() does nothing; the destructor still runs the script because
    // it checks address_ instead.
    running_ = false;
    QStringList args{"--address", address_};
    if (removeFolder)
        args << "--remove";
    QProcess stopper;
    stopper.start(scriptsFolder() + "/stop", args);
    // After 30 s the script is killed, and its outcome is not checked.
    if (!stopper.waitForFinished(30000)) {
        stopper.kill();
        stopper.waitForFinished();
    }
}

QString SimulatedReceiver::hostPath(const QString &receiverPath) const
{
    // Both "/etc/x" and "etc/x" map to treePath_ + "/etc/x".
    return receiverPath.startsWith('/') ? treePath_ + receiverPath : treePath_ + '/' + receiverPath;
}

QStringList SimulatedReceiver::commandLog() const
{
    QFile file(commandLogPath_);
    // A missing or unreadable log gives the same empty list as a log with no calls.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // A trailing newline would leave an empty last element, so "a\nb\n" gives ["a","b"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
