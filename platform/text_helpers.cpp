/*
 * Trims paths and gives them one trailing separator, reads the decimal number that starts a string
 * or byte array, quotes words for the shell and turns receiver names into local path components.
 * One digit-reading template serves both string kinds through the asciiAt overloads.
 */
#include "platform/text_helpers.h"

#include <climits>

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}

QString trimmedWithTrailing(const QString &path, QChar separator)
{
    // Blanks and control characters are cut from both ends; an empty or all-blank path leaves an
    // empty result, which then becomes just the separator.
    qsizetype begin = 0, end = path.size();
    while (begin < end && isBlankOrControl(path[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(path[end - 1]))
        --end;
    QString result = path.mid(begin, end - begin);
    if (!result.endsWith(separator))
        result += separator;
    return result;
}

char asciiAt(const QString &text, qsizetype k)
{
    // Non-ASCII characters become 0, so they stop the digit loop like any other non-digit.
    return text[k].unicode() < 0x80 ? char(text[k].unicode()) : 0;
}

char asciiAt(const QByteArray &text, qsizetype k)
{
    return text[k];
}

template <typename Text>
int leadingDigitsOf(const Text &text)
{
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return asciiAt(text, k); };
    while (i < text.size() && (at(i) == ' ' || at(i) == '\t'))
        ++i;
    long long value = 0;
    bool any = false;
    for (; i < text.size() && at(i) >= '0' && at(i) <= '9'; ++i) {
        any = true;
        value = value * 10 + (at(i) - '0');
        // Checked after every digit, so the value stays well inside long long: "99999999999"
        // reaches 9999999999 and returns INT_MAX.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return any ? int(value) : 0;
}

} // namespace

QString WithTrailingSlash(const QString &path)
{
    return trimmedWithTrailing(path, QChar('/'));
}

QString WithTrailingBackslash(const QString &path)
{
    return trimmedWithTrailing(path, QChar('/'));
}

int LeadingDigits(const QString &text)
{
    return leadingDigitsOf(text);
}

int LeadingDigits(const QByteArray &text)
{
    return leadingDigitsOf(text);
}

QByteArray ShellQuote(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

QString ShellQuote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QChar('\'');
    for (QChar c : text) {
        if (c == QChar('\''))
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    out += QChar('\'');
    return out;
}

QString SafeLocalName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c == QChar('/') || c.isNull())
            c = QChar('_');
    // Prepending keeps the name harmless: "" gives "_", and ".." gives "_..".
    if (out.isEmpty() || out == "." || out == "..")
        out.prepend(QChar('_'));
    return out;
}
