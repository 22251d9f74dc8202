/*
 * Shows a channel's schedule as a two-column list with the selected event's description in a memo
 * below, and builds a second dialog of two bold panel labels over a memo. ParseEpgSchedule fills
 * ScheduleEvents and the list in the same order, so a row's top-level index is its event's index.
 * Showing the dialog selects the first row, which fills the memo. Closing it through done empties
 * the events, the list and the memo, so each opening needs a fresh ParseEpgSchedule.
 */
#include "tunerview/epg_dlg.h"

#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the read-only yellow memo both dialogs use; the always-shown scroll bar keeps the text
// width the same for short and long descriptions.
QPlainTextEdit *yellowMemo(QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("EpgMemo"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #ffff80; color: black; }"));
    return memo;
}

} // namespace

TEPGDlg::TEPGDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EPGDlg"));
    setWindowTitle(QStringLiteral("EPG"));
    resize(471, 525);
    EpgListe = new QTreeWidget(this);
    EpgListe->setObjectName(QStringLiteral("EpgListe"));
    EpgListe->setColumnCount(2);
    EpgListe->setHeaderLabels({QStringLiteral("Begin"), QStringLiteral("Title")});
    EpgListe->setColumnWidth(0, 120);
    EpgListe->setColumnWidth(1, 320);
    EpgListe->setRootIsDecorated(false);
    EpgListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    EpgListe->setSelectionMode(QAbstractItemView::SingleSelection);
    EpgListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EpgListe->setAlternatingRowColors(false);
    EpgMemo = yellowMemo(this);
    OKBtn = new QPushButton(QStringLiteral("Close"), this);
    connect(OKBtn, &QPushButton::clicked, this, &TEPGDlg::OKBtnClick);
    // The current item, not the selection set, drives the memo; when the current item becomes
    // nullptr, as on clear, the slot returns without touching the memo.
    connect(EpgListe, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { EpgListeSelectItem(current, current != nullptr); });
    auto *layout = new QVBoxLayout(this);
    // Stretch factors 3 and 2 give the list three fifths and the memo two fifths of the spare
    // height; the button keeps its own size.
    layout->addWidget(EpgListe, 3);
    layout->addWidget(EpgMemo, 2);
    layout->addWidget(OKBtn, 0, Qt::AlignRight);
}

TEPGDlg::~TEPGDlg()
{
    ScheduleEvents.clear();
}

void TEPGDlg::ParseEpgSchedule(const QStringList &reply)
{
    // The previous schedule is replaced whole, and rows are appended in event order so row i
    // always stands for ScheduleEvents[i], which EpgListeSelectItem relies on.
    ScheduleEvents = ParseScheduleEvents(reply);
    EpgListe->clear();
    for (const EPG_ENTRY &e : std::as_const(ScheduleEvents)) {
        auto *row = new QTreeWidgetItem(EpgListe);
        row->setText(0, e.startDate + QLatin1Char(' ') + e.startTime);
        row->setText(1, e.title);
    }
    // Long date formats would hide the start time behind the column edge.
    if (!ScheduleEvents.isEmpty()) {
        // Fitted to the widest start text but never narrower than the constructor's 120; an empty
        // schedule leaves the column width as it was.
        EpgListe->resizeColumnToContents(0);
        EpgListe->setColumnWidth(0, std::max(EpgListe->columnWidth(0), 120));
    }
}

void TEPGDlg::EpgListeSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!item)
        return;
    // A row not in the list gives -1, and a row past the end of the events would index out of
    // range, so both clear the memo instead.
    const int index = EpgListe->indexOfTopLevelItem(item);
    if (!selected || index < 0 || index >= ScheduleEvents.size()) {
        EpgMemo->clear();
        return;
    }
    EpgMemo->setPlainText(ScheduleEvents[index].description);
}

void TEPGDlg::OKBtnClick()
{
    accept();
}

void TEPGDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Setting the current item fires currentItemChanged, which puts the first event's description
    // in the memo; with an empty list focus stays where it was.
    if (EpgListe->topLevelItemCount() > 0) {
        EpgListe->setCurrentItem(EpgListe->topLevelItem(0));
        EpgListe->setFocus();
    }
}

// The Close button's accept and Escape's reject both end here, so the schedule is dropped on every
// close.
void TEPGDlg::done(int result)
{
    clearSchedule();
    QDialog::done(result);
}

void TEPGDlg::clearSchedule()
{
    ScheduleEvents.clear();
    EpgListe->clearSelection();
    EpgListe->clear();
    // Needed because clearing the list makes the current item null, which EpgListeSelectItem
    // ignores without clearing the memo.
    EpgMemo->clear();
}

TEPGInfoDlg::TEPGInfoDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EPGInfoDlg"));
    setWindowTitle(QStringLiteral("EPG Info"));
    // Each label is a sunken, bold panel; only Label1 is also coloured navy.
    const auto panelLabel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    Label1 = panelLabel("Label1");
    Label1->setStyleSheet(QStringLiteral("color: navy;"));
    Label2 = panelLabel("Label2");
    EpgMemo = yellowMemo(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(EpgMemo);
    resize(420, 300);
}
