#pragma once
// One channel's guide as Guidedesk keeps it, and the conversions of its
// times. Times are kept as real date-times and turned into text only for
// display, so nothing reads a two-digit year back.
#include "svdrp/svdrp_replies.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

struct EPG_ENTRY
{
    QDateTime start; // local time
    QDateTime end;   // start + duration
    QString title;
    QString description; // the S and D texts, each followed by a line break
    QString spare;       // never filled
    quint8 flag = 0;     // copied into search hits
    quint8 VPS = 0;      // 1 when the event has a VPS time

    QString startDate() const;
    QString startTime() const;
    QString endDate() const;
    QString endTime() const;
};

struct ChannelEpgReply
{
    QString channelId; // the ID of the reply's first channel line; empty without one
    QVector<EPG_ENTRY> entries;
};

// An LSTE reply for one channel: one entry per E line, up to the reply's
// closing line; T, S, D and V lines before the first E line are ignored.
ChannelEpgReply ParseChannelEpgReply(const QStringList &reply);

// Percent of the event from `start` to `end` that has passed at `now`, all
// taken to the minute; 0 when the end is not after the start. Not clamped:
// an event that has not begun gives a negative value, one that is over more
// than 100 (the gauge shows its limits).
int RunningProgress(const QDateTime &now, const QDateTime &start, const QDateTime &end);

// The event the channel head shows as running: the first one that has not
// ended at `now` (to the minute). VDR still lists events that ended a while
// ago at the top of a schedule. -1 for an empty guide; when every event has
// ended, the first.
int RunningEntry(const QVector<EPG_ENTRY> &entries, const QDateTime &now);
