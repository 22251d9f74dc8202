/*
 * Turns the session's main FTP connection (Ftp1) and the transfer engine UpDown, which has its own
 * connection, into receiver file operations. The constructor wires Ftp1's signals so that each
 * finished CWD or CDUP runs afterFolderChange; that stores the folder, emits captions and rebuilds
 * Rows through RefreshFtpList. Text files are read over the engine's connection and written over
 * the main one. Transfers fill UpDown's fields and then go through RunTransfer, which jobRunning_
 * guards. The session flags FtpBusy, CancelRequested and KeepAliveRunning are shared with other
 * code and are set through FlagScope.
 */
#include "kzv/session/receiver_files.h"

#include "kzv/session/kzv_session.h"
#include "platform/box_names.h"
#include "platform/ftp_client.h"

#include <QBuffer>
#include <QDate>
#include <algorithm>

using platform::FtpClient;

namespace {

// Sets a flag for the length of a scope.
class FlagScope
{
public:
    // The destructor always writes false, not the earlier value, so an early return still clears
    // the flag. A flag that was already true before the scope is also false afterwards.
    explicit FlagScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &flag_;
};

// CR LF, lone CR and lone LF each end a line, and a final terminator adds no empty line. For
// example, "a\r\nb\rc\n" gives "a", "b", "c", and "a\n\nb" gives "a", "", "b".
QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break: i skips the LF so that no empty line is
        // produced between them.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last terminator is still a line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

ReceiverFileAccess::ReceiverFileAccess(KzvSession &session)
    : QObject(&session), UpDown(new TransferEngine(this)), session_(session)
{
    // The engine watches the same cancel flag as the session, so one cancel request reaches both
    // connections.
    UpDown->CancelFlag = &session_.CancelRequested;
    FtpClient *ftp = session_.Ftp1;
    connect(ftp, &FtpClient::requestDone, this, [this](FtpClient::Request request, int code) {
        // A delete counts as done only on a 2xx reply class; other reply codes leave DeleteDone
        // unchanged.
        if (request == FtpClient::Request::Cwd || request == FtpClient::Request::Cdup)
            afterFolderChange();
        else if (request == FtpClient::Request::Delete && platform::FtpReplyClass(code) == 2)
            session_.DeleteDone = true;
    });
    auto show = [this](const QByteArray &line) {
        // While the keep-alive PWD runs, its command and reply lines are kept out of the protocol
        // display.
        if (!session_.KeepAliveRunning)
            emit display(DecodeBoxText(line));
    };
    connect(ftp, &FtpClient::commandSent, this, show);
    connect(ftp, &FtpClient::replyLine, this, show);
    connect(ftp, &FtpClient::errorOccurred, this, [this](const QString &message) { emit networkLog(message); });
    connect(ftp, &FtpClient::transferProgress, this, [this] {
        // A cancel takes effect at the next progress report of a busy main-connection operation.
        if (session_.FtpBusy && session_.CancelRequested)
            session_.Ftp1->abort();
    });
    connect(ftp, &FtpClient::sessionConnected, this, [this] {
        emit networkLog(QStringLiteral("FTP Connected"));
        // On a new connection the folder is unknown until the first folder change reports one.
        CurrentFolder.clear();
        emit folderChanged(QString());
    });
    connect(ftp, &FtpClient::sessionClosed, this, [this] {
        // CurrentFolder stays: the window returns there on reconnect
        emit networkLog(QStringLiteral("FTP Disconnected"));
        emit folderChanged(QStringLiteral("FTP not connected"));
    });
}

// The session drops Ftp1's signals to this object before its children go.
ReceiverFileAccess::~ReceiverFileAccess() = default;

QString ReceiverFileAccess::CurrentFolderCaption() const
{
    if (!session_.FtpSessionUp())
        return QStringLiteral("FTP not connected");
    return DecodeBoxText(CurrentFolder);
}

void ReceiverFileAccess::afterFolderChange()
{
    FtpClient *ftp = session_.Ftp1;
    QByteArray folder = ftp->currentFolder();
    // If the client holds no folder, a PWD is asked. When that fails the folder stays empty and so
    // does the caption.
    if (folder.isEmpty())
        folder = ftp->pwd().value_or(QByteArray());
    CurrentFolder = folder;
    const QString caption = DecodeBoxText(folder);
    emit folderChanged(caption);
    emit memoLine(QStringLiteral("Moved to: ") + caption);
    RefreshFtpList();
}

void ReceiverFileAccess::RefreshFtpList()
{
    Rows.clear();
    // A pending cancel is put aside during the listing so the transferProgress handler cannot
    // abort it. It is restored afterwards for the operation it was meant for.
    const bool savedCancel = session_.CancelRequested;
    session_.CancelRequested = false;
    const auto lines = session_.Ftp1->list(ShowHiddenFiles ? QByteArray("-al") : QByteArray());
    if (lines) {
        // The year comes from characters 6 to 9 of ShortDate. Anything that does not parse to a
        // positive number falls back to today's year.
        int year = session_.ClockTexts.ShortDate.mid(6, 4).toInt();
        if (year <= 0)
            year = QDate::currentDate().year();
        for (const QByteArray &line : *lines) {
            const auto entry = ParseListingLine(line, ShowHiddenFiles);
            if (entry)
                Rows.append(MakeListingRow(*entry, year));
        }
        // stable_sort keeps the server's order among rows that ListFTPCompare ranks equal.
        std::stable_sort(Rows.begin(), Rows.end(),
                         [](const ListingRow &a, const ListingRow &b) { return ListFTPCompare(a, b) < 0; });
    }
    session_.CancelRequested = savedCancel;
    emit listChanged();
}

qint64 ReceiverFileAccess::RemoteFileSize(const QString &name, double *size) const
{
    return ::RemoteFileSize(Rows, name, size);
}

bool ReceiverFileAccess::ChangeFolder(const QByteArray &folder)
{
    return session_.Ftp1->cwd(folder);
}

bool ReceiverFileAccess::FolderUp()
{
    return session_.Ftp1->cdup();
}

bool ReceiverFileAccess::RenameEntry(const QByteArray &name, const QString &newName)
{
    // The row is matched by exact bytes, so a rename of a name that is not in the current list is
    // refused.
    auto row = std::find_if(Rows.begin(), Rows.end(), [&](const ListingRow &r) { return r.Name == name; });
    if (row == Rows.end() || row->Name == ".." || row->ImageIndex == ListingLink)
        return false;
    const std::optional<QByteArray> target = EncodeBoxFileName(newName, session_.BoxUsesUtf8);
    // Names that cannot be encoded are rejected, as are empty names, names with a path separator,
    // and "." or "..".
    if (!target || target->isEmpty() || target->contains('/') || *target == "." || *target == "..")
        return false;
    // Renaming to the same name succeeds without a request to the server.
    if (*target == name)
        return true;
    if (!mainConnectionFree() || !session_.Ftp1->rename(name, *target))
        return false;
    // The row is updated in place instead of re-listing, so the list position stays.
    row->Name = *target;
    row->Caption = DecodeBoxText(*target);
    return true;
}

bool ReceiverFileAccess::mainConnectionFree() const
{
    return session_.FtpSessionUp() && !session_.FtpBusy && !session_.Ftp1->isBusy();
}

bool ReceiverFileAccess::textEncoding(const QStringList &lines, QByteArray &bytes) const
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    if (session_.BoxUsesUtf8) {
        bytes = text.toUtf8();
        return true;
    }
    // Without UTF-8, a single character above 0xff refuses the whole write rather than storing a
    // lossy Latin-1 conversion.
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    bytes = text.toLatin1();
    return true;
}

bool ReceiverFileAccess::GetRemoteTextFile(const QByteArray &folder, const QByteArray &name, QStringList &lines)
{
    lines.clear();
    // The read is refused while a main-connection operation holds FtpBusy, while the engine's
    // connection is busy, or while a job runs inside RunTransfer.
    if (session_.FtpBusy || UpDown->Ftp1->isBusy() || jobRunning_)
        return false;
    if (!UpDown->EnsureConnected())
        return false;
    QByteArray target = folder;
    if (target.isEmpty()) {
        // PWD is only asked on an idle main connection; otherwise, or when it fails, the last
        // known CurrentFolder is used.
        if (!session_.Ftp1->isBusy())
            target = session_.Ftp1->pwd().value_or(QByteArray());
        if (target.isEmpty())
            target = CurrentFolder;
    }
    if (target.isEmpty() || !UpDown->Ftp1->cwd(target))
        return false;
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    FtpClient::Outcome outcome;
    {
        // FtpBusy covers only the download itself and is cleared before decoding.
        FlagScope busy(session_.FtpBusy);
        outcome = UpDown->Ftp1->retrieve(name, &buffer);
    }
    if (outcome != FtpClient::Outcome::Done)
        return false;
    lines = SplitTextLines(session_.BoxUsesUtf8 ? DecodeBoxText(content) : QString::fromLatin1(content));
    return true;
}

bool ReceiverFileAccess::PutRemoteTextFile(const QByteArray &folder, const QByteArray &name, const QStringList &lines)
{
    if (!mainConnectionFree())
        return false;
    QByteArray content;
    if (!textEncoding(lines, content))
        return false;
    // The CWD happens on the main connection, so its completion also moves the remote list to that
    // folder.
    if (!folder.isEmpty() && !ChangeFolder(folder))
        return false;
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    // FtpBusy stays set until the function returns, which covers the whole store.
    FlagScope busy(session_.FtpBusy);
    return session_.Ftp1->store(name, &buffer) == FtpClient::Outcome::Done;
}

TransferOutcome ReceiverFileAccess::RunTransfer()
{
    // A job started while another job runs, for example from an event handled during the first,
    // fails at once.
    if (jobRunning_ || UpDown->Ftp1->isBusy())
        return TransferOutcome::Failed;
    FlagScope running(jobRunning_);
    // These settings are copied from the session before every run, so later changes apply to the
    // next job.
    UpDown->BoxUsesUtf8 = session_.BoxUsesUtf8;
    UpDown->ShowHiddenFiles = ShowHiddenFiles;
    // When a transfer dialog is installed, it runs the job in place of a direct Run.
    if (ShowTransferDialog)
        return ShowTransferDialog();
    return UpDown->Run();
}

TransferOutcome ReceiverFileAccess::DownloadBoxFile(const QByteArray &name, const QString &localPath, bool closeAfter)
{
    // An unknown folder fails inside the job, so that a joined file missing
    // this part is not completed later.
    UpDown->RemoteDir = CurrentFolder;
    UpDown->RemoteName = name;
    UpDown->LocalName = localPath;
    UpDown->CloseAfterDownload = closeAfter;
    UpDown->TransferMode = TransferEngine::DownloadFileMode;
    const TransferOutcome outcome = RunTransfer();
    emit localFilesChanged();
    return outcome;
}

TransferOutcome ReceiverFileAccess::UploadBoxFile(const QString &localPath, const QString &name, bool keepBackup,
                                                  bool append)
{
    const std::optional<QByteArray> target = EncodeBoxFileName(name, session_.BoxUsesUtf8);
    if (!target || target->isEmpty() || target->contains('/') || CurrentFolder.isEmpty())
        return TransferOutcome::Failed;
    UpDown->RemoteDir = CurrentFolder;
    UpDown->LocalName = localPath;
    if (append) {
        UpDown->RemoteName = *target;
        UpDown->AppendUpload = true;
        UpDown->TransferMode = TransferEngine::UploadFileMode;
        const TransferOutcome outcome = RunTransfer();
        refreshAfterTransfer();
        return outcome;
    }

    // The old file stays untouched until the new one is complete.
    const QByteArray temporary = *target + ".part";
    UpDown->RemoteName = temporary;
    UpDown->AppendUpload = false;
    UpDown->TransferMode = TransferEngine::ReplaceFileMode;
    TransferOutcome outcome = RunTransfer();
    FtpClient *ftp = UpDown->Ftp1;
    // The engine's connection stands in RemoteDir after a single-file job.
    const bool inPlace = UpDown->SessionUp() && ftp->currentFolder() == CurrentFolder;
    // The rename steps need the engine's connection to be in CurrentFolder. A Done outcome without
    // that is reported as Failed further down.
    if (outcome == TransferOutcome::Done && inPlace) {
        bool ok = UpDown->ListRemoteFolder(true);
        // The backup name cuts at the last dot: "cfg.txt" becomes "cfg.bak" and "a.tar.gz" becomes
        // "a.tar.bak". ".profile" (dot at 0) and names without a dot get no backup.
        const int dot = target->lastIndexOf('.');
        const QByteArray backup = dot > 0 ? target->left(dot) + ".bak" : QByteArray();
        // A file that is its own backup name (x.bak) is simply replaced:
        // deleting the "old backup" would delete the file itself.
        if (ok && keepBackup && !backup.isEmpty() && backup != *target) {
            // A size of 0 or more means the name is in the fresh listing; an old backup is removed
            // first so the rename onto it can succeed.
            if (UpDown->ListedFileSize(backup) >= 0)
                ok = ftp->remove(backup);
            if (ok && UpDown->ListedFileSize(*target) >= 0)
                ok = ftp->rename(*target, backup);
        }
        // The temporary file replaces the target only if every earlier step succeeded.
        ok = ok && ftp->rename(temporary, *target);
        if (!ok)
            outcome = TransferOutcome::Failed;
    } else if (outcome == TransferOutcome::Done) {
        outcome = TransferOutcome::Failed;
    }
    // The temporary file is removed only when the connection is known to be in that folder;
    // otherwise it stays on the receiver.
    if (outcome != TransferOutcome::Done && inPlace)
        ftp->remove(temporary);
    refreshAfterTransfer();
    return outcome;
}

TransferOutcome ReceiverFileAccess::DownloadDirectory(const QByteArray &parent, const QByteArray &folder,
                                                      const QString &localFolder)
{
    QString local = localFolder;
    // An empty localFolder falls back to the commander's selection, if a callback is installed.
    if (local.isEmpty() && SelectedLocalFolder)
        local = SelectedLocalFolder();
    const QByteArray remoteParent = parent.isEmpty() ? CurrentFolder : parent;
    if (local.isEmpty() || remoteParent.isEmpty())
        return TransferOutcome::Failed;
    UpDown->RemoteDir = remoteParent;
    UpDown->RemoteName = folder;
    UpDown->LocalDir = local;
    UpDown->TransferMode = TransferEngine::DownloadTreeMode;
    const TransferOutcome outcome = RunTransfer();
    emit localFilesChanged();
    return outcome;
}

TransferOutcome ReceiverFileAccess::UploadDirectory(const QString &localParent, const QString &folder)
{
    if (CurrentFolder.isEmpty())
        return TransferOutcome::Failed;
    UpDown->RemoteDir = CurrentFolder;
    UpDown->LocalDir = localParent;
    UpDown->LocalName = folder;
    UpDown->TransferMode = TransferEngine::UploadTreeMode;
    const TransferOutcome outcome = RunTransfer();
    refreshAfterTransfer();
    return outcome;
}

void ReceiverFileAccess::refreshAfterTransfer()
{
    // The list is not refreshed when the main connection is down or busy.
    if (session_.FtpSessionUp() && !session_.Ftp1->isBusy())
        RefreshFtpList();
}

void ReceiverFileAccess::ResetFtpState()
{
    session_.Ftp1->setQuiet(false);
}

void ReceiverFileAccess::TransferKeepAlive()
{
    // A PWD whose answer nobody shows. FtpBusy may be set around a transfer
    // of the engine; only a request on the main connection itself rules the
    // PWD out.
    if (!session_.FtpSessionUp() || session_.Ftp1->isBusy() || session_.KeepAliveRunning)
        return;
    // KeepAliveRunning silences the display handler for the PWD. The quiet setting is restored to
    // whatever it was before, not simply to false.
    FlagScope keepAlive(session_.KeepAliveRunning);
    const bool quiet = session_.Ftp1->quiet();
    session_.Ftp1->setQuiet(true);
    session_.Ftp1->pwd();
    session_.Ftp1->setQuiet(quiet);
}
