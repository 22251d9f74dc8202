/*
 * Converts receiver names between raw bytes and QString. DecodeBoxText walks the bytes and asks
 * validUtf8Length, at each position, whether a well-formed UTF-8 sequence starts there. Such a
 * sequence decodes as UTF-8, and any other byte becomes the character with the same code.
 * DecodeBoxFileName adds the 0x01/0x02 substitution, and EncodeBoxFileName turns text back into
 * bytes, refusing it rather than changing it.
 */
#include "platform/box_names.h"

namespace {

// Length of the valid UTF-8 sequence starting at `i`, 0 when none starts there.
int validUtf8Length(const QByteArray &b, qsizetype i)
{
    // Casting to unsigned makes bytes from 0x80 up compare as 128..255 instead of negative values.
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    unsigned char c = byte(i);
    int len;
    unsigned int min;
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads from 0xF5
    // up return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the array counts as invalid.
    if (i + len > b.size())
        return 0;
    // Keeps the payload bits of the lead byte: 0x1F for len 2, 0x0F for 3, 0x07 for 4.
    unsigned int cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char t = byte(i + k);
        // Each continuation byte must have the form 10xxxxxx.
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values above U+10FFFF and surrogates
    // (ED A0 80 gives D800).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

QString DecodeBoxText(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        int len = validUtf8Length(bytes, i);
        // A lone 0xE9 becomes U+00E9 'é', while C3 A9 is read as UTF-8 and gives the same
        // character.
        if (len == 0) {
            out += QChar(static_cast<unsigned char>(bytes[i])); // Latin-1
            ++i;
        } else if (len == 1) {
            out += QChar(static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, len);
            i += len;
        }
    }
    return out;
}

QString DecodeBoxFileName(const QByteArray &name)
{
    QString out = DecodeBoxText(name);
    for (QChar &c : out) {
        if (c.unicode() == 0x01)
            c = QChar('\'');
        else if (c.unicode() == 0x02)
            c = QChar('/');
    }
    return out;
}

std::optional<QByteArray> EncodeBoxFileName(const QString &name, bool boxUsesUtf8)
{
    QByteArray out;
    if (boxUsesUtf8) {
        out = name.toUtf8();
    } else {
        out.reserve(name.size());
        for (QChar c : name) {
            // In the Latin-1 case, one character above U+00FF refuses the whole name.
            if (c.unicode() > 0xFF)
                return std::nullopt;
            out += char(c.unicode());
        }
    }
    // The limit is counted after encoding: 300 'é' take 600 bytes in UTF-8 and are refused, but
    // take 300 bytes in Latin-1 and pass.
    if (out.size() > MaxBoxNameBytes)
        return std::nullopt;
    return out;
}
