#pragma once
// The viewer's own FTP connection to the receiver: opened on the first
// request with KZV's FTP settings, kept alive with NOOP once a minute,
// opened again after the server dropped it. Each request changes the folder
// itself, so no folder state is shared between requests.
#include "platform/ftp_client.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

// The connection or the login failed: the caller's whole operation ends.
class FtpConnectError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TFTPFrm : public QObject
{
    Q_OBJECT
public:
    explicit TFTPFrm(QObject *parent = nullptr);
    ~TFTPFrm() override; // FormDestroy: disconnects

    // Connection settings; the mode is set again before each connect.
    QString BoxAddress;
    quint16 FtpPort = 21;
    QString FtpLogin;
    QString FtpPassword;
    int FtpType = 0; // 0 or less: passive, else active

    // Downloads folder/name into localFolder + name, replacing a file of that
    // name only once the whole file has arrived. The name must be a plain
    // file name.
    bool FtpGetFile(const QString &folder, const QString &name, const QString &localFolder);
    bool FtpDeleteFile(const QString &folder, const QString &name);
    // Size in bytes; -1 when the file does not exist or cannot be asked for.
    qint64 FtpSizeOf(const QString &folder, const QString &name);

    // A private folder for downloads that are read and thrown away, so they
    // never land on a file of the user's; removed with this object.
    QString DownloadFolder() const;

    bool FtpConnected = false;
    platform::FtpClient FTP1;
    QTimer Timer1; // keep-alive, 60 s

signals:
    // Commands and replies of the connection, for a protocol view or a test.
    void protocolLine(const QString &line);

public slots:
    void Timer1Timer();

private:
    void FTP1Connected();
    void FTP1Disconnected();
    // Throws FtpConnectError when the connection or the login fails.
    void connectOnDemand();
    bool changeFolder(const QString &folder);

    QTemporaryDir downloads_;
};
