#pragma once
// KZV's access to receiver files and the remote file list of the main FTP
// connection, without any window. Every other part of the program reads and
// writes receiver files through here.
//
// The remote list: the rows of the folder the main connection stands in.
// Every folder change of the main connection (whoever made it) ends in a
// PWD and a fresh list.
//
// The file access works in that folder and returns the real outcome: a
// missing file, a failed transfer or a refused folder change is a failure
// the caller sees. Nothing here waits for a busy connection: a call that
// finds FtpBusy set (or the connection busy) runs inside the operation that
// set it, so waiting could never end; it fails at once instead.
#include "kzv/remote/listing.h"
#include "kzv/session/transfer_engine.h"

#include <QObject>
#include <QStringList>
#include <functional>

class KzvSession;

class ReceiverFileAccess : public QObject
{
    Q_OBJECT
public:
    explicit ReceiverFileAccess(KzvSession &session);
    ~ReceiverFileAccess() override;

    // The transfer engine with its own connection (the transfer dialog's).
    TransferEngine *const UpDown;

    // --- remote file list of the main connection
    QList<ListingRow> Rows;     // sorted: folders, links, files
    QByteArray CurrentFolder;   // where the main connection stands (PWD), or stood when it closed
    bool ShowHiddenFiles = false;
    QString CurrentFolderCaption() const;

    // Re-reads the current folder into Rows (empty when the listing fails).
    void RefreshFtpList();
    // Size of the listed entry `name` (any letter case); folders and links 0,
    // not listed -1.
    qint64 RemoteFileSize(const QString &name, double *size = nullptr) const;
    // CWD / CDUP on the main connection; true when the server stands in the
    // target. Either way the list then shows where it really stands.
    bool ChangeFolder(const QByteArray &folder);
    bool FolderUp();
    // Renames a plain file or folder of the list in place. ".." and links
    // are never renamed; false when refused (the caption goes back).
    bool RenameEntry(const QByteArray &name, const QString &newName);

    // --- receiver file access
    // Runs the engine's job; the window installs the transfer dialog here.
    std::function<TransferOutcome()> ShowTransferDialog;
    // The local folder selected in the commander (default for downloads).
    std::function<QString()> SelectedLocalFolder;

    // Lines of a receiver text file (CR LF, LF or CR end a line), over the
    // engine's connection. An empty folder means the main connection's
    // folder. False (and an empty list) when it could not be read.
    bool GetRemoteTextFile(const QByteArray &folder, const QByteArray &name, QStringList &lines);
    // Writes the lines, each ending in one LF, over the main connection
    // (after a CWD into `folder` unless it is empty). False when anything
    // failed, including a line the receiver's character set cannot hold.
    bool PutRemoteTextFile(const QByteArray &folder, const QByteArray &name, const QStringList &lines);

    // One receiver file of the current folder into `localPath`.
    // With closeAfter false the local file stays open and the next download
    // to the same path appends (UpDown->ResetTransferState closes it).
    TransferOutcome DownloadBoxFile(const QByteArray &name, const QString &localPath, bool closeAfter);
    // A local file into the current folder as `name`. Replacing uploads go
    // to a temporary name first and are renamed over the old file only when
    // complete; keepBackup first keeps the old file as "<name up to its last
    // dot>.bak" (judged on a fresh listing; the backup stays).
    TransferOutcome UploadBoxFile(const QString &localPath, const QString &name, bool keepBackup, bool append);
    // The receiver folder `folder` of `parent` with everything below it into
    // `localFolder` (by default the commander's selected folder).
    TransferOutcome DownloadDirectory(const QByteArray &parent, const QByteArray &folder,
                                      const QString &localFolder = QString());
    // The local folder `localParent`/`folder` into the current folder.
    TransferOutcome UploadDirectory(const QString &localParent, const QString &folder);
    // Runs the job set in UpDown's fields (the commander's delete, mode 8).
    TransferOutcome RunTransfer();
    // The main connection back to its plain listing mode (protocol shown).
    void ResetFtpState();

    // The keep-alive PWD of the main connection while a transfer runs on
    // the other one; only when the main connection is idle, and silent.
    void TransferKeepAlive();

signals:
    void listChanged();
    void folderChanged(const QString &caption);
    // Protocol of the main connection (MemoFTP and, with "FTP1: ", FtpPRT).
    void display(const QString &line);
    // Lines for the commander's memo ("Moved to: ...").
    void memoLine(const QString &line);
    // Connection and error lines for the network log.
    void networkLog(const QString &line);
    // A download created local folders or files.
    void localFilesChanged();

private:
    void afterFolderChange();
    void refreshAfterTransfer();
    bool mainConnectionFree() const;
    bool textEncoding(const QStringList &lines, QByteArray &bytes) const;

    KzvSession &session_;
    bool jobRunning_ = false;
};
