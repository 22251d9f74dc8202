/*
 * Maps the viewer settings between tunerview.ini and TunerviewConfig, and derives the window's
 * start position and start layout from them. Reading falls back key by key to the struct defaults.
 * Writing tries every key even after one fails and returns the combined result. The start-up order
 * matters: StartPosition needs UsePos from a config already filled by ReadTunerviewConfig, and
 * ApplyLastLayout then replaces TV and RC with what WriteTunerviewExitKeys saved at the end of the
 * previous run.
 */
#include "tunerview/tunerview_config.h"

#include "platform/ini_file.h"

namespace {
const QString Defaults = QStringLiteral("Defaults");
const QString Zapping = QStringLiteral("Zapping");
const QString Vlc = QStringLiteral("VLC");
const QString Recordings = QStringLiteral("Recordings");
} // namespace

// The list is built once on first use; the position of each name is the index stored as
// Deinterlace.
const QStringList &DeinterlaceModes()
{
    static const QStringList modes = {"discard", "blend", "mean", "bob", "linear", "x"};
    return modes;
}

TunerviewConfig ReadTunerviewConfig(const IniFile &ini)
{
    TunerviewConfig c;
    c.TV = ini.readInteger(Defaults, "TV", 1);
    c.RC = ini.readInteger(Defaults, "RC", 1);
    c.UseLast = ini.readBool(Defaults, "UseLast", false);
    c.UsePos = ini.readBool(Defaults, "UsePos", false);
    c.Switch = ini.readInteger(Zapping, "Switch", 0);
    c.StreamType = ini.readInteger(Vlc, "StreamType", 0);
    c.Deinterlace = ini.readInteger(Vlc, "Deinterlace", 1);
    // The player knows only the modes of the table; anything else would hand
    // it an unknown mode name.
    if (c.Deinterlace < 0 || c.Deinterlace >= DeinterlaceModes().size())
        c.Deinterlace = 1;
    c.UseRecs = ini.readBool(Recordings, "UseRecs", false);
    c.RecPath = ini.readString(Recordings, "RecPath", QString());
    return c;
}

bool WriteTunerviewSetup(IniFile &ini, const TunerviewConfig &c)
{
    bool ok = ini.writeInteger(Defaults, "TV", c.TV);
    // Each write comes before && ok, so an earlier failure does not short-circuit the later
    // writes.
    ok = ini.writeInteger(Defaults, "RC", c.RC) && ok;
    ok = ini.writeBool(Defaults, "UseLast", c.UseLast) && ok;
    ok = ini.writeBool(Defaults, "UsePos", c.UsePos) && ok;
    ok = ini.writeInteger(Zapping, "Switch", c.Switch) && ok;
    ok = ini.writeInteger(Vlc, "StreamType", c.StreamType) && ok;
    ok = ini.writeInteger(Vlc, "Deinterlace", c.Deinterlace) && ok;
    ok = ini.writeBool(Recordings, "UseRecs", c.UseRecs) && ok;
    ok = ini.writeString(Recordings, "RecPath", c.RecPath) && ok;
    return ok;
}

StartPlacement StartPosition(const IniFile &ini, const TunerviewConfig &config, const QRect &screen,
                             const QSize &windowSize)
{
    StartPlacement p;
    // Centres the window in the screen: a 1920x1080 screen at 0,0 and an 857x466 window give the
    // corner (531, 307). A window larger than the screen gets a negative offset.
    p.topLeft = QPoint(screen.left() + (screen.width() - windowSize.width()) / 2,
                       screen.top() + (screen.height() - windowSize.height()) / 2);
    if (!config.UsePos)
        return p;
    p.fromLastRun = true;
    // -1 stands for a missing key, so each coordinate falls back to the centred one on its own; a
    // saved left of 40 with no top gives (40, 307) in the example above.
    const int left = ini.readInteger(Defaults, "LastLeft", -1);
    const int top = ini.readInteger(Defaults, "LastTop", -1);
    if (left >= 0)
        p.topLeft.setX(left);
    if (top >= 0)
        p.topLeft.setY(top);
    return p;
}

void ApplyLastLayout(const IniFile &ini, TunerviewConfig &config)
{
    if (!config.UseLast)
        return;
    config.TV = ini.readInteger(Defaults, "LastTV", 1);
    config.RC = ini.readInteger(Defaults, "LastRC", 1);
}

bool WriteTunerviewExitKeys(IniFile &ini, const ExitState &s)
{
    // Written on every exit; they are read back only through ApplyLastLayout with UseLast and
    // StartPosition with UsePos.
    bool ok = ini.writeBool(Defaults, "LastRC", s.padVisible);
    ok = ini.writeInteger(Defaults, "LastTV", s.tvFormat) && ok;
    ok = ini.writeInteger(Defaults, "LastLeft", s.left) && ok;
    ok = ini.writeInteger(Defaults, "LastTop", s.top) && ok;
    return ok;
}
