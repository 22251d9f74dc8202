/*
 * Turns an SVDRP LSTE reply into a channel's guide entries, and works out which entry is running
 * and how far it has got. ParseChannelEpgReply depends on ParseLsteReply for the parsing and
 * flattens the events of every channel block into one list. The date and time texts of an entry
 * come from FormatDateTime only when asked for. All time comparisons here go through minuteOf, so
 * seconds never decide which event runs or what its percentage is.
 */
#include "guidedesk/epg_entries.h"

#include "svdrp/svdrp_replies.h"

QString EPG_ENTRY::startDate() const
{
    return FormatDateTime(start).date;
}

QString EPG_ENTRY::startTime() const
{
    return FormatDateTime(start).time;
}

QString EPG_ENTRY::endDate() const
{
    return FormatDateTime(end).date;
}

QString EPG_ENTRY::endTime() const
{
    return FormatDateTime(end).time;
}

ChannelEpgReply ParseChannelEpgReply(const QStringList &reply)
{
    ChannelEpgReply result;
    const QVector<SvdrpEpgChannel> channels = ParseLsteReply(reply);
    if (!channels.isEmpty())
        result.channelId = channels.first().channelId;
    for (const SvdrpEpgChannel &channel : channels) {
        for (const SvdrpEpgEvent &event : channel.events) {
            EPG_ENTRY e;
            // LSTE gives start times as seconds since the epoch; the end is start plus duration,
            // both turned to local time.
            e.start = QDateTime::fromSecsSinceEpoch(event.start).toLocalTime();
            e.end = QDateTime::fromSecsSinceEpoch(event.start + event.duration).toLocalTime();
            e.title = event.title;
            if (!event.shortText.isEmpty())
                e.description += event.shortText + QLatin1Char('\n');
            if (!event.description.isEmpty())
                e.description += event.description + QLatin1Char('\n');
            // VPS is stored as 1 or 0 so it can be copied into other records.
            e.VPS = event.hasVps ? 1 : 0;
            result.entries.append(std::move(e));
        }
    }
    return result;
}

namespace {
// Minutes since the epoch, seconds dropped.
qint64 minuteOf(const QDateTime &t)
{
    const qint64 s = t.toSecsSinceEpoch();
    // Rounds towards minus infinity rather than towards zero, so -1 s gives minute -1 and 59 s
    // gives minute 0.
    return s >= 0 ? s / 60 : (s - 59) / 60;
}
} // namespace

int RunningProgress(const QDateTime &now, const QDateTime &start, const QDateTime &end)
{
    const qint64 from = minuteOf(start), to = minuteOf(end);
    if (to <= from)
        return 0;
    // Start 20:00, end 21:30, now 20:45: 45 * 100 / 90 = 50. Before the start the value is
    // negative; after the end it is above 100.
    return int((minuteOf(now) - from) * 100 / (to - from));
}

int RunningEntry(const QVector<EPG_ENTRY> &entries, const QDateTime &now)
{
    if (entries.isEmpty())
        return -1;
    const qint64 minute = minuteOf(now);
    for (int i = 0; i < entries.size(); ++i) {
        // The comparison is strict: an event ending at 20:15 is over at 20:15:30, and the next one
        // is chosen.
        if (minuteOf(entries[i].end) > minute)
            return i;
    }
    return 0;
}
