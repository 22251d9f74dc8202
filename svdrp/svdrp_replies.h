#pragma once
// Plain readers for the SVDRP replies that the guide, the timer list and the
// viewer share. They take the lines as the worker thread delivers them
// (already decoded, CR LF removed) and never fail: what does not fit the
// format is skipped or reported as absent.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One reply line: a three-digit code, '-' when more lines follow (a blank on
// the last one), then the text from the 5th character.
struct SvdrpReplyLine
{
    int code = 0;
    bool continued = false;
    QString text;
};

// nullopt for a line without a three-digit code (such as "#END").
std::optional<SvdrpReplyLine> ParseSvdrpReplyLine(QStringView line);

// The text of a reply line from its 5th character on ("" when shorter).
QString SvdrpReplyText(const QString &line);

// One LSTC line: 250-<number> <channels.conf line>.
struct SvdrpChannelLine
{
    int number = 0;
    QString channelsConfLine; // the text after the number and its blank
    QStringList fields;       // channelsConfLine split at ':'
    QString nameField;        // field 0 as it stands: <name>,<short name>;<provider>
    QString name;             // before the first ',' and ';', with '|' read as ':'
    QString shortName;        // after the first ',' (before ';')
    QString provider;         // after the first ';'
    QString source;           // field 3, e.g. S19.2E
    int sid = 0, nid = 0, tid = 0, rid = 0;

    // <source>-<NID>-<TID>-<SID>, VDR's channel ID without the RID.
    QString channelId() const;
};

// nullopt when the text after the code has no leading channel number (an
// error line, "#END").
std::optional<SvdrpChannelLine> ParseLstcLine(const QString &line);

// LSTE: blocks of 215-C (channel), 215-E (event), T, S, D, V lines.
struct SvdrpEpgEvent
{
    quint32 eventId = 0;
    qint64 start = 0;    // seconds since 1970-01-01 UTC
    qint64 duration = 0; // seconds
    QString title;       // 'T'
    QString shortText;   // 'S'
    QString description; // 'D' as sent ('|' stands for a line break)
    bool hasVps = false; // a 'V' line was present
};

struct SvdrpEpgChannel
{
    QString channelId;   // <source>-<NID>-<TID>-<SID>; empty for events before any 'C'
    QString source;      // the channel ID before its first '-'
    QString channelName; // the text after the channel ID
    QVector<SvdrpEpgEvent> events;
};

// Reads the lines while their 4th character is '-'; the closing line (blank
// as 4th character) ends the reply. Other type letters are skipped, and T, S,
// D, V lines before a channel's first 'E' belong to no event.
QVector<SvdrpEpgChannel> ParseLsteReply(const QStringList &lines);

// LSTT: 250-<id> <flags>:<channel>:<day>:<start>:<stop>:<priority>:<lifetime>:<file>:<aux>.
struct SvdrpTimerLine
{
    int id = 0;
    int flags = 0;
    int channel = 0;
    QString day;      // as received
    QDate date;       // valid for a single date YYYY-MM-DD
    QString weekdays; // 7 characters Monday..Sunday, '-' for a day off; empty for a date
    QDate firstDay;   // the date after '@' of a repeating timer, when given
    int start = 0;    // HHMM
    int stop = 0;     // HHMM
    int priority = 0;
    int lifetime = 0;
    QString file;     // the title, as sent ('|' stands for ':')
    QString aux;
    int fieldCount = 0; // fields present after the id (9 for a complete line)

    bool active() const { return flags > 0; }
    bool isWeekly() const { return !weekdays.isEmpty(); }
};

// nullopt for a line whose code is not 250 or that has no timer id.
std::optional<SvdrpTimerLine> ParseLsttLine(const QString &line);
// Every 250 line of the reply; an error reply gives no timers.
QVector<SvdrpTimerLine> ParseLsttReply(const QStringList &lines);

// CHAN: 250 <number> <channel name>. `number` is 0 when the text after the
// code does not begin with a number (an error reply: no channel).
struct SvdrpChanReply
{
    int number = 0;
    QString name;
    QString text; // the text after the code, unchanged
};

SvdrpChanReply ParseChanReply(const QString &line);

// Event times as the windows show them: the local day in the locale's short
// date format and the local time of day.
struct EpochTexts
{
    QString date; // the day in the short date format of the locale in use
    QString time; // "HH:mm", 24 hours
};

// Seconds since 1970 (UTC) as local date and time texts.
EpochTexts FormatEpochTime(qint64 secondsSinceEpoch);
EpochTexts FormatDateTime(const QDateTime &at);
