/*
 * Checks the views over a loaded ChannelDocument: filtering rows by type, provider, source and CA
 * class, icon choice, column sorting, forward search, and numbering of rows from another list by
 * line. In the fixture, the ":@100" group restarts numbering, so its four channels are 100 to 103.
 * The UTF-8 helpers are also checked to keep bytes that are not valid UTF-8.
 */
#include "kzv/channels/channel_views.h"
#include "kzv/channels/utf8_text.h"

#include <gtest/gtest.h>

namespace {

// name;provider:freq:params:source:sr:vpid:apid:tpid:ca:sid:nid:tid:rid
const QByteArray fixture = ":Gruppe A\n"
                           "Das Erste;ARD:11836:hC34:S19.2E:27500:101:102:104:0:28106:1:1101:0\n"
                           "Bayern 3;ARD:11836:hC34:S19.2E:27500:0:3011:0:0:28005:1:1101:0\n"
                           "ZDF;ZDFvision:11953:hC34:S19.2E:27500:110:120:130:0:28006:1:1079:0\n"
                           ":@100 Pay\n"
                           "Sky Cinema;Sky:11797:hC34:S13E:27500:511:512:32:1:10:133:2:0\n"
                           "Sky Sport;Sky:11797:hC34:S13E:27500:521:522:32:D05:11:133:2:0\n"
                           "ARD Daten;ARD:11836:hC34:S19.2E:27500:33:0:0:2:28007:1:1101:0\n"
                           "Neo;ARD:11836:hC34:S19.2E:27500:34:35:0:3:28008:1:1101:0\n";

struct FilterCase
{
    const char *what;
    ChannelFilter filter;
    std::vector<int> numbers;
};

// A null provider or source means "any". Type and ca are indexes into the filter choices, with 0
// meaning no restriction.
ChannelFilter filterOf(int type, const char *provider, const char *source, int ca)
{
    ChannelFilter f;
    f.type = type;
    f.anyProvider = provider == nullptr;
    f.provider = provider;
    f.anySource = source == nullptr;
    f.source = source;
    f.ca = ca;
    return f;
}

TEST(ChannelViews, Filters)
{
    ChannelDocument d;
    d.LoadBytes(fixture);
    const FilterCase cases[] = {
        {"all", filterOf(0, nullptr, nullptr, 0), {1, 2, 3, 100, 101, 102, 103}},
        {"radio of ARD", filterOf(2, "ARD", nullptr, 0), {2}},
        {"tv", filterOf(1, nullptr, nullptr, 0), {1, 3, 100, 101, 103}},
        {"other", filterOf(3, nullptr, nullptr, 0), {102}},
        {"provider trimmed", filterOf(0, " Sky ", nullptr, 0), {100, 101}},
        {"source", filterOf(0, nullptr, "S13E", 0), {100, 101}},
        {"fta", filterOf(0, nullptr, nullptr, 1), {1, 2, 3}},
        {"pay (D05 is a CA system)", filterOf(0, nullptr, nullptr, 2), {100, 101, 102, 103}},
        {"slot 1", filterOf(0, nullptr, nullptr, 3), {100}},
        {"slot 2", filterOf(0, nullptr, nullptr, 4), {102}},
        {"neotion", filterOf(0, nullptr, nullptr, 5), {103}},
    };
    for (const FilterCase &c : cases) {
        std::vector<int> numbers;
        for (const ChannelRow &r : BouquetRows(d, c.filter))
            numbers.push_back(r.number);
        EXPECT_EQ(numbers, c.numbers) << c.what;
    }
    const std::vector<ChannelRow> rows = BouquetRows(d, ChannelFilter());
    // `hidden` is the zero-based line index, so the first channel after the group line gets 1.
    EXPECT_EQ(rows[0].hidden, 1); // the line id
    EXPECT_EQ(TypeImageOf(rows[1].type), ImageRadio);
    EXPECT_EQ(CaImageOf(rows[0].caNumber), ImageCaFree);
    // Sky Sport's CA field "D05" is read as hexadecimal, and that value, like 4711, is above the
    // slot numbers, so it shows the CA-system image.
    EXPECT_EQ(CaImageOf(rows[4].caNumber), ImageCaSystem) << "D05";
    EXPECT_EQ(CaImageOf(4711), ImageCaSystem);
}

TEST(ChannelViews, SortColumns)
{
    ChannelDocument d;
    d.LoadBytes(fixture);
    std::vector<ChannelRow> rows = BouquetRows(d, ChannelFilter());
    const auto numbers = [&] {
        std::vector<int> n;
        for (const ChannelRow &r : rows)
            n.push_back(r.number);
        return n;
    };
    SortChannelRows(rows, 1);
    EXPECT_EQ(rows.front().name, "ARD Daten");
    EXPECT_EQ(rows.back().name, "ZDF");
    SortChannelRows(rows, 2); // provider, then source, name, number
    // Example: the ARD rows share source S19.2E and sort by name (ARD Daten 102, Bayern 3 2, Das
    // Erste 1, Neo 103), then come Sky 100 and 101, and ZDFvision's 3 comes last.
    EXPECT_EQ(numbers(), (std::vector<int>{102, 2, 1, 103, 100, 101, 3}));
    SortChannelRows(rows, 3); // source first
    EXPECT_EQ(rows.front().source, "S13E");
    SortChannelRows(rows, 0);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 100, 101, 102, 103}));
    // An unknown column leaves the row order exactly as it was.
    SortChannelRows(rows, 9); // other columns: order kept
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 100, 101, 102, 103}));
}

TEST(ChannelViews, SearchWalksForwardWithoutWrapping)
{
    const QStringList names = {"Das Erste ARD", "ZDF", "ard-Daten", "Sky"};
    // The search starts after the given index, matches case-insensitively anywhere in the name,
    // and returns -1 past the end or for empty text.
    EXPECT_EQ(FindNextChannelRow(names, -1, "ard"), 0);
    EXPECT_EQ(FindNextChannelRow(names, 0, "ARD"), 2);
    EXPECT_EQ(FindNextChannelRow(names, 2, "ard"), -1);
    EXPECT_EQ(FindNextChannelRow(names, -1, ""), -1);
    EXPECT_EQ(FindNextChannelRow(names, 3, "sky"), -1);
}

TEST(ChannelViews, OtherListRowsAreLineNumbered)
{
    // Group, empty and blank-only lines yield no row.
    const QList<QByteArray> lines = {":G", "", "A;P:1:h:S19.2E:1:1:1:0:0:1:1:1:0", "  ", "B;Q:1:h:S13E:1:0:5:0:0:1:1:1:0"};
    const std::vector<ChannelRow> rows = LineRows(lines);
    ASSERT_EQ(rows.size(), 2u);
    // `number` is the one-based line number, while `hidden` is the zero-based index of the same
    // line.
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[0].hidden, 2);
    // VPID 0 with APID 5 makes the second line radio.
    EXPECT_EQ(rows[1].type, ChannelRadio);
}

TEST(Utf8Text, DecodeAndEncodeWithoutLoss)
{
    const QByteArray koeln("K\xc3\xb6ln");
    // Valid UTF-8 is decoded as such; the true flag encodes it back to the same bytes.
    EXPECT_EQ(DecodeUtf8Text(koeln), QString::fromUtf8("Köln"));
    EXPECT_EQ(EncodeUtf8Text(DecodeUtf8Text(koeln), true).value(), koeln);
    // Latin-1 bytes and broken sequences survive as Latin-1 letters.
    const QByteArray latin("K\xf6ln \xc3", 6);
    // A single broken sequence makes the whole text decode as Latin-1, and encoding with false
    // restores the exact bytes.
    EXPECT_EQ(DecodeUtf8Text(latin), QString::fromLatin1(latin));
    EXPECT_EQ(EncodeUtf8Text(DecodeUtf8Text(latin), false).value(), latin);
    EXPECT_EQ(DecodeUtf8Text("\xc2\xb0"), QString::fromUtf8("°"));
    EXPECT_EQ(DecodeUtf8Text(""), "");
    // Without the UTF-8 flag, a character outside Latin-1 cannot be encoded, so no value is
    // returned.
    EXPECT_FALSE(EncodeUtf8Text(QString::fromUtf8("€"), false).has_value());
    EXPECT_EQ(EncodeUtf8Text(QString::fromUtf8("€"), true).value(), QByteArray("\xe2\x82\xac"));
}

} // namespace
