/*
 * Decoding is passed to DecodeBoxText; encoding writes UTF-8, or one byte per character up to
 * U+00FF, and fails on anything higher.
 */
#include "kzv/channels/utf8_text.h"

#include "platform/box_names.h"

QString DecodeUtf8Text(const QByteArray &bytes)
{
    return DecodeBoxText(bytes);
}

std::optional<QByteArray> EncodeUtf8Text(const QString &text, bool boxUsesUtf8)
{
    if (boxUsesUtf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        out += char(c.unicode());
    }
    return out;
}
