#pragma once
// The single-line edit of KZV's forms: filters keys by edit type, keeps the
// typed value as a whole and a decimal number, and moves the focus with the
// arrow keys, Enter, or by itself when the field is full.
#include "kzv/components/edit_rules.h"

#include <QColor>
#include <QFrame>
#include <QLineEdit>

class TMAEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMAEditEx(QWidget *parent = nullptr);

    bool AutoTab = false;  // move on when the caret reaches MaxLength
    bool AutoUp = true;    // Up arrow: previous control
    bool AutoDown = true;  // Down arrow and Enter: next control

    // Maximum length; 0 means no limit (and, with AutoTab, a move after
    // every key, since the caret is always at or past it).
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);

    TEditExType EditType() const { return editType_; }
    void SetEditType(TEditExType type);
    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }

    int Value() const { return values_.value; }
    double ValueFloat() const { return values_.valueFloat; }
    void SetValue(int value);
    void SetValueFloat(double value);
    // Sets the text and the values it stands for.
    void SetText(const QString &text);
    // The currency layout (see TrimFloat in edit_rules.h).
    void TrimFloat(bool toFraction);

signals:
    // Focus moved on or back by the control itself.
    void focusMoved(bool forward);
    // The field lost the focus (after its values were updated).
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateValuesFromText();
    void moveFocus(bool forward);
    void applyValueText();

    TEditExType editType_ = TEditExType::etString;
    EditValues values_;
    int maxLength_ = 0;
};

// A framed panel holding a TMAEditEx.
class TEditEx : public QFrame
{
    Q_OBJECT
public:
    explicit TEditEx(QWidget *parent = nullptr);

    TMAEditEx *Edit() const { return edit_; }
    void SetAutoTab(bool on) { edit_->AutoTab = on; }
    void SetAutoUp(bool on) { edit_->AutoUp = on; }
    void SetAutoDown(bool on) { edit_->AutoDown = on; }
    void SetEditType(TEditExType type) { edit_->SetEditType(type); }
    void SetAlignment(Qt::Alignment a) { edit_->SetAlignment(a); }
    QString Text() const { return edit_->text(); }
    void SetText(const QString &text) { edit_->SetText(text); }
    QString EditMask() const { return edit_->inputMask(); }
    void SetEditMask(const QString &mask) { edit_->setInputMask(mask); }
    bool Frame() const { return frame_; }
    void SetFrame(bool on);
    int FrameWidth() const { return frameWidth_; }
    void SetFrameWidth(int width);
    void SetFrameColor(const QColor &color);
    void SetColor(const QColor &color);
    void SetEditFont(const QFont &font);

    // Layout of the inner edit for a panel height and font pixel size.
    struct Layout
    {
        int panelHeight; // possibly grown so the frame fits
        int editLeft, editTop, editWidth, editHeight;
    };
    static Layout LayoutFor(int panelWidth, int panelHeight, int fontPixelHeight, bool frame, int frameWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    TMAEditEx *edit_;
    bool frame_ = true;
    int frameWidth_ = 1;
    QColor frameColor_ = Qt::black;
    QColor color_ = Qt::white;
};

// The edit that colours itself while it has the focus; the same focus
// moves as TMAEditEx (Enter moves on through AutoDown).
class TDBEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEditEx(QWidget *parent = nullptr);

    bool AutoTab = false;
    bool AutoUp = true;
    bool AutoDown = true;
    QColor EditColor; // the tool-tip background colour by default

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QColor colorBefore_;
};
