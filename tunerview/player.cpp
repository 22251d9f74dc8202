/*
 * Records each player call as one text line in calls, and keeps the value of each state-setting
 * call, so a caller can check both the order of requests and the resulting state.
 */
#include "tunerview/player.h"

void RecordingPlayer::setAutoPlay(bool on)
{
    autoPlay = on;
    calls << QStringLiteral("autoPlay %1").arg(on ? 1 : 0);
}

void RecordingPlayer::setVolume(int volume)
{
    currentVolume = volume;
    calls << QStringLiteral("volume %1").arg(volume);
}

int RecordingPlayer::playlistAdd(const QString &address, const QString &name, const QStringList &options)
{
    QString call = QStringLiteral("add ") + address;
    if (!name.isEmpty())
        call += QStringLiteral(" name=") + name;
    if (!options.isEmpty())
        call += QLatin1Char(' ') + options.join(QLatin1Char(' '));
    calls << call;
    // Ids count up from 0 and are not reset by clear, so each add returns a new id.
    return nextId_++;
}

void RecordingPlayer::setInputPosition(double p)
{
    position = p;
    calls << QStringLiteral("position %1").arg(p);
}
