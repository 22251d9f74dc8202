/*
 * Reads SVDRP reply lines into EPG entries and a CHAN outcome. A line's fourth character marks
 * continuation with '-', its fifth is the type letter and its text starts at the seventh. The list
 * readers stop at the first line without the '-' mark, which ends the reply. ParseEventTimes turns
 * an E line's start and duration into date and time texts for both the now/next and the schedule
 * reader. HandleChanReply reads only the first line.
 */
#include "tunerview/epg_entries.h"

#include "platform/text_helpers.h"

#include <limits>
#include <optional>

namespace {

// A reply line's type letter (5th character) and its text (from the 7th).
QChar lineType(const QString &line)
{
    // A line shorter than 5 characters gives a null QChar, which matches no type letter.
    return line.size() >= 5 ? line.at(4) : QChar();
}

QString lineText(const QString &line)
{
    // A line of 6 characters or fewer gives an empty text.
    return line.mid(6);
}

bool continues(const QString &line)
{
    // A line shorter than 4 characters also counts as not continuing, so it ends every reader's
    // loop.
    return line.size() >= 4 && line.at(3) == QLatin1Char('-');
}

// Skips leading spaces, then reads ASCII digits until any other character; no digits gives 0. Each
// digit is taken only if value*10+9 cannot overflow, so an overlong number keeps its last safe
// prefix. Example: "  1700000000 600" gives 1700000000.
qint64 leadingNumber(QStringView text)
{
    qint64 value = 0;
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    // isDigit alone would accept other Unicode digits; the check below 128 keeps only '0' to '9',
    // so the subtraction of '0' stays 0 to 9.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return value;
}

} // namespace

void ParseEventTimes(const QString &eventText, EPG_ENTRY &entry)
{
    QStringView rest(eventText);
    // Example: "12345 1700000000 3600 0 0" moves past the id to "1700000000 3600 0 0", giving
    // start 1700000000. With no space at all, the id itself is read as the start.
    qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        rest = rest.mid(blank + 1); // the event id
    const qint64 start = leadingNumber(rest);
    qint64 duration = 0;
    // The next space leads to the duration, here 3600, so the end texts come from 1700003600.
    // Without a space the duration stays 0 and the end equals the start.
    blank = rest.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        duration = leadingNumber(rest.mid(blank + 1));
    const EpochTexts from = FormatEpochTime(start);
    const EpochTexts to = FormatEpochTime(start + duration);
    entry.startDate = from.date;
    entry.startTime = from.time;
    entry.endDate = to.date;
    entry.endTime = to.time;
}

EPG_ENTRY ParseNowNext(const QStringList &reply)
{
    EPG_ENTRY e;
    // Such a reply yields a default entry with every text empty.
    if (reply.size() < 4)
        return e;
    // Lines are read by their type: an event without a short text or without
    // a description must not show the next line's data as its text.
    bool inEvent = false;
    std::optional<QString> shortText, description;
    for (const QString &line : reply) {
        if (!continues(line))
            break;
        const QChar type = lineType(line);
        if (type == QLatin1Char('E')) {
            // A second E line ends reading, so the next event's T, S or D lines cannot overwrite
            // this one.
            if (inEvent)
                break; // one event only
            inEvent = true;
            ParseEventTimes(lineText(line), e);
        } else if (!inEvent) {
            continue;
        } else if (type == QLatin1Char('T')) {
            e.title = lineText(line);
        } else if (type == QLatin1Char('S')) {
            shortText = lineText(line);
        } else if (type == QLatin1Char('D')) {
            description = lineText(line);
        } else if (type == QLatin1Char('e')) {
            break;
        }
    }
    // With only a short text the description ends in a line break; with only a D line it has no
    // leading break; with neither it stays empty.
    if (shortText)
        e.description = *shortText + QLatin1Char('\n');
    if (description)
        e.description += *description;
    return e;
}

QString NowNextChannelName(const QStringList &reply)
{
    if (reply.size() < 4)
        return QString();
    for (const QString &line : reply) {
        if (!continues(line))
            break;
        if (lineType(line) != QLatin1Char('C'))
            continue;
        const QString text = lineText(line);
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        // A C line without a space returns its whole text.
        return blank >= 0 ? text.mid(blank + 1) : text;
    }
    return QString();
}

bool NowNextSetsChannelLabel(int switchMode, const QString &channelLabel)
{
    // HandleChanReply sets " ..." when a CHAN with an argument gave no number, so such a label
    // counts here as showing no channel.
    return switchMode != 0 || channelLabel.contains(QLatin1String("...")) ||
           channelLabel.contains(QLatin1String("Videofile")) || channelLabel.trimmed().isEmpty();
}

// Unlike ParseNowNext, this reader has no minimum line count and keeps every event. Each S and D
// text is appended with its own line break, and a later T line replaces an earlier title.
QVector<EPG_ENTRY> ParseScheduleEvents(const QStringList &reply)
{
    QVector<EPG_ENTRY> events;
    for (const QString &line : reply) {
        if (!continues(line))
            break;
        const QChar type = lineType(line);
        const QString text = lineText(line);
        if (type == QLatin1Char('E')) {
            EPG_ENTRY e;
            ParseEventTimes(text, e);
            events.append(e);
        } else if (events.isEmpty()) {
            continue;
        } else if (type == QLatin1Char('T')) {
            events.last().title = text;
        } else if (type == QLatin1Char('S') || type == QLatin1Char('D')) {
            events.last().description += text + QLatin1Char('\n');
        }
    }
    return events;
}

ChanOutcome HandleChanReply(const QStringList &reply, int currentChannel, bool hadArgument)
{
    ChanOutcome out;
    out.currentChannel = currentChannel;
    // An empty reply leaves handled false, the channel as passed in and both texts empty.
    if (reply.isEmpty())
        return out;
    out.handled = true;
    const QString &line = reply.first();
    out.protocolLine = QStringLiteral("RET: ") + line;
    // For a first line "250 5 ZDF" the text is "5 ZDF" and the label " 5 ZDF".
    const QString text = line.mid(4);
    out.channelLabel = QLatin1Char(' ') + text;
    const int number = LeadingDigits(text);
    // A number of 0 keeps the passed channel; if the command carried an argument, the label
    // becomes " ...".
    if (number != 0) {
        out.currentChannel = number;
    } else if (hadArgument) {
        out.channelLabel = QStringLiteral(" ...");
    }
    return out;
}
