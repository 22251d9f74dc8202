// The remote pane of the FTP commander: the list of the main connection's
// folder, its caption, the protocol memos of the main connection and the
// rename in place. The rows and the requests live in the session's
// ReceiverFileAccess; this part only shows them.
#include "kzv/form1.h"

#include "kzv/session/kzv_session.h"
#include "kzv/session/receiver_files.h"
#include "platform/box_names.h"
#include "platform/ftp_client.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

constexpr int NameRole = Qt::UserRole;       // raw receiver name
constexpr int ImageRole = Qt::UserRole + 1;  // 0 folder, 2 link, 4 file

// Only the name column of plain files and folders can be edited; ".." and
// link captions (name, arrow and target) never.
class RemoteNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QModelIndex name = index.siblingAtColumn(0);
        if (index.column() != 0 || name.data(ImageRole).toInt() == ListingLink
            || name.data(NameRole).toByteArray() == "..")
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

QIcon RowIcon(int imageIndex)
{
    QStyle *style = QApplication::style();
    switch (imageIndex) {
    case ListingFolder: return style->standardIcon(QStyle::SP_DirIcon);
    case ListingLink: return style->standardIcon(QStyle::SP_FileLinkIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

void Append(QPlainTextEdit *memo, const QString &line)
{
    if (memo)
        memo->appendPlainText(line);
}

} // namespace

void TForm1::setupRemotePane()
{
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
    ListFTP->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(ListFTP, &QTreeWidget::itemChanged, this, &TForm1::ListFTPEdited);

    ReceiverFileAccess *files = session_->Files;
    files->ShowHiddenFiles = ShowHiddenFiles;
    files->SelectedLocalFolder = [this] { return LocalFolder; };
    connect(files, &ReceiverFileAccess::listChanged, this, &TForm1::RefreshFtpList);
    connect(files, &ReceiverFileAccess::folderChanged, FTPCurDir, &QLabel::setText);
    connect(files, &ReceiverFileAccess::memoLine, this, [this](const QString &line) { Append(MemoFTP, line); });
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
    ListFTP->addTopLevelItems(items);
    fillingList_ = false;
}

void TForm1::ListFTPEdited(QTreeWidgetItem *item, int column)
{
    if (fillingList_ || column != 0 || !item)
        return;
    const QByteArray oldName = item->data(0, NameRole).toByteArray();
    const QString typed = item->text(0);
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
