/*
 * Tests how receiver file names convert between bytes and text. Decoding reads valid UTF-8
 * sequences as UTF-8 and any other byte as Latin-1, so no byte is lost. Encoding writes UTF-8 or
 * Latin-1 and refuses, rather than alters, a name the encoding cannot hold or one that exceeds
 * MaxBoxNameBytes.
 */
#include "platform/box_names.h"

#include <gtest/gtest.h>

namespace {
QString latin1(const char *bytes)
{
    return QString::fromLatin1(bytes);
}
} // namespace

TEST(DecodeBoxFileName, DecodesWithoutLoss)
{
    // why labels the failing row, since all rows share one loop.
    struct Case { QByteArray in; QString out; const char *why; };
    // Bytes 01 and 02 decode to an apostrophe and a slash. A broken or incomplete sequence, or one
    // that encodes a surrogate, falls back to Latin-1 byte by byte.
    const Case cases[] = {
        {"", "", "empty stays empty"},
        {"Gr\xC3\xBC\xC3\x9F" "e", latin1("Gr\xFC\xDF" "e"), "UTF-8 umlauts"},
        {"Tom\x01s Film\x02Teil 2", "Tom's Film/Teil 2", "receiver stand-ins for ' and /"},
        {"\xC2\xB0", QString(QChar(0xB0)), "degree sign is one character, not two"},
        {"\xE2\x82\xAC", QString(QChar(0x20AC)), "euro sign from three bytes"},
        {"abc\xC3", latin1("abc\xC3"), "lone trailing C3 reads as Latin-1"},
        {"M\xFC" "ller", latin1("M\xFC" "ller"), "Latin-1 byte that is not UTF-8"},
        {"\xC3\x28", latin1("\xC3("), "broken sequence: each byte as Latin-1"},
        {"\xED\xA0\x80", latin1("\xED\xA0\x80"), "surrogates are not UTF-8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeBoxFileName(c.in), c.out) << c.why;
}

TEST(EncodeBoxFileName, Utf8OrLatin1)
{
    const QString gruesse = latin1("Gr\xFC\xDF" "e");
    // The flag picks the encoding: true writes UTF-8, false writes Latin-1.
    EXPECT_EQ(EncodeBoxFileName(gruesse, true), QByteArray("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(EncodeBoxFileName(gruesse, false), QByteArray("Gr\xFC\xDF" "e"));
    EXPECT_EQ(EncodeBoxFileName(QString(QChar(0xB0)), false), QByteArray("\xB0"));
    EXPECT_EQ(EncodeBoxFileName(QString(QChar(0xB0)), true), QByteArray("\xC2\xB0"));
    EXPECT_EQ(EncodeBoxFileName("", true), QByteArray(""));
    // a character Latin-1 cannot hold is refused, never replaced by '?'
    EXPECT_FALSE(EncodeBoxFileName(QString(QChar(0x20AC)), false).has_value());
}

TEST(EncodeBoxFileName, TooLongIsRefusedNotCut)
{
    // The limit counts bytes after encoding, not characters.
    EXPECT_TRUE(EncodeBoxFileName(QString(MaxBoxNameBytes, 'a'), true).has_value());
    EXPECT_FALSE(EncodeBoxFileName(QString(MaxBoxNameBytes + 1, 'a'), true).has_value());
    // 256 umlauts are 512 bytes in UTF-8 but 256 in Latin-1
    const QString umlauts(256, QChar(0xFC));
    EXPECT_FALSE(EncodeBoxFileName(umlauts, true).has_value());
    EXPECT_TRUE(EncodeBoxFileName(umlauts, false).has_value());
}

TEST(BoxNames, RoundTripOfReceiverBytes)
{
    const QByteArray names[] = {"Gr\xC3\xBC\xC3\x9F" "e", "plain", "\xE2\x82\xAC 5", "caf\xC3\xA9"};
    // Decoding receiver bytes with DecodeBoxText and encoding them back as UTF-8 must return the
    // same bytes.
    for (const auto &n : names)
        EXPECT_EQ(EncodeBoxFileName(DecodeBoxText(n), true), n);
}
