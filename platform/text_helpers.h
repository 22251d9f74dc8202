#pragma once
// Small text rules shared by every program.
#include <QByteArray>
#include <QString>

// Receiver path ending in "/": blanks and control characters around it are
// removed; an empty path gives "/".
QString WithTrailingSlash(const QString &path);
// Local folder path ending in the local separator. On Linux the separator is
// "/", so this is WithTrailingSlash; the name stays for the callers that
// build local paths.
QString WithTrailingBackslash(const QString &path);

// The leading-digits number rule: the value of the decimal digits at the
// start of the text (after blanks), 0 when there are none. "8080x" -> 8080.
// Values beyond the int range are clamped instead of overflowing.
int LeadingDigits(const QString &text);
int LeadingDigits(const QByteArray &text);

// A shell word that reaches the shell as exactly `text`: single quotes, and
// each ' written as '\''. Works for names with blanks, $, `, ", ; and newlines.
QByteArray ShellQuote(const QByteArray &text);
QString ShellQuote(const QString &text);

// One safe component of a local path built from a receiver name: "/" and NUL
// are replaced by "_", and "", "." and ".." become "_" (or "_." / "_.."), so
// the result never leaves the folder it is appended to.
QString SafeLocalName(const QString &name);
