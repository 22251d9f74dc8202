#pragma once
// A simulated receiver for integration tests: real telnet, FTP, SVDRP and
// HTTP servers over a generated receiver tree, on a loopback address of its
// own (receiver/start and receiver/stop). The instance stops with this object,
// and by itself when the test process dies.
#include <QString>
#include <QStringList>

// Outside the class so that its member defaults can serve as the
// constructor's default argument.
struct SimulatedReceiverOptions {
    QString layout = "new";   // "new" or "old"
    bool withVdr = true;      // false skips VDR for faster FTP/telnet-only tests
    bool standby = false;     // create /tmp/vdr.shutdown and /tmp/vdr.standby
    QString password = "mintcap";
};

class SimulatedReceiver
{
public:
    using Options = SimulatedReceiverOptions;

    explicit SimulatedReceiver(Options options = {}); // starts an instance on a free 127.0.x.y address
    ~SimulatedReceiver();                              // stops exactly that instance, removes its tree
    SimulatedReceiver(const SimulatedReceiver &) = delete;
    SimulatedReceiver &operator=(const SimulatedReceiver &) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }

    QString address() const { return address_; }
    quint16 telnetPort() const { return telnetPort_; }
    quint16 ftpPort() const { return ftpPort_; }
    quint16 svdrpPort() const { return svdrpPort_; }
    quint16 httpPort() const { return httpPort_; }
    quint16 streamPort() const { return streamPort_; }
    QString login() const { return login_; }
    QString password() const { return options_.password; }

    QString treePath() const { return treePath_; }                   // host path of the receiver's "/"
    QString hostPath(const QString &receiverPath) const;             // treePath + receiverPath
    QString commandLogPath() const { return commandLogPath_; }
    QStringList commandLog() const;                                  // one line per stub call

    // Stops the instance now; its tree stays for inspection until the
    // object is destroyed.
    void stop();

    // The receiver/ folder of the sources (start, stop, fixtures).
    static QString scriptsFolder();

private:
    bool startAt(const QString &address, quint16 svdrpPort, int &exitCode);
    void runStop(bool removeFolder);

    Options options_;
    bool ok_ = false;
    bool running_ = false;
    QString error_;
    QString address_;
    quint16 telnetPort_ = 0, ftpPort_ = 0, svdrpPort_ = 0, httpPort_ = 0, streamPort_ = 0;
    QString login_;
    QString treePath_;
    QString commandLogPath_;
};
