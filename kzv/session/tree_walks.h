#pragma once
// The three folder-tree jobs of the transfer engine (download, upload,
// delete) as walks over a small FTP interface, so they run against the
// receiver and against an in-memory fake alike.
//
// Each walk keeps an explicit stack of levels (at most MaxTreeLevels, the
// transferred folder being level 0) and knows the absolute receiver folder
// of every level. Every folder change is checked; after a failed one the
// walk returns to the folder it knows, and if even that fails it stops:
// nothing ever acts on bare names in a folder it did not mean to be in.
// The walks take the parent's folder and listing by value: the connection
// behind the interface may keep its last listing in the very objects passed.
#include <QByteArray>
#include <QList>
#include <QString>

// One entry of a receiver listing.
struct DIR_ENTRY
{
    QByteArray EntryName; // as listed; a link keeps " -> " and its target
    int EntryKind = 4;    // 0 folder, 2 link, 4 file
    double EntrySize = 0; // bytes
    int EntryMode = 0;    // permission digits, such as 755
};

// One entry queued for deletion.
struct DELDIR
{
    QByteArray Folder;    // absolute receiver folder that holds it
    QByteArray EntryName;
    int EntryKind = 4;    // 0 folder (RMD), 4 file or link (DELE)
};

enum class TransferOutcome { Done, Cancelled, Failed };

constexpr int MaxTreeLevels = 32;

// What the walks need from a connection. Folder changes report whether the
// server now stands in the target (checked); the listing gives every entry,
// hidden ones included, and the folder it was taken in.
class TreeWalkFtp
{
public:
    virtual ~TreeWalkFtp() = default;
    virtual bool ChangeFolder(const QByteArray &folder) = 0; // name or absolute path
    virtual bool ParentFolder() = 0;
    virtual bool ListFolder(QList<DIR_ENTRY> &entries, QByteArray &folder) = 0;
    virtual bool MakeFolder(const QByteArray &name) = 0;
    virtual bool RemoveFolder(const QByteArray &name) = 0;
    virtual bool RemoveFile(const QByteArray &name) = 0;
    // `entry` as listed (its size is the transfer's total).
    virtual TransferOutcome DownloadFile(const DIR_ENTRY &entry, const QString &localPath) = 0;
    virtual TransferOutcome UploadFile(const QString &localPath, const QByteArray &name) = 0;
    virtual bool Cancelled() const = 0;
    // The walk's current step for the display ("Delete...", folder/name).
    virtual void Showing(const QString &from, const QString &to) { (void)from; (void)to; }
};

// Downloads the folder `name` of the current receiver folder `parentFolder`
// (absolute) with everything below it into `localParent`. A folder that
// cannot be entered or listed is skipped (the job then reports Failed);
// links are not transferred; empty files are created without a transfer.
// Local names are single safe components of the decoded receiver names.
// Ends standing in `parentFolder`.
TransferOutcome DownloadTreeWalk(TreeWalkFtp &ftp, QByteArray parentFolder, const QByteArray &name,
                                 const QString &localParent);

// Uploads the local folder `localParent`/`localName` with everything below
// it (hidden files included) into the current receiver folder
// `parentFolder` (absolute), whose listing is `parentEntries`. Names are
// encoded for the receiver (UTF-8 or Latin-1); a name that cannot be encoded
// or a folder that cannot be created or entered is skipped (Failed).
TransferOutcome UploadTreeWalk(TreeWalkFtp &ftp, QByteArray parentFolder,
                               QList<DIR_ENTRY> parentEntries, const QString &localParent,
                               const QString &localName, bool boxUsesUtf8);

// Deletes the folder `name` of `parentFolder` with everything below it:
// collects the tree first, then removes the entries from the deepest up.
// A folder that cannot be entered or listed while collecting stops the job
// before anything is deleted; a cancel while collecting deletes what was
// collected. Links are removed under their link name.
TransferOutcome DeleteTreeWalk(TreeWalkFtp &ftp, QByteArray parentFolder, const QByteArray &name);

// The absolute receiver path of `name` inside `folder`.
QByteArray JoinRemotePath(const QByteArray &folder, const QByteArray &name);
