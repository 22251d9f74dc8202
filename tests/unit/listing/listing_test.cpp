/*
 * Tests the FTP directory listing. ParseListingLine reads one server line at fixed columns into
 * name, kind, size, mode and date text. FormatListingDate and SizeTextToNumber convert the texts,
 * and MakeListingRow builds the display row in a given locale. RemoteFileSize finds a file among
 * those rows, and ListFTPCompare orders them.
 */
#include "kzv/remote/listing.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A line in the server's fixed columns: owner and group 8 wide, size right
// aligned in 8, so the size run starts after position 32.
QByteArray Line(const char *perms, const char *size, const char *date, const QByteArray &name)
{
    // Permissions take 10 characters and the fixed part 24, so the 8-wide size covers offsets 34
    // to 41, the 12-character date covers 43 to 54, and the name starts at offset 56.
    return QByteArray(perms) + "    1 0        0        " + QByteArray(size).rightJustified(8) + ' ' + date + ' ' + name;
}

// One parse case: listed says whether an entry comes back, and name, kind, size and mode are
// checked only then. Mode is the octal rights written as a decimal number, so rw-r--r-- is 644.
struct LineCase
{
    const char *what;
    QByteArray line;
    bool showHidden;
    bool listed;
    QByteArray name;
    int kind;
    double size;
    int mode;
};

} // namespace

TEST(ParseListingLine, Table)
{
    // A line of 56 + 600 characters exceeds 511, so only the first 511 characters are kept and the
    // name is cut to 455.
    const QByteArray longName(600, 'n');
    // "." is dropped even when hidden names are shown, while ".." is always kept. Other dot names
    // appear only with showHidden, and a "/" in the name before a link arrow drops the line. An s
    // or t counts as execute while S and T do not.
    const LineCase cases[] = {
        {"file", Line("-rw-r--r--", "1234567", "Mar  5 07:30", "settings.conf"), false, true, "settings.conf", ListingFile, 1234567, 644},
        {"folder", Line("drwxr-xr-x", "4096", "Dec 31  2005", "media"), false, true, "media", ListingFolder, 4096, 755},
        {"link keeps arrow and target", Line("lrwxrwxrwx", "8", "Jan  1 00:00", "tmp -> /var/tmp"), false, true, "tmp -> /var/tmp", ListingLink, 8, 777},
        {"dot is dropped", Line("drwxr-xr-x", "4096", "Jan  1 00:00", "."), true, false, {}, 0, 0, 0},
        {"dot dot is kept", Line("drwxr-xr-x", "4096", "Jan  1 00:00", ".."), false, true, "..", ListingFolder, 4096, 755},
        {"dot file hidden", Line("-rw-------", "10", "Jan  1 00:00", ".profile"), false, false, {}, 0, 0, 0},
        {"dot file shown", Line("-rw-------", "10", "Jan  1 00:00", ".profile"), true, true, ".profile", ListingFile, 10, 600},
        {"two dots always", Line("-rw-r--r--", "10", "Jan  1 00:00", "..x"), false, true, "..x", ListingFile, 10, 644},
        {"blanks in the name stay", Line("-rw-r--r--", "5", "Jan  1 00:00", "my  film .ts"), false, true, "my  film .ts", ListingFile, 5, 644},
        {"slash in a name is dropped", Line("-rw-r--r--", "5", "Jan  1 00:00", "a/b"), false, false, {}, 0, 0, 0},
        {"slash in a link name is dropped", Line("lrwxrwxrwx", "5", "Jan  1 00:00", "a/b -> c"), false, false, {}, 0, 0, 0},
        {"empty name is dropped", Line("-rw-r--r--", "5", "Jan  1 00:00", ""), false, false, {}, 0, 0, 0},
        {"summary line", "total 48", true, false, {}, 0, 0, 0},
        {"51 characters", QByteArray(51, 'x'), true, false, {}, 0, 0, 0},
        {"setuid with execute", Line("-rwsr-xr-x", "5", "Jan  1 00:00", "su"), false, true, "su", ListingFile, 5, 755},
        {"setuid without execute", Line("-rwSr--r--", "5", "Jan  1 00:00", "odd"), false, true, "odd", ListingFile, 5, 644},
        {"setgid and sticky", Line("drwxrwsrwt", "5", "Jan  1 00:00", "tmp"), false, true, "tmp", ListingFolder, 5, 777},
        {"sticky without execute", Line("drwxrwxrwT", "5", "Jan  1 00:00", "t"), false, true, "t", ListingFolder, 5, 776},
        {"owner without rights", Line("----r--r--", "5", "Jan  1 00:00", "x"), false, true, "x", ListingFile, 5, 44},
        // Fixed positions, as the listing rule has it: a device's "81,   0"
        // gives size 81 and shifts date and name.
        {"device", "crw-rw----    1 0        44        81,   0 Jan 01 00:00 video0", false, true, "0:00 video0", ListingFile, 81, 660},
        // An owner name longer than its column moves position 32 into the
        // group name: no size, and the name starts early.
        {"long owner", "-rw-r--r--    1 averylongowner users        1234 Mar  5 07:30 file.txt", false, true, "34 Mar  5 07:30 file.txt", ListingFile, 0, 644},
        {"511 characters kept", Line("-rw-r--r--", "1", "Jan  1 00:00", longName), false, true, QByteArray(511 - 56, 'n'), ListingFile, 1, 644},
    };
    for (const LineCase &c : cases) {
        // SCOPED_TRACE names the failing case, since the rows share one loop.
        SCOPED_TRACE(c.what);
        const auto entry = ParseListingLine(c.line, c.showHidden);
        // ASSERT ends the test on a wrong listed flag, because the fields below would otherwise be
        // read from a missing entry.
        ASSERT_EQ(entry.has_value(), c.listed);
        if (!entry)
            continue;
        EXPECT_EQ(entry->Name, c.name);
        EXPECT_EQ(entry->Kind, c.kind);
        EXPECT_EQ(entry->Size, c.size);
        EXPECT_EQ(entry->Mode, c.mode);
    }
}

TEST(ParseListingLine, DateTextAndHugeSizes)
{
    // 5368709120 is above 32 bits and must come back whole; it is compared as a double.
    const auto entry = ParseListingLine(Line("-rw-r--r--", "5368709120", "Dec 31  2005", "rec.ts"), false);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->DateText, "Dec 31  2005");
    EXPECT_EQ(entry->Size, 5368709120.0);
}

// Dates without a year take the year passed in, 2026 here. Month names match in any case and an
// unknown one falls back to January. A year before 1970 gives 01.01.1970, and an empty text yields
// day 00.
TEST(FormatListingDate, Table)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Mar  5 07:30", "05.03.2026 07:30"},
        {"Dec 31  2005", "31.12.2005 00:00"},
        {"Jan  1  1969", "01.01.1970 00:00"},
        {"MAY 17 23:59", "17.05.2026 23:59"},
        {"Xyz 12  2010", "12.01.2010 00:00"},
        {"sep 30  2099", "30.09.2099 00:00"},
        {"", "00.01.1970 00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatListingDate(c.text, 2026), QString::fromLatin1(c.expected)) << c.text;
}

TEST(SizeTextToNumber, Table)
{
    // Commas, dots and no-break spaces are dropped as group separators, so size texts from all
    // three locales read back. Text without digits gives 0.
    EXPECT_EQ(SizeTextToNumber("1,234,567"), 1234567);
    EXPECT_EQ(SizeTextToNumber("1.234.567"), 1234567);
    EXPECT_EQ(SizeTextToNumber(QString::fromUtf8("5\u00a0368\u00a0709\u00a0120")), 5368709120.0);
    EXPECT_EQ(SizeTextToNumber("DIR"), 0);
    EXPECT_EQ(SizeTextToNumber(""), 0);
    // 79 letters plus "12" leave only the "1" inside the 80-character limit.
    EXPECT_EQ(SizeTextToNumber(QString(79, 'x') + "12"), 1) << "only the first 80 characters count";
}

namespace {
// Parses each line with hidden names shown, skips the lines the parser drops, and builds a row for
// year 2026 in the given locale.
QList<ListingRow> Rows(const QList<QByteArray> &lines, const QLocale &locale = QLocale(QLocale::English))
{
    QList<ListingRow> rows;
    for (const QByteArray &line : lines)
        if (const auto entry = ParseListingLine(line, true))
            rows.append(MakeListingRow(*entry, 2026, locale));
    return rows;
}
} // namespace

TEST(ListingRows, ColumnsAndLocale)
{
    const QList<QByteArray> lines = {
        Line("-rw-r--r--", "1234567", "Mar  5 07:30", "Setup.conf"),
        Line("drwxr-xr-x", "4096", "Dec 31  2005", "media"),
        Line("lrwxrwxrwx", "8", "Jan  1 00:00", "tmp -> /var/tmp"),
    };
    const auto english = Rows(lines);
    ASSERT_EQ(english.size(), 3);
    // SizeText uses the locale's group separator, folders and links show DIR instead of a size,
    // and AttrText is the mode.
    EXPECT_EQ(english[0].SizeText, "1,234,567");
    EXPECT_EQ(english[0].DateText, "05.03.2026 07:30");
    EXPECT_EQ(english[0].AttrText, "644");
    EXPECT_EQ(english[1].SizeText, "DIR");
    EXPECT_EQ(english[1].ImageIndex, ListingFolder);
    EXPECT_EQ(english[2].SizeText, "DIR");
    EXPECT_EQ(english[2].Caption, "tmp -> /var/tmp");
    EXPECT_EQ(english[2].AttrText, "777");
    EXPECT_EQ(Rows(lines, QLocale(QLocale::German))[0].SizeText, "1.234.567");
    // NameBeforeArrow cuts a link's " -> target" and leaves other names whole.
    EXPECT_EQ(NameBeforeArrow(english[2].Name), "tmp");
    EXPECT_EQ(NameBeforeArrow("plain"), "plain");
}

TEST(ListingRows, RemoteFileSize)
{
    // Run in three locales so the lookup gives the same numbers whatever group separator the size
    // texts use.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::German), QLocale(QLocale::French)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const auto rows = Rows({Line("drwxr-xr-x", "4096", "Jan  1 00:00", ".."),
                                Line("-rw-r--r--", "1234567", "Mar  5 07:30", "Setup.conf"),
                                Line("-rw-r--r--", "5368709120", "Mar  5 07:30", "big.ts"),
                                Line("-rw-r--r--", "0", "Mar  5 07:30", "vdr.standby"),
                                Line("drwxr-xr-x", "4096", "Jan  1 00:00", "media")},
                               locale);
        double size = -5;
        // Names match case-insensitively, and the optional pointer receives the size as well.
        EXPECT_EQ(RemoteFileSize(rows, "setup.CONF", &size), 1234567);
        EXPECT_EQ(size, 1234567.0);
        EXPECT_EQ(RemoteFileSize(rows, "big.ts"), 5368709120LL);
        EXPECT_EQ(RemoteFileSize(rows, "vdr.standby"), 0) << "an empty file is listed";
        // A folder returns 0, while an absent name and ".." return -1. A zero-length file also
        // returns 0, so only -1 means not found.
        EXPECT_EQ(RemoteFileSize(rows, "media"), 0);
        EXPECT_EQ(RemoteFileSize(rows, "absent"), -1);
        EXPECT_EQ(RemoteFileSize(rows, ".."), -1);
    }
}

TEST(ListingRows, SortOrder)
{
    auto rows = Rows({Line("-rw-r--r--", "1", "Jan  1 00:00", "b.txt"),
                      Line("lrwxrwxrwx", "1", "Jan  1 00:00", "Link -> x"),
                      Line("drwxr-xr-x", "1", "Jan  1 00:00", "etc"),
                      Line("-rw-r--r--", "1", "Jan  1 00:00", "A.txt"),
                      Line("drwxr-xr-x", "1", "Jan  1 00:00", ".."),
                      Line("drwxr-xr-x", "1", "Jan  1 00:00", "Bin")});
    // ListFTPCompare returns a negative, zero or positive value; the lambda turns it into the
    // less-than that std::sort needs.
    std::sort(rows.begin(), rows.end(), [](const ListingRow &a, const ListingRow &b) { return ListFTPCompare(a, b) < 0; });
    QStringList order;
    for (const auto &row : rows)
        order << row.Caption;
    // ".." comes first, then folders in case-insensitive order, then the link, then files in
    // case-insensitive order.
    EXPECT_EQ(order, QStringList({"..", "Bin", "etc", "Link -> x", "A.txt", "b.txt"}));
    // Comparing a row with itself gives 0, as the strict ordering std::sort relies on requires.
    EXPECT_EQ(ListFTPCompare(rows[4], rows[4]), 0);
}
