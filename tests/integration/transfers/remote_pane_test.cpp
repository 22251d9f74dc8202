// The main window's remote pane over a session logged in to the simulated
// receiver.
#include "kzv/form1.h"
#include "platform/secret_store.h"
#include "transfer_fixture.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Fixture that builds a complete main window over the suite's shared simulated receiver, with its
// own temporary settings folder and in-memory secret store, and logs in the window's own session
// rather than the base fixture's `session`.
class RemotePane : public ReceiverFixture
{
protected:
    void SetUp() override
    {
        ReceiverFixture::SetUp();
        // Both folder arguments are the temporary settings folder with a trailing slash. The
        // window keeps the address of `secrets`, and `form` is declared after it, so the window is
        // destroyed first and never outlives the store.
        form = std::make_unique<TForm1>(settings.path() + "/", settings.path() + "/", &secrets);
        KzvSession &s = form->Session();
        // Gives the window's session the same name setting that the base fixture gives its own
        // session.
        s.BoxUsesUtf8 = true;
        // Only this login connects the window, so the status-panel checks in the tests depend on
        // it.
        ASSERT_TRUE(s.LoginFtp(receiver_->address(), receiver_->login(), receiver_->password(), true));
    }
    // Reads column 0 of each top-level row in display order, so a test can compare the whole
    // listing and its order in one expectation.
    QStringList Captions() const
    {
        QStringList names;
        for (int i = 0; i < form->ListFTP->topLevelItemCount(); ++i)
            names << form->ListFTP->topLevelItem(i)->text(0);
        return names;
    }
    // Returns the first exact match in column 0, or null, so tests can both dereference a present
    // entry and check that an entry is absent.
    QTreeWidgetItem *Item(const QString &caption) const
    {
        const auto found = form->ListFTP->findItems(caption, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    TempFolder settings;
    MemorySecretStore secrets;
    std::unique_ptr<TForm1> form;
};
} // namespace

TEST_F(RemotePane, ListsTheFolderAndRenamesInPlace)
{
    // These entries are written on the host side, so the pane sees them only through its own
    // listing of the receiver.
    PutOnReceiver("b file.txt", "12345");
    PutOnReceiver(".hidden", "h");
    QDir().mkdir(host("A folder"));
    // The link target is relative, so the caption shows exactly "link -> b file.txt".
    ASSERT_EQ(::symlink("b file.txt", QFile::encodeName(host("link")).constData()), 0);
    EXPECT_EQ(form->StatusPanels[2]->text(), "FTP connected");
    EXPECT_EQ(form->StatusPanels[4]->text(), receiver_->address());

    // The window's session starts in its login folder; this moves the pane to the test's own
    // folder.
    ASSERT_TRUE(form->Session().Files->ChangeFolder(folder));
    EXPECT_EQ(form->FTPCurDir->text(), QString::fromUtf8(folder));
    // folders, links, files (this server lists no "..")
    EXPECT_EQ(Captions(), (QStringList{"A folder", "link -> b file.txt", "b file.txt"}));
    QTreeWidgetItem *file = Item("b file.txt");
    ASSERT_TRUE(file);
    // Column 1 is the byte count of the five-byte content "12345", and column 3 shows the
    // permission digits.
    EXPECT_EQ(file->text(1), "5");
    EXPECT_EQ(file->text(3), "644");

    // names of files and folders can be edited, link captions not
    QAbstractItemDelegate *delegate = form->ListFTP->itemDelegate();
    // A default option is enough, because only whether an editor is created matters.
    const QStyleOptionViewItem option;
    // Asks the delegate for an editor and deletes it at once; a non-null editor means the cell is
    // editable.
    auto editable = [&](QTreeWidgetItem *item, int column) {
        QWidget *editor = delegate->createEditor(form->ListFTP->viewport(), option,
                                                 form->ListFTP->indexFromItem(item, column));
        delete editor;
        return editor != nullptr;
    };
    EXPECT_TRUE(editable(file, 0));
    EXPECT_FALSE(editable(file, 1));
    EXPECT_FALSE(editable(Item("link -> b file.txt"), 0));

    // Editing the caption is what renames the file on the receiver, as the host-side read
    // confirms.
    file->setText(0, "renamed.txt");
    EXPECT_EQ(ReadFile(host("renamed.txt")), "12345");
    EXPECT_EQ(file->text(0), "renamed.txt");
    // a refused rename shows the old caption again
    QFile::remove(host("renamed.txt"));
    // The source was removed behind the pane's back, so this rename fails and the caption returns
    // to the last accepted name.
    file->setText(0, "again.txt");
    EXPECT_EQ(file->text(0), "renamed.txt");
    EXPECT_FALSE(QFile::exists(host("again.txt")));

    // hidden names with the setting; a refresh shows the receiver's state
    form->CfgShowHidden->setChecked(true);
    // Setting the checkbox alone is not checked here; the click handler is what applies the
    // setting.
    form->CfgShowHiddenClick();
    form->Session().Files->RefreshFtpList();
    EXPECT_TRUE(Item(".hidden"));
    // After the refresh, the entry removed on the host is gone from the list.
    EXPECT_FALSE(Item("renamed.txt"));

    form->Session().Ftp1->closeConnection();
    EXPECT_EQ(form->FTPCurDir->text(), "FTP not connected");
    EXPECT_EQ(form->StatusPanels[2]->text(), "FTP not connected");
    // The window remembers the folder it stood in after the connection is closed.
    EXPECT_EQ(form->LastRemoteDir, QString::fromUtf8(folder));
}

TEST_F(RemotePane, DownloadsAndUploadsTheSelectedEntries)
{
    // The 300000-byte file is large enough to need more than one buffer of content, and its
    // pattern makes misplaced bytes show up in the comparison.
    PutOnReceiver("remote file.bin", Pattern(300000, 11));
    QDir().mkpath(host("remote folder/inner"));
    PutOnReceiver("remote folder/inner/x.txt", "x");
    ASSERT_TRUE(form->Session().Files->ChangeFolder(folder));

    // into the local folder: a file and a folder
    TempFolder target;
    form->LocalFolder = target.path();
    form->RefreshLocalList();
    Item("remote file.bin")->setSelected(true);
    Item("remote folder")->setSelected(true);
    // A single click downloads both selected entries, including the folder with its nested
    // contents, and leaves no selection and no busy flag behind.
    form->FTPDownloadClick();
    EXPECT_EQ(ReadFile(target.file("remote file.bin")), ReadFile(host("remote file.bin")));
    EXPECT_EQ(ReadFile(target.file("remote folder/inner/x.txt")), "x");
    EXPECT_TRUE(form->ListFTP->selectedItems().isEmpty());
    EXPECT_FALSE(form->Session().FtpBusy);

    // and back up under other names
    ASSERT_TRUE(QFile::rename(target.file("remote file.bin"), target.file("up file.bin")));
    ASSERT_TRUE(QFile::rename(target.file("remote folder"), target.file("up folder")));
    form->RefreshLocalList();
    for (const char *name : {"up file.bin", "up folder"}) {
        const auto found = form->LocalFTP->findItems(name, Qt::MatchExactly, 0);
        // Exactly one local row must match each name, so only the intended entries are selected.
        ASSERT_EQ(found.size(), 1);
        found.first()->setSelected(true);
    }
    form->FTPUploadClick();
    EXPECT_EQ(ReadFile(host("up file.bin")), ReadFile(host("remote file.bin")));
    EXPECT_EQ(ReadFile(host("up folder/inner/x.txt")), "x");
    EXPECT_TRUE(Item("up folder"));

    // entering folders by double click
    form->ListFTP->setCurrentItem(Item("up folder"));
    // Double-clicking acts on the current item, so the current item is set first. Entering the
    // folder appends "/up folder" to the path.
    form->ListFTPDblClick();
    EXPECT_EQ(form->FTPCurDir->text(), QString::fromUtf8(folder) + "/up folder");
    EXPECT_TRUE(Item("inner"));
    // A file added on the host side does not appear until the list is refreshed explicitly.
    PutOnReceiver("up folder/new.txt", "n");
    EXPECT_FALSE(Item("new.txt"));
    form->RefreshFTP->click();
    EXPECT_TRUE(Item("new.txt"));
    // Goes up one level, back to the test's own folder.
    form->DirBackFTP->click();
    EXPECT_EQ(form->FTPCurDir->text(), QString::fromUtf8(folder));
    EXPECT_TRUE(Item("up file.bin"));
}
