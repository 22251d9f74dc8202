/*
 * Rules of a receiver connection computed from strings and flags alone. The release file is split
 * into fields by prefix, and its version text is reduced to a number; that number, together with
 * the model flag, picks one of two folder layouts, and each layout has two path sets.
 * LanDiagramState carries five cable colours and two flags through a reconnect: Reset,
 * ReceiverChecked, ConnectionChanged as connections move, then RouterChecked. Finish reads the
 * flags those steps left to choose the status text. ShapeOf maps the connection type to the parts
 * of the diagram that are shown.
 */
#include "kzv/session/connect_rules.h"

#include "platform/text_helpers.h"

bool UsedAsTyped(const QString &address)
{
    // Only zero versus non-zero matters here. Any non-zero result keeps the text as typed, and
    // zero sends it to name resolution.
    return LeadingDigits(address) != 0;
}

BoxRelease ParseReleaseFile(const QStringList &lines, bool newerModel)
{
    // Fields whose prefix never appears keep BoxRelease's "Unknown" default.
    BoxRelease r;
    struct Key
    {
        QLatin1StringView prefix;
        QString BoxRelease::*field;
    };
    // Each prefix is paired with a pointer to the member it fills, so one loop serves all five. A
    // "BuildDate=" line does not match "Build=", because its sixth character is 'D', not '='.
    const Key keys[] = {{QLatin1StringView("Distribution="), &BoxRelease::Distribution},
                        {QLatin1StringView("Release="), &BoxRelease::Release},
                        {QLatin1StringView("VersionString="), &BoxRelease::VersionString},
                        {QLatin1StringView("Build="), &BoxRelease::Build},
                        {QLatin1StringView("BuildDate="), &BoxRelease::BuildDate}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        for (const Key &k : keys) {
            if (!line.startsWith(k.prefix))
                continue;
            // The value is everything after the prefix: "Release=2.1" sets Release to "2.1". A
            // second line with the same prefix overwrites the first.
            r.*k.field = line.mid(k.prefix.size());
            if (!(newerModel && i == 0))
                r.LogLines << line;
            // A line sets at most one field.
            break;
        }
    }
    return r;
}

int BoxVersionNumber(const QString &versionString)
{
    // Digits are collected across other characters: "2.10.3-b7" gives "21037", that is 21037. The
    // cap of 8 digits keeps the value at most 99999999, within int. "Unknown" gives 0.
    QString digits;
    for (QChar c : versionString) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        if (digits.size() == 8)
            break;
    }
    return digits.isEmpty() ? 0 : digits.toInt();
}

bool IsNewLayout(bool veltaroModel, int versionNumber)
{
    // The comparison is strict: 1989999 keeps the old layout and 1990000 takes the new one. The
    // model flag alone is enough.
    return veltaroModel || versionNumber > 1989999;
}

QString VeltaroLogLine(const QStringList &lsbRelease)
{
    const QLatin1StringView key("DISTRIB_DESCRIPTION=");
    QString suffix;
    for (const QString &line : lsbRelease)
        if (line.startsWith(key)) {
            // Only the first DISTRIB_DESCRIPTION line counts. "DISTRIB_DESCRIPTION=X 1" gives the
            // suffix " (X 1)".
            suffix = QStringLiteral(" (") + line.mid(key.size()) + u')';
            break;
        }
    return QStringLiteral("Veltaro detected") + suffix;
}

BoxPaths AutomaticPaths(bool newLayout)
{
    // The brace lists follow the member order Recordings, Settings, Channels, Movies, Music.
    if (newLayout)
        return {"/media/hd/recordings", "/etc/vdr", "/etc/vdr/channels", "/media/hd/video", "/media/hd/music"};
    return {"/mnt/hd/video", "/etc", "/etc/video/channels", "/mnt/hd/movies", "/mnt/hd/music"};
}

BoxPaths StoredPathDefaults(bool newLayout)
{
    // These differ from AutomaticPaths in one entry each: Movies under the new layout, Recordings
    // under the old one.
    if (newLayout)
        return {"/media/hd/recordings", "/etc/vdr", "/etc/vdr/channels", "/media/hd/movies", "/media/hd/music"};
    return {"/mnt/hd/movie", "/etc", "/etc/video/channels", "/mnt/hd/movies", "/mnt/hd/music"};
}

void LanDiagramState::Reset()
{
    // The flags are cleared as well, so Finish without further steps returns "LanNotOK".
    cables_.fill(CableColor::Red);
    receiverReachable_ = false;
    lanGood_ = false;
}

void LanDiagramState::ReceiverChecked(bool reachable)
{
    receiverReachable_ = reachable;
    const CableColor c = reachable ? CableColor::Lime : CableColor::Red;
    // Cables 3 and 4 are left as they were.
    cables_[0] = cables_[1] = cables_[2] = c;
}

void LanDiagramState::ConnectionChanged(bool up, bool otherUp)
{
    // Both connections up turns cables 0 to 2 lime, and only this one up turns them yellow. When a
    // connection goes down, cable 1 keeps its colour, and 0 and 2 turn yellow if the other
    // connection is still up, red otherwise.
    if (up) {
        const CableColor c = otherUp ? CableColor::Lime : CableColor::Yellow;
        cables_[0] = cables_[1] = cables_[2] = c;
    } else {
        const CableColor c = otherUp ? CableColor::Yellow : CableColor::Red;
        cables_[0] = cables_[2] = c;
    }
}

void LanDiagramState::RouterChecked(LanType type, bool routerReachable)
{
    switch (type) {
    case LanType::Router:
        // An unreachable router reddens only cables 3 and 4, leaving cable 1 and lanGood_ as they
        // were. A switch counts as good without looking at routerReachable.
        if (routerReachable) {
            cables_[1] = cables_[3] = cables_[4] = CableColor::Lime;
            lanGood_ = true;
        } else {
            cables_[3] = cables_[4] = CableColor::Red;
        }
        break;
    case LanType::SwitchHub:
        cables_[1] = cables_[3] = cables_[4] = CableColor::Lime;
        lanGood_ = true;
        break;
    case LanType::Direct:
        break;
    }
}

QString LanDiagramState::Finish(LanType type, bool telnetUp, bool ftpUp)
{
    // The checks run in order: receiver, then both logins, then the LAN. For example, a reachable
    // receiver, both logins up and a Router type whose router failed gives "ReconLan".
    if (!receiverReachable_)
        return lanGood_ ? QStringLiteral("ReconDream") : QStringLiteral("LanNotOK");
    if (!telnetUp || !ftpUp) {
        cables_[0] = cables_[2] = CableColor::Red;
        return LoginFailedText;
    }
    if (lanGood_ || type == LanType::Direct)
        return QStringLiteral("LanOK");
    return type == LanType::Router ? QStringLiteral("ReconLan") : QStringLiteral("LanNotOK");
}

LanDiagramShape ShapeOf(LanType type)
{
    switch (type) {
    case LanType::Direct:
        return {true, false, false, QString()};
    case LanType::SwitchHub:
        return {false, true, false, QStringLiteral("Switch/Hub")};
    case LanType::Router:
        // Router falls out of the switch to the final return, which also answers any value outside
        // the three.
        break;
    }
    return {false, true, true, QStringLiteral("Router")};
}
