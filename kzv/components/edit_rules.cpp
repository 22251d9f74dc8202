/*
 * Widget-free rules behind the edit controls: reading leading integers and decimals, formatting
 * values by edit type, filtering typed characters and laying out currency text. Decimals are
 * parsed with the C locale after a comma is turned into a point, and are written back with a
 * comma, so the system locale plays no part in either direction.
 */
#include "kzv/components/edit_rules.h"

#include <QLocale>
#include <climits>
#include <cmath>

int LeadingWholeNumber(const QString &text)
{
    int i = 0;
    // Only spaces are skipped. A '+' is accepted like '-', so " +12" gives 12.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Only ASCII digits count, so other Unicode digits end the number. The check after each digit
    // clamps at once: "9999999999" returns INT_MAX at its tenth digit.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

std::optional<double> ParseDecimal(const QString &text)
{
    QString t = text;
    // Underscores go first, so mask padding such as "12__,50" becomes "12,50" and is read as 12.5.
    t.remove('_');
    t = t.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Non-finite results are refused along with text that does not parse.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString ValueText(TEditExType type, double value)
{
    switch (type) {
    case TEditExType::etNumeric:
        return QString::number(qint64(std::trunc(value)));
    case TEditExType::etFloat: {
        // FloatingPointShortest gives the fewest digits that read back to the same double, so 2.5
        // becomes "2,5".
        QString s = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
        return s.replace('.', ',');
    }
    case TEditExType::etCurrency:
        return QString::number(value, 'f', 2).replace('.', ',');
    default:
        return {};
    }
}

QChar FilterKey(TEditExType type, QChar key, int caret, const QString &text)
{
    if (key == QChar('\b'))
        return key;
    switch (type) {
    case TEditExType::etNumeric:
        // A minus passes only when the caret is at the start.
        if (key == '-')
            return caret == 0 ? key : QChar();
        return key.isDigit() && key.unicode() < 128 ? key : QChar();
    case TEditExType::etFloat:
    case TEditExType::etCurrency:
        // A typed point counts as a comma. A second comma is dropped: with "3,5" in the field, ','
        // or '.' returns a null QChar.
        if (key == '.')
            key = ',';
        if (key == '-')
            return caret == 0 ? key : QChar();
        if (key == ',')
            return text.contains(',') ? QChar() : key;
        return key.isDigit() && key.unicode() < 128 ? key : QChar();
    default:
        // Text and password fields take every key unchanged.
        return key;
    }
}

TrimmedText TrimFloat(const QString &text, bool toFraction)
{
    const int length = int(text.size());
    const int comma = int(text.indexOf(','));
    const QString integer = QString::number(LeadingWholeNumber(text));
    // The two places after the comma are hundredths: "3,5" is 3,50, never 3,05.
    QString fraction;
    // For "12,5_ " the loop collects "5", skips '_' and the blank, and stops at two digits or at
    // any other non-digit. leftJustified then pads the result to "50".
    for (qsizetype i = comma + 1; comma >= 0 && i < text.size() && fraction.size() < 2; ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128)
            fraction += text[i];
        else if (text[i] != '_' && text[i] != ' ')
            break;
    }
    fraction = fraction.leftJustified(2, QChar('0'));
    if (toFraction) {
        const QString t = integer + ',' + fraction;
        // The caret sits just after the comma, so integer "3" gives caret 2.
        return {t, int(integer.size()) + 1};
    }
    // The width is the text length minus ",xx": "12__,50" (7 characters) keeps "12" padded to 4,
    // giving "12__,50" again. Truncation cuts an integer longer than that width.
    QString padded = integer.leftJustified(qMax(0, length - 3), '_', true);
    return {padded + ',' + fraction, 0};
}

EditValues ValuesOfText(TEditExType type, const QString &text, EditValues previous)
{
    switch (type) {
    case TEditExType::etNumeric: {
        const int v = LeadingWholeNumber(text);
        return {v, double(v)};
    }
    case TEditExType::etFloat:
    case TEditExType::etCurrency: {
        QString t = text;
        t.remove('_');
        // Blank text means zero rather than keeping the previous values.
        if (t.trimmed().isEmpty())
            return {0, 0};
        const std::optional<double> v = ParseDecimal(t);
        if (!v)
            return previous;
        // The whole part truncates toward zero: "-3,7" gives -3 and -3.7.
        return {LeadingWholeNumber(t.trimmed()), *v};
    }
    default:
        return {0, 0};
    }
}
