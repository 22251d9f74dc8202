// The transfer dialog (and the engine alone, to see what the progress
// display costs) against curl, against the simulated receiver in one run:
//   - a folder of many small files, uploaded and downloaded as a tree;
//   - one large file, downloaded and uploaded.
// Prints files per second, MB/s and the ratios to curl.
//
//   transfers_bench [--files N] [--file-kib K] [--mib M] [--rounds R]
#include "kzv/remote/up_down_dlg.h"
#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "kzv/session/transfer_engine.h"
#include "platform/ftp_client.h"
#include "platform/prompts.h"
#include "simulated_receiver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include "support/pattern_file.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Times the job with a monotonic clock and passes its result out through ok; the seconds are
// returned even when the job failed.
double Seconds(const std::function<bool()> &job, bool &ok)
{
    QElapsedTimer clock;
    clock.start();
    ok = job();
    return clock.nsecsElapsed() / 1e9;
}

// curl with a config file (the login comes from a netrc file, the many
// transfers of a folder from the config, one connection for each batch).
bool RunCurl(const QString &config)
{
    // curl's error output goes straight to this process's standard error, so its own messages
    // appear next to the failure line below.
    QProcess curl;
    curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "-K" makes curl read every option, URL and output from the config file instead of the
    // command line.
    curl.start("curl", {"-K", config});
    // Waits with no time limit; a nonzero exit code counts as a failure.
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed (%d)\n", curl.exitCode());
        return false;
    }
    return true;
}

// Writes one option per line, with a final line break; Truncate replaces what an earlier batch
// left in the same file. Only failing to open the file reports false.
bool WriteConfig(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(lines.join('\n').toUtf8() + '\n');
    return true;
}

// One curl process per batch of transfers: a single curl run over
// thousands of URLs slows down far below its speed on a few hundred.
constexpr int CurlBatch = 200;

// The same config file is rewritten for every batch: the common lines followed by the lines of up
// to CurlBatch transfers. 2000 transfers give 10 curl runs of 200; 450 give runs of 200, 200 and
// 50. The first failing batch stops the rest.
bool RunCurlBatches(const QString &configBase, const QStringList &common, const QList<QStringList> &transfers)
{
    for (qsizetype first = 0; first < transfers.size(); first += CurlBatch) {
        QStringList lines = common;
        // The upper bound is capped at the list size, so the last batch takes only what is left.
        for (qsizetype i = first; i < qMin<qsizetype>(first + CurlBatch, transfers.size()); ++i)
            lines << transfers[i];
        if (!WriteConfig(configBase, lines) || !RunCurl(configBase))
            return false;
    }
    return true;
}

// Quotes a value for a curl config file. Backslashes are doubled before quotes are escaped, so
// a"b\c becomes "a\"b\\c".
QString Quoted(const QString &text)
{
    QString q = text;
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

// Keeps the highest rate over all rounds; a rate never taken stays 0.
struct Best
{
    double value = 0;
    void take(double v) { value = qMax(value, v); }
};

} // namespace

int main(int argc, char **argv)
{
    // Without a display the window runs offscreen; a platform already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"files", "Small files in the folder (2000).", "n", "2000"},
        {"file-kib", "Size of each small file in KiB (4).", "n", "4"},
        {"mib", "Size of the large file in MiB (1024).", "n", "1024"},
        {"rounds", "Rounds; the best of each is reported (2).", "n", "2"},
    });
    parser.process(app);
    // Non-numeric input reads as 0, so the file and round counts fall back to 1, while the sizes
    // become 0 bytes.
    const int fileCount = qMax(1, parser.value("files").toInt());
    const qint64 smallBytes = parser.value("file-kib").toLongLong() * 1024;
    const qint64 bigBytes = parser.value("mib").toLongLong() * 1024 * 1024;
    const int rounds = qMax(1, parser.value("rounds").toInt());

    // The scripted prompts answer every prompt for as long as the scope lives, which is the whole
    // run.
    platform::ScriptedPrompts prompts; // no dialog box may block the run
    platform::ScopedPrompts promptScope(&prompts);

    SimulatedReceiver::Options options;
    options.withVdr = false;
    SimulatedReceiver receiver(options);
    // Only a receiver on the loopback interface is used, so the speeds measure the local programs
    // and not a network.
    if (!receiver.ok() || !QHostAddress(receiver.address()).isLoopback()) {
        std::fprintf(stderr, "the simulated receiver did not start: %s\n", qPrintable(receiver.error()));
        return 1;
    }

    KzvSession session;
    session.FtpPort = receiver.ftpPort();
    ReceiverFileAccess &files = *session.Files;
    if (!session.LoginFtp(receiver.address(), receiver.login(), receiver.password(), true)) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    // The result of makeFolder is not checked, so a folder left from an earlier run is fine;
    // ChangeFolder decides whether the folder is usable.
    const QByteArray folder = "/tmp/bench-transfers";
    session.Ftp1->makeFolder(folder);
    if (!files.ChangeFolder(folder)) {
        std::fprintf(stderr, "no folder on the receiver\n");
        return 1;
    }
    // The same folder on the local disk: test files are placed and removed there directly, outside
    // FTP.
    const QString diskFolder = receiver.hostPath(QString::fromUtf8(folder));

    QWidget mainWindow;
    TUpDownDlg dialog(files, &mainWindow);
    // With the dialog the engine runs each transfer through the modal dialog; an empty function
    // leaves the engine on its own.
    auto withDialog = [&](bool shown) {
        files.ShowTransferDialog = shown ? std::function<TransferOutcome()>([&] { return dialog.RunModal(); })
                                         : std::function<TransferOutcome()>();
    };

    QTemporaryDir work;
    const QString smallTree = work.filePath("small");
    QDir().mkpath(smallTree);
    // Names are padded to five digits (file-00042.bin); the curl lists below build the same names.
    // Each file's pattern is seeded with its index.
    for (int i = 0; i < fileCount; ++i)
        if (!WritePatternFile(QString("%1/file-%2.bin").arg(smallTree).arg(i, 5, 10, QChar('0')), smallBytes, i)) {
            std::fprintf(stderr, "cannot write the small files\n");
            return 1;
        }
    const QString bigLocal = work.filePath("big.bin");
    // The file to upload and the file the receiver offers for download use different seeds, so
    // their contents differ.
    if (!WritePatternFile(bigLocal, bigBytes, 7) || !WritePatternFile(diskFolder + "/big-down.bin", bigBytes, 9)) {
        std::fprintf(stderr, "cannot write the large files\n");
        return 1;
    }
    const QString netrc = work.filePath("netrc");
    WriteConfig(netrc, {"machine " + receiver.address() + " login " + receiver.login() + " password "
                        + receiver.password()});
    // The netrc file holds the password, so only the owner may read or write it.
    QFile::setPermissions(netrc, QFile::ReadOwner | QFile::WriteOwner);
    const QString base = QString("ftp://%1:%2%3/").arg(receiver.address()).arg(receiver.ftpPort())
                             .arg(QString::fromUtf8(folder));
    // These lines head every curl config: no progress meter, errors still shown, login from the
    // netrc file.
    const QStringList common{"silent", "show-error", "netrc-file = " + Quoted(netrc)};

    Best treeUpOurs, treeUpCurl, treeDownOurs, treeDownBare, treeDownCurl;
    Best bigDownOurs, bigDownQuiet, bigDownBare, bigDownCurl, bigUpOurs, bigUpQuiet, bigUpBare, bigUpCurl;
    // The dialog with its progress display cut off: what remains is the
    // cost of showing and closing it.
    // The display's own time is also clocked directly (less noisy than the
    // difference of two transfer speeds).
    qint64 displayNs = 0;
    // Every connection from progressChanged to the dialog is cut first, this lambda included, so
    // repeated calls never stack handlers. When on, each ShowProgress call is timed and added to
    // displayNs.
    auto progressDisplay = [&](bool on) {
        QObject::disconnect(files.UpDown, &TransferEngine::progressChanged, &dialog, nullptr);
        if (on)
            QObject::connect(files.UpDown, &TransferEngine::progressChanged, &dialog, [&](double done, double total) {
                QElapsedTimer clock;
                clock.start();
                dialog.ShowProgress(done, total);
                displayNs += clock.nsecsElapsed();
            });
    };
    // The shares start at 1 and keep the smallest value of the rounds, matching the best-of rule
    // of the speeds.
    double displayShareDown = 1, displayShareUp = 1;
    bool ok = true;
    // A failure in any round ends the loop and skips the report.
    for (int round = 0; round < rounds && ok; ++round) {
        // Each round starts from empty target folders on both sides. back-curl/small is made
        // because curl does not create output folders unless told to.
        QDir(diskFolder + "/small").removeRecursively();
        QDir(diskFolder + "/small-curl").removeRecursively();
        QDir(work.filePath("back")).removeRecursively();
        QDir(work.filePath("back-curl")).removeRecursively();
        QDir().mkpath(work.filePath("back"));
        QDir().mkpath(work.filePath("back-curl/small"));
        // The listing is refreshed because files were removed on disk, outside FTP.
        files.RefreshFtpList();

        // --- the folder of small files
        withDialog(true);
        // Files per second: 2000 files in 4 s give 500.
        double s = Seconds([&] { return files.UploadDirectory(work.path(), "small") == TransferOutcome::Done; }, ok);
        treeUpOurs.take(fileCount / s);
        if (!ok)
            break;
        QList<QStringList> up;
        for (int i = 0; i < fileCount; ++i) {
            const QString name = QString("file-%1.bin").arg(i, 5, 10, QChar('0'));
            up.append({"upload-file = " + Quoted(smallTree + "/" + name), "url = " + Quoted(base + "small-curl/" + name)});
        }
        // curl is not told to create remote folders, so the target folder is made over the session
        // first.
        session.Ftp1->makeFolder(folder + "/small-curl");
        s = Seconds([&] { return RunCurlBatches(work.filePath("up.cfg"), common, up); }, ok);
        treeUpCurl.take(fileCount / s);

        // The tree is downloaded twice, with and without the dialog, into a freshly emptied folder
        // each time.
        for (bool shown : {true, false}) {
            withDialog(shown);
            QDir(work.filePath("back")).removeRecursively();
            QDir().mkpath(work.filePath("back"));
            s = Seconds([&] {
                return files.DownloadDirectory(folder, "small", work.filePath("back")) == TransferOutcome::Done;
            }, ok);
            (shown ? treeDownOurs : treeDownBare).take(fileCount / s);
            // QDir counts "." and "..", so two are subtracted before the comparison with the
            // number of files sent.
            if (!ok || QDir(work.filePath("back/small")).count() - 2 != uint(fileCount)) {
                std::fprintf(stderr, "the folder download is incomplete\n");
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
        QList<QStringList> down;
        for (int i = 0; i < fileCount; ++i) {
            const QString name = QString("file-%1.bin").arg(i, 5, 10, QChar('0'));
            down.append({"url = " + Quoted(base + "small/" + name),
                         "output = " + Quoted(work.filePath("back-curl/small/" + name))});
        }
        // curl downloads the tree that the upload above placed in "small".
        s = Seconds([&] { return RunCurlBatches(work.filePath("down.cfg"), common, down); }, ok);
        treeDownCurl.take(fileCount / s);

        // --- the large file: dialog shown, engine alone, curl
        files.RefreshFtpList();
        // Shown is the dialog with its progress display, Quiet the dialog with the display cut
        // off, and Bare no dialog at all.
        enum Variant { Shown, Quiet, Bare };
        for (Variant v : {Shown, Quiet, Bare}) {
            withDialog(v != Bare);
            progressDisplay(v != Quiet);
            displayNs = 0;
            s = Seconds([&] {
                return files.DownloadBoxFile("big-down.bin", work.filePath("big-back.bin"), true) == TransferOutcome::Done;
            }, ok);
            (v == Shown ? bigDownOurs : v == Quiet ? bigDownQuiet : bigDownBare).take(bigBytes / 1e6 / s);
            // The fraction of the download's time spent inside ShowProgress, measured only for the
            // Shown variant.
            if (v == Shown)
                displayShareDown = qMin(displayShareDown, displayNs / 1e9 / s);
            QFile::remove(work.filePath("big-back.bin"));
            // The counter is reset again so the upload's share counts only its own display time.
            displayNs = 0;
            s = Seconds([&] { return files.UploadBoxFile(bigLocal, "big-up.bin", false, false) == TransferOutcome::Done; }, ok);
            (v == Shown ? bigUpOurs : v == Quiet ? bigUpQuiet : bigUpBare).take(bigBytes / 1e6 / s);
            if (v == Shown)
                displayShareUp = qMin(displayShareUp, displayNs / 1e9 / s);
            QFile::remove(diskFolder + "/big-up.bin");
        }
        // The display is reconnected so the next round and the curl runs start from the usual
        // state.
        progressDisplay(true);
        WriteConfig(work.filePath("big-down.cfg"), common + QStringList{"url = " + Quoted(base + "big-down.bin"),
                                                                        "output = " + Quoted(work.filePath("curl-big.bin"))});
        s = Seconds([&] { return RunCurl(work.filePath("big-down.cfg")); }, ok);
        bigDownCurl.take(bigBytes / 1e6 / s);
        QFile::remove(work.filePath("curl-big.bin"));
        WriteConfig(work.filePath("big-up.cfg"), common + QStringList{"upload-file = " + Quoted(bigLocal),
                                                                      "url = " + Quoted(base + "big-curl.bin")});
        s = Seconds([&] { return RunCurl(work.filePath("big-up.cfg")); }, ok);
        bigUpCurl.take(bigBytes / 1e6 / s);
        QFile::remove(diskFolder + "/big-curl.bin");
        std::printf("round %d done\n", round + 1);
        std::fflush(stdout);
    }
    // The dialog is detached from the file access before the run ends, and the receiver's test
    // folder is removed.
    withDialog(false);
    QDir(diskFolder).removeRecursively();
    if (!ok) {
        std::fprintf(stderr, "a transfer failed\n");
        return 1;
    }

    // The report prints the best value of each measurement, whatever round it came from.
    std::printf("\n%d files of %lld KiB, one file of %lld MiB, best of %d rounds\n", fileCount,
                static_cast<long long>(smallBytes / 1024), static_cast<long long>(bigBytes / (1024 * 1024)), rounds);
    std::printf("%-24s %12s %12s %8s\n", "", "dialog", "curl", "ratio");
    std::printf("%-24s %12.0f %12.0f %8.2f\n", "folder up (files/s)", treeUpOurs.value, treeUpCurl.value,
                treeUpOurs.value / treeUpCurl.value);
    std::printf("%-24s %12.0f %12.0f %8.2f\n", "folder down (files/s)", treeDownOurs.value, treeDownCurl.value,
                treeDownOurs.value / treeDownCurl.value);
    std::printf("%-24s %12.0f %12.0f %8.2f\n", "large down (MB/s)", bigDownOurs.value, bigDownCurl.value,
                bigDownOurs.value / bigDownCurl.value);
    std::printf("%-24s %12.0f %12.0f %8.2f\n", "large up (MB/s)", bigUpOurs.value, bigUpCurl.value,
                bigUpOurs.value / bigUpCurl.value);
    std::printf("folder down without the dialog: %.0f files/s\n", treeDownBare.value);
    std::printf("large file, MB/s down / up: dialog %.0f / %.0f, dialog without progress display %.0f / %.0f, "
                "engine alone %.0f / %.0f\n",
                bigDownOurs.value, bigUpOurs.value, bigDownQuiet.value, bigUpQuiet.value, bigDownBare.value,
                bigUpBare.value);
    // From the speeds: dialog 200 MB/s against 210 MB/s without the display gives 100 * (1 - 200 /
    // 210) = 4.8 %.
    std::printf("progress display cost from the speeds: download %.1f %%, upload %.1f %%\n",
                100 * (1 - bigDownOurs.value / bigDownQuiet.value), 100 * (1 - bigUpOurs.value / bigUpQuiet.value));
    std::printf("time spent in the progress display: download %.2f %%, upload %.2f %% of the transfer\n",
                100 * displayShareDown, 100 * displayShareUp);
    return 0;
}
