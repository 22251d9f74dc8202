/*
 * Tests the pure edit rules used by the edit widgets, so no widget is created. FilterKey decides,
 * per edit type, whether a typed key passes, is replaced or is dropped. ValuesOfText turns text
 * into an integer and a float value, falling back to earlier values when the text is not a number.
 * ValueText and TrimFloat build display text that always uses a comma separator.
 */
#include "kzv/components/edit_rules.h"

#include <QLocale>
#include <gtest/gtest.h>

using T = TEditExType;

TEST(EditRules, KeyFilterByType)
{
    struct Case
    {
        T type;
        char key;
        int caret;
        const char *text;
        // The char FilterKey should return; 0 stands for a null QChar.
        char expected; // 0 = dropped
    };
    // In a float field a '.' comes back as ',', and a second separator is dropped however it is
    // typed. A '-' passes only at caret 0, and backspace passes in a numeric field.
    const Case cases[] = {
        {T::etNumeric, '5', 0, "", '5'},
        {T::etNumeric, 'a', 0, "", 0},
        {T::etNumeric, '.', 1, "1", 0},
        {T::etNumeric, '-', 0, "12", '-'},
        {T::etNumeric, '-', 1, "12", 0},
        {T::etNumeric, '\b', 2, "12", '\b'},
        {T::etFloat, '.', 1, "1", ','},
        {T::etFloat, ',', 1, "1", ','},
        {T::etFloat, ',', 3, "1,5", 0},
        {T::etFloat, '.', 3, "1,5", 0},
        {T::etFloat, '-', 2, "1,", 0},
        {T::etFloat, 'e', 0, "", 0},
        {T::etCurrency, '7', 0, "0,00", '7'},
        {T::etString, 'x', 3, "abc", 'x'},
        {T::etPassword, '.', 0, "", '.'},
    };
    for (const Case &c : cases) {
        const QChar got = FilterKey(c.type, QChar(c.key), c.caret, QString::fromLatin1(c.text));
        // A null result maps to 0 so it matches the table's dropped marker; the streamed fields
        // name the failing row.
        EXPECT_EQ(got.isNull() ? 0 : got.toLatin1(), c.expected)
            << int(c.type) << " key " << c.key << " caret " << c.caret << " text " << c.text;
    }
}

TEST(EditRules, ValuesOfTextNeverThrowAndKeepEarlierValuesOnGarbage)
{
    struct Case
    {
        T type;
        const char *text;
        int value;
        double valueFloat;
    };
    // Every row gets the same earlier values, 4 and 4.5, so rows whose text is not a number can
    // show that both come back unchanged.
    const EditValues before{4, 4.5};
    // Integer values truncate toward zero: "2,75" gives 2 and "-0,5" gives 0. "99999999999" clamps
    // to 2147483647, the largest int. Trailing junk such as the x in "8080x" and leading
    // underscores in currency text are ignored. A string field yields 0 and 0 rather than the
    // earlier values.
    const Case cases[] = {
        {T::etNumeric, "8080x", 8080, 8080},
        {T::etNumeric, "-12", -12, -12},
        {T::etNumeric, "", 0, 0},
        {T::etNumeric, "99999999999", 2147483647, 2147483647.0},
        {T::etFloat, "2,75", 2, 2.75},
        {T::etFloat, "2.75", 2, 2.75},
        {T::etFloat, "-0,5", 0, -0.5},
        {T::etFloat, "", 0, 0},
        {T::etFloat, "-", 4, 4.5},  // not a number: earlier values stay
        {T::etFloat, "1,2,3", 4, 4.5},
        {T::etCurrency, "__12,50", 12, 12.5},
        {T::etString, "123", 0, 0},
    };
    for (const Case &c : cases) {
        const EditValues v = ValuesOfText(c.type, QString::fromLatin1(c.text), before);
        EXPECT_EQ(v.value, c.value) << c.text;
        EXPECT_DOUBLE_EQ(v.valueFloat, c.valueFloat) << c.text;
    }
}

TEST(EditRules, ValueTextsUseTheCommaWhateverTheLocale)
{
    // The default locale is switched to one whose decimal point is '.', to show that ValueText
    // still writes a comma. It is reset to C at the end so later tests see the usual default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ValueText(T::etNumeric, 7), "7");
    EXPECT_EQ(ValueText(T::etFloat, 2.5), "2,5");
    EXPECT_EQ(ValueText(T::etFloat, 7), "7");
    EXPECT_EQ(ValueText(T::etCurrency, 7), "7,00");
    EXPECT_EQ(ValueText(T::etCurrency, 1234.5), "1234,50");
    // A string type has no value text, so a null QString comes back.
    EXPECT_TRUE(ValueText(T::etString, 7).isNull());
    QLocale::setDefault(QLocale::c());
}

TEST(EditRules, TrimFloatLayouts)
{
    // With the fraction flag the text keeps exactly two places after the comma, and the caret
    // lands at 3, just behind the comma of "12,00".
    const TrimmedText toFraction = TrimFloat("12,00", true);
    EXPECT_EQ(toFraction.text, "12,00");
    EXPECT_EQ(toFraction.caret, 3);
    EXPECT_EQ(TrimFloat("12", true).text, "12,00");
    // the places after the comma are hundredths, whatever was left empty
    EXPECT_EQ(TrimFloat("3,5", true).text, "3,50");
    EXPECT_EQ(TrimFloat("3,05", true).text, "3,05");
    EXPECT_EQ(TrimFloat("3,5_", true).text, "3,50");
    EXPECT_EQ(TrimFloat("12,500", true).text, "12,50");
    EXPECT_EQ(TrimFloat("12,", true).text, "12,00");
    // Without the flag the text keeps its length. Blanks left over after padding the fraction to
    // two places become underscores before the comma: "4,5  " gives "4_,50" and "7,25   " gives
    // "7___,25".
    EXPECT_EQ(TrimFloat("4,5  ", false).text, "4_,50");
    const TrimmedText padded = TrimFloat("12,50", false);
    EXPECT_EQ(padded.text, "12,50");
    EXPECT_EQ(padded.caret, 0);
    EXPECT_EQ(TrimFloat("7,25   ", false).text, "7___,25");
    EXPECT_EQ(TrimFloat("0,00", false).text, "0,00");
}
