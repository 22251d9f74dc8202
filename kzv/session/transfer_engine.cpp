/*
 * Runs one FTP job at a time over its own client. Run resets the cancel flag, connects through
 * LoginProvider when needed, changes into RemoteDir and lists it. It then hands the job to a
 * single-file download or upload, or to one of the tree walks, which reach back into the engine
 * through WalkAdapter. Single-file downloads write into a "<path>.part" file held in
 * downloadStream_; with CloseAfterDownload false that stream stays open across Run calls so
 * successive parts append, and ResetTransferState renames it only if no part failed. Client
 * progress flows through onProgress into the progress and speed signals and an optional per-chunk
 * delay.
 */
#include "kzv/session/transfer_engine.h"

#include "kzv/remote/listing.h"
#include "kzv/session/hres_timer.h"
#include "kzv/session/transfer_progress.h"
#include "platform/box_names.h"
#include "platform/ftp_client.h"

#include <QDate>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <thread>

using platform::FtpClient;

// The walks' view of the engine's connection.
class TransferEngine::WalkAdapter : public TreeWalkFtp
{
public:
    explicit WalkAdapter(TransferEngine &engine) : e(engine) {}
    bool ChangeFolder(const QByteArray &folder) override { return e.Ftp1->cwd(folder); }
    bool ParentFolder() override { return e.Ftp1->cdup(); }
    // Lists with hidden entries, then copies the engine's fresh DirEntries and ListedFolder out,
    // so the walk gets its own copy while the engine's cache also holds the folder just listed.
    bool ListFolder(QList<DIR_ENTRY> &entries, QByteArray &folder) override
    {
        const bool ok = e.ListRemoteFolder(true);
        entries = e.DirEntries;
        folder = e.ListedFolder;
        return ok;
    }
    bool MakeFolder(const QByteArray &name) override { return e.Ftp1->makeFolder(name); }
    bool RemoveFolder(const QByteArray &name) override { return e.Ftp1->removeFolder(name); }
    bool RemoveFile(const QByteArray &name) override { return e.Ftp1->remove(name); }
    TransferOutcome DownloadFile(const DIR_ENTRY &entry, const QString &localPath) override
    {
        // Passing the listed size as total lets downloadOne skip the DirEntries lookup; closeAfter
        // true finishes each file's .part rename at once.
        return e.downloadOne(entry.EntryName, localPath, true, entry.EntrySize);
    }
    TransferOutcome UploadFile(const QString &localPath, const QByteArray &name) override
    {
        // Tree uploads never append, whatever AppendUpload says.
        return e.UploadOneFile(localPath, name, false);
    }
    bool Cancelled() const override { return e.cancelled(); }
    void Showing(const QString &from, const QString &to) override { emit e.fromToChanged(from, to); }

private:
    TransferEngine &e;
};

TransferEngine::TransferEngine(QObject *parent)
    : QObject(parent), CancelFlag(&ownCancel_), Ftp1(new FtpClient(this)), HresTimer1(new THresTimer(this))
{
    // CancelFlag starts out pointing at ownCancel_, so cancelled() works before an owner supplies
    // a shared flag.
    HresTimer1->SetResolution(1000000);
    connect(Ftp1, &FtpClient::transferProgress, this, &TransferEngine::onProgress);
    // Commands and replies both go to the protocol log with the same FTP2 prefix, decoded as
    // receiver text; errors go to the protocol log and the network error log alike.
    connect(Ftp1, &FtpClient::commandSent, this,
            [this](const QByteArray &line) { emit protocolLine(QStringLiteral("FTP2: ") + DecodeBoxText(line)); });
    connect(Ftp1, &FtpClient::replyLine, this,
            [this](const QByteArray &line) { emit protocolLine(QStringLiteral("FTP2: ") + DecodeBoxText(line)); });
    connect(Ftp1, &FtpClient::errorOccurred, this, [this](const QString &message) {
        emit protocolLine(QStringLiteral("FTP2: ") + message);
        emit errorLine(message);
    });
    connect(Ftp1, &FtpClient::sessionConnected, this, [this] {
        // sessionUp_ only follows the client's connect and close signals; SessionUp also asks the
        // client itself.
        sessionUp_ = true;
        emit sessionChanged(true);
    });
    connect(Ftp1, &FtpClient::sessionClosed, this, [this] {
        sessionUp_ = false;
        emit sessionChanged(false);
    });
}

TransferEngine::~TransferEngine()
{
    // Detaching first keeps the client's signals from reaching lambdas of an engine that is being
    // destroyed; ResetTransferState then closes a kept-open download and renames it if every part
    // arrived.
    disconnect(Ftp1, nullptr, this, nullptr);
    ResetTransferState();
}

bool TransferEngine::SessionUp() const
{
    // Both the signal-driven flag and the client's own state must agree, so a stale sessionUp_
    // does not count as a live session.
    return sessionUp_ && Ftp1->isConnected();
}

bool TransferEngine::EnsureConnected()
{
    if (SessionUp())
        return true;
    // No connection attempt is made without a login source, while the client is busy, or with an
    // empty host.
    if (!LoginProvider || Ftp1->isBusy())
        return false;
    const FtpLoginData login = LoginProvider();
    if (login.Host.isEmpty())
        return false;
    Ftp1->connectToHost(login.Host, login.Port, login.User, login.Password, login.Passive);
    // The state is read right after connectToHost returns, so only a session that is up by then
    // counts.
    return SessionUp();
}

TransferOutcome TransferEngine::outcomeOf(int ftpOutcome) const
{
    // Any non-Done client outcome becomes Cancelled when the cancel flag is set, and Failed
    // otherwise.
    if (ftpOutcome == int(FtpClient::Outcome::Done))
        return TransferOutcome::Done;
    return cancelled() ? TransferOutcome::Cancelled : TransferOutcome::Failed;
}

TransferOutcome TransferEngine::Run()
{
    *CancelFlag = false;
    JobFinished = false;
    // Mode 99 and any larger value end here as Done without connecting. A number below 99 that no
    // case names, such as 2, falls to the default branch and reports Failed.
    if (TransferMode >= NoJobMode)
        return lastOutcome_ = TransferOutcome::Done;

    TransferOutcome outcome = TransferOutcome::Failed;
    // Nothing acts on bare names unless the connection stands in RemoteDir.
    if (EnsureConnected() && Ftp1->cwd(RemoteDir) && ListRemoteFolder(true)) {
        WalkAdapter walk(*this);
        switch (TransferMode) {
        case DownloadFileMode:
            // PacketDelay is the live value the dialog may change during the job. It is loaded
            // from the setting for the job's direction and written back afterwards, so a change
            // made mid-transfer is kept for that direction.
            PacketDelay = PacketDelayDown;
            outcome = DownloadOneFile(RemoteName, LocalName, CloseAfterDownload);
            PacketDelayDown = PacketDelay;
            break;
        case DownloadTreeMode:
            PacketDelay = PacketDelayDown;
            outcome = DownloadTreeWalk(walk, ListedFolder, RemoteName, LocalDir);
            PacketDelayDown = PacketDelay;
            break;
        case UploadFileMode:
        case ReplaceFileMode:
            PacketDelay = PacketDelayUp;
            // Only UploadFileMode honours AppendUpload; ReplaceFileMode always passes false.
            outcome = UploadOneFile(LocalName, RemoteName, TransferMode == UploadFileMode && AppendUpload);
            PacketDelayUp = PacketDelay;
            break;
        case UploadTreeMode:
            PacketDelay = PacketDelayUp;
            // ListedFolder and DirEntries hold RemoteDir's fresh listing, which the walk uses to
            // see whether the top folder already exists.
            outcome = UploadTreeWalk(walk, ListedFolder, DirEntries, LocalDir, LocalName, BoxUsesUtf8);
            PacketDelayUp = PacketDelay;
            break;
        case DeleteTreeMode:
            outcome = DeleteTreeWalk(walk, ListedFolder, RemoteName);
            break;
        default:
            break;
        }
    } else if (TransferMode == DownloadFileMode && downloadStream_) {
        // a joined download with a part that never came must not get its
        // final name, also when that part was the last one
        downloadFailed_ = true;
        // When this was the last part, the stream is closed here; ResetTransferState sees
        // downloadFailed_ and leaves the .part file under its temporary name.
        if (CloseAfterDownload)
            ResetTransferState();
    }
    // A non-Done result after a cancel is reported as Cancelled; a Done stays Done even if the
    // flag was set late.
    if (outcome != TransferOutcome::Done && cancelled())
        outcome = TransferOutcome::Cancelled;
    JobFinished = true;
    return lastOutcome_ = outcome;
}

bool TransferEngine::ListRemoteFolder(bool includeHidden)
{
    // Cleared first, so after a failed PWD or LIST both are empty rather than holding the previous
    // folder's entries.
    DirEntries.clear();
    ListedFolder.clear();
    const auto folder = Ftp1->pwd();
    if (!folder)
        return false;
    ListedFolder = *folder;
    // "-a" is sent only when includeHidden is true; ShowHiddenFiles can only widen what the parser
    // keeps, not the LIST request.
    const auto lines = Ftp1->list(includeHidden ? QByteArray("-a") : QByteArray());
    if (!lines)
        return false;
    for (const QByteArray &line : *lines) {
        const auto entry = ParseListingLine(line, includeHidden || ShowHiddenFiles);
        if (entry)
            DirEntries.append({entry->Name, entry->Kind, entry->Size, entry->Mode});
    }
    return true;
}

qint64 TransferEngine::ListedFileSize(const QByteArray &name, double *size) const
{
    // Only the last path element is compared, ignoring case: "Rec/Movie.TS" matches a listed
    // "movie.ts".
    QByteArray wanted = name.toLower();
    const int slash = wanted.lastIndexOf('/');
    if (slash >= 0)
        wanted = wanted.mid(slash + 1);
    for (const DIR_ENTRY &e : DirEntries) {
        if (e.EntryName == "..")
            continue;
        if (e.EntryName.toLower() == wanted) {
            if (size)
                *size = e.EntrySize;
            return qint64(e.EntrySize);
        }
    }
    if (size)
        *size = 0;
    // -1 tells an unlisted name apart from a listed file of 0 bytes.
    return -1;
}

TransferOutcome TransferEngine::DownloadOneFile(const QByteArray &remoteName, const QString &localPath,
                                                bool closeAfter)
{
    // A total of -1 makes downloadOne take the size from the current listing.
    return downloadOne(remoteName, localPath, closeAfter, -1);
}

TransferOutcome TransferEngine::downloadOne(const QByteArray &remoteName, const QString &localPath,
                                            bool closeAfter, double total)
{
    ActionText = QStringLiteral("Download");
    emit actionChanged(ActionText);
    emit fromToChanged(DecodeBoxFileName(remoteName), localPath);

    // A kept-open stream for another path is finished (and renamed if whole) first. The same path
    // reuses its stream, so this part appends.
    if (downloadStream_ && downloadPath_ != localPath)
        ResetTransferState();
    if (!downloadStream_) {
        // Truncate applies only when a stream is opened afresh, so the first part of a joined
        // download starts from an empty .part file.
        auto file = std::make_unique<QFile>(localPath + QStringLiteral(".part"));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            emit memoLine(file->fileName() + QStringLiteral(": ") + file->errorString());
            ResetTransferState();
            return TransferOutcome::Failed;
        }
        downloadStream_ = std::move(file);
        downloadPath_ = localPath;
        downloadFailed_ = false;
    }
    // downloadFailed_ stays set for the whole joined file: once a part failed, later parts are not
    // fetched at all.
    if (downloadFailed_) {
        // an earlier part of this joined file is missing
        if (closeAfter)
            ResetTransferState();
        return TransferOutcome::Failed;
    }

    // An unlisted name gives a total of 0.
    if (total >= 0) {
        TotalBytes = total;
    } else {
        double listed = 0;
        ListedFileSize(remoteName, &listed);
        TotalBytes = listed;
    }
    emit progressChanged(0, TotalBytes);
    // Stopping the timer and zeroing lastSpeedSecs_ make onProgress restart the speed measurement
    // at this transfer's first non-zero chunk.
    HresTimer1->Stop();
    lastSpeedSecs_ = 0;
    TransferRunning = true;
    const FtpClient::Outcome result = Ftp1->retrieve(remoteName, downloadStream_.get());
    TransferRunning = false;
    HresTimer1->Stop();
    // A client success still fails the part if the local file cannot be flushed; only that local
    // error is written to the memo here.
    if (result != FtpClient::Outcome::Done || !downloadStream_->flush())
        downloadFailed_ = true;
    const bool ok = !downloadFailed_;
    if (!ok && result == FtpClient::Outcome::Done)
        emit memoLine(downloadStream_->fileName() + QStringLiteral(": ") + downloadStream_->errorString());
    if (closeAfter)
        ResetTransferState();
    // Returns Done only when neither side failed; otherwise outcomeOf turns the failure into
    // Cancelled when the cancel flag is set.
    return ok ? TransferOutcome::Done : outcomeOf(int(FtpClient::Outcome::Failed));
}

TransferOutcome TransferEngine::UploadOneFile(const QString &localPath, const QByteArray &remoteName, bool append)
{
    ActionText = QStringLiteral("Upload");
    emit actionChanged(ActionText);
    emit fromToChanged(localPath, DecodeBoxFileName(remoteName));
    // Any kept-open download is closed first, so an upload ends a joined download.
    ResetTransferState();
    // The total is 0 for an unreadable file, and the open below then fails too.
    TotalBytes = LocalFileSize(localPath);

    QFile source(localPath);
    if (!source.open(QIODevice::ReadOnly)) {
        emit memoLine(localPath + QStringLiteral(": ") + source.errorString());
        return TransferOutcome::Failed;
    }
    emit progressChanged(0, TotalBytes);
    HresTimer1->Stop();
    lastSpeedSecs_ = 0;
    TransferRunning = true;
    const FtpClient::Outcome result = Ftp1->store(remoteName, &source, append);
    TransferRunning = false;
    HresTimer1->Stop();
    return outcomeOf(int(result));
}

void TransferEngine::ResetTransferState()
{
    TransferRunning = false;
    if (downloadStream_) {
        // The .part file is renamed only when no part failed, the final flush and close report no
        // error, and std::rename succeeds; otherwise it keeps its .part name.
        bool ok = !downloadFailed_ && downloadStream_->flush();
        downloadStream_->close();
        ok = ok && downloadStream_->error() == QFileDevice::NoError;
        if (ok)
            ok = std::rename(QFile::encodeName(downloadStream_->fileName()).constData(),
                             QFile::encodeName(downloadPath_).constData()) == 0;
        // Failures already flagged in downloadFailed_ get no second message here.
        if (!ok && !downloadFailed_)
            emit memoLine(downloadPath_ + QStringLiteral(": the download could not be completed"));
        downloadStream_.reset();
    }
    // Cleared even when no stream is open, so the next download always starts a new .part file.
    downloadPath_.clear();
    downloadFailed_ = false;
}

void TransferEngine::Cancel()
{
    *CancelFlag = true;
    // The flag is set before the abort, so the aborted request's outcome maps to Cancelled through
    // outcomeOf.
    Ftp1->abort();
    JobFinished = true;
}

void TransferEngine::onProgress(qint64 bytes)
{
    // Progress arriving outside downloadOne or UploadOneFile is ignored.
    if (!TransferRunning)
        return;
    const double done = double(bytes);
    // Checking the flag on each chunk also catches a cancel set only through a shared CancelFlag,
    // without Cancel being called.
    if (cancelled()) {
        Ftp1->abort();
        return;
    }
    emit progressChanged(done, TotalBytes);
    // A zero count stops the clock; the next non-zero chunk starts a new measurement.
    if (bytes == 0) {
        HresTimer1->Stop();
        return;
    }
    // The first non-zero chunk only starts the clock and shows "...". Later speeds divide all
    // bytes done so far by the time since that chunk.
    if (!HresTimer1->Running()) {
        HresTimer1->Start();
        lastSpeedSecs_ = 0;
        emit speedChanged(QStringLiteral("..."));
        return;
    }
    const double secs = HresTimer1->GetSecs();
    // the speed figure is refreshed about once a second, whatever the chunk size
    if (secs - lastSpeedSecs_ >= 1.0) {
        lastSpeedSecs_ = secs;
        emit speedChanged(SpeedText(done, secs));
    }
    if (PacketDelay > 0)
        packetDelay(secs);
}

void TransferEngine::packetDelay(double fromSecs)
{
    // Under a millisecond: too short for a timer, and the connection's own
    // event loop runs again right after this handler.
    const double remaining = fromSecs + std::min(PacketDelay, 640) * 0.000001 - HresTimer1->GetSecs();
    // Example: PacketDelay 200 µs, chunk timed at 5.000000 s, now 5.000050 s, so remaining is
    // 0.000150 s and it sleeps 150 µs. Values above 640 are capped at 640, and time already spent
    // since the chunk counts against the delay.
    if (remaining > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(remaining * 1000000)));
}

double LocalFileSize(const QString &path)
{
    QFile file(path);
    // Opening the file, not only looking it up, means a file that exists but cannot be read also
    // gives 0.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return double(file.size());
}
