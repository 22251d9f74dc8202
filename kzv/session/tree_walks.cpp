/*
 * Walks remote folder trees with an explicit stack of levels instead of recursion, talking to the
 * server only through TreeWalkFtp. Each level holds a listing, the index of its next entry and the
 * server folder it stands for. Entering and leaving folders is checked at every step, and when the
 * walk cannot be sure where the server stands, the job ends as Failed rather than acting on names
 * in the wrong folder. Per-entry failures mark the job Failed but let the walk continue. Deletion
 * first gathers every entry, then removes them in reverse order.
 */
#include "kzv/session/tree_walks.h"

#include "kzv/remote/listing.h"
#include "platform/box_names.h"
#include "platform/prompts.h"
#include "platform/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

QByteArray JoinRemotePath(const QByteArray &folder, const QByteArray &name)
{
    // "/media" and "a" give "/media/a"; "/" and "a" give "/a".
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

namespace {

bool IsDotEntry(const QByteArray &name)
{
    return name == "." || name == "..";
}

QString LocalFolderName(const QByteArray &name)
{
    return SafeLocalName(DecodeBoxText(name));
}

QString LocalFileName(const QByteArray &name)
{
    return SafeLocalName(DecodeBoxFileName(name));
}

// Leaves a level: one folder up, checked; when CDUP does not land in the
// parent, the parent is entered by its absolute path.
bool LeaveLevel(TreeWalkFtp &ftp, const QByteArray &parent)
{
    return ftp.ParentFolder() || ftp.ChangeFolder(parent);
}

// After a failed change into a subfolder the server may stand anywhere:
// back to the folder of the level, or the walk cannot go on.
bool BackTo(TreeWalkFtp &ftp, const QByteArray &folder)
{
    return ftp.ChangeFolder(folder);
}

enum class Entered { Yes, Skipped, Lost };

// Into the subfolder `name` of `here` and its listing. When either step
// fails the walk is back in `here` (Skipped) or cannot say where it is (Lost).
Entered EnterFolder(TreeWalkFtp &ftp, const QByteArray &here, const QByteArray &name, QList<DIR_ENTRY> &entries,
                    QByteArray &folder)
{
    // A failed CWD into `name` is answered by a CWD to `here` by path; a failed listing after a
    // successful CWD needs a climb instead.
    if (!ftp.ChangeFolder(name))
        return BackTo(ftp, here) ? Entered::Skipped : Entered::Lost;
    if (!ftp.ListFolder(entries, folder))
        return LeaveLevel(ftp, here) ? Entered::Skipped : Entered::Lost;
    return Entered::Yes;
}

// Drops the finished level on top of `stack` and climbs to its parent.
template <typename Level>
bool PopLevel(TreeWalkFtp &ftp, QList<Level> &stack, const QByteArray &topParent)
{
    // The parent of the dropped level is the folder of the level beneath it; for the bottom level
    // it is the folder the walk started from.
    const QByteArray parent = stack.size() > 1 ? stack[stack.size() - 2].folder : topParent;
    stack.removeLast();
    return LeaveLevel(ftp, parent);
}

bool Listed(const QList<DIR_ENTRY> &entries, const QByteArray &name)
{
    // Exact, case-sensitive byte comparison, unlike ListedFileSize.
    for (const DIR_ENTRY &e : entries)
        if (e.EntryName == name)
            return true;
    return false;
}

// entries is the level's listing, next the index of the entry to handle, folder the server's PWD
// for the level, and localPath the matching local folder.
struct DownLevel
{
    QList<DIR_ENTRY> entries;
    qsizetype next = 0;
    QByteArray folder;
    QString localPath;
};

} // namespace

TransferOutcome DownloadTreeWalk(TreeWalkFtp &ftp, QByteArray parentFolder, const QByteArray &name,
                                 const QString &localParent)
{
    // The local top folder is created before anything is read from the server; mkpath also makes
    // missing parents and succeeds when the folder exists.
    const QString localTop = QDir(localParent).filePath(LocalFolderName(name));
    if (!QDir().mkpath(localTop)) {
        ShowNotice(QStringLiteral("Can't create directory ") + DecodeBoxText(name));
        return TransferOutcome::Failed;
    }
    QList<DownLevel> stack(1);
    stack[0].localPath = localTop;
    if (EnterFolder(ftp, parentFolder, name, stack[0].entries, stack[0].folder) != Entered::Yes)
        return TransferOutcome::Failed;

    bool failed = false;
    while (!stack.isEmpty()) {
        DownLevel &level = stack.last();
        // A cancel pops the levels one by one, climbing so the server ends in parentFolder.
        if (ftp.Cancelled() || level.next >= level.entries.size()) {
            if (!PopLevel(ftp, stack, parentFolder))
                return TransferOutcome::Failed;
            continue;
        }
        const DIR_ENTRY entry = level.entries[level.next++];
        if (IsDotEntry(entry.EntryName))
            continue;
        // Links are skipped entirely in downloads.
        if (entry.EntryKind == ListingLink)
            continue;
        if (entry.EntryKind == ListingFolder) {
            // At the MaxTreeLevels depth the folder is skipped and the job marked Failed.
            if (stack.size() >= MaxTreeLevels) {
                failed = true;
                continue;
            }
            const QString local = QDir(level.localPath).filePath(LocalFolderName(entry.EntryName));
            if (!QDir().mkpath(local)) {
                ShowNotice(QStringLiteral("Can't create directory ") + DecodeBoxText(entry.EntryName));
                failed = true;
                // A local folder that cannot be made stops the whole walk, unlike a remote folder
                // that cannot be entered, which is only skipped.
                break;
            }
            DownLevel next;
            next.localPath = local;
            const Entered entered = EnterFolder(ftp, level.folder, entry.EntryName, next.entries, next.folder);
            if (entered == Entered::Lost)
                return TransferOutcome::Failed;
            if (entered == Entered::Skipped)
                failed = true;
            else
                stack.append(next);
            continue;
        }
        const QString local = QDir(level.localPath).filePath(LocalFileName(entry.EntryName));
        // Files listed with size 0 are created empty locally without a download request.
        if (entry.EntrySize > 0) {
            const TransferOutcome outcome = ftp.DownloadFile(entry, local);
            // Only Failed counts here; after a Cancelled download the loop reaches the cancel
            // check and unwinds.
            if (outcome == TransferOutcome::Failed)
                failed = true;
        } else {
            QFile empty(local);
            if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                failed = true;
        }
    }
    if (!stack.isEmpty()) {
        // a local folder could not be created: the job ends here
        if (!ftp.ChangeFolder(parentFolder))
            return TransferOutcome::Failed;
    }
    if (failed)
        return TransferOutcome::Failed;
    // Per-entry failures outrank a cancel: a walk that failed somewhere and was cancelled reports
    // Failed.
    return ftp.Cancelled() ? TransferOutcome::Cancelled : TransferOutcome::Done;
}

namespace {
struct UpLevel
{
    QFileInfoList locals;
    qsizetype next = 0;
    QList<DIR_ENTRY> remote;
    QByteArray folder;
};

QFileInfoList LocalEntries(const QString &path)
{
    // Hidden and system files are included, and DirsFirst means each level's subfolders are
    // uploaded before its files.
    return QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::DirsFirst);
}
} // namespace

TransferOutcome UploadTreeWalk(TreeWalkFtp &ftp, QByteArray parentFolder,
                               QList<DIR_ENTRY> parentEntries, const QString &localParent,
                               const QString &localName, bool boxUsesUtf8)
{
    // A name EncodeBoxFileName cannot encode fails the job just like a missing local folder.
    const std::optional<QByteArray> top = EncodeBoxFileName(localName, boxUsesUtf8);
    const QString localTop = QDir(localParent).filePath(localName);
    if (!top || !QFileInfo(localTop).isDir()) {
        ShowNotice(QStringLiteral("Can't create directory ") + localName);
        return TransferOutcome::Failed;
    }
    if (!Listed(parentEntries, *top)) {
        QList<DIR_ENTRY> entries;
        QByteArray folder;
        // A fresh listing of parentFolder, not MakeFolder's result, decides whether the folder now
        // exists.
        ftp.MakeFolder(*top);
        if (!ftp.ListFolder(entries, folder) || !Listed(entries, *top)) {
            ShowNotice(QStringLiteral("Can't create directory ") + localName);
            return TransferOutcome::Failed;
        }
    }
    QList<UpLevel> stack(1);
    stack[0].locals = LocalEntries(localTop);
    if (EnterFolder(ftp, parentFolder, *top, stack[0].remote, stack[0].folder) != Entered::Yes)
        return TransferOutcome::Failed;

    bool failed = false;
    while (!stack.isEmpty()) {
        UpLevel &level = stack.last();
        if (ftp.Cancelled() || level.next >= level.locals.size()) {
            if (!PopLevel(ftp, stack, parentFolder))
                return TransferOutcome::Failed;
            continue;
        }
        const QFileInfo info = level.locals[level.next++];
        const std::optional<QByteArray> remoteName = EncodeBoxFileName(info.fileName(), boxUsesUtf8);
        // Entries whose names cannot be encoded are skipped and the job marked Failed.
        if (!remoteName) {
            failed = true;
            continue;
        }
        if (info.isDir()) {
            if (stack.size() >= MaxTreeLevels) {
                failed = true;
                continue;
            }
            const QByteArray here = level.folder;
            if (!Listed(level.remote, *remoteName)) {
                ftp.MakeFolder(*remoteName);
                QByteArray folder;
                // Relisting into level.remote refreshes this level's cached listing, so later
                // siblings see the new folder; the Listed check then confirms it exists.
                if (!ftp.ListFolder(level.remote, folder) || !Listed(level.remote, *remoteName)) {
                    ShowNotice(QStringLiteral("Can't create directory ") + info.fileName());
                    failed = true;
                    continue;
                }
            }
            UpLevel next;
            next.locals = LocalEntries(info.filePath());
            const Entered entered = EnterFolder(ftp, here, *remoteName, next.remote, next.folder);
            if (entered == Entered::Lost)
                return TransferOutcome::Failed;
            if (entered == Entered::Skipped)
                failed = true;
            else
                stack.append(next);
            continue;
        }
        // Only Failed marks the job; a Cancelled upload is caught by the cancel check on the next
        // turn.
        if (ftp.UploadFile(info.filePath(), *remoteName) == TransferOutcome::Failed)
            failed = true;
    }
    if (failed)
        return TransferOutcome::Failed;
    return ftp.Cancelled() ? TransferOutcome::Cancelled : TransferOutcome::Done;
}

namespace {
struct DelLevel
{
    QList<DIR_ENTRY> entries;
    qsizetype next = 0;
    QByteArray folder;
};

bool OnlyDotEntries(const QList<DIR_ENTRY> &entries)
{
    for (const DIR_ENTRY &e : entries)
        if (!IsDotEntry(e.EntryName))
            return false;
    return true;
}
} // namespace

TransferOutcome DeleteTreeWalk(TreeWalkFtp &ftp, QByteArray parentFolder, const QByteArray &name)
{
    ftp.Showing(QStringLiteral("Looking up..."), QString());
    // Empty names, "." and "..", and names with a slash are refused before anything changes, so
    // only a direct child of parentFolder can be removed.
    if (name.isEmpty() || IsDotEntry(name) || name.contains('/'))
        return TransferOutcome::Failed;
    QList<DelLevel> stack(1);
    if (EnterFolder(ftp, parentFolder, name, stack[0].entries, stack[0].folder) != Entered::Yes)
        return TransferOutcome::Failed;
    // A folder holding only dot entries is removed straight from its parent without gathering
    // records.
    if (OnlyDotEntries(stack[0].entries)) {
        if (!LeaveLevel(ftp, parentFolder))
            return TransferOutcome::Failed;
        ftp.Showing(QStringLiteral("Delete..."), DecodeBoxText(name));
        return ftp.RemoveFolder(name) ? TransferOutcome::Done : TransferOutcome::Failed;
    }

    // Collect everything first; any doubt about where the server stands
    // ends the job before the first deletion.
    QList<DELDIR> records{{parentFolder, name, ListingFolder}};
    bool cancelled = false;
    while (!stack.isEmpty()) {
        DelLevel &level = stack.last();
        if (ftp.Cancelled()) {
            cancelled = true;
            break;
        }
        if (level.next >= level.entries.size()) {
            if (!PopLevel(ftp, stack, parentFolder))
                return TransferOutcome::Failed;
            continue;
        }
        const DIR_ENTRY entry = level.entries[level.next++];
        if (IsDotEntry(entry.EntryName))
            continue;
        if (entry.EntryKind == ListingFolder) {
            const QByteArray here = level.folder;
            // Unlike the other walks, a folder that cannot be entered or listed, or the depth
            // limit, ends the job before any deletion, after a CWD back to parentFolder.
            if (stack.size() >= MaxTreeLevels || !ftp.ChangeFolder(entry.EntryName)) {
                ftp.ChangeFolder(parentFolder);
                return TransferOutcome::Failed;
            }
            DelLevel next;
            if (!ftp.ListFolder(next.entries, next.folder)) {
                ftp.ChangeFolder(parentFolder);
                return TransferOutcome::Failed;
            }
            // A folder record stores the folder it lives in, so it is removed from its parent
            // after everything below it.
            records.append({here, entry.EntryName, ListingFolder});
            stack.append(next);
            continue;
        }
        const QByteArray entryName =
            entry.EntryKind == ListingLink ? NameBeforeArrow(entry.EntryName) : entry.EntryName;
        records.append({level.folder, entryName, ListingFile});
    }

    ftp.Showing(QStringLiteral("Delete..."), QString());
    bool failed = false;
    // After a cancel the server may stand in any level, so current starts empty and forces a CWD
    // before the first deletion; records gathered before the cancel are still processed.
    QByteArray current = cancelled ? QByteArray() : parentFolder;
    // Records are in walk order, so working backwards removes contents before their folder: for A
    // holding f and B, with B holding g, the list (P,A) (A,f) (A,B) (B,g) is processed as g, B, f,
    // A.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const DELDIR &record = records[i];
        // A CWD is sent only when the record's folder differs from the last one.
        if (record.Folder != current) {
            if (!ftp.ChangeFolder(record.Folder)) {
                ftp.ChangeFolder(parentFolder);
                return TransferOutcome::Failed;
            }
            current = record.Folder;
        }
        ftp.Showing(QStringLiteral("Delete..."), DecodeBoxText(JoinRemotePath(record.Folder, record.EntryName)));
        const bool ok = record.EntryKind == ListingFolder ? ftp.RemoveFolder(record.EntryName)
                                                           : ftp.RemoveFile(record.EntryName);
        // A failed removal does not stop the rest from being attempted.
        if (!ok)
            failed = true;
    }
    if (current != parentFolder && !ftp.ChangeFolder(parentFolder))
        return TransferOutcome::Failed;
    // Unlike the other walks, a cancel outranks failed removals here.
    if (cancelled)
        return TransferOutcome::Cancelled;
    return failed ? TransferOutcome::Failed : TransferOutcome::Done;
}
