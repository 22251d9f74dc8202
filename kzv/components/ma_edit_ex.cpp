/*
 * Three line edits for forms. TMAEditEx passes printable keys through FilterKey and keeps Value
 * and ValueFloat in step with its text through ValuesOfText on SetText and on focus loss. It
 * reshapes currency text with TrimFloat when focus arrives or leaves, when a separator is typed
 * and before a focus move. Its arrow, Enter and full-field moves emit focusMoved and then step the
 * form's focus chain. TEditEx wraps one borderless TMAEditEx in a QFrame that paints its own frame
 * and centres the edit vertically. TDBEditEx has the same focus moves without filtering, and shows
 * EditColor as its base colour while focused.
 */
#include "kzv/components/ma_edit_ex.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QToolTip>
#include <climits>
#include <cmath>

// ---------------------------------------------------------------- TMAEditEx

TMAEditEx::TMAEditEx(QWidget *parent) : QLineEdit(parent) {}

void TMAEditEx::SetMaxLength(int length)
{
    maxLength_ = qMax(0, length);
    // maxLength_ keeps 0 as "no limit", while QLineEdit is given 32767, its usual maximum.
    setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TMAEditEx::SetEditType(TEditExType type)
{
    // Setting the current type again does nothing, so the text is not reset.
    if (type == editType_)
        return;
    editType_ = type;
    setEchoMode(type == TEditExType::etPassword ? QLineEdit::Password : QLineEdit::Normal);
    if (type == TEditExType::etNumeric || type == TEditExType::etFloat) {
        // A field switched to a number type with no nonzero leading number is reset: "abc" becomes
        // "0", and a currency field gets "0,00".
        if (LeadingWholeNumber(text()) == 0)
            setText(QStringLiteral("0"));
    } else if (type == TEditExType::etCurrency) {
        if (LeadingWholeNumber(text()) == 0)
            setText(QStringLiteral("0,00"));
    }
}

void TMAEditEx::applyValueText()
{
    const QString t = ValueText(editType_, values_.valueFloat);
    // A null text means a string or password field: the values are cleared and the text is left
    // alone.
    if (t.isNull())
        values_ = {};
    else
        setText(t);
}

void TMAEditEx::SetValue(int value)
{
    values_ = {value, double(value)};
    applyValueText();
}

void TMAEditEx::SetValueFloat(double value)
{
    const double t = std::trunc(value);
    // The clamp is done by hand because converting an out-of-range double to int is undefined: 3e9
    // gives INT_MAX.
    values_.value = t >= INT_MAX ? INT_MAX : t <= INT_MIN ? INT_MIN : int(t);
    values_.valueFloat = value;
    applyValueText();
}

void TMAEditEx::SetText(const QString &text)
{
    setText(text);
    updateValuesFromText();
}

void TMAEditEx::updateValuesFromText()
{
    // The current values are passed as the fallback for text that is not a number, such as a lone
    // "-".
    values_ = ValuesOfText(editType_, text(), values_);
}

void TMAEditEx::TrimFloat(bool toFraction)
{
    const TrimmedText t = ::TrimFloat(text(), toFraction);
    setText(t.text);
    // One character at the caret is selected, so in the fraction layout the next digit typed
    // overwrites the first decimal.
    setSelection(t.caret, 1);
}

void TMAEditEx::moveFocus(bool forward)
{
    // The signal is emitted before the move, while this control still has the focus.
    emit focusMoved(forward);
    // the form's focus chain, as a Tab or Shift+Tab would move it
    focusNextPrevChild(forward);
}

void TMAEditEx::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter is treated like Down, so with AutoDown off both reach QLineEdit. A currency field is
    // padded back to its mask before the focus moves.
    if (AutoDown && (key == Qt::Key_Down || enter)) {
        // swallowed, so the dialog's default button is not pressed
        if (editType_ == TEditExType::etCurrency)
            TrimFloat(false);
        event->accept();
        moveFocus(true);
        return;
    }
    if (AutoUp && key == Qt::Key_Up) {
        if (editType_ == TEditExType::etCurrency)
            TrimFloat(false);
        event->accept();
        moveFocus(false);
        return;
    }
    const QString typed = event->text();
    // Only single printable characters in filtered types are checked; shortcuts, control keys and
    // string or password fields go straight to QLineEdit.
    if (typed.size() == 1 && typed[0].isPrint() && editType_ != TEditExType::etString &&
        editType_ != TEditExType::etPassword) {
        QChar ch = typed[0];
        // In a currency field a separator moves the caret into the fraction instead of being
        // inserted.
        if (editType_ == TEditExType::etCurrency && (ch == '.' || ch == ',')) {
            TrimFloat(true);
            return; // the text holds its comma already
        }
        ch = FilterKey(editType_, ch, cursorPosition(), text());
        if (ch.isNull()) {
            event->accept();
            return;
        }
        // A changed character (a point turned into a comma) is inserted here, because passing the
        // event on would insert the original key.
        if (ch != typed[0]) {
            insert(QString(ch));
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TMAEditEx::keyReleaseEvent(QKeyEvent *event)
{
    // This is checked on release, after the character is in the text: with MaxLength 3 the third
    // digit moves the focus. A maxLength_ of 0 matches every caret position.
    if (AutoTab && !event->text().isEmpty() && cursorPosition() >= maxLength_) {
        event->accept();
        moveFocus(true);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void TMAEditEx::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (editType_ == TEditExType::etCurrency) {
        // Currency fields get the mask layout with the first character selected instead of a full
        // selection.
        TrimFloat(false);
    } else {
        // select after the line edit's own focus handling, which may move the caret
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) {
                setCursorPosition(0);
                selectAll();
            }
        });
        // The selection is also made at once; the deferred copy only repeats it while the field
        // still has the focus.
        setCursorPosition(0);
        selectAll();
    }
}

void TMAEditEx::focusOutEvent(QFocusEvent *event)
{
    if (editType_ == TEditExType::etCurrency) {
        // Leaving a currency field turns the mask text back into "integer,fraction" before the
        // values are read from it.
        TrimFloat(true);
        setCursorPosition(0);
    }
    // The values are updated before exited is emitted, so its handlers read the final Value and
    // ValueFloat.
    updateValuesFromText();
    QLineEdit::focusOutEvent(event);
    emit exited();
}

// ------------------------------------------------------------------ TEditEx

TEditEx::TEditEx(QWidget *parent) : QFrame(parent), edit_(new TMAEditEx(this))
{
    // A starting size; relayout may grow the height.
    resize(50, 20);
    edit_->setFrame(false);
    SetColor(Qt::white);
    relayout();
}

void TEditEx::SetFrame(bool on)
{
    frame_ = on;
    relayout();
    update();
}

void TEditEx::SetFrameWidth(int width)
{
    frameWidth_ = qMax(0, width);
    relayout();
    update();
}

void TEditEx::SetFrameColor(const QColor &color)
{
    frameColor_ = color;
    update();
}

void TEditEx::SetColor(const QColor &color)
{
    color_ = color;
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, color);
    edit_->setPalette(p);
    // The panel fills with the same colour, so the margin around the edit matches it.
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, color);
    setPalette(own);
}

void TEditEx::SetEditFont(const QFont &font)
{
    setFont(font);
    edit_->setFont(font);
    relayout();
}

TEditEx::Layout TEditEx::LayoutFor(int panelWidth, int panelHeight, int fontPixelHeight, bool frame, int frameWidth)
{
    Layout l{};
    const int f = frame ? frameWidth : 0;
    // The edit is the font's pixel height plus 4, centred: a panel 20 high with a 13 px font gives
    // h 17 and top 10-8=2.
    const int h = 4 + fontPixelHeight;
    const int top = panelHeight / 2 - h / 2;
    // The panel grows by as much as the edit's top would sit inside the frame. Height 20 with a 20
    // px font gives h 24 and top -2, so a 1-pixel frame grows it to 23.
    l.panelHeight = panelHeight + (f - top > 0 ? f - top : 0);
    l.editTop = top;
    l.editLeft = f + 2;
    // Two pixels of margin inside the frame on each side.
    l.editWidth = panelWidth - 2 * f - 4;
    l.editHeight = h;
    return l;
}

void TEditEx::relayout()
{
    const int pixel = QFontInfo(edit_->font()).pixelSize();
    const Layout l = LayoutFor(width(), height(), pixel, frame_, frameWidth_);
    if (l.panelHeight != height()) {
        resize(width(), l.panelHeight);
        return; // resizeEvent lays out again
    }
    edit_->setGeometry(l.editLeft, l.editTop, l.editWidth, l.editHeight);
}

void TEditEx::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void TEditEx::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!frame_ || frameWidth_ <= 0)
        return;
    QPainter painter(this);
    QPen pen(frameColor_);
    pen.setWidth(frameWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int half = frameWidth_ / 2;
    // An inset of half the pen width keeps a wide pen inside the widget. Odd widths take one pixel
    // more off the right and bottom: width 3 gives insets 1 and 2.
    painter.drawRect(rect().adjusted(half, half, -half - (frameWidth_ % 2 ? 1 : 0), -half - (frameWidth_ % 2 ? 1 : 0)));
}

// ---------------------------------------------------------------- TDBEditEx

TDBEditEx::TDBEditEx(QWidget *parent) : QLineEdit(parent)
{
    // The default EditColor is taken from the tool-tip palette when the edit is built.
    EditColor = QToolTip::palette().color(QPalette::ToolTipBase);
}

void TDBEditEx::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((AutoDown && (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter)) ||
        (AutoUp && key == Qt::Key_Up)) {
        event->accept();
        // Up moves back; Down and Enter move forward.
        focusNextPrevChild(key != Qt::Key_Up);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEditEx::keyReleaseEvent(QKeyEvent *event)
{
    // This uses QLineEdit's own maxLength, not a zero-means-none field like TMAEditEx.
    if (AutoTab && !event->text().isEmpty() && cursorPosition() >= maxLength()) {
        event->accept();
        focusNextPrevChild(true);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void TDBEditEx::focusInEvent(QFocusEvent *event)
{
    // The base colour before focus is stored and restored on focus out, so a colour set from
    // outside survives.
    colorBefore_ = palette().color(QPalette::Base);
    QPalette p = palette();
    p.setColor(QPalette::Base, EditColor);
    setPalette(p);
    QLineEdit::focusInEvent(event);
    // Unlike TMAEditEx, the caret goes to the start with nothing selected.
    setCursorPosition(0);
    deselect();
}

void TDBEditEx::focusOutEvent(QFocusEvent *event)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colorBefore_);
    setPalette(p);
    QLineEdit::focusOutEvent(event);
}
