#pragma once
// Three forms that the start-up creates with all the others but that no
// code of the program shows: the recordings editor, the restart dialog and
// the remote-control window.
#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
namespace platform {
class FormTexts;
}

// The question of the recordings editor's save button.
QString RecEditSaveQuestion(int deletedRows);

class TRecEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TRecEditDlg(QWidget *parent = nullptr);

    QTreeWidget *ListView1; // columns "Filmtitel" and "ID", multi-select
    QPushButton *DeleteBtn, *UpBtn, *DownBtn, *CancelBtn, *SaveBtn;
    QCheckBox *RenameFiles;

    bool Changed() const { return changed_; }
    int DeletedCount() const { return deleted_; }

    void DeleteSelected();
    void MoveSelected(int direction); // -1 up, +1 down
    void SaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool changed_ = false;
    int deleted_ = 0;
    platform::FormTexts *texts_;
};

class TRestartDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TRestartDlg(QWidget *parent = nullptr);

    QListWidget *ImageList;
    QRadioButton *ReconnectAuto, *ReconnectManual, *LeaveProgram;
    QPushButton *OKBtn, *CancelBtn;

private:
    platform::FormTexts *texts_;
};

class TRC_Frame : public QDialog
{
    Q_OBJECT
public:
    explicit TRC_Frame(QWidget *parent = nullptr);

    // The remote-control page of the receiver's web interface at `webAddress`.
    static QString RemoteControlUrl(const QString &webAddress);
    QString Url;
};
