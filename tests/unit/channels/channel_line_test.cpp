/*
 * Checks the channel-line parser and composer. Each table case splits a colon-separated line into
 * a CHANNEL_ENTRY, compares name, provider, frequency, the derived key, type, CA number and rid,
 * and then composes the entry back. Fields are stored as written, so parsing and composing return
 * the same bytes, except that a missing provider separator gets added. Further tests cover number
 * reading, polarisation letters, group lines, and short or junk input.
 */
#include "kzv/channels/channel_line.h"

#include <gtest/gtest.h>

namespace {

// One parse case; `what` names the case and also becomes its test name.
struct LineCase
{
    const char *what;
    QByteArray line;
    QByteArray name, provider, frequency, key;
    int type;
    int caNumber;
    QByteArray rid;
    QByteArray composed; // empty: the line itself
};

class ParseLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ParseLine, FieldsKeyTypeAndCompose)
{
    const LineCase &c = GetParam();
    CHANNEL_ENTRY e;
    // Every case in the table is expected to parse with result 0.
    EXPECT_EQ(ParseChannelLine(c.line, e), 0);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.provider, c.provider);
    EXPECT_EQ(e.frequency, c.frequency);
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.caNumber, c.caNumber);
    EXPECT_EQ(e.rid, c.rid);
    EXPECT_EQ(ComposeChannelLine(e), c.composed.isEmpty() ? c.line : c.composed);
}

// The key is type:source:frequency:VPID, with numbers normalised. A line with VPID 0 is radio
// (type 1). A line whose APID is 0 is other (type 2), and its key also carries the APID, as in
// "2:S19.2E:11836:33:0". CA "D05,1702" yields 0xD05, while the digits-only "1702" yields 1702. The
// rid comes from the fourteenth field, and anything after that field is kept on compose.
const LineCase lineCases[] = {
    {"tv", "Das Erste;ARD:11836:hC34:S19.2E:27500:101:102=deu:104:0:28106:1:1101:0", "Das Erste", "ARD", "11836",
     "0:S19.2E:11836:101", 0, 0, "0", {}},
    {"radio", "Bayern 3;BR:11836:hC34:S19.2E:27500:0:3011:0:0:28005:1:1101:0", "Bayern 3", "BR", "11836",
     "1:S19.2E:11836:3011", 1, 0, "0", {}},
    {"other (APID 0)", "Data;X:11836:hC34:S19.2E:27500:33:0:0:0:28005:1:1101:0", "Data", "X", "11836",
     "2:S19.2E:11836:33:0", 2, 0, "0", {}},
    {"short name", "Name,Short;Prov:12544:hC56:S19.2E:22000:255:256:32:0:17500:1:1107:0", "Name,Short", "Prov",
     "12544", "0:S19.2E:12544:255", 0, 0, "0", {}},
    {"no provider", "Name:12544:hC56:S19.2E:22000:255:256:32:0:17500:1:1107:0", "Name", "", "12544",
     "0:S19.2E:12544:255", 0, 0, "0", "Name;:12544:hC56:S19.2E:22000:255:256:32:0:17500:1:1107:0"},
    // Fields are kept as written; the key uses their number values.
    {"VPID with extras", "ZDF;ZDF:11953:hC34:S19.2E:27500:160+20:161=deu,162=2ch;165=deu:170:0:28006:1:1079:0",
     "ZDF", "ZDF", "11953", "0:S19.2E:11953:160", 0, 0, "0", {}},
    {"VPID with stream type", "HD;P:11361:HC23M5O35S1:S19.2E:22000:5101=27:5102=deu@3:5104:0:10301:1:1019:0", "HD",
     "P", "11361", "0:S19.2E:11361:5101", 0, 0, "0", {}},
    {"hexadecimal CA", "Pay;Sky:11797:H:S19.2E:27500:255:256:32:D05,1702:17:133:2:0", "Pay", "Sky", "11797",
     "0:S19.2E:11797:255", 0, 0xD05, "0", {}},
    {"CA system in decimal digits", "Pay;Sky:11797:H:S19.2E:27500:255:256:32:1702:17:133:2:0", "Pay", "Sky",
     "11797", "0:S19.2E:11797:255", 0, 1702, "0", {}},
    {"cable", "ZDF;ZDFvision:346000:C0M256:C:6900:110:120=deu:130:0:28006:0:0:0", "ZDF", "ZDFvision", "346000",
     "0:C:346000:110", 0, 0, "0", {}},
    {"terrestrial", "Das Erste;ARD:506000:B8C23D12M16T8G4Y0:T:27500:401:402=deu:404:0:160:8468:769:0", "Das Erste",
     "ARD", "506000", "0:T:506000:401", 0, 0, "0", {}},
    {"CAM slot", "Film;Sky:11797:hC34:S19.2E:27500:511:512:32:2:10:133:2:0", "Film", "Sky", "11797",
     "0:S19.2E:11797:511", 0, 2, "0", {}},
    {"fourteenth field", "A;B:11836:hC34:S19.2E:27500:101:102:104:0:28106:1:1101:7:extra", "A", "B", "11836",
     "0:S19.2E:11836:101", 0, 0, "7", {}},
    {"hash in name", "Sky#1;Prov:11836:hC34:S19.2E:27500:101:102:104:0:28106:1:1101:0", "Sky#1", "Prov", "11836",
     "0:S19.2E:11836:101", 0, 0, "0", {}},
    {"leading zeros kept, key normalised", "A;B:011836:hC34:S19.2E:27500:0101:102:104:0:28106:1:1101:0", "A", "B",
     "011836", "0:S19.2E:11836:101", 0, 0, "0", {}},
};

// GoogleTest allows only letters, digits and underscores in parameter names, so every other
// character of `what` becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Lines, ParseLine, ::testing::ValuesIn(lineCases),
                         [](const auto &info) {
                             std::string n;
                             for (char ch : std::string(info.param.what))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

TEST(ChannelLine, EditingOneFieldKeepsTheOthersAsWritten)
{
    const QByteArray line = "HD;P:11361:HC23M5O35S1:S19.2E:22000:5101=27:5102=deu@3:5104:D05:10301:1:1019:0";
    CHANNEL_ENTRY e;
    ParseChannelLine(line, e);
    e.provider = "Other";
    // Only the provider changes; the stream-type suffixes and the hexadecimal CA field stay byte
    // for byte.
    EXPECT_EQ(ComposeChannelLine(e), "HD;Other:11361:HC23M5O35S1:S19.2E:22000:5101=27:5102=deu@3:5104:D05:10301:1:1019:0");
    // The lowercase-free parameters "HC23M5O35S1" still give an upper-case 'H'.
    EXPECT_EQ(PolarisationOf(e.parameters), 'H');
}

TEST(ChannelLine, ShortAndJunkLinesParseWithoutHarm)
{
    CHANNEL_ENTRY e;
    ParseChannelLine("Only;Name:11836:hC34", e);
    // The line ends after the parameters, so only three fields are counted and the source stays
    // empty.
    EXPECT_EQ(e.fieldCount, 3);
    EXPECT_EQ(e.name, "Only");
    EXPECT_TRUE(e.source.isEmpty());
    // Missing PID, CA and number fields are written as 0 when such a line is composed.
    EXPECT_EQ(ComposeChannelLine(e), "Only;Name:11836:hC34::0:0:0:0:0:0:0:0:0");

    // The explicit size keeps the embedded zero byte from ending the array early.
    const QByteArray junk("\x00\xff\x01:::\xc3\x28:#", 9);
    ParseChannelLine(junk, e);
    EXPECT_EQ(e.fieldCount, 5);
    // The junk still yields a field count and leaves caNumber at 0 instead of failing.
    EXPECT_EQ(e.caNumber, 0);
}

TEST(ChannelLine, NumberRules)
{
    const struct
    {
        QByteArray text;
        int value;
    } cases[] = {{"160+20", 160}, {"0101", 101}, {"", 0}, {"  42x", 42}, {"-7", -7}, {"D05", 0},
                 {"99999999999", 2147483647}};
    for (const auto &c : cases) {
        EXPECT_EQ(NumberValue(c.text), c.value) << c.text.constData();
        EXPECT_EQ(NumberText(c.text), QByteArray::number(c.value)) << c.text.constData();
    }
}

TEST(ChannelLine, PolarisationEitherCase)
{
    // An h or v in either case gives the upper-case letter; parameters without either give 0.
    EXPECT_EQ(PolarisationOf("hC34"), 'H');
    EXPECT_EQ(PolarisationOf("VC23M5O35S1"), 'V');
    EXPECT_EQ(PolarisationOf("C0M256"), 0);
    EXPECT_EQ(PolarisationOf(""), 0);
}

TEST(ChannelLine, GroupLines)
{
    EXPECT_TRUE(IsGroupLine(":Favoriten"));
    // Leading blanks before the colon still make a group line, and the "@201" number stays in the
    // text.
    EXPECT_TRUE(IsGroupLine("  :@201 Sport"));
    EXPECT_FALSE(IsGroupLine("Das Erste;ARD:11836"));
    EXPECT_FALSE(IsGroupLine("   "));
}

} // namespace
