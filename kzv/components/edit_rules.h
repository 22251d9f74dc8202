#pragma once
// The value and keystroke rules of the own edit controls, without widgets.
// Decimal numbers are written with a comma and read with a comma or a
// point, whatever the system locale says; nothing here throws.
#include <QChar>
#include <QString>
#include <optional>

enum class TEditExType { etString, etNumeric, etFloat, etCurrency, etPassword };

// The leading whole number of a text (optional "-", then digits); 0 when
// there is none. Values beyond the int range are clamped.
int LeadingWholeNumber(const QString &text);

// The text read as a decimal number ("," or "." as separator, blanks and
// the mask's "_" ignored); nullopt when it is not a number (e.g. a lone "-").
std::optional<double> ParseDecimal(const QString &text);

// The text a value gets on a field of this type: decimal digits for
// etNumeric, the shortest decimal text for etFloat, two decimals for
// etCurrency; a null QString for the types that leave the text alone.
QString ValueText(TEditExType type, double value);

// The character filter of a key press: the character to insert, or a null
// QChar when the key is dropped. `caret` is the caret position, `text` the
// current text. Backspace (\b) always passes.
QChar FilterKey(TEditExType type, QChar key, int caret, const QString &text);

// The currency layout. `toFraction` true: "integer,fraction" with the caret
// behind the comma; false: the integer part padded with "_" to the width of
// the mask, caret at 0.
struct TrimmedText
{
    QString text;
    int caret;
};
TrimmedText TrimFloat(const QString &text, bool toFraction);

// The values a text stands for by type (SetText and leaving the field).
// `previous` is kept when a decimal text is not a number.
struct EditValues
{
    int value = 0;
    double valueFloat = 0;
};
EditValues ValuesOfText(TEditExType type, const QString &text, EditValues previous);
