/*
 * Reads SVDRP reply lines into plain structures with small view-based helpers: a number reader
 * that skips leading blanks, a split at the first occurrence of a character, and a '|' to ':'
 * conversion. The parsers only slice text and count characters, so malformed input gives zeros,
 * empty texts or nullopt rather than errors.
 */
#include "svdrp/svdrp_replies.h"

#include "platform/text_helpers.h"

#include <QLocale>

namespace {

// Only ASCII '0' to '9'; QChar::isDigit would also accept digits of other scripts, which the
// arithmetic below could not convert.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The decimal number at the start of `text` (0 when none), and the rest after it.
qint64 takeNumber(QStringView &text)
{
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    qint64 value = 0;
    qsizetype i = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Past 2^52, further digits are still consumed but ignored, so a long digit run cannot
        // overflow qint64 and the value stays where it was.
        if (value < (qint64(1) << 52))
            value = value * 10 + (text[i].unicode() - '0');
        ++i;
    }
    // The caller's view moves past the digits, so consecutive calls read blank-separated numbers:
    // "7 3600 1800" gives 7, 3600 and 1800 in turn.
    text = text.mid(i);
    return value;
}

// The text before the first occurrence of `c`; `rest` gets what follows it
// (empty when `c` does not occur).
QStringView before(QStringView text, QChar c, QStringView *rest = nullptr)
{
    const qsizetype at = text.indexOf(c);
    if (rest)
        *rest = at < 0 ? QStringView() : text.mid(at + 1);
    return at < 0 ? text : text.left(at);
}

QString withColons(QStringView text)
{
    QString s = text.toString();
    s.replace(QLatin1Char('|'), QLatin1Char(':'));
    return s;
}

} // namespace

std::optional<SvdrpReplyLine> ParseSvdrpReplyLine(QStringView line)
{
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return std::nullopt;
    SvdrpReplyLine r;
    // For "215-C x" the code is 215, continued is true and text is "C x"; for "250" alone the text
    // is empty and continued is false.
    r.code = (line[0].unicode() - '0') * 100 + (line[1].unicode() - '0') * 10 + (line[2].unicode() - '0');
    r.continued = line.size() > 3 && line[3] == QLatin1Char('-');
    r.text = line.size() > 4 ? line.mid(4).toString() : QString();
    return r;
}

QString SvdrpReplyText(const QString &line)
{
    return line.mid(4);
}

QString SvdrpChannelLine::channelId() const
{
    return QStringLiteral("%1-%2-%3-%4").arg(source).arg(nid).arg(tid).arg(sid);
}

std::optional<SvdrpChannelLine> ParseLstcLine(const QString &line)
{
    const QString text = SvdrpReplyText(line);
    SvdrpChannelLine c;
    c.number = LeadingDigits(text);
    if (c.number <= 0)
        return std::nullopt;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    c.channelsConfLine = blank < 0 ? text : text.mid(blank + 1);
    c.fields = c.channelsConfLine.split(QLatin1Char(':'));
    c.nameField = c.fields.value(0);

    QStringView provider;
    // The order matters: ';' first splits off the provider, then ',' in the remainder splits off
    // the short name, so "News,N;Acme" gives name "News", short name "N", provider "Acme".
    const QStringView names = before(c.nameField, QLatin1Char(';'), &provider);
    QStringView shortName;
    const QStringView name = before(names, QLatin1Char(','), &shortName);
    c.name = withColons(name);
    c.shortName = withColons(shortName);
    c.provider = withColons(provider);
    c.source = c.fields.value(3);
    c.sid = LeadingDigits(c.fields.value(9));
    c.nid = LeadingDigits(c.fields.value(10));
    c.tid = LeadingDigits(c.fields.value(11));
    c.rid = LeadingDigits(c.fields.value(12));
    return c;
}

QVector<SvdrpEpgChannel> ParseLsteReply(const QStringList &lines)
{
    QVector<SvdrpEpgChannel> channels;
    SvdrpEpgEvent *event = nullptr; // the event that T, S, D and V lines belong to
    for (const QString &line : lines) {
        // The first line whose 4th character is not '-' (the closing line, or a line too short)
        // stops the walk; lines after it are never read.
        if (line.size() < 4 || line[3] != QLatin1Char('-'))
            break;
        if (line.size() < 5)
            continue;
        const QChar type = line[4];
        const QStringView text = line.size() > 6 ? QStringView(line).mid(6) : QStringView();
        switch (type.unicode()) {
        case 'C': {
            SvdrpEpgChannel channel;
            QStringView name;
            const QStringView id = before(text, QLatin1Char(' '), &name);
            channel.channelId = id.toString();
            channel.source = before(id, QLatin1Char('-')).toString();
            channel.channelName = name.toString();
            channels.append(std::move(channel));
            // Reset so that detail lines after a new 'C' but before its first 'E' do not land on
            // the previous channel's event.
            event = nullptr;
            break;
        }
        case 'E': {
            if (channels.isEmpty())
                channels.append(SvdrpEpgChannel());
            QStringView rest = text;
            SvdrpEpgEvent e;
            e.eventId = quint32(takeNumber(rest));
            e.start = takeNumber(rest);
            e.duration = takeNumber(rest);
            auto &events = channels.last().events;
            events.append(std::move(e));
            event = &events.last();
            break;
        }
        case 'T':
            if (event)
                event->title = text.toString();
            break;
        case 'S':
            if (event)
                event->shortText = text.toString();
            break;
        case 'D':
            if (event)
                event->description = text.toString();
            break;
        case 'V':
            if (event)
                event->hasVps = true;
            break;
        default:
            break;
        }
    }
    return channels;
}

std::optional<SvdrpTimerLine> ParseLsttLine(const QString &line)
{
    const auto reply = ParseSvdrpReplyLine(line);
    // The timer id must start right at the 5th character, so "250-3 1:5:..." is read while any
    // other code or a text without a leading digit is rejected.
    if (!reply || reply->code != 250 || reply->text.isEmpty() || !isDigit(reply->text[0]))
        return std::nullopt;

    SvdrpTimerLine t;
    QStringView rest = reply->text;
    t.id = int(takeNumber(rest));
    if (!rest.isEmpty() && rest.front() == QLatin1Char(' '))
        rest = rest.mid(1);

    // Eight fields up to the title; aux is the remainder of the line.
    QStringView fields[9];
    int count = 0;
    // At most eight splits: the title field cannot hold a raw ':', while aux keeps every further
    // ':' because it is taken whole.
    while (count < 8) {
        QStringView after;
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0)
            break;
        fields[count++] = before(rest, QLatin1Char(':'), &after);
        rest = after;
    }
    // "1:5:MTWTF--:1930:2130:50:99:News:" gives eight fields plus an empty aux, fieldCount 9; with
    // fewer colons, unfilled fields stay empty and read as 0 or empty text.
    fields[count++] = rest;
    t.fieldCount = count;

    const auto number = [](QStringView f) { return int(takeNumber(f)); };
    t.flags = number(fields[0]);
    t.channel = number(fields[1]);
    t.day = fields[2].toString();
    QStringView firstDay;
    const QStringView day = before(fields[2], QLatin1Char('@'), &firstDay);
    if (!firstDay.isEmpty())
        t.firstDay = QDate::fromString(firstDay.toString(), Qt::ISODate);
    // A leading digit means a single ISO date; otherwise the first seven characters form the
    // weekday mask, and a shorter day leaves both unset.
    if (!day.isEmpty() && isDigit(day[0]))
        t.date = QDate::fromString(day.toString(), Qt::ISODate);
    else if (day.size() >= 7)
        t.weekdays = day.left(7).toString();
    t.start = number(fields[3]);
    t.stop = number(fields[4]);
    t.priority = number(fields[5]);
    t.lifetime = number(fields[6]);
    t.file = fields[7].toString();
    t.aux = fields[8].toString();
    return t;
}

QVector<SvdrpTimerLine> ParseLsttReply(const QStringList &lines)
{
    QVector<SvdrpTimerLine> timers;
    for (const QString &line : lines) {
        if (auto t = ParseLsttLine(line))
            timers.append(std::move(*t));
    }
    return timers;
}

SvdrpChanReply ParseChanReply(const QString &line)
{
    SvdrpChanReply r;
    r.text = SvdrpReplyText(line);
    // For "250 5 News" number is 5 and name "News"; a text not starting with a digit leaves number
    // 0 and name empty but keeps the text.
    if (r.text.isEmpty() || !isDigit(r.text[0]))
        return r;
    QStringView rest = r.text;
    r.number = int(takeNumber(rest));
    if (!rest.isEmpty() && rest.front() == QLatin1Char(' '))
        r.name = rest.mid(1).toString();
    return r;
}

EpochTexts FormatDateTime(const QDateTime &at)
{
    const QDateTime local = at.toLocalTime();
    return {QLocale().toString(local.date(), QLocale::ShortFormat), local.time().toString(QStringLiteral("HH:mm"))};
}

EpochTexts FormatEpochTime(qint64 secondsSinceEpoch)
{
    return FormatDateTime(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
}
