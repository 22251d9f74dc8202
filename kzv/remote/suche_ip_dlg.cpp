/*
 * Runs the LAN scan dialog: the constructor lays out the range fields, result table, progress bar
 * and buttons and connects the LanScanner's signals to them. FormShow resets the view and derives
 * the base address and own host number from LocalAddress; StartClick either cancels a scan or
 * checks the local address, corrects the range and starts one, after which the scanner's
 * hostFound, progress and finished signals add rows, move the gauge and restore the buttons.
 * scanning_ follows what the user started and scanner_->running() the worker, and closing is
 * refused until both are false. A double click on Label3 arms a trace route that a double click on
 * EasterEgg starts through TraceQuestion.
 */
#include "kzv/remote/suche_ip_dlg.h"

#include "kzv/components/ma_edit_ex.h"
#include "kzv/remote/edit_dlg.h"
#include "platform/i18n.h"
#include "platform/prompts.h"
#include "platform/widgets/double_click_label.h"
#include "platform/text_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

// The one shared dialog; the destructor clears it when it points at that instance.
TSucheIPDlg *SucheIPDlg = nullptr;
// Static, so the missing-ICMP notice is shown once for all instances in the process.
bool TSucheIPDlg::noIcmpTold_ = false;

namespace {

QString T(const char *id) { return platform::Text(QString::fromLatin1(id)); }

// Builds the frameless, right-aligned numeric edits of the range line; only Basis is read-only.
TMAEditEx *NumberEdit(QWidget *parent, const char *name, const QString &text, bool readOnly)
{
    auto *edit = new TMAEditEx(parent);
    edit->setObjectName(name);
    edit->SetEditType(TEditExType::etNumeric);
    edit->SetAlignment(Qt::AlignRight);
    edit->setFrame(false);
    edit->setReadOnly(readOnly);
    edit->AutoTab = false;
    edit->setText(text);
    return edit;
}

} // namespace

TSucheIPDlg::TSucheIPDlg(QWidget *parent) : QDialog(parent), scanner_(new LanScanner(this))
{
    setObjectName("SucheIPDlg");
    auto *grid = new QGridLayout(this);

    auto *range = new QHBoxLayout;
    auto *egg = new DoubleClickLabel(this);
    egg->setObjectName("EasterEgg");
    egg->onDoubleClick = [this] { EasterEggDblClick(); };
    EasterEgg = egg;
    // This start text is replaced in FormShow by the base taken from LocalAddress, or cleared when
    // that address is not usable.
    Basis = NumberEdit(this, "Basis", QStringLiteral("192.168.123."), true);
    // The default range is 1 to 254, the gauge's range before a scan starts.
    Von = NumberEdit(this, "Von", QStringLiteral("1"), false);
    Bis = NumberEdit(this, "Bis", QStringLiteral("254"), false);
    auto *to = new DoubleClickLabel(this);
    to->setObjectName("Label3");
    to->onDoubleClick = [this] { Label3DblClick(); };
    Label3 = to;
    Start = new QPushButton(this);
    Start->setObjectName("Start");
    range->addWidget(EasterEgg);
    range->addWidget(Basis);
    range->addWidget(Von);
    range->addWidget(Label3);
    range->addWidget(Bis);
    range->addStretch(1);
    range->addWidget(Start);
    grid->addLayout(range, 0, 0, 1, 2);

    Tabelle = new QTreeWidget(this);
    Tabelle->setObjectName("Tabelle");
    Tabelle->setRootIsDecorated(false);
    Tabelle->setColumnCount(4);
    Tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabelle->setAlternatingRowColors(true);
    Tabelle->header()->resizeSection(0, 100);
    Tabelle->header()->resizeSection(1, 60);
    Tabelle->header()->resizeSection(2, 50);
    Tabelle->header()->resizeSection(3, 160);
    grid->addWidget(Tabelle, 1, 0, 1, 2);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: green; }"));
    grid->addWidget(Gauge1, 2, 0, 1, 2);
    Info = new QLabel(this);
    Info->setObjectName("Info");
    Info->setAlignment(Qt::AlignCenter);
    grid->addWidget(Info, 3, 0, 1, 2);

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 4, 0, 1, 2);
    resize(420, 400);

    connect(Start, &QPushButton::clicked, this, &TSucheIPDlg::StartClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tabelle, &QTreeWidget::itemClicked, this, &TSucheIPDlg::TabelleClick);
    connect(Tabelle, &QTreeWidget::itemDoubleClicked, this, &TSucheIPDlg::TabelleDblClick);
    // Each answering host becomes a row through addRow.
    connect(scanner_, &LanScanner::hostFound, this, &TSucheIPDlg::addRow);
    connect(scanner_, &LanScanner::progress, this, [this](int host) {
        // lastHost_ is kept even during a trace, while the gauge moves only in a scan, since its
        // range is the host numbers of the scan.
        lastHost_ = host;
        if (!tracing_)
            Gauge1->setValue(host);
    });
    connect(scanner_, &LanScanner::lookingUp, this, [this](const QString &address) {
        Info->setText(QStringLiteral("IP %1 found. Try to get host name ...").arg(address));
    });
    connect(scanner_, &LanScanner::icmpUnavailable, this, [this](const QString &) {
        // Said once per run; afterwards the empty list speaks for itself.
        if (!noIcmpTold_) {
            noIcmpTold_ = true;
            ShowNotice(T("NoIcmpScan"));
        }
    });
    connect(scanner_, &LanScanner::targetNotFound, this, [](const QString &target) {
        ShowNotice(QStringLiteral("%1 not found").arg(target));
    });
    // scanEnded ignores the canceled flag: a cancelled and a completed scan end the same way.
    connect(scanner_, &LanScanner::finished, this, &TSucheIPDlg::scanEnded);
    connect(&platform::LanguageNotifier::instance(), &platform::LanguageNotifier::languageChanged, this,
            &TSucheIPDlg::applyTexts);
    applyTexts();
}

TSucheIPDlg::~TSucheIPDlg()
{
    // Only clears the global if it still points at this dialog.
    if (SucheIPDlg == this)
        SucheIPDlg = nullptr;
}

void TSucheIPDlg::applyTexts()
{
    // The search word is appended directly to the caption.
    setWindowTitle(T("WinCaption") + SearchWord);
    EasterEgg->setText(T("SucheIPDlg.EasterEgg"));
    Label3->setText(T("SucheIPDlg.Label3"));
    Tabelle->setHeaderLabels({T("SucheIPDlg.ColAddress"), T("SucheIPDlg.ColPing"), T("SucheIPDlg.ColTtl"),
                              T("SucheIPDlg.ColName")});
    Tabelle->setToolTip(T("SucheIPDlg.TabelleHint"));
    OKBtn->setText(T("SucheIPDlg.OKBtn"));
    CancelBtn->setText(T("SucheIPDlg.CancelBtn"));
    // The Start caption follows scanning_, so a language switch during a scan keeps the cancel
    // caption.
    Start->setText(scanning_ ? T("Abbruch") : T("Suche"));
}

void TSucheIPDlg::setResolver(const HostResolver &resolver)
{
    scanner_->setResolver(resolver);
}

void TSucheIPDlg::setEchoFactory(const EchoFactory &factory)
{
    scanner_->setEchoFactory(factory);
}

QString TSucheIPDlg::SelectedAddress() const
{
    // The address is column 0 of the first selected row.
    if (Tabelle->topLevelItemCount() == 0)
        return {};
    const QList<QTreeWidgetItem *> selected = Tabelle->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TSucheIPDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only the program's own show resets the dialog, so restoring it does not wipe the list.
    if (!event->spontaneous())
        FormShow();
}

void TSucheIPDlg::FormShow()
{
    OKBtn->setEnabled(true);
    CancelBtn->setEnabled(true);
    scanning_ = false;
    Start->setText(T("Suche"));
    Tabelle->clear();
    setWindowTitle(T("WinCaption") + SearchWord);
    Gauge1->setRange(0, 254);
    Gauge1->setValue(0);
    // When LocalAddress gives no valid parts, Basis stays empty, which StartClick refuses, and the
    // own host number is -1.
    const LocalAddressParts parts = SplitLocalAddress(LocalAddress);
    Basis->setText(parts.valid ? parts.basis : QString());
    ownHostNumber_ = parts.valid ? parts.ownHostNumber : -1;
}

void TSucheIPDlg::StartClick()
{
    // The first press during a scan cancels: scanning_ drops at once, but the worker keeps running
    // until its addresses under way are done, and scanEnded then restores the buttons.
    if (scanning_) {
        scanning_ = false;
        scanner_->cancel();
        Info->setText(QStringLiteral("Scanning canceled!"));
        return;
    }
    // A cancelled scan ends after the addresses under way; until then a new
    // one would not start, and its rows are still coming.
    if (scanner_->running())
        return;
    Info->clear();
    Tabelle->clear();
    // A scan needs a local address starting with a number and a base in Basis; otherwise a notice
    // is shown and nothing starts.
    if (LeadingDigits(LocalAddress) == 0 || Basis->text().isEmpty()) {
        ShowNotice(T("NoLocalIP"));
        return;
    }
    enterScanning(false);

    // The corrected range is written back into the fields so the user sees what is scanned, and
    // the gauge spans the same numbers.
    const ScanRange range = CorrectedRange(LeadingDigits(Von->text()), LeadingDigits(Bis->text()));
    Von->setText(QString::number(range.from));
    Bis->setText(QString::number(range.to));
    Gauge1->setRange(range.from, range.to);
    Gauge1->setValue(range.from);
    lastHost_ = range.from;
    scanner_->startScan(Basis->text(), HostNumbersToScan(range, ownHostNumber_));
}

// OK and Cancel are disabled so the buttons cannot end the dialog mid-scan. Qt stacks override
// cursors, so this push is matched by the single restore in scanEnded.
void TSucheIPDlg::enterScanning(bool trace)
{
    scanning_ = true;
    tracing_ = trace;
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    Start->setText(T("Abbruch"));
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void TSucheIPDlg::addRow(const ScanHit &hit)
{
    Info->clear();
    auto *row = new QTreeWidgetItem(Tabelle);
    row->setText(0, hit.address);
    row->setText(1, RoundTripText(hit.roundTripMs));
    // Trace hops show TTL and hop, such as ttl 54 at hop 3 as "54/3"; scan rows show the TTL
    // alone.
    row->setText(2, hit.hop > 0 ? QStringLiteral("%1/%2").arg(hit.ttl).arg(hit.hop) : QString::number(hit.ttl));
    row->setText(3, hit.name);
    row->setTextAlignment(1, Qt::AlignHCenter);
    row->setTextAlignment(2, Qt::AlignHCenter);
    // a later match takes the selection over
    if (!hit.hop && !SearchWord.isEmpty() && hit.name.toUpper().contains(SearchWord.toUpper())) {
        Tabelle->clearSelection();
        row->setSelected(true);
        Tabelle->setCurrentItem(row);
        Tabelle->scrollToItem(row);
    }
}

// OK is not enabled again here; TabelleClick enables it once a row is selected.
void TSucheIPDlg::scanEnded(bool)
{
    QApplication::restoreOverrideCursor();
    if (!tracing_) {
        // After a scan the gauge shows the last host reported and the table gets focus; a trace
        // leaves both alone.
        Gauge1->setValue(lastHost_);
        Tabelle->setFocus();
    }
    CancelBtn->setEnabled(true);
    Start->setText(T("Suche"));
    scanning_ = false;
    tracing_ = false;
}

bool TSucheIPDlg::FormCloseQuery()
{
    // Both must be false: a cancelled scan whose worker is still running keeps the dialog open.
    return !scanning_ && !scanner_->running();
}

void TSucheIPDlg::done(int result)
{
    // Esc, Cancel and OK all end here: not while the scan runs.
    if (!FormCloseQuery())
        return;
    // The title bar close goes through closeEvent below, which applies the same test.
    QDialog::done(result);
}

void TSucheIPDlg::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TSucheIPDlg::TabelleClick()
{
    // OK is enabled only with a selected row, matching what SelectedAddress can return.
    OKBtn->setEnabled(Tabelle->topLevelItemCount() > 0 && !Tabelle->selectedItems().isEmpty());
}

void TSucheIPDlg::TabelleDblClick()
{
    // Accept goes through done, so a double click during a scan does nothing.
    if (Tabelle->topLevelItemCount() > 0 && !Tabelle->selectedItems().isEmpty())
        accept();
}

void TSucheIPDlg::Label3DblClick()
{
    // The red label marks that the trace is armed; it stays armed for the life of the dialog.
    EasterEgg->setStyleSheet(QStringLiteral("color: red;"));
    traceArmed_ = true;
}

void TSucheIPDlg::EasterEggDblClick()
{
    // The trace starts only when armed, with no scan active or worker running, and with a question
    // dialog to borrow.
    if (!traceArmed_ || scanning_ || scanner_->running() || !TraceQuestion)
        return;
    TraceQuestion->setWindowTitle(QStringLiteral("CONGRATULATION! YOU HAVE FOUND THE EASTEREGG"));
    TraceQuestion->setStyleSheet(QStringLiteral("TEditDlg { background: yellow; }"));
    TraceQuestion->Label1->setText(QStringLiteral("Web Address for trace route (www.example.org):"));
    TraceQuestion->Edit1->clear();
    const int answer = TraceQuestion->exec();
    // The target is read before the borrowed dialog gets its own look back for its other users.
    const QString target = TraceQuestion->Edit1->text().trimmed();
    TraceQuestion->setStyleSheet(QString());
    TraceQuestion->RestoreLook();
    if (answer != QDialog::Accepted || target.isEmpty())
        return;
    // Hops arrive through addRow into the same table, with hop above 0.
    Tabelle->clear();
    enterScanning(true);
    scanner_->startTrace(target);
}
