#pragma once
// The viewer's reading of SVDRP replies: the running or next event (LSTE
// <channel> now|next), a channel's whole schedule (LSTE <channel>) and the
// CHAN reply. Reply lines come decoded from the worker thread, so the
// receiver's text is already lossless here and needs no further conversion.
#include "svdrp/svdrp_replies.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One event (the viewer's layout; no VPS flag).
struct EPG_ENTRY
{
    QString startDate;   // FormatEpochTime date of the start
    QString startTime;   // "%H:%M" of the start
    QString endDate;     // date of start + duration
    QString endTime;     // "%H:%M" of start + duration
    QString title;       // T line
    QString description; // S and D texts
    QString spare;       // unused
    quint8 flag = 0;

    bool operator==(const EPG_ENTRY &) const = default;
};

// The times of an E line's text (the line from its 7th character: event id,
// start, duration, further fields). A missing duration counts as 0.
void ParseEventTimes(const QString &eventText, EPG_ENTRY &entry);

// ParseNowNext: the event of a reply to "LSTE <n> now" or "LSTE <n> next".
// A reply of fewer than 4 lines has no event. The times come from the first E
// line, the title from the T line that follows it, the description from its
// S line followed by a line break, then its D line.
EPG_ENTRY ParseNowNext(const QStringList &reply);

// The channel name of the reply's C line (what follows the channel id); empty
// when the reply has fewer than 4 lines or no C line.
QString NowNextChannelName(const QStringList &reply);

// Whether the now/next reply names the channel in the label: with soft
// zapping, or when the label shows no channel ("...", "Videofile", blank).
bool NowNextSetsChannelLabel(int switchMode, const QString &channelLabel);

// ParseEpgSchedule's reading: one entry per E line, up to the reply's closing
// line. T, S and D lines before the first E line belong to no event and are
// dropped.
QVector<EPG_ENTRY> ParseScheduleEvents(const QStringList &reply);

// The CHAN reply handling.
struct ChanOutcome
{
    bool handled = false;    // the reply had a line; nothing changes otherwise
    QString protocolLine;    // "RET: " + the first line
    QString channelLabel;    // the new caption of the channel label
    int currentChannel = 0;  // the receiver's channel after the reply
};

ChanOutcome HandleChanReply(const QStringList &reply, int currentChannel, bool hadArgument);
