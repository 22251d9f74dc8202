/*
 * Holds Guidedesk's text table, each row a key with its German and then its English text, and
 * hands the whole table to the platform's text registry under the name Guidedesk.
 */
#include "guidedesk/guidedesk_texts.h"

#include "platform/i18n.h"

using platform::TextRow;

namespace {

// The Guide.TimerCol0..7 rows caption the eight timer list columns whose widths GuideSettings
// keeps, and ColBegin, ColTitle and ColEvent the three guide list columns.
const TextRow guidedeskTexts[] = {
    {"Guide.TabChannels", {"Kanäle", "Channels"}},
    {"Guide.TabTimer", {"Timer", "Timer"}},
    {"Guide.TabSearchTimer", {"Suchtimer", "Search Timer"}},
    {"Guide.TabControl", {"Control", "Control"}},
    {"Guide.TabProtocol", {"Protokoll", "Protocol"}},
    {"Guide.TabSettings", {"Einstellungen", "Settings"}},
    {"Guide.TabTest", {"Test", "Test"}},
    {"Guide.ChannelHint", {"Aktiven Kanal wechseln mit Doppelklick", "Change active channel with doubleclick"}},
    {"Guide.ColNr", {"Nr", "Nr"}},
    {"Guide.ColName", {"Name", "Name"}},
    {"Guide.ColPos", {"Pos", "Pos"}},
    {"Guide.ColBegin", {"Beginn", "Begin"}},
    {"Guide.ColTitle", {"Titel", "Title"}},
    {"Guide.ColEvent", {"Event", "Event"}},
    {"Guide.RecordBtn", {"Aufnehmen", "Record"}},
    {"Guide.RefreshEpg", {"Neu einlesen", "Refresh"}},
    {"Guide.FindEPG", {"EPG Suche", "EPG Search"}},
    {"Guide.TimerCol0", {"ID", "ID"}},
    {"Guide.TimerCol1", {"Kanal", "Channel"}},
    {"Guide.TimerCol2", {"Tag", "Day"}},
    {"Guide.TimerCol3", {"Von", "From"}},
    {"Guide.TimerCol4", {"Bis", "To"}},
    {"Guide.TimerCol5", {"Prior", "Prior"}},
    {"Guide.TimerCol6", {"LD", "LT"}},
    {"Guide.TimerCol7", {"Titel", "Title"}},
    {"Guide.PresetBox", {"Voreinstellungen für neue EPG-Timer", "Presettings for new EPG timer"}},
    {"Guide.PreTimeLabel", {"Vorlaufzeit:", "Lead time:"}},
    {"Guide.AfterTimeLabel", {"Nachlaufzeit:", "Hunting time:"}},
    {"Guide.VpsLabel", {"VPS:", "VPS:"}},
    {"Guide.PriorLabel", {"Priorität:", "Priority:"}},
    {"Guide.LifeLabel", {"Lebensauer:", "Time to live:"}},
    {"Guide.MinLabel", {"Min.", "Min."}},
    {"Guide.ControlsBox", {"Controls", "Controls"}},
    {"Guide.CfgAutoOSD",
     {"Automatisch OSD-Screenshot nach Klick auf die virtuelle Fernbedienung:",
      "Get OSD-Screenshot after click on the virtual remote control:"}},
    {"ActivateBox", {"Aufwecken aus Standby. Bitte 20 sec. warten...", "Wake up from Standby. Please wait 20 sec"}},
};

} // namespace

// main calls this before creating the forms, so the table is registered before any window is
// built.
void RegisterGuidedeskTexts()
{
    platform::RegisterTexts(QStringLiteral("Guidedesk"), guidedeskTexts);
}
