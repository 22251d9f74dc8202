/*
 * Runs the channel-list editor dialog: it builds its widgets in code, loads the shown list into
 * the ChannelDocument document_, and fills the Bouquet view, the group list and the selected
 * group's channels from it. openLocal sets EditMode, BaseFolder and SetName and then runs the
 * dialog; a non-spontaneous show calls FormShow, which computes setFolder_, loads the clipboard,
 * fills the list choice and loads the shown list. Picking a group in BList fills CList and records
 * the group's number range, which GroupMarkDelegate reads while painting Channels. EndeClick asks
 * about unsaved changes, then writes or removes the clipboard file before closing.
 */
#include "kzv/channels/set_edit_frm.h"

#include "kzv/channels/set_edit_texts.h"
#include "kzv/channels/utf8_text.h"
#include "kzv/components/ma_edit_ex.h"
#include "platform/i18n.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/widgets/form_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

namespace {

// Columns of the four channel views.
enum { ColNumber = 0, ColName = 1, ColProvider = 2, ColSource = 3, ColCa = 4, ColHidden = 5 };

// The hourglass for the lifetime of a scope, also when it ends early.
class Hourglass
{
public:
    // Each instance pushes one override cursor and pops it on destruction, so nested Hourglass
    // objects stack and unwind in order.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted because a copy would restore the cursor a second time.
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

QIcon makeIcon(const QColor &fill, const QString &mark)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    // Two-character marks such as "TV" get the smaller 8-pixel font so they fit into 16 pixels.
    font.setPixelSize(mark.size() > 1 ? 8 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, mark);
    return QIcon(pixmap);
}

// The view image list: 0..3 CA 0..3, 4 a CA system, 5 TV, 6 radio, 7 other.
QList<QIcon> makeImageList()
{
    // The order must match the ChannelImage enum, since CaImageOf and TypeImageOf return indexes
    // into this list.
    return {makeIcon(QColor(0x2e, 0x8b, 0x57), "0"), makeIcon(QColor(0x1e, 0x63, 0xb4), "1"),
            makeIcon(QColor(0x6a, 0x3d, 0x9a), "2"), makeIcon(QColor(0xb0, 0x60, 0x10), "3"),
            makeIcon(QColor(0xb0, 0x20, 0x20), "$"), makeIcon(QColor(0x20, 0x50, 0x90), "TV"),
            makeIcon(QColor(0x20, 0x80, 0x80), "R"),  makeIcon(QColor(0x70, 0x70, 0x70), "?")};
}

// Marks the rows of the selected group in the Bouquet view.
class GroupMarkDelegate : public QStyledItemDelegate
{
public:
    // groupSelected_ points into the form, so the flag is read at paint time without the delegate
    // being told of changes. The form owns the delegate as its Qt parent.
    GroupMarkDelegate(TSetEditFrm *form, const bool *groupSelected)
        : QStyledItemDelegate(form), form_(form), groupSelected_(groupSelected)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Rows are matched by the number shown in the number column, not by position, so the mark
        // follows the rows through sorting and filtering.
        const int number = index.siblingAtColumn(ColNumber).data().toString().toInt();
        if (*groupSelected_ && number >= form_->GroupFirstNumber && number <= form_->GroupLastNumber) {
            QStyleOptionViewItem marked(option);
            const bool selected = option.state & QStyle::State_Selected;
            // A selected row in the group gets a dark red fill and white text instead of the
            // style's selection, and an unselected one a light grey fill. The selected state is
            // cleared on the copy so the base paint does not draw its own selection over it.
            painter->fillRect(option.rect, selected ? QColor(0x80, 0x00, 0x00) : QColor(0xF0, 0xF0, 0xF0));
            if (selected) {
                marked.state &= ~QStyle::State_Selected;
                marked.palette.setColor(QPalette::Text, Qt::white);
            }
            QStyledItemDelegate::paint(painter, marked, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    TSetEditFrm *form_;
    const bool *groupSelected_;
};

// The modelines page: numbers navy, symbols maroon.
class ModelinesHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        // The expression is compiled once and shared by every call. In "wf 4e 236 2", the 4 of
        // "4e" stays plain because no word boundary follows it, while 236 and 2 are coloured as
        // numbers.
        static const QRegularExpression number(QStringLiteral("\\b[0-9]+\\b"));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!c.isLetterOrNumber() && !c.isSpace())
                setFormat(int(i), 1, QColor(0x80, 0x00, 0x00));
        }
        for (auto it = number.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), QColor(0x00, 0x00, 0x80));
        }
    }
};

// Captions and hints are keyed by the control's name: "SetEditFrm.<name>"
// and "SetEditFrm.<name>Hint".
QByteArray textId(const char *name, const char *suffix = "")
{
    // textId("Ende", "Hint") gives "SetEditFrm.EndeHint".
    return QByteArrayLiteral("SetEditFrm.") + name + suffix;
}

QPushButton *button(platform::FormTexts *texts, const char *name)
{
    auto *b = new QPushButton;
    b->setObjectName(QLatin1String(name));
    texts->bind(b, textId(name));
    return b;
}

QToolButton *toolButton(platform::FormTexts *texts, const char *name)
{
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    texts->bind(b, textId(name));
    texts->bindToolTip(b, textId(name, "Hint"));
    b->setAutoRaise(true);
    return b;
}

// A drop-down list whose leading entries are fixed texts (by id); entries
// added later keep their own texts.
QComboBox *dropDown(platform::FormTexts *texts, const char *name, std::initializer_list<const char *> itemIds = {})
{
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    int index = 0;
    for (const char *id : itemIds) {
        // Each fixed entry starts empty and gets its text through a binding that sets it by its
        // captured index. That index stays right only while the fixed entries remain at the top of
        // the box.
        c->addItem(QString());
        texts->bindCustom(c, textId(id), [c, index](const QString &t) { c->setItemText(index, t); });
        ++index;
    }
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

void addTab(platform::FormTexts *texts, QTabWidget *tabs, QWidget *page, const char *name)
{
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, QString());
    // The tab index is looked up each time a text arrives rather than captured when the tab is
    // added.
    texts->bindCustom(page, textId(name), [tabs, page](const QString &t) { tabs->setTabText(tabs->indexOf(page), t); });
}

void bindHeader(platform::FormTexts *texts, QTreeWidget *view, int column, const char *id)
{
    texts->bindCustom(view, textId(id), [view, column](const QString &t) { view->headerItem()->setText(column, t); });
}

// Lines of a memo as the file holds them: a final line break ends the last
// line rather than starting an empty one.
QStringList memoLines(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    // Only one final '\n' is dropped: "a\nb\n" gives [a, b], while "a\n\n" gives [a, ""].
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

} // namespace

TSetEditFrm::TSetEditFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetEditFrm"));
    setMinimumSize(800, 560);
    // This is the default base folder until openLocal replaces it.
    BaseFolder = ProgramFolder() + QStringLiteral("Aktuell");
    ImageList1 = makeImageList();
    RegisterSetEditTexts();
    texts_ = new platform::FormTexts(this);
    texts_->bind(this, "SetEditFrm.Caption");
    buildWindow();
}

TSetEditFrm::~TSetEditFrm() = default;

QString TSetEditFrm::Text(const char *id) const
{
    return platform::Text(QStringLiteral("SetEditFrm.") + QLatin1String(id));
}

QTreeWidget *TSetEditFrm::makeChannelView(const char *name, const char *firstColumnId)
{
    auto *view = new QTreeWidget;
    view->setObjectName(QLatin1String(name));
    view->setColumnCount(6);
    // Six empty labels create the header sections. The bound texts fill columns 0..3, and the CA
    // and hidden columns stay unlabeled.
    view->setHeaderLabels({QString(), QString(), QString(), QString(), QString(), QString()});
    bindHeader(texts_, view, ColNumber, firstColumnId);
    bindHeader(texts_, view, ColName, "ColName");
    bindHeader(texts_, view, ColProvider, "ColProvider");
    bindHeader(texts_, view, ColSource, "ColSat");
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setColumnWidth(ColNumber, 56);
    view->setColumnWidth(ColName, 152);
    view->setColumnWidth(ColProvider, 100);
    view->setColumnWidth(ColSource, 52);
    view->setColumnWidth(ColCa, 22);
    // The hidden column carries ChannelRow::hidden, the line id or line index, which
    // RenumberChannels reads back.
    view->setColumnHidden(ColHidden, true);
    view->headerItem()->setTextAlignment(ColSource, Qt::AlignCenter);
    view->header()->setSectionsClickable(true);
    view->header()->setStretchLastSection(false);
    view->setStyleSheet(QStringLiteral("QTreeView { gridline-color: #d0d0d0; }"));
    return view;
}

void TSetEditFrm::buildWindow()
{
    auto *top = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    Titel = new QLabel;
    Titel->setObjectName(QStringLiteral("Titel"));
    Titel->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    // The arriving text is ignored: showTitle rebuilds the caption with the set name each time.
    texts_->bindCustom(Titel, "SetEditFrm.Caption", [this](const QString &) { showTitle(); });
    Ende = toolButton(texts_, "Ende");
    titleRow->addWidget(Titel, 1);
    titleRow->addWidget(Ende);
    top->addLayout(titleRow);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1, 1);

    // Channels tab: the four channel views on the left, the shown list's
    // groups and group channels on the right.
    TabChannels = new QWidget;
    auto *split = new QHBoxLayout(TabChannels);

    auto *left = new QVBoxLayout;
    auto *filters = new QHBoxLayout;
    BFilter3 = dropDown(texts_, "BFilter3", {"AllTypes", "TypeTV", "TypeRadio", "TypeOther"});
    BFilter2 = dropDown(texts_, "BFilter2", {"AllProviders"});
    BFilter1 = dropDown(texts_, "BFilter1", {"AllSats"});
    BFilter0 = dropDown(texts_, "BFilter0", {"AllCAs", "CaFree", "CaPay", "CaSlot1", "CaSlot2", "CaNeotion"});
    BFilter0->setCurrentIndex(0);
    FilterOff = toolButton(texts_, "FilterOff");
    for (QComboBox *f : {BFilter3, BFilter2, BFilter1, BFilter0})
        filters->addWidget(f, 1);
    filters->addWidget(FilterOff);
    left->addLayout(filters);

    PC1 = new QTabWidget;
    PC1->setObjectName(QStringLiteral("PC1"));
    Channels = makeChannelView("Channels", "ColNumber");
    // The delegate keeps the address of groupSelected_, which lives as long as Channels does
    // because both belong to this form.
    Channels->setItemDelegate(new GroupMarkDelegate(this, &groupSelected_));
    TabA = new QWidget;
    (new QVBoxLayout(TabA))->addWidget(Channels);
    addTab(texts_, PC1, TabA, "TabA");

    TabB = new QWidget;
    auto *otherLayout = new QVBoxLayout(TabB);
    auto *otherRow = new QHBoxLayout;
    Auswahl1 = dropDown(texts_, "Auswahl1");
    OtherOpen = button(texts_, "OtherOpen");
    otherRow->addWidget(Auswahl1, 1);
    otherRow->addWidget(OtherOpen);
    otherLayout->addLayout(otherRow);
    Andere = makeChannelView("Andere", "ColNumber");
    otherLayout->addWidget(Andere);
    addTab(texts_, PC1, TabB, "TabB");

    TabC = new QWidget;
    auto *clipLayout = new QVBoxLayout(TabC);
    auto *clipRow = new QHBoxLayout;
    SaveCB = new QCheckBox;
    SaveCB->setObjectName(QStringLiteral("SaveCB"));
    texts_->bind(SaveCB, "SetEditFrm.SaveCB");
    CBClearBtn = button(texts_, "CBClearBtn");
    clipRow->addWidget(SaveCB, 1);
    clipRow->addWidget(CBClearBtn);
    clipLayout->addLayout(clipRow);
    Ablage = makeChannelView("Ablage", "ColPos");
    clipLayout->addWidget(Ablage);
    addTab(texts_, PC1, TabC, "TabC");

    TabSheet2 = new QWidget;
    Satco = makeChannelView("Satco", "ColNumber");
    (new QVBoxLayout(TabSheet2))->addWidget(Satco);
    addTab(texts_, PC1, TabSheet2, "TabSheet2");
    left->addWidget(PC1, 1);

    auto *searchRow = new QHBoxLayout;
    SearchText = new TMAEditEx;
    SearchText->setObjectName(QStringLiteral("SearchText"));
    SearchText->setMinimumWidth(140);
    SearchBtn = toolButton(texts_, "SearchBtn");
    // The button stays disabled until SearchTextChange sees text.
    SearchBtn->setEnabled(false);
    CNew1 = button(texts_, "CNew1");
    CEdit1 = button(texts_, "CEdit1");
    CKey1 = button(texts_, "CKey1");
    CDel1 = button(texts_, "CDel1");
    searchRow->addWidget(SearchText, 1);
    searchRow->addWidget(SearchBtn);
    for (QPushButton *b : {CNew1, CEdit1, CKey1, CDel1})
        searchRow->addWidget(b);
    left->addLayout(searchRow);
    split->addLayout(left, 3);

    ActionF3 = new QAction(this);
    ActionF3->setObjectName(QStringLiteral("ActionF3"));
    ActionF3->setShortcut(QKeySequence(Qt::Key_F3));
    ActionCF = new QAction(this);
    ActionCF->setObjectName(QStringLiteral("ActionCF"));
    ActionCF->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The actions are added to the dialog so F3 and Ctrl+F work whichever child widget has focus.
    addAction(ActionF3);
    addAction(ActionCF);

    PageControl3 = new QTabWidget;
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    auto *bouquetPage = new QWidget;
    auto *right = new QVBoxLayout(bouquetPage);
    auto *listRow = new QHBoxLayout;
    Auswahl2 = dropDown(texts_, "Auswahl2");
    Reload1 = toolButton(texts_, "Reload1");
    SaveChannels = toolButton(texts_, "SaveChannels");
    SaveAsBtn = toolButton(texts_, "SaveAsBtn");
    BouquetNew = toolButton(texts_, "BouquetNew");
    BPrint = toolButton(texts_, "BPrint");
    listRow->addWidget(Auswahl2, 1);
    for (QToolButton *b : {Reload1, SaveChannels, SaveAsBtn, BouquetNew, BPrint})
        listRow->addWidget(b);
    right->addLayout(listRow);

    auto *lists = new QHBoxLayout;
    auto *groupChannels = new QVBoxLayout;
    CList = new QTreeWidget;
    CList->setObjectName(QStringLiteral("CList"));
    CList->setColumnCount(3);
    CList->setHeaderLabels({QString(), QString(), QString()});
    bindHeader(texts_, CList, 0, "ColNumber");
    bindHeader(texts_, CList, 1, "ColChannel");
    CList->setColumnWidth(0, 48);
    CList->setColumnWidth(1, 130);
    CList->setColumnWidth(2, 22);
    CList->setRootIsDecorated(false);
    CList->setUniformRowHeights(true);
    CList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groupChannels->addWidget(CList, 1);
    auto *cButtons = new QHBoxLayout;
    CNew2 = button(texts_, "CNew2");
    CEdit2 = button(texts_, "CEdit2");
    CKey2 = button(texts_, "CKey2");
    PrintB1 = button(texts_, "PrintB1");
    CDel2 = button(texts_, "CDel2");
    for (QPushButton *b : {CNew2, CEdit2, CKey2, PrintB1, CDel2})
        cButtons->addWidget(b);
    groupChannels->addLayout(cButtons);

    auto *groups = new QVBoxLayout;
    BList = new QTreeWidget;
    BList->setObjectName(QStringLiteral("BList"));
    BList->setColumnCount(2);
    BList->setHeaderLabels({QString(), QString()});
    bindHeader(texts_, BList, 0, "ColGroups");
    bindHeader(texts_, BList, 1, "ColPos");
    BList->setColumnWidth(0, 132);
    // The hidden column holds each group's 0-based position in the list.
    BList->setColumnHidden(1, true);
    BList->setRootIsDecorated(false);
    BList->setUniformRowHeights(true);
    BList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groups->addWidget(BList, 1);
    auto *bButtons = new QHBoxLayout;
    BNeu = button(texts_, "BNeu");
    BEdit = button(texts_, "BEdit");
    PrintB2 = button(texts_, "PrintB2");
    BDel = button(texts_, "BDel");
    for (QPushButton *b : {BNeu, BEdit, PrintB2, BDel})
        bButtons->addWidget(b);
    groups->addLayout(bButtons);
    lists->addLayout(groupChannels, 1);
    lists->addLayout(groups, 1);
    right->addLayout(lists, 1);
    addTab(texts_, PageControl3, bouquetPage, "TabBouquet");
    split->addWidget(PageControl3, 2);
    addTab(texts_, PageControl1, TabChannels, "TabChannels");

    // Diseqc page: diseqc.conf of a settings backup as plain text.
    TabDiseqc = new QWidget;
    auto *diseqc = new QVBoxLayout(TabDiseqc);
    auto *diseqcRow = new QHBoxLayout;
    ReloadDiseqc = button(texts_, "ReloadDiseqc");
    SaveDiseqc = button(texts_, "SaveDiseqc");
    diseqcRow->addWidget(ReloadDiseqc);
    diseqcRow->addWidget(SaveDiseqc);
    diseqcRow->addStretch(1);
    diseqc->addLayout(diseqcRow);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(fixed);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    diseqc->addWidget(Memo1, 1);
    addTab(texts_, PageControl1, TabDiseqc, "TabDiseqc");

    // Video page: the encoder's modelines; built, never shown.
    TabVideo = new QWidget;
    auto *video = new QVBoxLayout(TabVideo);
    auto *videoRow = new QHBoxLayout;
    Optimize = button(texts_, "Optimize");
    ReloadVideo = button(texts_, "ReloadVideo");
    SaveVideo = button(texts_, "SaveVideo");
    for (QPushButton *b : {Optimize, ReloadVideo, SaveVideo})
        videoRow->addWidget(b);
    videoRow->addStretch(1);
    video->addLayout(videoRow);
    auto *modlines = new QGroupBox;
    modlines->setObjectName(QStringLiteral("ModlinesBox"));
    texts_->bind(modlines, "SetEditFrm.ModlinesBox");
    Memo2 = new QPlainTextEdit;
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setFont(fixed);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setTabChangesFocus(false);
    // The highlighter is parented to Memo2's document and lives as long as that document does.
    new ModelinesHighlighter(Memo2->document());
    (new QVBoxLayout(modlines))->addWidget(Memo2);
    video->addWidget(modlines, 1);
    addTab(texts_, PageControl1, TabVideo, "TabVideo");
    PageControl1->setTabVisible(PageControl1->indexOf(TabVideo), false);

    // Handlers.
    connect(Ende, &QToolButton::clicked, this, &TSetEditFrm::EndeClick);
    for (QComboBox *f : {BFilter0, BFilter1, BFilter2, BFilter3})
        connect(f, &QComboBox::activated, this, &TSetEditFrm::BFilter1Click);
    connect(FilterOff, &QToolButton::clicked, this, &TSetEditFrm::FilterOffClick);
    connect(PC1, &QTabWidget::currentChanged, this, &TSetEditFrm::PC1Change);
    // Header clicks drive the sorting; the views' own sorting is off, so row order comes only from
    // fillRows and sortView.
    connect(Channels->header(), &QHeaderView::sectionClicked, this, &TSetEditFrm::ChannelsColumnClick);
    connect(Andere->header(), &QHeaderView::sectionClicked, this, &TSetEditFrm::AndereColumnClick);
    connect(Ablage->header(), &QHeaderView::sectionClicked, this, &TSetEditFrm::AblageColumnClick);
    connect(Satco->header(), &QHeaderView::sectionClicked, this, &TSetEditFrm::SatcoColumnClick);
    connect(SearchText, &QLineEdit::textChanged, this, &TSetEditFrm::SearchTextChange);
    connect(SearchBtn, &QToolButton::clicked, this, &TSetEditFrm::SearchBtnClick);
    connect(ActionF3, &QAction::triggered, this, &TSetEditFrm::SearchBtnClick);
    connect(ActionCF, &QAction::triggered, this, &TSetEditFrm::SearchBtnClick);
    // The handler hangs on itemSelectionChanged rather than a click, so selecting by keyboard or
    // through setCurrentItem also fills the group's channels.
    connect(BList, &QTreeWidget::itemSelectionChanged, this, &TSetEditFrm::BListClick);
    // activated fires only on a user choice, so the setCurrentIndex calls in FillListChoice do not
    // reload the list.
    connect(Auswahl2, &QComboBox::activated, this, &TSetEditFrm::Auswahl2Change);
    connect(Auswahl1, &QComboBox::activated, this, &TSetEditFrm::Auswahl1Change);
    connect(OtherOpen, &QPushButton::clicked, this, &TSetEditFrm::OtherOpenClick);
    connect(Reload1, &QToolButton::clicked, this, &TSetEditFrm::Reload1Click);
    connect(SaveChannels, &QToolButton::clicked, this, &TSetEditFrm::SaveChannelsClick);
    connect(SaveAsBtn, &QToolButton::clicked, this, &TSetEditFrm::SaveAsBtnClick);
    connect(BouquetNew, &QToolButton::clicked, this, &TSetEditFrm::BouquetNewClick);
    connect(CBClearBtn, &QPushButton::clicked, this, &TSetEditFrm::CBClearBtnClick);
    connect(ReloadDiseqc, &QPushButton::clicked, this, &TSetEditFrm::ReloadDiseqcClick);
    connect(SaveDiseqc, &QPushButton::clicked, this, &TSetEditFrm::SaveDiseqcClick);
    connect(ReloadVideo, &QPushButton::clicked, this, &TSetEditFrm::ReloadVideoClick);
    connect(SaveVideo, &QPushButton::clicked, this, &TSetEditFrm::SaveVideoClick);
    connect(Optimize, &QPushButton::clicked, this, &TSetEditFrm::OptimizeClick);
}

void TSetEditFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, does not reload; a show from the
    // program, as under exec(), runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

int TSetEditFrm::openLocal(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        EditMode = EditWorkFolder;
        BaseFolder = info.absoluteFilePath();
        // The new layout is assumed whenever there is no video subfolder, so SetFolderOf then
        // points at vdr.
        NewLayout = !QFileInfo(QDir(BaseFolder).filePath(QStringLiteral("video"))).isDir();
        SetName = info.fileName();
    } else {
        EditMode = EditSingleFile;
        BaseFolder = info.absolutePath();
        SetName = info.fileName();
        // The base folder is the file's folder, and ListFilePath joins it with the file name in
        // this mode.
        BouquetFile = SetName;
    }
    // The dialog runs modally and FormShow runs from its show inside exec(); the result is the
    // accept or reject code.
    return exec();
}

void TSetEditFrm::FormShow()
{
    Hourglass hourglass;
    // setFolder_ must be set before every step below that builds a path from it.
    setFolder_ = SetFolderOf(BaseFolder, NewLayout);
    PageControl1->setCurrentWidget(TabChannels);
    // The Diseqc page is shown only in EditBackup mode.
    PageControl1->setTabVisible(PageControl1->indexOf(TabDiseqc), EditMode <= EditBackup);
    PageControl1->setTabVisible(PageControl1->indexOf(TabVideo), false);
    titleName_ = SetName;
    showTitle();
    PC1->setCurrentWidget(TabA);
    ListModified = false;
    // A missing or unreadable clipboard file leaves ClipboardLines as they were.
    LoadClipboardFile(ClipboardFilePath(), &ClipboardLines);
    FillClipboardView();
    ChannelsSortColumn = 0;
    ListsSaved = false;
    Memo1->document()->setModified(false);
    FillListChoice();
    // FillListChoice must run first, because LoadBouquet takes the path from Auswahl2's current
    // entry.
    LoadBouquet();
    if (EditMode == EditBackup) {
        ReloadDiseqcClick();
        ReloadVideoClick();
    }
    // With a single file there are no other lists of the set to choose from.
    Auswahl1->setEnabled(EditMode < EditSingleFile);
    // The OtherOpen picker starts in this folder.
    otherOpenFolder_ = EditMode >= EditSingleFile ? BaseFolder : AlternativeListFolder(setFolder_);
    PC1Change();
}

void TSetEditFrm::showTitle()
{
    // Nothing to name before the editor is first shown.
    if (!titleName_.isNull())
        Titel->setText(Text("Caption") + QStringLiteral(" [") + titleName_ + QStringLiteral("]"));
}

QString TSetEditFrm::ShownListPath() const
{
    // Name and index go together, so a "channels.conf" at index 0 maps to the set folder and one
    // further down maps to the lists subfolder.
    return ListFilePath(EditMode, setFolder_, BaseFolder, Auswahl2->currentText(), Auswahl2->currentIndex());
}

QString TSetEditFrm::listsFolder() const
{
    return EditMode >= EditSingleFile ? BaseFolder : AlternativeListFolder(setFolder_);
}

void TSetEditFrm::LoadBouquet()
{
    // Signals are blocked so that clearing BList does not run BListClick against the old document.
    BList->blockSignals(true);
    BList->clear();
    BList->blockSignals(false);
    CList->clear();
    groupSelected_ = false;
    // The source and provider filters are rebuilt from the new list and so start at "all", the
    // type filter is reset, and the CA filter keeps its choice.
    BFilter1->clear();
    BFilter1->addItem(Text("AllSats"));
    BFilter2->clear();
    BFilter2->addItem(Text("AllProviders"));
    BFilter3->setCurrentIndex(0);

    // Without any list in the set nothing is shown (not the lines of the set
    // shown before, which a save would have written under no name).
    if (Auswahl2->currentIndex() < 0)
        document_.SetLines({});
    else
        document_.LoadFile(ShownListPath());

    QList<QTreeWidgetItem *> groupRows;
    int position = 0;
    for (const QByteArray &name : document_.GroupNames()) {
        // The second, hidden column stores the group's position, the same index BListClick passes
        // to SelectGroup.
        auto *row = new QTreeWidgetItem({DecodeUtf8Text(name), QString::number(position++)});
        groupRows.append(row);
    }
    BList->blockSignals(true);
    BList->addTopLevelItems(groupRows);
    BList->blockSignals(false);

    for (const QByteArray &provider : document_.Providers())
        BFilter2->addItem(DecodeUtf8Text(provider), provider);
    QList<QByteArray> sources = document_.Sources();
    // Sources are sorted bytewise; providers keep the order the document gives them.
    std::sort(sources.begin(), sources.end());
    for (const QByteArray &source : std::as_const(sources))
        BFilter1->addItem(DecodeUtf8Text(source), source);

    if (BList->topLevelItemCount() > 0) {
        BList->setCurrentItem(BList->topLevelItem(0)); // runs BListClick
        BList->setFocus();
    }
    // The view is filled after the group selection, so the delegate already knows the group range
    // when the rows are first painted.
    FillChannelsView();
}

void TSetEditFrm::RenumberChannels()
{
    document_.RenumberChannels();
    // The loop walks backwards so deleting a row does not shift the rows still to be visited. A
    // row whose id is unknown or whose line is gone is removed, and every other row gets its new
    // number.
    for (int i = Channels->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *row = Channels->topLevelItem(i);
        const CHANNEL_INDEX *element = document_.IndexOf(row->text(ColHidden).toInt());
        if (!element || element->linePosition < 0)
            delete row;
        else
            row->setText(ColNumber, QString::number(element->channelNumber));
    }
}

void TSetEditFrm::BListClick()
{
    QTreeWidgetItem *current = BList->currentItem();
    // Only a selected current item counts, so a deselection leaves CList as it was.
    if (!current || !current->isSelected())
        return;
    CList->clear();
    const GroupSelection group = document_.SelectGroup(BList->indexOfTopLevelItem(current));
    // CList has already been cleared, so a group that is not found leaves it empty.
    if (!group.found)
        return;
    groupSelected_ = true;
    GroupLastLine = group.lastLine;
    GroupFirstLine = group.firstLine;
    GroupFirstNumber = group.firstNumber;
    GroupLastNumber = group.lastNumber;
    QList<QTreeWidgetItem *> rows;
    rows.reserve(int(group.channels.size()));
    for (const GroupChannel &c : group.channels) {
        auto *row = new QTreeWidgetItem({QString::number(c.entry.channelNumber), DecodeUtf8Text(c.entry.name)});
        row->setIcon(0, ImageList1.value(TypeImageOf(c.entry.type)));
        row->setIcon(2, ImageList1.value(CaImageOf(c.entry.caNumber)));
        rows.append(row);
    }
    CList->addTopLevelItems(rows);
    // Channels is repainted so the delegate marks the new group's number range.
    Channels->viewport()->update();
}

ChannelFilter TSetEditFrm::currentFilter() const
{
    ChannelFilter f;
    f.type = BFilter3->currentIndex();
    // Index 0 is the "all" entry, and -1 (an empty box) also counts as any.
    f.anyProvider = BFilter2->currentIndex() <= 0;
    f.provider = BFilter2->currentData().toByteArray();
    f.anySource = BFilter1->currentIndex() <= 0;
    f.source = BFilter1->currentData().toByteArray();
    // An empty CA box (-1) is treated as AllCa.
    f.ca = std::max(BFilter0->currentIndex(), 0);
    return f;
}

void TSetEditFrm::fillRows(QTreeWidget *view, const std::vector<ChannelRow> &rows)
{
    // Updates are off while the rows are replaced, so the view repaints once.
    view->setUpdatesEnabled(false);
    view->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(int(rows.size()));
    for (const ChannelRow &r : rows) {
        auto *item = new QTreeWidgetItem(
            {QString::number(r.number), r.name, r.provider, r.source, QString(), QString::number(r.hidden)});
        item->setIcon(ColNumber, ImageList1.value(TypeImageOf(r.type)));
        item->setIcon(ColCa, ImageList1.value(CaImageOf(r.caNumber)));
        item->setTextAlignment(ColSource, Qt::AlignCenter);
        items.append(item);
    }
    view->addTopLevelItems(items);
    view->setUpdatesEnabled(true);
}

void TSetEditFrm::sortView(QTreeWidget *view, int column)
{
    const int count = view->topLevelItemCount();
    if (count < 2)
        return;
    std::vector<std::pair<ChannelRow, QTreeWidgetItem *>> rows;
    rows.reserve(count);
    // The sort works on the texts read back from the items, so it needs no document, and only
    // number, name, provider and source take part.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        ChannelRow r;
        r.number = item->text(ColNumber).toInt();
        r.name = item->text(ColName);
        r.provider = item->text(ColProvider);
        r.source = item->text(ColSource);
        rows.emplace_back(std::move(r), item);
    }
    std::stable_sort(rows.begin(), rows.end(), [column](const auto &a, const auto &b) {
        return CompareChannelItems(a.first, b.first, column) < 0;
    });
    view->setUpdatesEnabled(false);
    while (view->topLevelItemCount() > 0)
        view->takeTopLevelItem(view->topLevelItemCount() - 1);
    QList<QTreeWidgetItem *> items;
    items.reserve(count);
    for (auto &r : rows)
        items.append(r.second);
    view->addTopLevelItems(items);
    view->setUpdatesEnabled(true);
}

void TSetEditFrm::FillChannelsView()
{
    std::vector<ChannelRow> rows = BouquetRows(document_, currentFilter());
    // Rows are sorted by the stored column, so a refill keeps the order the user last chose.
    if (document_.LineCount() > 1)
        SortChannelRows(rows, ChannelsSortColumn);
    fillRows(Channels, rows);
}

void TSetEditFrm::FillOtherView()
{
    std::vector<ChannelRow> rows = LineRows(OtherLines);
    if (OtherLines.size() > 1)
        SortChannelRows(rows, OtherSortColumn);
    fillRows(Andere, rows);
}

void TSetEditFrm::FillClipboardView()
{
    std::vector<ChannelRow> rows = LineRows(ClipboardLines);
    if (ClipboardLines.size() > 1)
        SortChannelRows(rows, ClipboardSortColumn);
    fillRows(Ablage, rows);
}

void TSetEditFrm::BFilter1Click()
{
    FillChannelsView();
    Channels->setFocus();
}

void TSetEditFrm::FilterOffClick()
{
    for (QComboBox *f : {BFilter0, BFilter1, BFilter2, BFilter3})
        f->setCurrentIndex(0);
    BFilter1Click();
}

void TSetEditFrm::PC1Change()
{
    // New, Edit and Key act only on the Bouquet view; Delete is disabled only on the Andere tab.
    const bool bouquet = PC1->currentWidget() == TabA;
    CNew1->setEnabled(bouquet);
    CEdit1->setEnabled(bouquet);
    CKey1->setEnabled(bouquet);
    CDel1->setEnabled(PC1->currentWidget() != TabB);
}

void TSetEditFrm::ChannelsColumnClick(int column)
{
    // The column is stored before sorting so that later refills use the same order.
    ChannelsSortColumn = column;
    Hourglass hourglass;
    sortView(Channels, column);
}

void TSetEditFrm::AndereColumnClick(int column)
{
    OtherSortColumn = column;
    sortView(Andere, column);
}

void TSetEditFrm::AblageColumnClick(int column)
{
    ClipboardSortColumn = column;
    sortView(Ablage, column);
}

void TSetEditFrm::SatcoColumnClick(int column)
{
    SatcoSortColumn = column;
    sortView(Satco, column);
}

void TSetEditFrm::SearchTextChange()
{
    // Editing the search text also drops the Bouquet selection, so the next search there starts
    // from the top.
    SearchBtn->setEnabled(!SearchText->text().toLower().isEmpty());
    Channels->clearSelection();
}

void TSetEditFrm::SearchBtnClick()
{
    const QString text = SearchText->text();
    if (text.isEmpty())
        return;
    QWidget *tab = PC1->currentWidget();
    // The view searched follows the current tab; any tab other than A, B and C means Satco.
    QTreeWidget *view = tab == TabA ? Channels : tab == TabB ? Andere : tab == TabC ? Ablage : Satco;
    const int count = view->topLevelItemCount();
    if (count == 0)
        return;
    int selected = -1;
    const QList<QTreeWidgetItem *> selection = view->selectedItems();
    if (!selection.isEmpty()) {
        // The search continues after the first selected row, and the selection is cleared so only
        // the found row ends up selected.
        selected = view->indexOfTopLevelItem(selection.first());
        view->clearSelection();
    }
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(view->topLevelItem(i)->text(ColName));
    const int found = FindNextChannelRow(names, selected, text);
    // When nothing follows the start row, the program beeps and the selection stays cleared.
    if (found < 0) {
        QApplication::beep();
        return;
    }
    QTreeWidgetItem *row = view->topLevelItem(found);
    view->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->setFocus();
    view->scrollToItem(row);
}

void TSetEditFrm::FillListChoice()
{
    Auswahl2->clear();
    // With a single file the choice holds only that file, and the other-list choice stays empty.
    if (EditMode >= EditSingleFile) {
        Auswahl2->addItem(SetName);
        Auswahl2->setCurrentIndex(0);
        ShownListIndex = 0;
        FillOtherChoice();
        return;
    }
    ShownListIndex = -1;
    int selected = 0;
    const QStringList names = ListChoiceNames(setFolder_);
    for (const QString &name : names) {
        // The previously shown list is selected again by name; when it is gone, the first entry is
        // shown.
        if (!BouquetFile.isEmpty() && name == BouquetFile)
            selected = Auswahl2->count();
        Auswahl2->addItem(name);
    }
    if (Auswahl2->count() > 0) {
        Auswahl2->setCurrentIndex(selected);
        ShownListIndex = selected;
    }
    // BouquetFile becomes the shown name, or empty when the set has no lists.
    BouquetFile = Auswahl2->currentText();
    FillOtherChoice();
}

void TSetEditFrm::FillOtherChoice()
{
    Auswahl1->clear();
    if (EditMode < EditSingleFile) {
        Andere->clear();
        for (int i = 0; i < Auswahl2->count(); ++i) {
            // The shown list is left out. Each entry stores its index in Auswahl2 so LoadOtherList
            // can tell the set folder's channels.conf from one in the subfolder.
            if (i != Auswahl2->currentIndex())
                Auswahl1->addItem(Auswahl2->itemText(i), i);
        }
    }
    // No entry is current until the user picks one.
    Auswahl1->setCurrentIndex(-1);
}

void TSetEditFrm::Auswahl2Change(int index)
{
    // switchingList_ blocks re-entry while the question is open or the list loads; picking the
    // shown list again does nothing.
    if (switchingList_ || index == ShownListIndex)
        return;
    switchingList_ = true;
    if (ListModified) {
        if (!AskYesNo(Text("IsMod1"))) {
            // On No, the choice goes back to the shown list and nothing is loaded.
            Auswahl2->setCurrentIndex(ShownListIndex);
            switchingList_ = false;
            return;
        }
        ListModified = false;
    }
    {
        Hourglass hourglass;
        ShownListIndex = index;
        BouquetFile = Auswahl2->currentText();
        FillOtherChoice();
        LoadBouquet();
    }
    switchingList_ = false;
}

void TSetEditFrm::LoadOtherList(const QString &path)
{
    OtherLines.clear();
    QString file = path;
    // An empty path means the entry chosen in Auswahl1, while a given path comes from the file
    // picker.
    if (file.isEmpty()) {
        if (Auswahl1->currentIndex() < 0)
            return;
        // The entry keeps its position in the list choice, which tells
        // channels.conf of the set folder from a list of that name.
        file = ListFilePath(EditMode, setFolder_, BaseFolder, Auswahl1->currentText(),
                            Auswahl1->currentData().toInt());
    }
    if (ReadListLines(file, &OtherLines))
        FillOtherView();
    else
        ShowNotice(QStringLiteral("File '") + file + QStringLiteral("' not found!"));
}

void TSetEditFrm::Auswahl1Change(int)
{
    if (switchingOther_)
        return;
    switchingOther_ = true;
    {
        Hourglass hourglass;
        LoadOtherList(QString());
    }
    Andere->setFocus();
    switchingOther_ = false;
}

void TSetEditFrm::OtherOpenClick()
{
    const QString file = platform::CurrentPrompts().pickOpenFile(QString(), otherOpenFolder_,
                                                                 QStringLiteral("Channel Settings (*.conf)"));
    if (file.isEmpty())
        return;
    // The choice is cleared so it does not name a list other than the one shown.
    Auswahl1->setCurrentIndex(-1);
    LoadOtherList(file);
}

void TSetEditFrm::Reload1Click()
{
    // Reload acts only when there are changes to discard, and it rereads the shown list from disk.
    if (!ListModified)
        return;
    Hourglass hourglass;
    LoadBouquet();
}

bool TSetEditFrm::writeList(const QString &path)
{
    QString error;
    // A notice is shown for either outcome; the result tells the caller whether to mark the list
    // as saved.
    if (!document_.WriteChannelFile(path, &error)) {
        ShowNotice(Text("CantOpen") + path + QStringLiteral("'\n") + error);
        return false;
    }
    ShowNotice(Text("ConfigSaved"));
    return true;
}

void TSetEditFrm::SaveChannelsClick()
{
    // A list that was not written stays modified and does not count as saved.
    if (Auswahl2->currentIndex() < 0 || !writeList(ShownListPath()))
        return;
    ListModified = false;
    ListsSaved = true;
}

void TSetEditFrm::SaveAsBtnClick()
{
    // The picker starts in the lists folder without a name, so a careless
    // OK cannot overwrite another list.
    QString file = platform::CurrentPrompts().pickSaveFile(QString(), listsFolder(),
                                                           QStringLiteral("Channel Settings (*.conf)"));
    if (file.isEmpty())
        return;
    // A name without a suffix gets ".conf", while a name with any other suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".conf");
    // Save As changes neither ListModified nor the shown list.
    writeList(file);
}

void TSetEditFrm::BouquetNewClick()
{
    // Creating a list reloads the view, so pending changes are confirmed first.
    if (ListModified && !AskYesNo(Text("IsMod1")))
        return;
    QString folder, name;
    if (EditMode < EditSingleFile) {
        const std::optional<QString> typed =
            platform::CurrentPrompts().askText(QString(), Text("NewBouquet"), QString(), false);
        if (!typed)
            return;
        // NewBouquetFileName cuts ".conf" and whatever follows it and makes a local file name, so
        // the file lands in the lists folder.
        name = NewBouquetFileName(*typed);
        if (name.isEmpty())
            return;
        folder = AlternativeListFolder(setFolder_);
        // mkpath creates the channels subfolder when the set has none yet. Its result is not
        // checked, so a failure shows up as Failed below.
        QDir().mkpath(folder);
    } else {
        const QString file = platform::CurrentPrompts().pickSaveFile(QString(), BaseFolder,
                                                                     QStringLiteral("Channel Settings (*.conf)"));
        if (file.isEmpty())
            return;
        const QFileInfo info(file);
        // An existing file is refused here, and CreateBouquetFile checks again right before it
        // creates the file.
        if (info.exists()) {
            ShowNotice(Text("ConfExists"));
            return;
        }
        folder = info.absolutePath();
        name = info.fileName();
    }
    const QString path = QDir(folder).filePath(name);
    switch (CreateBouquetFile(path, name)) {
    case CreateListResult::Exists: ShowNotice(Text("ConfExists")); return;
    case CreateListResult::Failed: ShowNotice(QStringLiteral("Can't create '") + path + QStringLiteral("'!")); return;
    case CreateListResult::Created: break;
    }
    ListModified = false;
    if (EditMode < EditSingleFile) {
        // Setting BouquetFile first makes FillListChoice select the new list.
        BouquetFile = name;
        FillListChoice();
    } else {
        // In single-file mode the new file becomes the edited file, and the base folder moves to
        // its folder.
        BaseFolder = folder;
        SetName = name;
        Auswahl2->clear();
        Auswahl2->addItem(name);
        Auswahl2->setCurrentIndex(0);
        ShownListIndex = 0;
    }
    // This loads the new list, which holds one group named after the file.
    LoadBouquet();
}

void TSetEditFrm::CBClearBtnClick()
{
    ClipboardLines.clear();
    FillClipboardView();
}

void TSetEditFrm::EndeClick()
{
    if (ListModified && !AskYesNo(Text("IsMod1")))
        return;
    if (Memo1->document()->isModified() && !AskYesNo(Text("IsMod2")))
        return;
    if (Memo2->document()->isModified() && !AskYesNo(Text("IsMod3")))
        return;
    // The clipboard file is written when SaveCB is checked and deleted otherwise, so with the box
    // unchecked the next FormShow finds no clipboard.
    const QString clipboardFile = ClipboardFilePath();
    if (SaveCB->isChecked()) {
        QString error;
        if (!SaveClipboardFile(clipboardFile, ClipboardLines, &error))
            ShowNotice(Text("CantOpen") + clipboardFile + QStringLiteral("'\n") + error);
    } else {
        QFile::remove(clipboardFile);
    }
    // BouquetFile keeps the shown list's name, so a later FillListChoice selects it again.
    BouquetFile = Auswahl2->currentText();
    accept();
}

void TSetEditFrm::reloadTextPage(QPlainTextEdit *memo, const QString &path)
{
    // In single-file mode there is no set folder, so the text pages neither load nor save.
    if (EditMode >= EditSingleFile)
        return;
    // Joining the lines with LF rebuilds the text, and a missing file gives an empty page.
    memo->setPlainText(LoadTextPage(path).join('\n'));
    memo->document()->setModified(false);
}

void TSetEditFrm::saveTextPage(QPlainTextEdit *memo, const QString &path)
{
    if (EditMode >= EditSingleFile)
        return;
    // An unchanged page is not written; the user gets a notice instead.
    if (!memo->document()->isModified()) {
        ShowNotice(Text("ConfigNotMod"));
        return;
    }
    QString error;
    // memoLines drops one final line break, so the file does not gain an extra empty line.
    if (!SaveTextPage(path, memoLines(memo), &error)) {
        ShowNotice(Text("CantOpen") + path + QStringLiteral("'\n") + error);
        return;
    }
    ShowNotice(Text("ConfigSaved"));
    memo->document()->setModified(false);
}

void TSetEditFrm::ReloadDiseqcClick()
{
    reloadTextPage(Memo1, DiseqcFilePath(setFolder_));
}

void TSetEditFrm::SaveDiseqcClick()
{
    saveTextPage(Memo1, DiseqcFilePath(setFolder_));
}

void TSetEditFrm::ReloadVideoClick()
{
    reloadTextPage(Memo2, ModelinesFilePath(BaseFolder));
}

void TSetEditFrm::SaveVideoClick()
{
    saveTextPage(Memo2, ModelinesFilePath(BaseFolder));
}

void TSetEditFrm::OptimizeClick()
{
    Memo2->setPlainText(OptimizedModelines().join('\n'));
    // The page is marked modified so Ende asks before the preset is lost and Save writes it.
    Memo2->document()->setModified(true);
}
