/*
 * Wraps one FtpClient for the viewer: each request connects if no session is up, changes to its
 * folder, then runs one command. FtpConnected follows the client's sessionConnected and
 * sessionClosed signals, so a dropped session is reopened by the next request. A one-minute timer
 * sends NOOP only while connected and idle, with quiet set around it. Every command and reply line
 * is passed on as protocolLine.
 */
#include "tunerview/ftp_frm.h"

#include "platform/text_helpers.h"

#include <QDir>
#include <QSaveFile>

TFTPFrm::TFTPFrm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FTPFrm"));
    connect(&FTP1, &platform::FtpClient::sessionConnected, this, &TFTPFrm::FTP1Connected);
    connect(&FTP1, &platform::FtpClient::sessionClosed, this, &TFTPFrm::FTP1Disconnected);
    connect(&FTP1, &platform::FtpClient::commandSent, this,
            [this](const QByteArray &line) { emit protocolLine(QString::fromUtf8(line)); });
    connect(&FTP1, &platform::FtpClient::replyLine, this,
            [this](const QByteArray &line) { emit protocolLine(QString::fromUtf8(line)); });
    Timer1.setInterval(60000);
    connect(&Timer1, &QTimer::timeout, this, &TFTPFrm::Timer1Timer);
    Timer1.start();
}

TFTPFrm::~TFTPFrm()
{
    // No QUIT: waiting for its reply here would run the event loop while the
    // program is being torn down.
    Timer1.stop();
    FTP1.closeConnection();
}

void TFTPFrm::FTP1Connected()
{
    FtpConnected = true;
}

void TFTPFrm::FTP1Disconnected()
{
    FtpConnected = false;
}

void TFTPFrm::connectOnDemand()
{
    if (FtpConnected)
        return;
    // FtpType 0 or below asks for passive mode. Failure throws rather than returning; callers
    // still check FtpConnected afterwards and give up if the signal has not set it.
    if (!FTP1.connectToHost(BoxAddress, FtpPort, FtpLogin.toUtf8(), FtpPassword.toUtf8(), FtpType <= 0))
        throw FtpConnectError(FTP1.errorString().toStdString());
}

bool TFTPFrm::changeFolder(const QString &folder)
{
    return FTP1.cwd(folder.toUtf8());
}

bool TFTPFrm::FtpGetFile(const QString &folder, const QString &name, const QString &localFolder)
{
    connectOnDemand();
    if (!FtpConnected)
        return false;
    // The local name is one component of the given folder, whatever the
    // receiver's name holds.
    if (SafeLocalName(name) != name || !changeFolder(folder))
        return false;
    // cancelWriting discards a partial download, leaving any existing file of that name as it was;
    // commit's result is returned, so a failed final rename also gives false.
    QSaveFile file(WithTrailingBackslash(localFolder) + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (FTP1.retrieve(name.toUtf8(), &file) != platform::FtpClient::Outcome::Done) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TFTPFrm::FtpDeleteFile(const QString &folder, const QString &name)
{
    connectOnDemand();
    if (!FtpConnected || !changeFolder(folder))
        return false;
    return FTP1.remove(name.toUtf8());
}

qint64 TFTPFrm::FtpSizeOf(const QString &folder, const QString &name)
{
    connectOnDemand();
    if (!FtpConnected || !changeFolder(folder))
        return -1;
    // -1 for a failed folder change; otherwise whatever the client reports.
    return FTP1.size(name.toUtf8());
}

QString TFTPFrm::DownloadFolder() const
{
    return WithTrailingBackslash(downloads_.path());
}

void TFTPFrm::Timer1Timer()
{
    // Skipped while the client is busy, so the NOOP never interleaves with a running command or
    // transfer.
    if (!FtpConnected || FTP1.isBusy())
        return;
    FTP1.setQuiet(true);
    FTP1.noop();
    FTP1.setQuiet(false);
}
