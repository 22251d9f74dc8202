#pragma once
// guidedesk.ini: Guidedesk's own settings, read at start and written at the
// close, and the rules for the stored window position and size.
#include <QRect>

#include <array>

class IniFile;

struct GuideSettings
{
    // Presets of new event timers.
    int preTime = 0;   // minutes before the event, 0..60
    int afterTime = 0; // minutes after it, 0..60
    bool vps = false;
    int priority = 50; // 1..99
    // Timer list columns ID, Kanal, Tag, Von, Bis, Prior, LD, Titel.
    std::array<int, 8> timerColumns{40, 150, 86, 50, 50, 50, 50, 344};
    bool autoOsd = true;
    // Window: position used when 0 or more, size when above 799 x 599;
    // state 0 normal, 1 minimised, 2 maximised.
    int left = -1, top = -1, width = -1, height = -1;
    int status = 0;
    // Guide list columns Beginn, Titel, Event.
    std::array<int, 3> epgColumns{120, 320, 80};
};

GuideSettings ReadGuideSettings(const IniFile &ini);

// Writes every key; the position and size only when `withGeometry` (the
// window was neither minimised nor maximised), so a maximised close keeps
// the last normal geometry in the file.
void WriteGuideSettings(IniFile &ini, const GuideSettings &settings, bool withGeometry);

// Where the window goes at start.
struct StartGeometry
{
    QRect rect;          // the designed rect with what the file allows applied
    bool centred = true; // no stored position: centre on the screen
    bool maximised = false;
};

// `designed` is the window's designed size (its position is ignored). Each
// stored value is taken on its own: Left and Top when 0 or more, Width above
// 799, Height above 599; only state 2 (maximised) is applied.
StartGeometry StoredStartGeometry(const GuideSettings &settings, QSize designed);
