/*
 * Tests the TMAEditEx line edit inside a live dialog. Return, Up and Down move focus between
 * fields instead of pressing the default button. The edit type filters typed keys and sets the
 * echo mode, and Value and ValueFloat follow the text. DialogFixture builds a shown, active dialog
 * with two edits and a default OK button that counts acceptances; tests needing real focus and key
 * events use it, while value tests use bare edits. TDBEditEx focus colouring and the static
 * TEditEx::LayoutFor arithmetic are checked as well.
 */
#include "kzv/components/ma_edit_ex.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with two edits and a default button, shown and active.
struct DialogFixture
{
    QDialog dialog;
    TMAEditEx *first = new TMAEditEx(&dialog);
    TMAEditEx *second = new TMAEditEx(&dialog);
    QPushButton *ok = new QPushButton("OK", &dialog);
    // Counts QDialog::accepted, so a test can tell whether Return reached the default button.
    int accepted = 0;

    DialogFixture()
    {
        auto *column = new QVBoxLayout(&dialog);
        column->addWidget(first);
        column->addWidget(second);
        column->addWidget(ok);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(&dialog, &QDialog::accepted, [this] { ++accepted; });
        dialog.show();
        dialog.activateWindow();
        // Focus and key events arrive only once the window is active; a failed wait is reported,
        // but construction still continues.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        first->setFocus();
        // Processing events lets the focus change and any focus-in handling settle before a test
        // sends keys.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(TMAEditEx, EnterMovesTheFocusWithoutPressingTheDefaultButton)
{
    DialogFixture f;
    ASSERT_TRUE(f.first->hasFocus());
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_TRUE(f.second->hasFocus());
    // The dialog stays open and accepted stays 0, so with AutoDown the edit consumed Return
    // itself.
    EXPECT_EQ(f.accepted, 0);
    EXPECT_TRUE(f.dialog.isVisible());
    QTest::keyClick(f.second, Qt::Key_Up);
    EXPECT_TRUE(f.first->hasFocus());
    QTest::keyClick(f.first, Qt::Key_Down);
    EXPECT_TRUE(f.second->hasFocus());
}

TEST(TMAEditEx, WithoutAutoDownEnterReachesTheDefaultButton)
{
    DialogFixture f;
    // With AutoDown off the edit leaves Return alone, so the dialog's default button accepts.
    f.first->AutoDown = false;
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_EQ(f.accepted, 1);
}

TEST(TMAEditEx, NumericFieldTypesOnlyANumber)
{
    DialogFixture f;
    f.first->SetEditType(TEditExType::etNumeric);
    // Setting the numeric type turns the empty text into "0".
    EXPECT_EQ(f.first->text(), "0");
    f.first->clear();
    // Of "-1a2.3-" only the leading '-' and the digits pass: 'a' and '.' are dropped, and the last
    // '-' is not at caret 0.
    QTest::keyClicks(f.first, "-1a2.3-");
    EXPECT_EQ(f.first->text(), "-123");
    QTest::keyClick(f.first, Qt::Key_Backspace);
    EXPECT_EQ(f.first->text(), "-12");
    QTest::keyClick(f.first, Qt::Key_Tab);
    EXPECT_EQ(f.first->Value(), -12);
    EXPECT_DOUBLE_EQ(f.first->ValueFloat(), -12);
}

TEST(TMAEditEx, CurrencyFieldTakesACommaAsAMoveToTheFraction)
{
    DialogFixture f;
    f.second->SetEditType(TEditExType::etCurrency);
    EXPECT_EQ(f.second->text(), "0,00");
    f.second->setFocus();
    QCoreApplication::processEvents();
    // entering selects the first character, so typing replaces the 0
    QTest::keyClicks(f.second, "12,");
    EXPECT_EQ(f.second->text(), "12,00");
    EXPECT_EQ(f.second->cursorPosition(), 4) << "caret behind the comma, one character selected";
    EXPECT_EQ(f.second->selectionStart(), 3);
    QTest::keyClicks(f.second, "5");
    f.first->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.second->Value(), 12);
    EXPECT_DOUBLE_EQ(f.second->ValueFloat(), 12.5);
}

TEST(TMAEditEx, SetValueAndSetValueFloatByType)
{
    TMAEditEx edit;
    edit.SetEditType(TEditExType::etCurrency);
    edit.SetValue(7);
    EXPECT_EQ(edit.text(), "7,00");
    EXPECT_EQ(edit.Value(), 7);

    TMAEditEx text;
    // An edit whose type is never set ignores SetValue: its text stays "abc" and both values stay
    // 0.
    text.setText("abc");
    text.SetValue(7);
    EXPECT_EQ(text.text(), "abc");
    EXPECT_EQ(text.Value(), 0);
    EXPECT_DOUBLE_EQ(text.ValueFloat(), 0);

    TMAEditEx number;
    number.SetEditType(TEditExType::etNumeric);
    // SetValueFloat on a numeric edit keeps the double for ValueFloat but truncates toward zero
    // for Value and the text, so 2.9 gives 2 and -2.9 gives -2.
    const std::pair<double, int> truncations[] = {{2.9, 2}, {-2.9, -2}, {0.4, 0}};
    for (const auto &[in, out] : truncations) {
        number.SetValueFloat(in);
        EXPECT_EQ(number.Value(), out) << in;
        EXPECT_DOUBLE_EQ(number.ValueFloat(), in);
        EXPECT_EQ(number.text(), QString::number(out));
    }

    TMAEditEx decimal;
    decimal.SetEditType(TEditExType::etFloat);
    // "-" is not a number, so the values stay as they were; none were set, so Value is 0.
    decimal.SetText("-");
    EXPECT_EQ(decimal.Value(), 0) << "garbage keeps the earlier values, no exception";
    decimal.SetText("3,25");
    EXPECT_EQ(decimal.Value(), 3);
    EXPECT_DOUBLE_EQ(decimal.ValueFloat(), 3.25);
}

TEST(TMAEditEx, AutoTabWithoutMaximumMovesAfterEveryKey)
{
    DialogFixture f;
    f.first->AutoTab = true;
    // AutoTab with no maximum length moves focus on after a single key.
    QTest::keyClick(f.first, Qt::Key_A);
    EXPECT_TRUE(f.second->hasFocus());

    f.second->AutoTab = true;
    // With a maximum of 3, focus stays through "ab" and moves on only with the third character.
    f.second->SetMaxLength(3);
    QTest::keyClicks(f.second, "ab");
    EXPECT_TRUE(f.second->hasFocus());
    QTest::keyClick(f.second, Qt::Key_C);
    EXPECT_FALSE(f.second->hasFocus());
}

TEST(TMAEditEx, PasswordTypeHidesTheText)
{
    TMAEditEx edit;
    edit.SetEditType(TEditExType::etPassword);
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    edit.SetEditType(TEditExType::etString);
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
}

TEST(TMAEditEx, EnteringAFieldSelectsItsText)
{
    DialogFixture f;
    f.second->setText("hello");
    f.second->setFocus();
    QCoreApplication::processEvents();
    // Focus-in selects the whole text, so the next typed key replaces it.
    EXPECT_EQ(f.second->selectedText(), "hello");
}

TEST(TDBEditEx, ShowsItsEditColourWhileFocused)
{
    QDialog dialog;
    auto *column = new QVBoxLayout(&dialog);
    auto *edit = new TDBEditEx(&dialog);
    auto *other = new QLineEdit(&dialog);
    column->addWidget(edit);
    column->addWidget(other);
    // EditColor replaces the Base colour only while the edit has focus; the palette's own Base,
    // (10, 20, 30), must return once Return moves focus away.
    edit->EditColor = QColor(255, 255, 225);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(10, 20, 30));
    edit->setPalette(p);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 225));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(10, 20, 30));
}

TEST(TEditEx, LayoutCentresTheEditAndGrowsForTheFrame)
{
    // an 11-pixel font gives an edit 15 high
    const TEditEx::Layout l = TEditEx::LayoutFor(50, 20, 11, true, 1);
    // With a frame the edit starts at 3 and is 44 wide. Without one it starts at 2 and is 46 wide,
    // so the same inset is kept on both sides of the width of 50.
    EXPECT_EQ(l.editHeight, 15);
    EXPECT_EQ(l.editTop, 3);
    EXPECT_EQ(l.editLeft, 3);
    EXPECT_EQ(l.editWidth, 44);
    EXPECT_EQ(l.panelHeight, 20);
    // When the panel is only as high as the edit (15), the edit sits at the top and the panel
    // grows by the frame width: 15 + 4 = 19.
    const TEditEx::Layout tight = TEditEx::LayoutFor(50, 15, 11, true, 4);
    EXPECT_EQ(tight.editTop, 0);
    EXPECT_EQ(tight.panelHeight, 19) << "the frame width that the edit would cover is added";
    const TEditEx::Layout noFrame = TEditEx::LayoutFor(50, 20, 11, false, 4);
    EXPECT_EQ(noFrame.editLeft, 2);
    EXPECT_EQ(noFrame.editWidth, 46);
}
