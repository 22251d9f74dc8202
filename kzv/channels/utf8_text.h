#pragma once
// The channel-list editor's and the text editor's conversions between the
// receiver's bytes and the PC's text. Both are lossless: decoding reads
// valid UTF-8 as UTF-8 and every other byte as Latin-1; encoding writes
// UTF-8 for a receiver that uses UTF-8 and Latin-1 otherwise.
#include <QByteArray>
#include <QString>
#include <optional>

QString DecodeUtf8Text(const QByteArray &bytes);

// nullopt when the receiver uses Latin-1 and the text holds a character
// beyond it: the caller refuses the input instead of altering it.
std::optional<QByteArray> EncodeUtf8Text(const QString &text, bool boxUsesUtf8);
