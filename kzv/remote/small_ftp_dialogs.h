#pragma once
// The small modal dialogs of the FTP commander: the overwrite/delete
// question, the permission editor and the new-link dialog. Each is created
// once and reused; callers set the public fields, show it modally and read
// the fields back.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class TMAEditEx;

// The overwrite dialog's texts and messages in every language.
void RegisterOverwriteTexts();

// Yes / All / No before a file is overwritten or deleted.
class TOverwriteDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOverwriteDlg(QWidget *parent = nullptr);

    QLabel *Label1, *Datei, *Label2;
    QPushButton *OKBtn, *AlleBtn, *CancelBtn;
    int Answer = 0;          // 0 No, 1 Yes, 2 All
    bool DeleteMode = false; // the delete question instead of the overwrite one

public slots:
    void FormShow();
    void OKBtnClick();
    void AlleBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void answer(int value);
    void applyTexts();
};

// The three permission digits of a listing row as the editor starts with
// them: one or two digits are padded with leading zeros (44 is 044, a
// folder no one may enter); an empty text gives 644.
QString AttributeModeText(const QString &modeText);
// The digit (0..7) of column 0 owner, 1 group, 2 other; anything that is not
// an octal digit counts 0.
int ModeDigit(const QString &modeText, int column);

// Unix permissions as nine check boxes or three octal digits.
class TAttributeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAttributeDlg(QWidget *parent = nullptr);

    // Column letter (A owner, B group, C other) and bit value.
    QCheckBox *A4, *B4, *C4, *A2, *B2, *C2, *A1, *B1, *C1;
    QLabel *Panel1;
    QPushButton *OKBtn, *CancelBtn, *VA1, *VA2, *VA3;
    // Owner, group and other digit, in and out.
    QString ModeText;
    // True after OK when ModeText differs from what the dialog was shown
    // with; an unchanged mode needs no request.
    bool Changed() const { return ModeText != shownWith_; }

public slots:
    void FormShow();
    void A4Click();
    void VA1Click(int tag);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillBoxes();
    QCheckBox *box(int column, int bit) const;
    bool Updating = false;
    QString shownWith_;
};

// Target and name of a new symbolic link.
class TSymlinkDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TSymlinkDlg(QWidget *parent = nullptr);

    TMAEditEx *Target, *Name;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};
