/*
 * Turns lines of a Unix-style long directory listing into entries and display rows.
 * ParseListingLine reads the kind, permissions, size, date and name at fixed offsets, and drops
 * any line that cannot name a single entry of the folder. MakeListingRow formats an entry for the
 * list, ListFTPCompare orders the rows, and RemoteFileSize reads a size back from a row's text.
 */
#include "kzv/remote/listing.h"

#include "platform/box_names.h"
#include "platform/text_helpers.h"

namespace {
constexpr int MaxLineChars = 511;
constexpr int MinLineChars = 52;
constexpr int SizeColumn = 32;
constexpr int DateChars = 12;
constexpr QByteArrayView Arrow = " -> ";
} // namespace

// Each rwx triple becomes one decimal digit (r=4, w=2, x/s/t=1), and the digits are stacked in
// base ten, so "-rw-r-xr--" gives 654. Characters past the end of the line count as 0.
int PermissionDigits(const QByteArray &line)
{
    int mode = 0;
    for (int triple = 0; triple < 3; ++triple) {
        int digit = 0;
        for (int i = 1 + triple * 3; i < 4 + triple * 3 && i < line.size(); ++i) {
            switch (line[i]) {
            case 'r': digit += 4; break;
            case 'w': digit += 2; break;
            case 'x':
            case 's':
            case 't': digit += 1; break;
            default: break;
            }
        }
        mode = mode * 10 + digit;
    }
    return mode;
}

QByteArray NameBeforeArrow(const QByteArray &name)
{
    const int arrow = name.indexOf(Arrow);
    return arrow < 0 ? name : name.left(arrow);
}

std::optional<ListingEntry> ParseListingLine(const QByteArray &line, bool showHiddenFiles)
{
    const QByteArray work = line.left(MaxLineChars);
    if (work.size() < MinLineChars)
        return std::nullopt;

    // Size digits are searched from index 32 after any spaces. The date is the 12 characters that
    // start one past the digits, and the name starts 14 past the digits' end. For example, digits
    // ending at index 40 give the date 41..52 and the name from 54.
    int i = SizeColumn;
    while (i < work.size() && work[i] == ' ')
        ++i;
    const int digits = i;
    while (i < work.size() && work[i] >= '0' && work[i] <= '9')
        ++i;

    ListingEntry entry;
    entry.Size = i > digits ? work.mid(digits, i - digits).toDouble() : 0;
    entry.DateText = work.mid(i + 1, DateChars);
    entry.Name = i + 14 < work.size() ? work.mid(i + 14) : QByteArray();
    entry.Kind = work[0] == 'd' ? ListingFolder : work[0] == 'l' ? ListingLink : ListingFile;
    entry.Mode = PermissionDigits(work);

    if (entry.Name == ".")
        return std::nullopt;
    // ".." is kept even when hidden files are not shown.
    if (entry.Name.startsWith('.') && !entry.Name.startsWith("..") && !showHiddenFiles)
        return std::nullopt;
    // A row must name one entry of this folder, or requests on it would act
    // elsewhere.
    const QByteArray own = entry.Kind == ListingLink ? NameBeforeArrow(entry.Name) : entry.Name;
    if (own.isEmpty() || own.contains('/'))
        return std::nullopt;
    return entry;
}

QString FormatListingDate(const QByteArray &dateText, int currentYear)
{
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // Months are matched by their three-letter prefix; an unknown month counts as January.
    const QByteArray text = dateText.toLower();
    int month = 1;
    for (int m = 0; m < 12; ++m) {
        if (text.startsWith(months[m])) {
            month = m + 1;
            break;
        }
    }
    const int day = LeadingDigits(text.mid(4));
    const QByteArray rest = text.mid(7);
    int year;
    QString time = QStringLiteral("00:00");
    // A colon in the text from index 7 on means "hh:mm" in the current year; otherwise that text
    // is the year, raised to 1970 when lower. Day 5, month 1, year 2024 and time 12:34 give
    // "05.01.2024 12:34".
    if (rest.contains(':')) {
        year = currentYear;
        time = QString::fromLatin1(rest.trimmed());
    } else {
        year = LeadingDigits(rest);
    }
    if (year < 1970)
        year = 1970;
    return QString::asprintf("%02i.%02i.%04i ", day, month, year) + time;
}

double SizeTextToNumber(const QString &text)
{
    QString digits;
    // Only the digits of the first 80 characters are kept, so locale separators vanish:
    // "1.234.567" gives 1234567, and "DIR" gives 0.
    for (QChar c : text.left(80))
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits.isEmpty() ? 0 : digits.toDouble();
}

ListingRow MakeListingRow(const ListingEntry &entry, int currentYear, const QLocale &locale)
{
    ListingRow row;
    row.Name = entry.Name;
    row.Caption = DecodeBoxText(entry.Name);
    row.ImageIndex = entry.Kind;
    // Folders and links show "DIR"; file sizes are whole numbers with the locale's grouping.
    row.SizeText = entry.Kind == ListingFile ? locale.toString(entry.Size, 'f', 0) : QStringLiteral("DIR");
    row.DateText = FormatListingDate(entry.DateText, currentYear);
    row.AttrText = QString::number(entry.Mode);
    return row;
}

int ListFTPCompare(const ListingRow &a, const ListingRow &b)
{
    // Rows sort by kind first, then by caption without regard to case.
    if (a.ImageIndex != b.ImageIndex)
        return a.ImageIndex < b.ImageIndex ? -1 : 1;
    return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive);
}

qint64 RemoteFileSize(const QList<ListingRow> &rows, const QString &name, double *size)
{
    const QString wanted = name.toLower();
    for (const ListingRow &row : rows) {
        // ".." is never matched. The first caption that equals the name ignoring case wins, and -1
        // means no match; a folder's "DIR" yields 0.
        if (row.Caption == QLatin1String(".."))
            continue;
        if (row.Caption.toLower() == wanted) {
            const double value = SizeTextToNumber(row.SizeText);
            if (size)
                *size = value;
            return qint64(value);
        }
    }
    return -1;
}
