/*
 * Builds the recordings editor, the restart dialog and the remote control frame in code, binding
 * their texts to ids through platform::FormTexts. In the recordings editor, deletions, moves and
 * title edits set changed_, and deletions also add to deleted_; showEvent resets both. SaveClick
 * rejects when nothing changed and otherwise accepts only after a yes to RecEditSaveQuestion. The
 * restart dialog preselects automatic reconnect, and RemoteControlUrl builds the remote control
 * page address from a web address.
 */
#include "kzv/never_shown_forms.h"

#include "platform/prompts.h"
#include "platform/widgets/form_texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

// For example, 3 deleted rows give three lines: the save line, "[ 3 Movies will be deleted! ]" and
// the closing question. With 0 the middle line is left out.
QString RecEditSaveQuestion(int deletedRows)
{
    QString question = QStringLiteral("Save and reload modified recordings.epl:");
    if (deletedRows > 0)
        question += QStringLiteral("\n[ %1 Movies will be deleted! ]").arg(deletedRows);
    question += QStringLiteral("\nAre You shure?");
    return question;
}

// ------------------------------------------------------------- TRecEditDlg

TRecEditDlg::TRecEditDlg(QWidget *parent) : QDialog(parent), texts_(new platform::FormTexts(this))
{
    setObjectName("RecEditDlg");
    texts_->bind(this, "RecEditDlg.Caption");
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    // Column 0 takes the translated title, while column 1 keeps the fixed ID header.
    texts_->bindCustom(ListView1, "RecEditDlg.ColumnTitle",
                       [this](const QString &t) { ListView1->headerItem()->setText(0, t); });
    ListView1->headerItem()->setText(1, QStringLiteral("ID"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setRootIsDecorated(false);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(this);
    QAction *rename = popup->addAction(QString());
    texts_->bindCustom(rename, "RecEditDlg.Rename", [rename](const QString &t) { rename->setText(t); });
    // Opens an editor on the current item's title column; with no current item nothing happens.
    connect(rename, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *item = ListView1->currentItem())
            ListView1->editItem(item, 0);
    });
    // The position arrives in viewport coordinates and is mapped to global coordinates for the
    // popup.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup->popup(ListView1->viewport()->mapToGlobal(pos)); });
    // Any item change, including a finished title edit, marks the list modified.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this] { changed_ = true; });

    DeleteBtn = new QPushButton(this);
    texts_->bind(DeleteBtn, "RecEditDlg.Delete");
    UpBtn = new QPushButton(QStringLiteral("▲"), this);
    DownBtn = new QPushButton(QStringLiteral("▼"), this);
    RenameFiles = new QCheckBox(this);
    texts_->bind(RenameFiles, "RecEditDlg.RenameFiles");
    CancelBtn = new QPushButton(this);
    texts_->bind(CancelBtn, "RecEditDlg.Cancel");
    SaveBtn = new QPushButton(this);
    texts_->bind(SaveBtn, "RecEditDlg.Save");
    connect(DeleteBtn, &QPushButton::clicked, this, &TRecEditDlg::DeleteSelected);
    connect(UpBtn, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveBtn, &QPushButton::clicked, this, &TRecEditDlg::SaveClick);

    auto *side = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(DeleteBtn), static_cast<QWidget *>(UpBtn),
                       static_cast<QWidget *>(DownBtn)})
        side->addWidget(w);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(ListView1, 1);
    top->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RenameFiles);
    bottom->addStretch(1);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(SaveBtn);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addLayout(bottom);
    resize(560, 420);
}

void TRecEditDlg::showEvent(QShowEvent *event)
{
    // Resets on every show, so a reused dialog and any itemChanged fired before showing leave no
    // stale state.
    changed_ = false;
    deleted_ = 0;
    QDialog::showEvent(event);
}

void TRecEditDlg::keyPressEvent(QKeyEvent *event)
{
    // while a title is being edited its editor takes the Delete key itself
    if (event->key() == Qt::Key_Delete) {
        // Delete always removes the selected rows and is not passed on to QDialog.
        DeleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TRecEditDlg::DeleteSelected()
{
    // The selection is copied into a list first; each item is then deleted from that copy.
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    for (QTreeWidgetItem *item : selected)
        delete item;
    // An empty selection changes nothing and leaves changed_ as it was.
    if (!selected.isEmpty()) {
        deleted_ += int(selected.size());
        changed_ = true;
    }
}

void TRecEditDlg::MoveSelected(int direction)
{
    QList<int> rows;
    for (QTreeWidgetItem *item : ListView1->selectedItems())
        rows << ListView1->indexOfTopLevelItem(item);
    if (rows.isEmpty())
        return;
    // Sorting puts the selection's bounds first and last. A selection touching the top when moving
    // up, or the bottom when moving down, does not move at all. For example, rows 0 and 3 moving
    // up stay put.
    std::sort(rows.begin(), rows.end());
    if ((direction < 0 && rows.first() == 0) ||
        (direction > 0 && rows.last() == ListView1->topLevelItemCount() - 1))
        return;
    // Moving down starts from the highest row. In ascending order with rows 2 and 3, row 3 would
    // already hold the moved row 2 when it is taken.
    if (direction > 0)
        std::reverse(rows.begin(), rows.end());
    // Blocks the tree's signals while items are taken out and reinserted; changed_ is set directly
    // afterwards.
    const QSignalBlocker block(ListView1);
    for (int row : rows) {
        QTreeWidgetItem *item = ListView1->takeTopLevelItem(row);
        ListView1->insertTopLevelItem(row + direction, item);
        // Each moved item is selected again, so the block stays selected for the next Up or Down
        // click.
        item->setSelected(true);
    }
    changed_ = true;
}

void TRecEditDlg::SaveClick()
{
    // With no change, Save closes the dialog as Cancel does, without asking.
    if (!changed_) {
        reject();
        return;
    }
    // A no keeps the dialog open for further edits.
    if (AskYesNo(RecEditSaveQuestion(deleted_)))
        accept();
}

// ------------------------------------------------------------- TRestartDlg

TRestartDlg::TRestartDlg(QWidget *parent) : QDialog(parent), texts_(new platform::FormTexts(this))
{
    setObjectName("RestartDlg");
    texts_->bind(this, "RestartDlg.Caption");
    ImageList = new QListWidget(this);
    ReconnectAuto = new QRadioButton(this);
    ReconnectManual = new QRadioButton(this);
    LeaveProgram = new QRadioButton(this);
    texts_->bind(ReconnectAuto, "RestartDlg.ReconnectAuto");
    texts_->bind(ReconnectManual, "RestartDlg.ReconnectManual");
    texts_->bind(LeaveProgram, "RestartDlg.LeaveProgram");
    // Automatic reconnect is the preselected choice.
    ReconnectAuto->setChecked(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    // Enter triggers OK.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    texts_->bind(CancelBtn, "RestartDlg.Cancel");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addWidget(ImageList, 1);
    for (QWidget *w : {static_cast<QWidget *>(ReconnectAuto), static_cast<QWidget *>(ReconnectManual),
                       static_cast<QWidget *>(LeaveProgram)})
        column->addWidget(w);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
}

// --------------------------------------------------------------- TRC_Frame

TRC_Frame::TRC_Frame(QWidget *parent) : QDialog(parent)
{
    setObjectName("RC_Frame");
    setWindowTitle(QStringLiteral("Remote Control"));
    resize(400, 600);
}

QString TRC_Frame::RemoteControlUrl(const QString &webAddress)
{
    QString base = webAddress;
    while (base.endsWith('/'))
        base.chop(1);
    return base + QStringLiteral("/showRemoteControl");
}
