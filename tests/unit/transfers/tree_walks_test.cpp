// The folder-tree walks on an in-memory receiver.
#include "kzv/session/tree_walks.h"
#include "platform/prompts.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

// Cuts at the last slash to get the parent: "/media/rec" gives "/media". "/media", "/" and a name
// without any slash all give "/".
QByteArray Parent(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// A receiver tree in memory: absolute paths to nodes; every step is logged.
class FakeTreeFtp : public TreeWalkFtp
{
public:
    // One receiver entry. The kind numbers are the ones ListFolder reports; only links use target
    // and only files use content.
    struct Node
    {
        int kind = 4; // 0 folder, 2 link, 4 file
        QByteArray content;
        QByteArray target;
    };
    // Keyed by absolute path. std::map keeps keys in byte order, so listings report ".hidden"
    // before "a.ts" and "sub" before "z-last", which the depth-first order check relies on. The
    // root entry must exist for a CWD to "/" to succeed.
    std::map<QByteArray, Node> nodes{{"/", {0, {}, {}}}};
    // Relative names are taken against this folder, and every walk must leave it where it found
    // it.
    QByteArray current = "/";
    QSet<QByteArray> failCwd;  // absolute folders that refuse CWD
    int cancelAfterFiles = -1; // the cancel flag goes up after this many transfers
    // Only a successful download or upload counts here.
    int filesMoved = 0;
    // The number of slashes in the deepest folder ever entered; "/media/deep" counts 2.
    int maxDepthEntered = 0;
    // Every receiver command in order; tests compare entries by exact text.
    QStringList log;

    // The Add helpers overwrite any node at the same path and create no parent folders.
    void AddFolder(const QByteArray &path) { nodes[path] = {0, {}, {}}; }
    void AddFile(const QByteArray &path, const QByteArray &content) { nodes[path] = {4, content, {}}; }
    void AddLink(const QByteArray &path, const QByteArray &target) { nodes[path] = {2, {}, target}; }

    // Builds an absolute path, dropping empty and "." parts and popping one part for each "..",
    // never above the root. "/media/rec/../sub/./x" gives "/media/sub/x", and "/.." gives "/".
    QByteArray Resolve(const QByteArray &folder) const
    {
        QByteArray path = folder.startsWith('/') ? folder : JoinRemotePath(current, folder);
        QList<QByteArray> parts;
        for (const QByteArray &p : path.split('/')) {
            if (p.isEmpty() || p == ".")
                continue;
            if (p == "..") {
                if (!parts.isEmpty())
                    parts.removeLast();
            } else {
                parts.append(p);
            }
        }
        return "/" + parts.join('/');
    }
    // Scans the whole map for direct children and returns bare names; a folder that does not exist
    // simply yields none.
    QList<QByteArray> Children(const QByteArray &folder) const
    {
        QList<QByteArray> names;
        for (const auto &[path, node] : nodes)
            if (path != "/" && Parent(path) == folder)
                names.append(path.mid(path.lastIndexOf('/') + 1));
        return names;
    }
    bool Exists(const QByteArray &path) const { return nodes.count(path) > 0; }

    // The command is logged before it is checked, so refused CWDs still show in the log. A folder
    // in failCwd, a missing path or a non-folder (links included) is refused and leaves current
    // unchanged.
    bool ChangeFolder(const QByteArray &folder) override
    {
        const QByteArray target = Resolve(folder);
        log << "CWD " + QString::fromUtf8(target);
        auto it = nodes.find(target);
        if (failCwd.contains(target) || it == nodes.end() || it->second.kind != 0)
            return false;
        current = target;
        maxDepthEntered = std::max<int>(maxDepthEntered, int(current.count('/')));
        return true;
    }
    // Never fails, and at the root it stays at "/".
    bool ParentFolder() override
    {
        log << "CDUP";
        current = Parent(current);
        return true;
    }
    // Every listing starts with a ".." folder entry, so a walk must skip it rather than descend
    // into it. A link is reported as "name -> target", and the reported folder is current.
    bool ListFolder(QList<DIR_ENTRY> &entries, QByteArray &folder) override
    {
        entries = {{"..", 0, 0, 755}};
        for (const QByteArray &name : Children(current)) {
            const Node &n = nodes.at(JoinRemotePath(current, name));
            entries.append({n.kind == 2 ? name + " -> " + n.target : name, n.kind, double(n.content.size()), 644});
        }
        folder = current;
        return true;
    }
    // Always succeeds, even for an existing folder, so failing to enter a freshly made folder can
    // only come from failCwd.
    bool MakeFolder(const QByteArray &name) override
    {
        log << "MKD " + QString::fromUtf8(JoinRemotePath(current, name));
        AddFolder(JoinRemotePath(current, name));
        return true;
    }
    // Refuses a folder that still has children, so a delete walk must empty each folder before
    // removing it.
    bool RemoveFolder(const QByteArray &name) override
    {
        const QByteArray path = JoinRemotePath(current, name);
        log << "RMD " + QString::fromUtf8(path);
        if (!Exists(path) || !Children(path).isEmpty())
            return false;
        nodes.erase(path);
        return true;
    }
    // Refuses folders but accepts links, which are removed by their own name.
    bool RemoveFile(const QByteArray &name) override
    {
        const QByteArray path = JoinRemotePath(current, name);
        log << "DELE " + QString::fromUtf8(path);
        auto it = nodes.find(path);
        if (it == nodes.end() || it->second.kind == 0)
            return false;
        nodes.erase(it);
        return true;
    }
    // Copies the node's content into a new local file. A missing node or a failed open gives
    // Failed without counting a transfer.
    TransferOutcome DownloadFile(const DIR_ENTRY &entry, const QString &localPath) override
    {
        const QByteArray path = JoinRemotePath(current, entry.EntryName);
        log << "RETR " + QString::fromUtf8(path);
        QFile out(localPath);
        if (!Exists(path) || !out.open(QIODevice::WriteOnly))
            return TransferOutcome::Failed;
        out.write(nodes.at(path).content);
        ++filesMoved;
        return TransferOutcome::Done;
    }
    // Reads the whole local file and stores it as a file node, replacing any node of that path.
    TransferOutcome UploadFile(const QString &localPath, const QByteArray &name) override
    {
        const QByteArray path = JoinRemotePath(current, name);
        log << "STOR " + QString::fromUtf8(path);
        QFile in(localPath);
        if (!in.open(QIODevice::ReadOnly))
            return TransferOutcome::Failed;
        AddFile(path, in.readAll());
        ++filesMoved;
        return TransferOutcome::Done;
    }
    // With cancelAfterFiles at -1 this never reports a cancel; at 0 it would report one before any
    // transfer.
    bool Cancelled() const override { return cancelAfterFiles >= 0 && filesMoved >= cancelAfterFiles; }
};

// The "<missing>" marker keeps an absent file apart from an empty one in comparisons.
QByteArray ReadLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TreeWalks : public ::testing::Test
{
protected:
    // The tree holds a hidden file, an empty file, a link, two nested levels, and a sibling file
    // outside rec that a delete must keep.
    void SetUp() override
    {
        ftp.AddFolder("/media");
        ftp.AddFolder("/media/rec");
        ftp.AddFile("/media/rec/a.ts", "AAAA");
        ftp.AddFile("/media/rec/.hidden", "dot");
        ftp.AddFile("/media/rec/empty.txt", "");
        ftp.AddLink("/media/rec/latest", "/media/rec/a.ts");
        ftp.AddFolder("/media/rec/sub");
        ftp.AddFile("/media/rec/sub/b.ts", "BB");
        ftp.AddFolder("/media/rec/sub/deeper");
        ftp.AddFile("/media/rec/sub/deeper/c.ts", "C");
        ftp.AddFolder("/media/rec/z-last");
        ftp.AddFile("/media/rec/z-last/d.ts", "DDD");
        ftp.AddFile("/media/other.txt", "keep me");
        // Walks start from /media, the parent of the folder they handle.
        ftp.current = "/media";
    }

    FakeTreeFtp ftp;
    TempFolder local;
    platform::ScriptedPrompts prompts;
    // Declared after prompts, so it is constructed after prompts and destroyed before them.
    platform::ScopedPrompts scope{&prompts};
};

} // namespace

TEST_F(TreeWalks, DownloadCopiesEverythingButLinksDepthFirstAndReturns)
{
    // The arguments are the receiver, the folder holding the tree, the tree's name and the local
    // destination folder.
    ASSERT_EQ(DownloadTreeWalk(ftp, "/media", "rec", local.path()), TransferOutcome::Done);
    const QString top = local.path() + "/rec/";
    EXPECT_EQ(ReadLocal(top + "a.ts"), "AAAA");
    EXPECT_EQ(ReadLocal(top + ".hidden"), "dot");
    // The empty file must exist locally rather than read back as "<missing>".
    EXPECT_TRUE(QFile::exists(top + "empty.txt"));
    EXPECT_EQ(ReadLocal(top + "empty.txt"), "");
    EXPECT_FALSE(QFile::exists(top + "latest"));
    EXPECT_EQ(ReadLocal(top + "sub/b.ts"), "BB");
    EXPECT_EQ(ReadLocal(top + "sub/deeper/c.ts"), "C");
    EXPECT_EQ(ReadLocal(top + "z-last/d.ts"), "DDD");
    EXPECT_EQ(ftp.current, "/media");
    // the empty file was created without a transfer; the link was not touched
    EXPECT_FALSE(ftp.log.contains("RETR /media/rec/empty.txt"));
    EXPECT_FALSE(ftp.log.filter("latest").size());
    // depth first: the subfolder's tree before the next folder of the level
    EXPECT_LT(ftp.log.indexOf("RETR /media/rec/sub/deeper/c.ts"), ftp.log.indexOf("RETR /media/rec/z-last/d.ts"));
}

TEST_F(TreeWalks, DownloadSkipsAFolderThatCannotBeEnteredAndReportsFailure)
{
    // Only sub refuses CWD. The walk still fetches the files beside it but reports Failed overall.
    ftp.failCwd.insert("/media/rec/sub");
    EXPECT_EQ(DownloadTreeWalk(ftp, "/media", "rec", local.path()), TransferOutcome::Failed);
    const QString top = local.path() + "/rec/";
    EXPECT_FALSE(QFile::exists(top + "sub/b.ts"));
    EXPECT_EQ(ReadLocal(top + "z-last/d.ts"), "DDD");
    // nothing of the parent was fetched as if it were the subfolder
    EXPECT_EQ(ftp.log.filter("RETR /media/rec/a.ts").size(), 1);
    EXPECT_EQ(ftp.current, "/media");
}

TEST_F(TreeWalks, DownloadCancelStopsAndClimbsBack)
{
    // The first finished transfer raises the cancel flag, so any second RETR would mean the walk
    // ignored it.
    ftp.cancelAfterFiles = 1;
    EXPECT_EQ(DownloadTreeWalk(ftp, "/media", "rec", local.path()), TransferOutcome::Cancelled);
    EXPECT_EQ(ftp.filesMoved, 1);
    EXPECT_EQ(ftp.current, "/media");
}

TEST_F(TreeWalks, DownloadKeepsLocalNamesInsideTheirFolder)
{
    // The leading byte of this name must come out as "_" in the local file name, keeping the file
    // inside rec.
    ftp.AddFile(QByteArray("/media/rec/\x02slash"), "s");
    ASSERT_EQ(DownloadTreeWalk(ftp, "/media", "rec", local.path()), TransferOutcome::Done);
    EXPECT_EQ(ReadLocal(local.path() + "/rec/_slash"), "s");
}

TEST_F(TreeWalks, DeepTreesStopAtThirtyTwoLevels)
{
    // "/media/deep" plus 40 nested "d" folders gives 41 folder levels below /media.
    QByteArray path = "/media/deep";
    ftp.AddFolder(path);
    for (int i = 0; i < 40; ++i) {
        path += "/d";
        ftp.AddFolder(path);
    }
    EXPECT_EQ(DownloadTreeWalk(ftp, "/media", "deep", local.path()), TransferOutcome::Failed);
    // The walk enters "deep" at depth 2, and that counts as the first of at most MaxTreeLevels
    // levels.
    EXPECT_LE(ftp.maxDepthEntered, 2 + MaxTreeLevels - 1);
    EXPECT_EQ(ftp.current, "/media");
    // a delete of a tree it cannot see to the bottom deletes nothing
    EXPECT_EQ(DeleteTreeWalk(ftp, "/media", "deep"), TransferOutcome::Failed);
    // At this point path is the innermost folder.
    EXPECT_TRUE(ftp.Exists(path));
    EXPECT_TRUE(ftp.log.filter("RMD").isEmpty());
}

TEST_F(TreeWalks, DeleteRemovesContentsBeforeTheirFoldersAndLinksByName)
{
    // A delete takes only the parent folder and the tree name, with no local folder.
    ASSERT_EQ(DeleteTreeWalk(ftp, "/media", "rec"), TransferOutcome::Done);
    EXPECT_FALSE(ftp.Exists("/media/rec"));
    EXPECT_TRUE(ftp.Exists("/media/other.txt"));
    // The link is removed with DELE, neither followed into its target nor skipped.
    EXPECT_TRUE(ftp.log.contains("DELE /media/rec/latest"));
    EXPECT_LT(ftp.log.indexOf("DELE /media/rec/sub/deeper/c.ts"), ftp.log.indexOf("RMD /media/rec/sub/deeper"));
    EXPECT_LT(ftp.log.indexOf("RMD /media/rec/sub/deeper"), ftp.log.indexOf("RMD /media/rec/sub"));
    // rec itself goes last, once the walk has climbed back to /media.
    EXPECT_EQ(ftp.log.last(), "RMD /media/rec");
    EXPECT_EQ(ftp.current, "/media");
}

TEST_F(TreeWalks, DeleteWithAFolderThatCannotBeEnteredDeletesNothing)
{
    // The refusing folder is two levels down. The walk must find it after listing rec and sub, and
    // still before deleting anything.
    ftp.failCwd.insert("/media/rec/sub/deeper");
    const auto before = ftp.nodes.size();
    EXPECT_EQ(DeleteTreeWalk(ftp, "/media", "rec"), TransferOutcome::Failed);
    EXPECT_EQ(ftp.nodes.size(), before);
    EXPECT_TRUE(ftp.log.filter("DELE").isEmpty());
    EXPECT_TRUE(ftp.log.filter("RMD").isEmpty());
    EXPECT_EQ(ftp.current, "/media");
}

TEST_F(TreeWalks, DeleteOfAnEmptyFolderIsOneRmdFromItsParent)
{
    ftp.AddFolder("/media/empty");
    ftp.log.clear();
    ASSERT_EQ(DeleteTreeWalk(ftp, "/media", "empty"), TransferOutcome::Done);
    // The walk enters even an empty folder to look inside and climbs back. Only then does it
    // remove the folder from its parent.
    EXPECT_EQ(ftp.log, (QStringList{"CWD /media/empty", "CDUP", "RMD /media/empty"}));
    EXPECT_FALSE(ftp.Exists("/media/empty"));
}

TEST_F(TreeWalks, UploadCreatesTheTreeWithHiddenFilesAndEncodedNames)
{
    const QString top = local.path() + "/Mein Ordner";
    // mkpath also creates "Mein Ordner" itself.
    QDir().mkpath(top + "/Unterordner ä");
    auto write = [](const QString &path, const QByteArray &content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write(top + "/.profile", "dot");
    write(top + "/Grüße.txt", "hallo");
    write(top + "/Unterordner ä/leer", "");
    // The parent listing is passed in so the walk can tell whether the top folder already exists
    // on the receiver.
    QList<DIR_ENTRY> parentEntries;
    QByteArray parentFolder;
    ftp.ListFolder(parentEntries, parentFolder);

    // The trailing true asks for UTF-8 names; the false run below gives Latin-1 names by contrast.
    ASSERT_EQ(UploadTreeWalk(ftp, "/media", parentEntries, local.path(), "Mein Ordner", true), TransferOutcome::Done);
    EXPECT_EQ(ftp.nodes["/media/Mein Ordner/.profile"].content, "dot");
    // These are the UTF-8 bytes of the local name.
    EXPECT_EQ(ftp.nodes["/media/Mein Ordner/Gr\xc3\xbc\xc3\x9f" "e.txt"].content, "hallo");
    EXPECT_TRUE(ftp.Exists("/media/Mein Ordner/Unterordner \xc3\xa4/leer"));
    EXPECT_EQ(ftp.current, "/media");

    // Latin-1 receivers get Latin-1 names; the existing folder is reused
    ASSERT_TRUE(ftp.ListFolder(parentEntries, parentFolder));
    // Cleared so the checks below see only the second upload's commands.
    ftp.log.clear();
    ASSERT_EQ(UploadTreeWalk(ftp, "/media", parentEntries, local.path(), "Mein Ordner", false), TransferOutcome::Done);
    // Here the same name is stored in single-byte Latin-1. Nodes are keyed by bytes, so it sits
    // beside the UTF-8 one.
    EXPECT_TRUE(ftp.Exists("/media/Mein Ordner/Gr\xfc\xdf" "e.txt"));
    EXPECT_FALSE(ftp.log.contains("MKD /media/Mein Ordner"));
}

TEST_F(TreeWalks, UploadSkipsASubfolderThatCannotBeEntered)
{
    const QString top = local.path() + "/up";
    QDir().mkpath(top + "/blocked");
    QDir().mkpath(top + "/open");
    // Each temporary QFile creates an empty file and closes it when destroyed.
    QFile(top + "/blocked/x").open(QIODevice::WriteOnly);
    QFile(top + "/open/y").open(QIODevice::WriteOnly);
    // MKD of blocked succeeds, but entering it is refused.
    ftp.failCwd.insert("/media/up/blocked");
    QList<DIR_ENTRY> parentEntries;
    QByteArray folder;
    ftp.ListFolder(parentEntries, folder);
    EXPECT_EQ(UploadTreeWalk(ftp, "/media", parentEntries, local.path(), "up", true), TransferOutcome::Failed);
    EXPECT_TRUE(ftp.Exists("/media/up/open/y"));
    // A refused CWD leaves current at /media/up, so uploading x anyway would land it here.
    EXPECT_FALSE(ftp.Exists("/media/up/x"));
    EXPECT_FALSE(ftp.Exists("/media/up/blocked/x"));
    EXPECT_EQ(ftp.current, "/media");
}
