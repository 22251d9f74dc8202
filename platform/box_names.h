#pragma once
// Receiver names between the receiver's bytes and the PC's text.
//
// Receiver names are raw bytes. Decoding is lossless: each run of bytes that
// forms valid UTF-8 is read as UTF-8, every other byte as Latin-1, and the
// bytes 0x01 and 0x02 (the receiver's stand-ins in recording names) show as
// "'" and "/". Encoding writes UTF-8 when the receiver uses UTF-8, Latin-1
// otherwise; text that the chosen encoding cannot hold, or a name longer
// than the receiver takes, is refused (nullopt) rather than altered.
#include <QByteArray>
#include <QString>
#include <optional>

// Decodes any byte sequence without losing a character (see above).
QString DecodeBoxText(const QByteArray &bytes);

// DecodeBoxText plus the recording-name stand-ins 0x01 -> "'", 0x02 -> "/".
QString DecodeBoxFileName(const QByteArray &name);

// Longest name in bytes that the receiver's tools accept.
constexpr int MaxBoxNameBytes = 511;

// The bytes to send for a local name; nullopt when it cannot be encoded or
// is longer than MaxBoxNameBytes.
std::optional<QByteArray> EncodeBoxFileName(const QString &name, bool boxUsesUtf8);
