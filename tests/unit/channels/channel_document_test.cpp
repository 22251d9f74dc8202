/*
 * Tests ChannelDocument: loading from bytes and files, channel numbering with ":@n" group jumps
 * and RenumberChannels, group ranges and selection, the id and key index through edits, byte-exact
 * saving, and loading bad input. The helpers build channel lines whose PIDs are derived from a
 * service id, and collect the numbers of non-group lines.
 */
#include "kzv/channels/channel_document.h"

#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The field after 27500 is 100+sid and the next one is 200+sid; for "A" (sid 1) the tests expect
// the key "0:S19.2E:11836:101", ending in that first field.
QByteArray channel(const QByteArray &name, int sid)
{
    return name + ";Prov:11836:hC34:S19.2E:27500:" + QByteArray::number(100 + sid) + ":" +
           QByteArray::number(200 + sid) + ":0:0:" + QByteArray::number(sid) + ":1:1101:0";
}

std::vector<int> channelNumbers(const ChannelDocument &d)
{
    std::vector<int> numbers;
    // Group lines carry no number; each channel's number is looked up through its line id in the
    // index.
    for (int k = 0; k < d.LineCount(); ++k) {
        if (!d.IsGroupAt(k))
            numbers.push_back(d.IndexOf(d.LineId(k))->channelNumber);
    }
    return numbers;
}

// Every line ends in '\n', the last one too, which matches what ToBytes produces.
QByteArray listOf(std::initializer_list<QByteArray> lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + '\n';
    return out;
}

struct NumberingCase
{
    const char *what;
    QByteArray list;
    std::vector<int> numbers;
    QByteArray afterRenumber; // the file after RenumberChannels
};

class Numbering : public ::testing::TestWithParam<NumberingCase>
{
};

TEST_P(Numbering, NumbersOnLoadAndRenumberRewritesRaisedGroups)
{
    const NumberingCase &c = GetParam();
    ChannelDocument d;
    d.LoadBytes(c.list);
    EXPECT_EQ(channelNumbers(d), c.numbers);
    // Loading never rewrites a line.
    EXPECT_EQ(d.ToBytes(), c.list);
    d.RenumberChannels();
    EXPECT_EQ(channelNumbers(d), c.numbers);
    EXPECT_EQ(d.ToBytes(), c.afterRenumber);
    // The rewritten list numbers the same way when read again.
    ChannelDocument again;
    again.LoadBytes(d.ToBytes());
    EXPECT_EQ(channelNumbers(again), c.numbers);
}

const QByteArray a = channel("A", 1), b = channel("B", 2), c3 = channel("C", 3), d4 = channel("D", 4);

// The expected results show that a jump below the next running number is raised in steps of ten
// until it reaches it. Next is 4, so 1 becomes 11; next is 5, so 3 becomes 13. RenumberChannels
// writes the raised value into the group line. Jumps at or above the running number stay as
// written, and both "@0" and "@" without digits give number 0.
const NumberingCase numberingCases[] = {
    {"jump below running number", listOf({":Gruppe A", a, b, c3, ":@1 Gruppe B", d4}), {1, 2, 3, 11},
     listOf({":Gruppe A", a, b, c3, ":@11 Gruppe B", d4})},
    {"jump above", listOf({":Gruppe A", a, b, c3, ":@100 Sport", d4}), {1, 2, 3, 100},
     listOf({":Gruppe A", a, b, c3, ":@100 Sport", d4})},
    {"zero restarts", listOf({":Gruppe A", a, b, c3, ":@0 Rest", d4}), {1, 2, 3, 0},
     listOf({":Gruppe A", a, b, c3, ":@0 Rest", d4})},
    {"no digits", listOf({":Gruppe A", a, b, c3, ":@Rest", d4}), {1, 2, 3, 0},
     listOf({":Gruppe A", a, b, c3, ":@Rest", d4})},
    {"jump to the running number", listOf({a, b, c3, ":@4 X", d4}), {1, 2, 3, 4}, listOf({a, b, c3, ":@4 X", d4})},
    {"raised in steps of ten", listOf({a, b, c3, d4, ":@3 X", a}), {1, 2, 3, 4, 13},
     listOf({a, b, c3, d4, ":@13 X", a})},
    {"group without name", listOf({a, b, ":@1", c3}), {1, 2, 11}, listOf({a, b, ":@11", c3})},
    {"no groups", listOf({a, b}), {1, 2}, listOf({a, b})},
};

// gtest parameter names allow only letters, digits and '_', so "jump below running number" becomes
// "jump_below_running_number".
INSTANTIATE_TEST_SUITE_P(Groups, Numbering, ::testing::ValuesIn(numberingCases), [](const auto &info) {
    std::string n;
    for (char ch : std::string(info.param.what))
        n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST(ChannelDocument, LoadDropsEmptyLinesKeepsTextAndIndexesIds)
{
    // Mixes CRLF, a lone CR, LF, whitespace-only lines and a last line without a break. The checks
    // show that a lone CR also splits lines, blank lines are dropped, and kept lines keep their
    // spaces. ToBytes writes '\n' after every line, and the group name is trimmed.
    const QByteArray raw = "  :Favoriten \r\n\r\n" + a + "  \n   \n\r" + b + "\r" + c3;
    ChannelDocument d;
    d.LoadBytes(raw);
    ASSERT_EQ(d.LineCount(), 4);
    EXPECT_EQ(d.LineText(0), "  :Favoriten ");
    EXPECT_EQ(d.LineText(1), a + "  ");
    EXPECT_EQ(d.ToBytes(), "  :Favoriten \n" + a + "  \n" + b + "\n" + c3 + "\n");
    EXPECT_EQ(d.GroupNames(), QList<QByteArray>{"Favoriten"});
    // Ids follow the load order, so each id equals its line position.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d.LineId(k), k);
        EXPECT_EQ(d.ChannelIndex()[k].linePosition, k);
    }
    // A group line has an empty key.
    EXPECT_TRUE(d.ChannelIndex()[0].key.isEmpty());
    EXPECT_EQ(d.ChannelIndex()[1].key, "0:S19.2E:11836:101");

    CHANNEL_ENTRY e;
    EXPECT_EQ(d.ParseChannelLine(2, e), 2);
    EXPECT_EQ(e.channelNumber, 2);
    EXPECT_EQ(e.name, "B");
}

TEST(ChannelDocument, ProvidersSortedAndSourcesInListOrder)
{
    ChannelDocument d;
    d.LoadBytes(listOf({"X;zdf:1:h:S19.2E:1:1:1:0:0:1:1:1:0", "Y;ARD:1:h:S13E:1:2:1:0:0:1:1:1:0",
                        "Z;ARD:1:h:S19.2E:1:3:1:0:0:1:1:1:0", "W;:1:h:S19.2E:1:4:1:0:0:1:1:1:0"}));
    // Providers are deduplicated and sorted bytewise, so the empty provider comes first and "ARD"
    // comes before "zdf". Sources keep the order in which they first appear.
    EXPECT_EQ(d.Providers(), (QList<QByteArray>{"", "ARD", "zdf"}));
    EXPECT_EQ(d.Sources(), (QList<QByteArray>{"S19.2E", "S13E"}));
}

TEST(ChannelDocument, GroupLineRangeAndSelection)
{
    ChannelDocument d;
    d.LoadBytes(listOf({":G0", a, b, ":G1", ":@20 G2", c3, d4}));
    int first = -5, last = -5;
    // The return value is the group line, and first/last bound its channel lines; for the empty
    // group G1 both equal the group line, 3.
    EXPECT_EQ(d.GroupLineRange(0, &first, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(d.GroupLineRange(1, &first, &last), 3); // empty group
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(d.GroupLineRange(2, &first, &last), 4);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 6);
    first = last = -5;
    // An unknown group returns the line count, 7, and leaves first and last untouched.
    EXPECT_EQ(d.GroupLineRange(3, &first, &last), 7); // not found: line count
    EXPECT_EQ(first, -5);
    EXPECT_EQ(d.GroupCount(), 3);

    GroupSelection s = d.SelectGroup(2);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.firstLine, 5);
    EXPECT_EQ(s.lastLine, 6);
    // Numbers come from the ":@20" jump, so C and D are 20 and 21.
    EXPECT_EQ(s.firstNumber, 20);
    EXPECT_EQ(s.lastNumber, 21);
    ASSERT_EQ(s.channels.size(), 2u);
    EXPECT_EQ(s.channels[1].entry.name, "D");
    s = d.SelectGroup(1);
    EXPECT_TRUE(s.found);
    EXPECT_TRUE(s.channels.empty());
    EXPECT_EQ(s.lastLine, 3);
    EXPECT_FALSE(d.SelectGroup(5).found);

    ChannelDocument flat;
    flat.LoadBytes(listOf({a, b}));
    EXPECT_EQ(flat.GroupCount(), 0);
    // With no groups, GroupLineRange(0) returns the line count, 2.
    EXPECT_EQ(flat.GroupLineRange(0), 2);
}

TEST(ChannelDocument, EditingKeepsIdsPositionsAndKeys)
{
    ChannelDocument d;
    d.LoadBytes(listOf({":G0", a, b, ":G1", c3}));
    const int id = d.InsertLine(2, d4);
    // Five lines were loaded with ids 0..4, so the inserted line gets 5; ids are not positions.
    EXPECT_EQ(id, 5);
    EXPECT_EQ(d.ChannelIndex()[id].linePosition, 2);
    EXPECT_EQ(d.ChannelIndex()[2].linePosition, 3); // b moved down
    d.RenumberChannels();
    // G1 has no jump, so numbering runs on across both groups: A, D, B, C become 1 to 4.
    EXPECT_EQ(channelNumbers(d), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(d.FindChannelByKey("0:S19.2E:11836:104"), 2);

    // A deleted line keeps its key with position -1 and never hides a live copy.
    d.DeleteLine(2);
    // After deletion the index entry stays with position -1, and the key search skips it, so the
    // appended copy is the one found.
    EXPECT_EQ(d.ChannelIndex()[id].linePosition, -1);
    EXPECT_EQ(d.FindChannelByKey("0:S19.2E:11836:104"), -1);
    d.AppendLine(d4);
    EXPECT_EQ(d.FindChannelByKey("0:S19.2E:11836:104"), d.LineCount() - 1);

    // Moving the second group in front of the first.
    int first = 0, last = 0;
    const int g1 = d.GroupLineRange(1, &first, &last);
    // Moves the group line and its channels, last - g1 + 1 lines in all, to the top.
    d.MoveLines(g1, last - g1 + 1, 0);
    d.RenumberChannels();
    EXPECT_EQ(d.GroupNames(), (QList<QByteArray>{"G1", "G0"}));
    for (int k = 0; k < d.LineCount(); ++k)
        EXPECT_EQ(d.ChannelIndex()[d.LineId(k)].linePosition, k);

    // A replaced line keeps its id; its key follows the new text.
    const int pos = d.FindChannelByKey("0:S19.2E:11836:101");
    const int oldId = d.LineId(pos);
    CHANNEL_ENTRY e;
    d.ParseChannelLine(pos, e);
    e.vpid = "777";
    // Changing vpid changes the key, because the expected key ends in that field.
    d.ReplaceLine(pos, ComposeChannelLine(e));
    EXPECT_EQ(d.LineId(pos), oldId);
    EXPECT_EQ(d.FindChannelByKey("0:S19.2E:11836:777"), pos);
}

TEST(ChannelDocument, SaveAndReloadIsByteIdenticalForUneditedLines)
{
    TempFolder dir;
    // Mixes well-formed channels with lines that do not parse. After one provider edit, all other
    // bytes must come back unchanged, and a second load and write must reproduce the same file.
    const QByteArray original = listOf({":Favoriten", "Das Erste;ARD:11836:hC34:S19.2E:27500:101:102=deu:104:0:28106:1:1101:0",
                                        "HD;P:11361:HC23M5O35S1:S19.2E:22000:5101=27:5102=deu@3:5104:D05:10301:1:1019:0",
                                        "ZDF;ZDFvision:346000:C0M256:C:6900:160+20:120=deu:130:0:28006:0:0:0",
                                        "Sky#1;Prov:11836:hC34:S19.2E:27500:101:102:104:0:28106:1:1101:0",
                                        "broken line without fields", "A:B:C:D:E:F:G:H:I:J:K:L:M:N:O"});
    const QString path = dir.write("channels.conf", original);
    ChannelDocument d;
    ASSERT_EQ(d.LoadFile(path), ChannelDocument::LoadResult::Loaded);
    // Edit one field of one line.
    CHANNEL_ENTRY e;
    d.ParseChannelLine(1, e);
    e.provider = "Das Erste HD";
    d.ReplaceLine(1, ComposeChannelLine(e));
    ASSERT_TRUE(d.WriteChannelFile(path));
    QByteArray expected = original;
    expected.replace(";ARD:", ";Das Erste HD:");
    EXPECT_EQ(dir.read("channels.conf"), expected);

    ChannelDocument again;
    again.LoadFile(path);
    ASSERT_TRUE(again.WriteChannelFile(path));
    EXPECT_EQ(dir.read("channels.conf"), expected);
}

TEST(ChannelDocument, MissingFileKeepsLinesWithoutPrefixingThemTwice)
{
    TempFolder dir;
    ChannelDocument d;
    d.LoadBytes(listOf({":G", a, b}));
    d.AppendLine(c3);
    d.DeleteLine(1);
    // A missing file returns Missing and keeps the lines in memory. The deleted line's entry is
    // dropped: ids are again 0..2 and the index holds 3 entries instead of 4.
    EXPECT_EQ(d.LoadFile(dir.file("gone.conf")), ChannelDocument::LoadResult::Missing);
    EXPECT_EQ(d.ToBytes(), listOf({":G", b, c3}));
    for (int k = 0; k < d.LineCount(); ++k)
        EXPECT_EQ(d.LineId(k), k);
    EXPECT_EQ(d.ChannelIndex().size(), 3u);
    ASSERT_TRUE(d.WriteChannelFile(dir.file("out.conf")));
    EXPECT_EQ(dir.read("out.conf"), listOf({":G", b, c3}));
}

TEST(ChannelDocument, FailedWriteIsReportedAndTouchesNothing)
{
    TempFolder dir;
    ChannelDocument d;
    d.LoadBytes(listOf({a}));
    QString error;
    // A path in a folder that does not exist fails and fills in the error text.
    EXPECT_FALSE(d.WriteChannelFile(dir.file("no/such/folder/x.conf"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder where the list should be: refused, the folder stays as it was.
    QDir(dir.path()).mkdir("channels.conf");
    dir.write("channels.conf/inside", "keep");
    EXPECT_FALSE(d.WriteChannelFile(dir.file("channels.conf")));
    EXPECT_EQ(dir.read("channels.conf/inside"), "keep");
    // No file is left beside the refused folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

TEST(ChannelDocument, BadInputLoadsWithoutHarm)
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 37 + 11) & 0xFF);
    QByteArray big;
    for (int i = 0; i < 50000; ++i)
        big += (i % 500 == 0 ? ":@" + QByteArray::number(i) + " G\r\n" : channel("C", i) + (i % 2 ? "\n" : "\r\n"));
    for (const QByteArray &bytes : {junk, big, QByteArray("\xff\xfe:\xc3\n::::::::::::::::::::\n#\n1#2#3\n")}) {
        ChannelDocument d;
        d.LoadBytes(bytes);
        d.RenumberChannels();
        for (int g = 0; g < d.GroupCount(); g += 97)
            d.SelectGroup(g);
        ChannelDocument again;
        again.LoadBytes(d.ToBytes());
        // Whatever was loaded, one write-and-reload round must give identical bytes.
        EXPECT_EQ(again.ToBytes(), d.ToBytes());
    }
    ChannelDocument d;
    d.LoadBytes(big);
    EXPECT_EQ(d.LineCount(), 50000);
    EXPECT_EQ(d.GroupCount(), 100);
}

} // namespace
