#pragma once
// KZV's channel-list editor: a modal window over the local copies of the
// receiver's channel lists. It shows the groups and numbered channels of one
// list (the document), another list and the editor's clipboard as sources,
// and the Diseqc page of a settings backup. It never talks to the receiver:
// the editing cycle fills a work folder, sets the public fields, shows the
// window with exec() and reads the fields back.
#include "kzv/channels/channel_document.h"
#include "kzv/channels/channel_files.h"
#include "kzv/channels/channel_views.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class TMAEditEx;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QWidget;
namespace platform {
class FormTexts;
}

class TSetEditFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TSetEditFrm(QWidget *parent = nullptr);
    ~TSetEditFrm() override;

    // Opens a local list file (one list) or a local set folder (holding
    // vdr/ or video/ with channels.conf and channels/*.conf) and shows the
    // editor modally; returns the modal result. The way to try the editor on
    // local files until the editing cycle shows it.
    int openLocal(const QString &path);

    // Set by the editing cycle before showing the window.
    int EditMode = EditWorkFolder; // SetEditMode
    QString SetName;
    QString BaseFolder;
    QString BouquetFile;           // list shown first; on close, the list shown last
    bool ListsSaved = false;       // a list was written since the window was shown
    bool NewLayout = true;         // receiver layout: vdr/ (new) or video/ (old)

    // The lists (the document holds the shown list with its ids and index).
    ChannelDocument &Document() { return document_; }
    QList<QByteArray> OtherLines;
    QList<QByteArray> ClipboardLines;
    QList<QByteArray> SatcoLines;
    // The sources of the shown list in list order (the channel dialog's choice).
    const QList<QByteArray> &SatChoice() const { return document_.Sources(); }
    CHANNEL_ENTRY WorkEntry;

    // Text of the editor by id ("IsMod1", "AllSats", ...) in the active language.
    QString Text(const char *id) const;

    // Loading, numbering and the views.
    void FormShow();
    void LoadBouquet();
    void RenumberChannels();
    int FindChannelByKey(const QByteArray &key) const { return document_.FindChannelByKey(key); }
    int GroupLineRange(int group, int *first, int *last) const { return document_.GroupLineRange(group, first, last); }
    void FillChannelsView();
    void FillOtherView();
    void FillClipboardView();
    void FillListChoice();
    void FillOtherChoice();
    void LoadOtherList(const QString &path);
    // Path of the list shown (the one Auswahl2 names).
    QString ShownListPath() const;
    QString SetFolder() const { return setFolder_; }

    // Controls (named as in the window's design).
    QLabel *Titel = nullptr;
    QToolButton *Ende = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabChannels = nullptr, *TabDiseqc = nullptr, *TabVideo = nullptr;
    QTabWidget *PC1 = nullptr;
    QWidget *TabA = nullptr, *TabB = nullptr, *TabC = nullptr, *TabSheet2 = nullptr;
    QTreeWidget *Channels = nullptr, *Andere = nullptr, *Ablage = nullptr, *Satco = nullptr;
    QComboBox *BFilter0 = nullptr, *BFilter1 = nullptr, *BFilter2 = nullptr, *BFilter3 = nullptr;
    QToolButton *FilterOff = nullptr;
    TMAEditEx *SearchText = nullptr;
    QToolButton *SearchBtn = nullptr;
    QAction *ActionF3 = nullptr, *ActionCF = nullptr;
    QPushButton *CNew1 = nullptr, *CEdit1 = nullptr, *CKey1 = nullptr, *CDel1 = nullptr;
    QTabWidget *PageControl3 = nullptr;
    QComboBox *Auswahl2 = nullptr;
    QToolButton *Reload1 = nullptr, *SaveChannels = nullptr, *SaveAsBtn = nullptr, *BouquetNew = nullptr,
                *BPrint = nullptr;
    QTreeWidget *CList = nullptr, *BList = nullptr;
    QPushButton *CNew2 = nullptr, *CEdit2 = nullptr, *CKey2 = nullptr, *PrintB1 = nullptr, *CDel2 = nullptr;
    QPushButton *BNeu = nullptr, *BEdit = nullptr, *PrintB2 = nullptr, *BDel = nullptr;
    QComboBox *Auswahl1 = nullptr;
    QPushButton *OtherOpen = nullptr;
    QCheckBox *SaveCB = nullptr;
    QPushButton *CBClearBtn = nullptr;
    QPlainTextEdit *Memo1 = nullptr, *Memo2 = nullptr;
    QPushButton *ReloadDiseqc = nullptr, *SaveDiseqc = nullptr;
    QPushButton *Optimize = nullptr, *ReloadVideo = nullptr, *SaveVideo = nullptr;
    QList<QIcon> ImageList1;

    // The selected group's channel numbers and lines.
    int GroupFirstNumber = 0, GroupLastNumber = 0, GroupFirstLine = 0, GroupLastLine = 0;
    bool ListModified = false;
    int ShownListIndex = -1;
    int ChannelsSortColumn = 0, OtherSortColumn = 0, ClipboardSortColumn = 0, SatcoSortColumn = 0;

public slots:
    void BListClick();
    void BFilter1Click();
    void FilterOffClick();
    void PC1Change();
    void ChannelsColumnClick(int column);
    void AndereColumnClick(int column);
    void AblageColumnClick(int column);
    void SatcoColumnClick(int column);
    void SearchTextChange();
    void SearchBtnClick();
    void Auswahl2Change(int index);
    void Auswahl1Change(int index);
    void OtherOpenClick();
    void Reload1Click();
    void SaveChannelsClick();
    void SaveAsBtnClick();
    void BouquetNewClick();
    void CBClearBtnClick();
    void EndeClick();
    void ReloadDiseqcClick();
    void SaveDiseqcClick();
    void ReloadVideoClick();
    void SaveVideoClick();
    void OptimizeClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    QTreeWidget *makeChannelView(const char *name, const char *firstColumnId);
    void showTitle();
    void fillRows(QTreeWidget *view, const std::vector<ChannelRow> &rows);
    void sortView(QTreeWidget *view, int column);
    ChannelFilter currentFilter() const;
    bool writeList(const QString &path);
    void reloadTextPage(QPlainTextEdit *memo, const QString &path);
    void saveTextPage(QPlainTextEdit *memo, const QString &path);
    QString listsFolder() const;

    platform::FormTexts *texts_ = nullptr; // renames the controls on a language switch
    QString titleName_;                    // set name of the title, null until first shown
    ChannelDocument document_;
    QString setFolder_;
    QString otherOpenFolder_;
    bool switchingList_ = false;
    bool switchingOther_ = false;
    bool groupSelected_ = false;
};
