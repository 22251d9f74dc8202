// Receiver file access and the transfer engine against the simulated
// receiver's FTP server.
#include "transfer_fixture.h"



using ReceiverFiles = ReceiverFixture;

TEST_F(ReceiverFiles, FolderChangesEndInAFreshListAndRemoteFileSizeFindsNames)
{
    // A 1,234,567-byte file with a space and capitals in its name, next to a subfolder made
    // directly on the host side.
    PutOnReceiver("Big File.bin", Pattern(1234567, 1));
    QDir().mkdir(host("sub"));
    // The spies count the caption and memo signals sent by each folder change.
    QSignalSpy captions(files, &ReceiverFileAccess::folderChanged);
    QSignalSpy memo(files, &ReceiverFileAccess::memoLine);
    ASSERT_TRUE(files->ChangeFolder(folder));
    EXPECT_EQ(files->CurrentFolder, folder);
    ASSERT_EQ(captions.count(), 1);
    EXPECT_EQ(captions[0][0].toString(), QString::fromUtf8(folder));
    EXPECT_EQ(memo[0][0].toString(), "Moved to: " + QString::fromUtf8(folder));
    // The lookup ignores case: "big file.BIN" finds "Big File.bin"; a folder gives 0 and an
    // unknown name gives -1.
    EXPECT_EQ(files->RemoteFileSize("big file.BIN"), 1234567);
    EXPECT_EQ(files->RemoteFileSize("sub"), 0);
    EXPECT_EQ(files->RemoteFileSize("absent"), -1);
    ASSERT_FALSE(files->Rows.isEmpty());
    // Folders are listed first, and the subfolder's row carries ImageIndex 0.
    EXPECT_EQ(files->Rows.first().ImageIndex, 0); // folders first

    // a refused change keeps the folder and still shows a fresh list
    EXPECT_FALSE(files->ChangeFolder("no-such-folder"));
    EXPECT_EQ(files->CurrentFolder, folder);
    EXPECT_EQ(files->RemoteFileSize("Big File.bin"), 1234567);

    ASSERT_TRUE(files->ChangeFolder("sub"));
    // A relative name is appended to the current folder.
    EXPECT_EQ(files->CurrentFolder, folder + "/sub");
    ASSERT_TRUE(files->FolderUp());
    EXPECT_EQ(files->CurrentFolder, folder);
}

TEST_F(ReceiverFiles, DeleteDoneAndRenameInPlace)
{
    PutOnReceiver("old.txt", "x");
    PutOnReceiver("gone.txt", "y");
    // The link is made on the host side; RefreshFtpList makes the list show the new entries.
    ASSERT_EQ(::symlink("old.txt", QFile::encodeName(host("link")).constData()), 0);
    files->RefreshFtpList();

    // DeleteDone is cleared by hand so that only a successful remove can set it.
    session.DeleteDone = false;
    EXPECT_FALSE(session.Ftp1->remove("absent.txt"));
    EXPECT_FALSE(session.DeleteDone);
    EXPECT_TRUE(session.Ftp1->remove("gone.txt"));
    EXPECT_TRUE(session.DeleteDone);

    // The new name has a space and a non-ASCII letter.
    EXPECT_TRUE(files->RenameEntry("old.txt", "neu ä.txt"));
    EXPECT_EQ(ReadFile(host("neu ä.txt")), "x");
    EXPECT_EQ(files->RemoteFileSize("neu ä.txt"), 1);
    // ".." and a name with a slash are refused; the second call names the renamed file in explicit
    // UTF-8 bytes.
    EXPECT_FALSE(files->RenameEntry("..", "x"));
    EXPECT_FALSE(files->RenameEntry("neu \xc3\xa4.txt", "a/b"));
    const auto link = std::find_if(files->Rows.begin(), files->Rows.end(),
                                   [](const ListingRow &row) { return row.ImageIndex == 2; });
    ASSERT_NE(link, files->Rows.end());
    EXPECT_TRUE(link->Name.startsWith("link -> "));
    // Renaming the link's row is refused, and the link itself stays in place.
    EXPECT_FALSE(files->RenameEntry(link->Name, "other"));
    EXPECT_TRUE(QFileInfo(host("link")).isSymLink());
    // the server refuses: the file vanished meanwhile
    QFile::remove(host("neu ä.txt"));
    // The file is gone behind the list's back, so the server refuses the rename.
    EXPECT_FALSE(files->RenameEntry("neu \xc3\xa4.txt", "again.txt"));
}

TEST_F(ReceiverFiles, TextFilesRoundTripWithLfEndings)
{
    QStringList lines{"erste Zeile", "zweite: äöü", "dritte"};
    ASSERT_TRUE(files->PutRemoteTextFile(folder, "text.conf", lines));
    // Each line, the last included, ends with LF, and the text is UTF-8.
    EXPECT_EQ(ReadFile(host("text.conf")), "erste Zeile\nzweite: \xc3\xa4\xc3\xb6\xc3\xbc\ndritte\n");
    // back starts with a stale entry to show that reading replaces the list instead of adding to
    // it.
    QStringList back{"stale"};
    ASSERT_TRUE(files->GetRemoteTextFile(folder, "text.conf", back));
    EXPECT_EQ(back, lines);

    // empty folder: where the main connection stands; empty list: empty file
    ASSERT_TRUE(files->PutRemoteTextFile({}, "empty.txt", {}));
    EXPECT_EQ(QFileInfo(host("empty.txt")).size(), 0);
    // CRLF, a lone CR and LF all end a line; an empty line is kept and a final line without LF
    // still counts.
    PutOnReceiver("dos.txt", "a\r\nb\rc\n\nd");
    ASSERT_TRUE(files->GetRemoteTextFile({}, "dos.txt", back));
    EXPECT_EQ(back, (QStringList{"a", "b", "c", "", "d"}));

    // a missing file is a failure the caller sees, with an empty list
    EXPECT_FALSE(files->GetRemoteTextFile(folder, "missing.txt", back));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_FALSE(files->GetRemoteTextFile("/no/such/folder", "text.conf", back));

    // Latin-1 receivers: Latin-1 bytes; text they cannot hold is refused
    session.BoxUsesUtf8 = false;
    ASSERT_TRUE(files->PutRemoteTextFile({}, "latin.txt", {"Grüße"}));
    EXPECT_EQ(ReadFile(host("latin.txt")), "Gr\xfc\xdf" "e\n");
    // The euro sign has no Latin-1 byte, so the write is refused and the old file stays as it was.
    EXPECT_FALSE(files->PutRemoteTextFile({}, "latin.txt", {"€"}));
    EXPECT_EQ(ReadFile(host("latin.txt")), "Gr\xfc\xdf" "e\n");
}

TEST_F(ReceiverFiles, CallsInsideABusyOperationFailAtOnce)
{
    QStringList lines;
    // While FtpBusy is set, both text calls fail at once.
    session.FtpBusy = true;
    EXPECT_FALSE(files->GetRemoteTextFile(folder, "x", lines));
    EXPECT_FALSE(files->PutRemoteTextFile(folder, "x", {"a"}));
    session.FtpBusy = false;

    // a text read from inside a running transfer (a timer, a click)
    PutOnReceiver("big.bin", Pattern(8 * 1024 * 1024, 2));
    PutOnReceiver("small.txt", "one\n");
    files->RefreshFtpList();
    int nestedCalls = 0;
    bool nestedResult = true;
    QObject::connect(files->UpDown, &TransferEngine::progressChanged, [&](double done, double) {
        // The nested read is tried once, at the first progress report with bytes done.
        if (done > 0 && nestedCalls++ == 0) {
            QStringList l;
            nestedResult = files->GetRemoteTextFile({}, "small.txt", l);
        }
    });
    EXPECT_EQ(files->DownloadBoxFile("big.bin", local.file("big.bin"), true), TransferOutcome::Done);
    EXPECT_GT(nestedCalls, 0);
    // The nested read fails, yet the transfer around it completes byte for byte.
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(ReadFile(local.file("big.bin")), ReadFile(host("big.bin")));
}

TEST_F(ReceiverFiles, TreeUploadThenDownloadIsByteForByte)
{
    const QString tree = local.file("Ordner mit Umlaut ä");
    ASSERT_TRUE(QDir().mkpath(tree + "/Unter Ordner/tiefer"));
    ASSERT_TRUE(QDir().mkpath(tree + "/leer"));
    ASSERT_TRUE(WriteFile(tree + "/.versteckt", "dot file"));
    ASSERT_TRUE(WriteFile(tree + "/Grüße mit Leerzeichen.txt", "hallo"));
    ASSERT_TRUE(WriteFile(tree + "/null.bin", ""));
    ASSERT_TRUE(WriteFile(tree + "/Unter Ordner/groß.bin", Pattern(3 * 1024 * 1024 + 5, 3)));
    ASSERT_TRUE(WriteFile(tree + "/Unter Ordner/tiefer/a b c", "abc"));

    // The tree goes up under the same name next to the receiver's other files.
    ASSERT_EQ(files->UploadDirectory(local.path(), "Ordner mit Umlaut ä"), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("Ordner mit Umlaut ä/Unter Ordner/tiefer/a b c")), "abc");
    // A size of 0 for the new folder shows the list was refreshed after the upload.
    EXPECT_EQ(files->RemoteFileSize("Ordner mit Umlaut ä"), 0); // listed after the upload

    TempFolder back;
    ASSERT_EQ(files->DownloadDirectory(folder, "Ordner mit Umlaut \xc3\xa4", back.path()), TransferOutcome::Done);
    // The snapshots compare the whole tree, including the dot file, the empty file and the empty
    // folder.
    EXPECT_EQ(Snapshot(back.file("Ordner mit Umlaut ä")), Snapshot(tree));
    EXPECT_EQ(files->UpDown->Ftp1->currentFolder(), folder);

    // the engine also deletes the tree it made
    files->UpDown->RemoteDir = folder;
    files->UpDown->RemoteName = "Ordner mit Umlaut \xc3\xa4";
    files->UpDown->TransferMode = TransferEngine::DeleteTreeMode;
    EXPECT_EQ(files->RunTransfer(), TransferOutcome::Done);
    EXPECT_FALSE(QFileInfo::exists(host("Ordner mit Umlaut ä")));
}

TEST_F(ReceiverFiles, ThreePartsJoinIntoOneFile)
{
    QByteArray all;
    for (int i = 1; i <= 3; ++i) {
        // The parts have 701,000, 702,000 and 703,000 bytes, each from its own pattern.
        const QByteArray part = Pattern(700000 + i * 1000, i);
        PutOnReceiver(QString("00%1.ts").arg(i), part);
        all += part;
    }
    files->RefreshFtpList();
    const QString target = local.file("Film.ts");
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(files->DownloadBoxFile(QByteArray("00") + QByteArray::number(i) + ".ts", target, false),
                  TransferOutcome::Done);
    // With false as the last argument the joined file stays open, and nothing exists yet under its
    // final name.
    EXPECT_FALSE(QFile::exists(target)); // not complete until closed
    // ResetTransferState closes the joined file and gives it its final name.
    files->UpDown->ResetTransferState();
    EXPECT_EQ(ReadFile(target), all);

    // another path closes the open file (complete) and starts a new one
    EXPECT_EQ(files->DownloadBoxFile("001.ts", local.file("A.ts"), false), TransferOutcome::Done);
    EXPECT_EQ(files->DownloadBoxFile("002.ts", local.file("B.ts"), false), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(local.file("A.ts")), ReadFile(host("001.ts")));
    // Switching to B.ts closed A.ts, which holds only the first part; B.ts stays unfinished until
    // the reset.
    EXPECT_FALSE(QFile::exists(local.file("B.ts")));
    files->UpDown->ResetTransferState();
    EXPECT_EQ(ReadFile(local.file("B.ts")), ReadFile(host("002.ts")));

    // a part that does not arrive leaves the joined file unfinished
    const QString broken = local.file("Broken.ts");
    EXPECT_EQ(files->DownloadBoxFile("001.ts", broken, false), TransferOutcome::Done);
    // After the missing part fails, the later part fails as well.
    EXPECT_EQ(files->DownloadBoxFile("missing.ts", broken, false), TransferOutcome::Failed);
    EXPECT_EQ(files->DownloadBoxFile("003.ts", broken, false), TransferOutcome::Failed);
    files->UpDown->ResetTransferState();
    EXPECT_FALSE(QFile::exists(broken));
    // Only the .part file remains after the reset, never the final name.
    EXPECT_TRUE(QFile::exists(broken + ".part"));

    // so does a last part whose folder cannot be entered
    const QString cut = local.file("Cut.ts");
    EXPECT_EQ(files->DownloadBoxFile("001.ts", cut, false), TransferOutcome::Done);
    // This local folder hides the fixture's folder until the end of the test.
    const QByteArray folder = files->CurrentFolder;
    files->CurrentFolder = "/no/such/folder";
    // A last part whose folder cannot be entered fails, so the joined file is never completed.
    EXPECT_EQ(files->DownloadBoxFile("002.ts", cut, true), TransferOutcome::Failed);
    files->CurrentFolder = folder;
    files->UpDown->ResetTransferState();
    EXPECT_FALSE(QFile::exists(cut));
}

TEST_F(ReceiverFiles, UploadBoxFileKeepsABackupAndReplacesOnlyWhenComplete)
{
    const QString source = local.file("new.conf");
    ASSERT_TRUE(WriteFile(source, "new content\n"));

    // no backup yet: the old file becomes setup.bak
    PutOnReceiver("setup.conf", "old content\n");
    // The third argument asks for a backup: the old file becomes setup.bak.
    EXPECT_EQ(files->UploadBoxFile(source, "setup.conf", true, false), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("setup.conf")), "new content\n");
    EXPECT_EQ(ReadFile(host("setup.bak")), "old content\n");

    // an older backup is replaced by the current file, and kept
    ASSERT_TRUE(WriteFile(source, "newest\n"));
    EXPECT_EQ(files->UploadBoxFile(source, "setup.conf", true, false), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("setup.conf")), "newest\n");
    EXPECT_EQ(ReadFile(host("setup.bak")), "new content\n");
    // 12 is the length of "new content\n", the content the backup now holds.
    EXPECT_EQ(files->RemoteFileSize("setup.bak"), 12); // the list was refreshed

    // no dot, no backup; no temporary file left anywhere
    PutOnReceiver("noext", "old");
    EXPECT_EQ(files->UploadBoxFile(source, "noext", true, false), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("noext")), "newest\n");
    // Only the three files remain, with no hidden or temporary leftovers.
    EXPECT_EQ(QDir(host("")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"noext", "setup.bak", "setup.conf"}));

    // a file that carries the backup name itself is replaced, not lost
    PutOnReceiver("old.bak", "old");
    // A target whose own name ends in .bak is replaced with the new content.
    EXPECT_EQ(files->UploadBoxFile(source, "old.bak", true, false), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("old.bak")), "newest\n");
    ASSERT_TRUE(QFile::remove(host("old.bak")));

    // append
    EXPECT_EQ(files->UploadBoxFile(source, "noext", false, true), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("noext")), "newest\nnewest\n");

    // a local file that cannot be read: a failure, and the old file stays
    EXPECT_EQ(files->UploadBoxFile(local.file("absent"), "setup.conf", true, false), TransferOutcome::Failed);
    EXPECT_EQ(ReadFile(host("setup.conf")), "newest\n");
    EXPECT_FALSE(QFile::exists(host("setup.conf.part")));
}

TEST_F(ReceiverFiles, CancelledDownloadIsNotLeftUnderItsFinalName)
{
    // The 64 MiB file gives the cancel below enough progress reports to act on.
    PutOnReceiver("large.bin", Pattern(64 * 1024 * 1024, 4));
    files->RefreshFtpList();
    const QString target = local.file("large.bin");
    ASSERT_TRUE(WriteFile(target, "an older complete copy"));
    const auto cancelling = QObject::connect(files->UpDown, &TransferEngine::progressChanged, [&](double done, double total) {
        // Each progress report gives the full size as its total.
        EXPECT_EQ(total, 64.0 * 1024 * 1024);
        if (done > 2 * 1024 * 1024)
            files->UpDown->Cancel();
    });
    EXPECT_EQ(files->DownloadBoxFile("large.bin", target, true), TransferOutcome::Cancelled);
    QObject::disconnect(cancelling);
    // The older copy under the final name survives, and the partial data sits in a .part file
    // between 2 and 64 MiB.
    EXPECT_EQ(ReadFile(target), "an older complete copy");
    const qint64 partial = QFileInfo(target + ".part").size();
    EXPECT_GT(partial, 2 * 1024 * 1024);
    EXPECT_LT(partial, 64 * 1024 * 1024);
    // the engine's connection still works for the next job
    session.CancelRequested = false;
    PutOnReceiver("after.txt", "ok");
    files->RefreshFtpList();
    EXPECT_EQ(files->DownloadBoxFile("after.txt", local.file("after.txt"), true), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(local.file("after.txt")), "ok");
}

TEST_F(ReceiverFiles, ADroppedConnectionFailsTheJob)
{
    PutOnReceiver("large.bin", Pattern(32 * 1024 * 1024, 5));
    files->RefreshFtpList();
    bool dropped = false;
    // The engine's connection is closed once, after more than 1 MiB has arrived.
    QObject::connect(files->UpDown, &TransferEngine::progressChanged, [&](double done, double) {
        if (done > 1024 * 1024 && !dropped) {
            dropped = true;
            files->UpDown->Ftp1->closeConnection();
        }
    });
    const QString target = local.file("large.bin");
    EXPECT_EQ(files->DownloadBoxFile("large.bin", target, true), TransferOutcome::Failed);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(QFile::exists(target));
    // After the drop nothing exists under the final name and the engine's session is down.
    EXPECT_FALSE(files->UpDown->SessionUp());

    // an upload over a dropped connection fails as well; the next job reconnects
    dropped = false;
    const QString source = local.file("up.bin");
    ASSERT_TRUE(WriteFile(source, Pattern(32 * 1024 * 1024, 6)));
    EXPECT_EQ(files->UploadBoxFile(source, "up.bin", false, false), TransferOutcome::Failed);
    EXPECT_FALSE(QFile::exists(host("up.bin")));
    EXPECT_EQ(files->UploadBoxFile(source, "up.bin", false, false), TransferOutcome::Done);
    EXPECT_EQ(ReadFile(host("up.bin")), ReadFile(source));
}
