#pragma once
// The receiver's fixed-column `ls -l` listing: how one line becomes an entry
// and a row of the remote file list, how rows sort and how names are looked
// up in them. No widgets here, so the rules are tested on their own.
#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// Kind of an entry; for rows of the remote list it is also the image index.
// An index below ListingFile can be entered, ListingLink is a link.
enum ListingKind { ListingFolder = 0, ListingLink = 2, ListingFile = 4 };

// One parsed listing line.
struct ListingEntry
{
    QByteArray Name;     // raw bytes as listed; a link keeps " -> " and its target
    int Kind = ListingFile;
    double Size = 0;     // bytes
    QByteArray DateText; // the 12 date characters, for FormatListingDate
    int Mode = 0;        // permission digits, such as 755
};

// One row of the remote file list.
struct ListingRow
{
    QByteArray Name;  // raw bytes, what requests send
    QString Caption;  // Name as shown
    QString SizeText; // "DIR" or the byte count with thousands separators
    QString DateText; // FormatListingDate
    QString AttrText; // permission digits as decimal text
    int ImageIndex = ListingFile;
};

// The entry of one listing line, or nullopt for lines that give no row:
// shorter than 52 characters, ".", dot files unless `showHiddenFiles`,
// an empty name or a name that holds "/" (it could not be sent back).
std::optional<ListingEntry> ParseListingLine(const QByteArray &line, bool showHiddenFiles);

// Permission digits of a listing line (positions 1 to 9): owner × 100 +
// group × 10 + other, "r" 4, "w" 2, "x" 1. "s" and "t" stand for a set
// execute bit and count 1; "S" and "T" (execute bit clear) count nothing.
int PermissionDigits(const QByteArray &line);

// "dd.mm.yyyy hh:mm" of a listing date such as "Mar  5 07:30" or
// "Dec 31  2005"; a date with a time is of `currentYear`.
QString FormatListingDate(const QByteArray &dateText, int currentYear);

// The decimal digits among the first 80 characters, read as a number (0 when
// there is none): "1.234.567" -> 1234567, "DIR" -> 0.
double SizeTextToNumber(const QString &text);

// A link's name without " -> " and its target; other names unchanged.
QByteArray NameBeforeArrow(const QByteArray &name);

// The row of the remote list for an entry; sizes use `locale`'s separators.
ListingRow MakeListingRow(const ListingEntry &entry, int currentYear, const QLocale &locale = QLocale());

// Sort order of the remote list: folders, links, files; then by caption
// ignoring case. Negative, 0 or positive like strcmp.
int ListFTPCompare(const ListingRow &a, const ListingRow &b);

// Size of the first row other than ".." whose caption equals `name` ignoring
// case; folders and links give 0, a name that is not listed -1. Also stored
// in `size` when given. 64-bit, so recordings beyond 2 GB stay listed.
qint64 RemoteFileSize(const QList<ListingRow> &rows, const QString &name, double *size = nullptr);
