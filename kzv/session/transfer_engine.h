#pragma once
// The transfer engine: KZV's second FTP connection to the receiver, which
// carries every file transfer (one file or a folder tree, either way) and
// the reading of receiver text files. One job per run; the transfer dialog
// shows it, and without a window it runs on its own (tests, batch jobs).
//
// A job reports Done, Cancelled or Failed. A single-file download is written
// to "<local path>.part" and gets its final name only when every byte
// arrived, so a cancelled or failed download never looks complete.
#include "kzv/session/tree_walks.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QFile;
class THresTimer;
namespace platform {
class FtpClient;
}

// Where and how the engine logs in.
struct FtpLoginData
{
    QString Host;
    quint16 Port = 21;
    QByteArray User;
    QByteArray Password;
    bool Passive = true;
};

class TransferEngine : public QObject
{
    Q_OBJECT
public:
    explicit TransferEngine(QObject *parent = nullptr);
    ~TransferEngine() override;

    // The job, set before Run.
    enum Mode {
        DownloadFileMode = 0,   // RemoteName of RemoteDir into the file LocalName
        DownloadTreeMode = 1,   // the folder RemoteName of RemoteDir into LocalDir
        UploadFileMode = 5,     // the file LocalName as RemoteName into RemoteDir (AppendUpload)
        UploadTreeMode = 6,     // the folder LocalDir/LocalName into RemoteDir
        ReplaceFileMode = 7,    // as 5, never appending
        DeleteTreeMode = 8,     // the folder RemoteName of RemoteDir with everything below it
        NoJobMode = 99          // nothing: the dialog stays until Cancel
    };
    QByteArray RemoteDir;      // absolute receiver folder
    QString LocalDir;          // local parent folder of a tree job
    QByteArray RemoteName;     // receiver name (raw bytes, already encoded)
    QString LocalName;         // local file path, or the folder name of a tree upload
    int TransferMode = DownloadFileMode;
    bool AppendUpload = false;
    // false keeps the local file of mode 0 open, so that the next mode-0 job
    // to the same path appends to it (joined recordings); ResetTransferState
    // closes it.
    bool CloseAfterDownload = true;

    // The owner's settings.
    std::function<FtpLoginData()> LoginProvider;
    bool *CancelFlag;           // the session's CancelRequested (own flag until set)
    bool ShowHiddenFiles = false;
    bool BoxUsesUtf8 = false;
    int PacketDelayUp = 0, PacketDelayDown = 0; // microseconds, kept by the owner
    int PacketDelay = 0;        // the slider while a job runs, 0..640 µs

    platform::FtpClient *const Ftp1;
    THresTimer *const HresTimer1;

    // Entries and folder (PWD) of the last listing.
    QList<DIR_ENTRY> DirEntries;
    QByteArray ListedFolder;

    QString ActionText;
    bool TransferRunning = false;
    bool JobFinished = false;
    double TotalBytes = 0;

    bool SessionUp() const;
    // Connects and logs in when the connection is down; true when it is up.
    bool EnsureConnected();

    // Runs the job of the public fields: into RemoteDir (checked), list,
    // then the mode's job. Mode 99 does nothing and reports Done.
    TransferOutcome Run();
    TransferOutcome LastOutcome() const { return lastOutcome_; }

    // PWD and LIST of the current folder into DirEntries/ListedFolder.
    bool ListRemoteFolder(bool includeHidden);
    // Size of the listed entry `name` (the part after its last "/",
    // compared ignoring case); -1 and a size of 0 when it is not listed.
    qint64 ListedFileSize(const QByteArray &name, double *size = nullptr) const;

    TransferOutcome DownloadOneFile(const QByteArray &remoteName, const QString &localPath, bool closeAfter);
    TransferOutcome UploadOneFile(const QString &localPath, const QByteArray &remoteName, bool append);

    // Closes a kept-open download (giving it its final name when every part
    // arrived) and ends any transfer state.
    void ResetTransferState();

    // Cancel: the flag, the running request aborted, the job marked finished.
    void Cancel();

signals:
    void fromToChanged(const QString &from, const QString &to);
    void actionChanged(const QString &action);
    // Bytes done of the running transfer and its total (0 when unknown).
    void progressChanged(double done, double total);
    void speedChanged(const QString &text);
    void protocolLine(const QString &line); // "FTP2: ..."
    void errorLine(const QString &line);    // errors for the network log
    void memoLine(const QString &line);     // a failed single-file job
    void sessionChanged(bool up);

private:
    class WalkAdapter;
    friend class WalkAdapter;
    TransferOutcome downloadOne(const QByteArray &remoteName, const QString &localPath, bool closeAfter,
                                double total);
    void onProgress(qint64 bytes);
    void packetDelay(double fromSecs);
    bool cancelled() const { return CancelFlag && *CancelFlag; }
    TransferOutcome outcomeOf(int ftpOutcome) const;

    bool ownCancel_ = false;
    bool sessionUp_ = false;
    TransferOutcome lastOutcome_ = TransferOutcome::Done;
    std::unique_ptr<QFile> downloadStream_;
    QString downloadPath_;
    bool downloadFailed_ = false;
    double lastSpeedSecs_ = 0;
};

// Size of a local file in bytes (64-bit), 0 when it cannot be read.
double LocalFileSize(const QString &path);
