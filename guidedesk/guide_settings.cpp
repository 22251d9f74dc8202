/*
 * Moves GuideSettings between the ini file and memory and turns stored window values into a start
 * geometry. Reading falls back to each field's default when a key is absent, writing uses the same
 * sections and keys, and StoredStartGeometry applies only the stored values that pass its limits.
 */
#include "guidedesk/guide_settings.h"

#include "platform/ini_file.h"

GuideSettings ReadGuideSettings(const IniFile &ini)
{
    GuideSettings s;
    s.preTime = ini.readInteger("Timer", "PreTime", s.preTime);
    s.afterTime = ini.readInteger("Timer", "AfterTime", s.afterTime);
    s.vps = ini.readBool("Timer", "VPS", s.vps);
    s.priority = ini.readInteger("Timer", "Priority", s.priority);
    for (size_t i = 0; i < s.timerColumns.size(); ++i)
        s.timerColumns[i] = ini.readInteger("Timer", QStringLiteral("Col%1").arg(i), s.timerColumns[i]);
    s.autoOsd = ini.readBool("Controls", "AutoOSD", s.autoOsd);
    s.left = ini.readInteger("Desktop", "Left", s.left);
    s.top = ini.readInteger("Desktop", "Top", s.top);
    s.width = ini.readInteger("Desktop", "Width", s.width);
    s.height = ini.readInteger("Desktop", "Height", s.height);
    s.status = ini.readInteger("Desktop", "Status", s.status);
    for (size_t i = 0; i < s.epgColumns.size(); ++i)
        s.epgColumns[i] = ini.readInteger("EPG", QStringLiteral("Col%1").arg(i + 1), s.epgColumns[i]);
    return s;
}

void WriteGuideSettings(IniFile &ini, const GuideSettings &s, bool withGeometry)
{
    if (withGeometry) {
        ini.writeInteger("Desktop", "Left", s.left);
        ini.writeInteger("Desktop", "Top", s.top);
        ini.writeInteger("Desktop", "Width", s.width);
        ini.writeInteger("Desktop", "Height", s.height);
    }
    // Status is written even when the geometry is not.
    ini.writeInteger("Desktop", "Status", s.status);
    ini.writeInteger("Timer", "PreTime", s.preTime);
    ini.writeInteger("Timer", "AfterTime", s.afterTime);
    ini.writeInteger("Timer", "Priority", s.priority);
    ini.writeBool("Timer", "VPS", s.vps);
    ini.writeBool("Controls", "AutoOSD", s.autoOsd);
    for (size_t i = 0; i < s.epgColumns.size(); ++i)
        ini.writeInteger("EPG", QStringLiteral("Col%1").arg(i + 1), s.epgColumns[i]);
    for (size_t i = 0; i < s.timerColumns.size(); ++i)
        ini.writeInteger("Timer", QStringLiteral("Col%1").arg(i), s.timerColumns[i]);
}

StartGeometry StoredStartGeometry(const GuideSettings &s, QSize designed)
{
    StartGeometry g;
    // Example: designed 800x600 with Left 100, Top -1 and Width 700 gives x 100, y 0, size 800x600
    // and centred false, since only Left passed.
    g.rect = QRect(QPoint(0, 0), designed);
    if (s.left >= 0) {
        g.rect.moveLeft(s.left);
        g.centred = false;
    }
    if (s.top >= 0) {
        g.rect.moveTop(s.top);
        g.centred = false;
    }
    if (s.width > 799)
        g.rect.setWidth(s.width);
    if (s.height > 599)
        g.rect.setHeight(s.height);
    // A stored minimised state (1) starts the window normal.
    g.maximised = s.status == 2;
    return g;
}
