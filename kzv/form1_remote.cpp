// The remote pane of the FTP commander: the list of the main connection's
// folder, its caption, the protocol memos of the main connection and the
// rename in place. The rows and the requests live in the session's
// ReceiverFileAccess; this part only shows them.
#include "kzv/form1.h"

#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "kzv/forms.h"
#include "kzv/remote/small_ftp_dialogs.h"
#include "platform/box_names.h"
#include "platform/prompts.h"
#include "platform/text_helpers.h"
#include "platform/ftp_client.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTreeWidget>

namespace {

// Holds the raw receiver name as bytes, kept apart from the displayed caption, which for links
// also carries the arrow and target.
constexpr int NameRole = Qt::UserRole;       // raw receiver name
constexpr int ImageRole = Qt::UserRole + 1;  // 0 folder, 2 link, 4 file

// Only the name column of plain files and folders can be edited; ".." and
// link captions (name, arrow and target) never.
class RemoteNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning nullptr means no editor opens, which is how the rule above takes effect.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The roles live on column 0, so they are read there whichever column was clicked.
        const QModelIndex name = index.siblingAtColumn(0);
        if (index.column() != 0 || name.data(ImageRole).toInt() == ListingLink
            || name.data(NameRole).toByteArray() == "..")
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

// Any index other than folder or link, files included, gets the file icon.
QIcon RowIcon(int imageIndex)
{
    QStyle *style = QApplication::style();
    switch (imageIndex) {
    case ListingFolder: return style->standardIcon(QStyle::SP_DirIcon);
    case ListingLink: return style->standardIcon(QStyle::SP_FileLinkIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// The overwrite question for an existing target; No skips it, All stops
// asking for the rest of the job.
bool MayOverwrite(const QString &name, bool &overwriteAll)
{
    // With no dialog, or after All, the answer is yes. Answer 0 means No; 2 means All and sets
    // overwriteAll for the caller's later items; any other answer overwrites this one and asks
    // again next time.
    if (overwriteAll || !OverwriteDlg)
        return true;
    OverwriteDlg->Datei->setText(name);
    OverwriteDlg->DeleteMode = false;
    OverwriteDlg->exec();
    overwriteAll = OverwriteDlg->Answer == 2;
    return OverwriteDlg->Answer != 0;
}

void Append(QPlainTextEdit *memo, const QString &line)
{
    if (memo)
        memo->appendPlainText(line);
}

} // namespace

// Builds the caption row only when the host panel has a vertical layout: the folder label is taken
// out and placed between the two new buttons at the top.
void TForm1::setupRemotePane()
{
    // the folder caption with the buttons "one folder up" and "refresh"
    if (auto *column = qobject_cast<QVBoxLayout *>(FTPhostPanel->layout())) {
        column->removeWidget(FTPCurDir);
        auto *row = new QHBoxLayout;
        DirBackFTP = new QToolButton(FTPhostPanel);
        DirBackFTP->setObjectName("DirBackFTP");
        DirBackFTP->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogToParent));
        RefreshFTP = new QToolButton(FTPhostPanel);
        RefreshFTP->setObjectName("RefreshFTP");
        RefreshFTP->setIcon(QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
        RefreshFTP->setToolTip(QStringLiteral("Refresh"));
        row->addWidget(DirBackFTP);
        row->addWidget(FTPCurDir, 1);
        row->addWidget(RefreshFTP);
        column->insertLayout(0, row);
        connect(DirBackFTP, &QToolButton::clicked, this, &TForm1::DirBackFTPClick);
        connect(RefreshFTP, &QToolButton::clicked, this, &TForm1::RefreshFTPClick);
    }
    ListFTP->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified"),
                              QStringLiteral("Attr")});
    const int widths[] = {120, 67, 76, 30};
    for (int c = 0; c < 4; ++c)
        ListFTP->setColumnWidth(c, widths[c]);
    ListFTP->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListFTP->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    ListFTP->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListFTP->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListFTP->setSortingEnabled(false); // rows arrive in the list's own order
    ListFTP->setItemDelegate(new RemoteNameDelegate(ListFTP));
    // The edit key, or a click on an already selected row, starts a rename; the delegate decides
    // which cells accept it.
    ListFTP->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // itemChanged also fires for changes made by code, which is why RefreshFtpList and
    // ListFTPEdited set fillingList_.
    connect(ListFTP, &QTreeWidget::itemChanged, this, &TForm1::ListFTPEdited);
    connect(ListFTP, &QTreeWidget::itemDoubleClicked, this, [this] { ListFTPDblClick(); });
    connect(FTPDownload, &QPushButton::clicked, this, &TForm1::FTPDownloadClick);
    connect(FTPUpload, &QPushButton::clicked, this, &TForm1::FTPUploadClick);
    LocalFTP->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(LocalFTP, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only folder rows open. The '..' row is a folder too, so from /home/a it cleans
        // /home/a/.. to /home.
        if (item && item->data(0, ImageRole).toInt() == ListingFolder) {
            LocalFolder = QDir::cleanPath(QDir(LocalFolder).filePath(item->text(0)));
            RefreshLocalList();
        }
    });

    ReceiverFileAccess *files = session_->Files;
    files->ShowHiddenFiles = ShowHiddenFiles;
    // The file access calls this when it needs the local folder, so it reads LocalFolder as it is
    // at that moment.
    files->SelectedLocalFolder = [this] { return LocalFolder; };
    connect(files, &ReceiverFileAccess::listChanged, this, &TForm1::RefreshFtpList);
    connect(files, &ReceiverFileAccess::localFilesChanged, this, &TForm1::RefreshLocalList);
    connect(files, &ReceiverFileAccess::folderChanged, FTPCurDir, &QLabel::setText);
    connect(files, &ReceiverFileAccess::memoLine, this, [this](const QString &line) { Append(MemoFTP, line); });
    // Display lines go to the transfer memo and, prefixed with the connection name, to the FTP
    // protocol.
    connect(files, &ReceiverFileAccess::display, this, [this](const QString &line) {
        Append(MemoFTP, line);
        Append(FtpPRT, QStringLiteral("FTP1: ") + line);
    });
    connect(files, &ReceiverFileAccess::networkLog, this,
            [this](const QString &line) { Append(CfgProtokoll, line); });
    TransferEngine *engine = files->UpDown;
    connect(engine, &TransferEngine::protocolLine, this, [this](const QString &line) { Append(FtpPRT, line); });
    connect(engine, &TransferEngine::errorLine, this, [this](const QString &line) { Append(CfgProtokoll, line); });
    connect(engine, &TransferEngine::memoLine, this, [this](const QString &line) { Append(MemoFTP, line); });
    connect(session_, &KzvSession::ftpSessionChanged, this, [this](bool up) {
        if (up) {
            StatusPanels[2]->setText(QStringLiteral("FTP connected"));
            StatusPanels[4]->setText(session_->Ftp1->host());
        } else {
            // the lamp click returns to this folder
            if (!session_->Files->CurrentFolder.isEmpty())
                LastRemoteDir = DecodeBoxText(session_->Files->CurrentFolder);
            StatusPanels[2]->setText(QStringLiteral("FTP not connected"));
            StatusPanels[4]->clear();
        }
    });
}

void TForm1::RefreshFtpList()
{
    // fillingList_ keeps ListFTPEdited from reading these inserts as renames. Every row is made
    // editable, and RemoteNameDelegate then refuses links and '..'.
    fillingList_ = true;
    ListFTP->clear();
    QList<QTreeWidgetItem *> items;
    for (const ListingRow &row : session_->Files->Rows) {
        auto *item = new QTreeWidgetItem({row.Caption, row.SizeText, row.DateText, row.AttrText});
        item->setIcon(0, RowIcon(row.ImageIndex));
        item->setData(0, NameRole, row.Name);
        item->setData(0, ImageRole, row.ImageIndex);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        items.append(item);
    }
    // Adding all items at once keeps the session's row order, since sorting is off.
    ListFTP->addTopLevelItems(items);
    fillingList_ = false;
}

void TForm1::ListFTPEdited(QTreeWidgetItem *item, int column)
{
    if (fillingList_ || column != 0 || !item)
        return;
    const QByteArray oldName = item->data(0, NameRole).toByteArray();
    const QString typed = item->text(0);
    // RenameEntry decides the outcome; the guard below stops the caption and data updates from
    // re-entering this handler.
    const bool renamed = session_->Files->RenameEntry(oldName, typed);
    fillingList_ = true;
    if (renamed) {
        // the entry now carries the name the receiver holds
        const auto row = std::find_if(session_->Files->Rows.cbegin(), session_->Files->Rows.cend(),
                                      [&](const ListingRow &r) { return r.Caption == typed; });
        if (row != session_->Files->Rows.cend())
            item->setData(0, NameRole, row->Name);
    } else {
        // refused (by us or by the server): the caption goes back
        item->setText(0, DecodeBoxText(oldName));
    }
    fillingList_ = false;
}

// ------------------------------------------------------------- transfers

void TForm1::ListFTPDblClick()
{
    QTreeWidgetItem *item = ListFTP->currentItem();
    // Folders and links (image index below ListingFile) are entered; files are ignored, and so is
    // everything while FtpBusy is set.
    if (!item || session_->FtpBusy || item->data(0, ImageRole).toInt() >= ListingFile)
        return;
    session_->Files->ChangeFolder(NameBeforeArrow(item->data(0, NameRole).toByteArray()));
}

void TForm1::DirBackFTPClick()
{
    // Ignored while a transfer holds FtpBusy.
    if (!session_->FtpBusy)
        session_->Files->FolderUp();
}

void TForm1::RefreshFTPClick()
{
    session_->Files->RefreshFtpList();
    RefreshLocalList();
}

void TForm1::RefreshLocalList()
{
    LocalFTP->clear();
    // An empty folder falls back to the home folder. The '..' row comes first on every refresh,
    // even at the root.
    if (LocalFolder.isEmpty())
        LocalFolder = QDir::homePath();
    QDir folder(LocalFolder);
    QList<QTreeWidgetItem *> items;
    auto *parent = new QTreeWidgetItem({QStringLiteral("..")});
    parent->setIcon(0, RowIcon(ListingFolder));
    parent->setData(0, ImageRole, ListingFolder);
    items.append(parent);
    // Hidden and system entries are listed too, folders first, each group sorted by name.
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &info : entries) {
        const int kind = info.isDir() ? ListingFolder : ListingFile;
        const QFile::Permissions p = info.permissions();
        // The permissions become three decimal digits that read like octal: rw-r--r-- gives 400 +
        // 200 + 40 + 4 = 644.
        const int attr = ((p & QFile::ReadOwner) ? 400 : 0) + ((p & QFile::WriteOwner) ? 200 : 0)
                         + ((p & QFile::ExeOwner) ? 100 : 0) + ((p & QFile::ReadGroup) ? 40 : 0)
                         + ((p & QFile::WriteGroup) ? 20 : 0) + ((p & QFile::ExeGroup) ? 10 : 0)
                         + ((p & QFile::ReadOther) ? 4 : 0) + ((p & QFile::WriteOther) ? 2 : 0)
                         + ((p & QFile::ExeOther) ? 1 : 0);
        // Folders show no size; files show the locale-formatted byte count.
        auto *item = new QTreeWidgetItem({info.fileName(), info.isDir() ? QString() : QLocale().toString(info.size()),
                                          info.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                          QString::number(attr)});
        item->setIcon(0, RowIcon(kind));
        item->setData(0, ImageRole, kind);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    LocalFTP->addTopLevelItems(items);
}

void TForm1::FTPDownloadClick()
{
    KzvSession &s = *session_;
    if (s.FtpBusy)
        return;
    // overwriteAll lasts for this one job, so All applies only to the remaining selected items.
    bool overwriteAll = false;
    s.CancelRequested = false;
    const QString localFolder = WithTrailingBackslash(LocalFolder);
    // CancelRequested is checked before each item, so a cancel takes effect between files.
    for (int i = 0; i < ListFTP->topLevelItemCount() && !s.CancelRequested; ++i) {
        QTreeWidgetItem *item = ListFTP->topLevelItem(i);
        const QByteArray name = item->data(0, NameRole).toByteArray();
        const int kind = item->data(0, ImageRole).toInt();
        // The '..' row is never transferred, only deselected.
        if (name == "..") {
            item->setSelected(false);
            continue;
        }
        if (!item->isSelected())
            continue;
        if (kind == ListingLink) {
            ShowNotice(item->text(0) + QStringLiteral(" is a link. Transfer not possible!"));
            continue;
        }
        if (kind == ListingFolder) {
            // Folders go through DownloadDirectory with the current remote folder and the local
            // folder.
            s.Files->DownloadDirectory(s.Files->CurrentFolder, name, LocalFolder);
            item->setSelected(false);
            continue;
        }
        // The decoded name is made fit for the local file system before the existence check.
        const QString local = localFolder + SafeLocalName(DecodeBoxFileName(name));
        if (QFile::exists(local) && !MayOverwrite(DecodeBoxFileName(name), overwriteAll))
            continue;
        // A size text whose leading digits read 0 needs no transfer, so the local file is just
        // created empty; otherwise FtpBusy is held during the download.
        if (LeadingDigits(item->text(1)) != 0) {
            s.FtpBusy = true;
            const TransferOutcome outcome = s.Files->DownloadBoxFile(name, local, true);
            s.FtpBusy = false;
            if (outcome != TransferOutcome::Done)
                Append(MemoFTP, QStringLiteral("Download canceled!"));
        } else {
            QFile empty(local);
            if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                Append(MemoFTP, QStringLiteral("Download canceled!"));
        }
        // Each handled file row is deselected; a declined overwrite keeps its selection.
        item->setSelected(false);
    }
    // Both flags are cleared at the end so the next job starts idle.
    s.CancelRequested = false;
    s.FtpBusy = false;
    RefreshLocalList();
}

void TForm1::FTPUploadClick()
{
    KzvSession &s = *session_;
    if (s.FtpBusy)
        return;
    bool overwriteAll = false;
    s.CancelRequested = false;
    const QString localFolder = WithTrailingBackslash(LocalFolder);
    for (int i = 0; i < LocalFTP->topLevelItemCount() && !s.CancelRequested; ++i) {
        QTreeWidgetItem *item = LocalFTP->topLevelItem(i);
        if (!item->isSelected() || item->text(0) == QLatin1String(".."))
            continue;
        const QString caption = item->text(0);
        const QFileInfo info(localFolder + caption);
        if (info.isDir()) {
            s.Files->UploadDirectory(localFolder, caption);
            item->setSelected(false);
            continue;
        }
        if (info.isFile()) {
            // Asks before overwriting only when a row of the current remote listing decodes to the
            // same name.
            const bool listed = std::any_of(s.Files->Rows.cbegin(), s.Files->Rows.cend(),
                                            [&](const ListingRow &r) { return DecodeBoxFileName(r.Name) == caption; });
            if (listed && !MayOverwrite(caption, overwriteAll))
                continue;
            s.FtpBusy = true;
            const TransferOutcome outcome = s.Files->UploadBoxFile(info.filePath(), caption, false, false);
            s.FtpBusy = false;
            if (outcome != TransferOutcome::Done)
                Append(MemoFTP, QStringLiteral("Upload canceled!"));
        }
        item->setSelected(false);
        // The remote list is reread after each item so the next overwrite check sees the files
        // just uploaded.
        s.Files->RefreshFtpList();
    }
    s.CancelRequested = false;
    s.FtpBusy = false;
}
