/*
 * Maps a side-bar group and item to the page it opens and any extra action, keeps the active group
 * and the last item opened in each group, and picks side-bar captions from a form table and an
 * eight-language override table. itemCounts bounds every lookup: validItem guards the array
 * indexes in TargetOfItem and SideBarFormCaption, and an out-of-range item falls back to item 0 or
 * an empty caption. The other free functions compute resize scaling, normalised path text, the
 * address edit's geometry and a saved window rectangle kept on a screen. ActivationGate keeps two
 * flags: Begin sets both, Finished clears running_, and only FtpSessionChanged(false) clears
 * doneThisPeriod_.
 */
#include "kzv/frame_rules.h"

#include <cmath>

namespace {

// Items per group, indexed by Group. The rows of formCaptions and the page tables in TargetOfItem
// hold at least this many entries, and validItem bounds every index by this count.
constexpr int itemCounts[GroupCount] = {6, 5, 4, 3, 1};

// Captions as the form defines them (German).
const char *const formCaptions[GroupCount][6] = {
    {"Netzwerk", "Experts", "Scripte", "Credits", "Telnet Protocol", "FTP Protocol"},
    {"Update Image", "Kommando senden", "NFS-Mount", "Backup System", "Plugins (IPKG)", nullptr},
    {"Mount", "Unmount", "Format", "User Scripts", nullptr, nullptr},
    {"Commander", "Recordings", "MP3 Playlists", nullptr, nullptr, nullptr},
    {"Backup/Restore", nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The captions that a language switch sets; the other items keep theirs.
struct LanguageCaptions
{
    // Config items 0 and 2 and Tools items 0 and 1 take their caption from these fields.
    // SideBarCaption picks the field by group and item.
    const char *cfg0, *cfg2, *tools0, *tools1;
    // Indexed directly by the Telnet item, which validItem keeps in 0..3.
    const char *telnet[4];
    // Ftp items 0 and 1 only. Ftp item 2 and every other item without a field keep the form
    // caption.
    const char *ftp0, *ftp1;
};
// Row language-1 is used for language 1..8. Row 0 is German, matching the form's own captions.
const LanguageCaptions languageCaptions[8] = {
    {"Netzwerk", "Scripte", "Update Image", "Kommandos senden", {"Mount", "Unmount", "Format", "User Scripts"}, "Commander", "Recordings"},
    {"Network", "Scripts", "Update Image", "Send Command", {"Mount", "Unmount", "Format", "User Scripts"}, "Commander", "Recordings"},
    {"Netwerk", "Scripts", "Update Image", "Send Command", {"Mount", "Unmount", "Format", "User Scripts"}, "Commander", "Recordings"},
    {"Réseau", "Scripts", "Update Image", "Send Command", {"Mount", "Unmount", "Format", "Vos scripts"}, "Commander", "Enregistrements"},
    {"Rete", "Scripts", "Aggiornamento Image", "Send Command", {"Mount", "Unmount", "Formattare", "Script utente"}, "Commander", "Recordings"},
    {"Sieć", "Scripts", "Aktualizacja Image", "Wyślij polecenie", {"Mount", "Unmount", "Format", "Skrypty Użytkownika"}, "Commander", "Nagrania"},
    {"Red", "Scripts", "Update Imagen", "Enviar comando", {"Montar", "Desmontar", "Formatear", "Scripts usuario"}, "Comander", "Grabaciones"},
    {"Síť", "Skripty", "Update Image", "Odeslat pokyn", {"Mount", "Unmount", "Format", "User Scripts"}, "Commander", "Nahrávky"},
};

// True only when group is 0..4 and item is at least 0 and below that group's count.
bool validItem(int group, int item)
{
    return group >= 0 && group < GroupCount && item >= 0 && item < itemCounts[group];
}

} // namespace

// Returns 0 for a group outside 0..GroupCount-1, so a loop over its items does nothing.
int GroupItemCount(int group)
{
    return group >= 0 && group < GroupCount ? itemCounts[group] : 0;
}

// Starts from ItemTarget's defaults and sets only the fields the group uses. An invalid item maps
// to item 0 of its group. Any group other than the four listed cases, including an out-of-range
// one, lands on the Settings page.
ItemTarget TargetOfItem(int group, int item, bool veltaroModel)
{
    ItemTarget t;
    switch (group) {
    case GroupConfig: {
        static const Page pages[] = {Page::TabCfgLan, Page::TabCfgConfig, Page::TabCfgScript,
                                     Page::TabCfgCredits, Page::TabPro1, Page::TabPro2};
        // An invalid item reads index 0 instead of running past the six-entry table.
        t.page = pages[validItem(group, item) ? item : 0];
        break;
    }
    case GroupTools: {
        static const Page pages[] = {Page::TabTools2, Page::TabTools3, Page::TabTools5, Page::TabTools6,
                                     Page::TabTools7};
        t.page = pages[validItem(group, item) ? item : 0];
        // Tools item 4 overrides the table entry. With veltaroModel it opens TabTools8; otherwise
        // it opens TabTools7 and sets refreshAddons.
        if (item == 4) {
            t.page = veltaroModel ? Page::TabTools8 : Page::TabTools7;
            t.refreshAddons = !veltaroModel;
        }
        break;
    }
    case GroupTelnet:
        // An invalid Telnet item becomes action 0, so telnetAction is never left at -1 for this
        // group.
        t.telnetAction = validItem(group, item) ? item : 0;
        // Item 3 has its own page; items 0..2 share TabTN1.
        t.page = t.telnetAction == 3 ? Page::TabTN2 : Page::TabTN1;
        break;
    case GroupFtp: {
        static const Page pages[] = {Page::TabCommander, Page::TabRecordings, Page::TabPlaylists};
        t.page = pages[validItem(group, item) ? item : 0];
        break;
    }
    default:
        // Also the case for GroupSettings, whose single item lists the settings backups.
        t.page = Page::TabSE1;
        t.listSettingsBackups = true;
        break;
    }
    return t;
}

int SideBarNavigation::LastGroupItem(int group) const
{
    // An out-of-range group reads as item 0 instead of indexing past the array.
    return group >= 0 && group < GroupCount ? lastGroupItem_[group] : 0;
}

int SideBarNavigation::OpenItem(int item)
{
    // A negative item (group re-opened) or one beyond the active group's count restores the
    // remembered item, which starts at 0 because the array is value-initialised. For example,
    // re-opening Tools after item 3 was clicked gives 3.
    if (item < 0 || item >= GroupItemCount(activeGroup_))
        item = lastGroupItem_[activeGroup_];
    // The item is stored even when unchanged, so the value returned is always what the group
    // remembers next time.
    lastGroupItem_[activeGroup_] = item;
    return item;
}

void SideBarNavigation::SetActiveGroup(int group)
{
    // An invalid group is ignored and the previous one stays active, keeping activeGroup_ a valid
    // index for OpenItem.
    if (group >= 0 && group < GroupCount)
        activeGroup_ = group;
}

double ResizeFactor(int newWidth, int lastWidth)
{
    // A zero or negative previous width gives factor 1.0 instead of dividing by zero.
    if (lastWidth <= 0)
        return 1.0;
    // For example, 1200 after 800 gives 1.5.
    return double(newWidth) / double(lastWidth);
}

int ScaledWidth(int width, double factor)
{
    // Truncates toward zero: 101 * 1.5 = 151.5 gives 151.
    return int(std::trunc(width * factor));
}

QString NormalisedBoxPath(const QString &text)
{
    QString path = text;
    path.replace('\\', '/');
    // Only one trailing slash goes: /a// gives /a/, and a lone / becomes empty.
    if (path.endsWith('/'))
        path.chop(1);
    return path;
}

EditGeometry AddressEditGeometry(int textWidth)
{
    // Text up to 88 pixels wide keeps the edit at left 180, width 96, with its centre at 228.
    if (textWidth < 89)
        return {180, 96};
    // Wider text sets the width to text+8 and moves the left edge by half the excess, keeping the
    // centre near 228. For example, 120 gives left 180-16=164 and width 128.
    return {180 - (textWidth - 88) / 2, textWidth + 8};
}

QString SideBarFormCaption(int group, int item, bool veltaroModel)
{
    // An invalid item gives an empty string. Every valid index hits a non-null slot of
    // formCaptions.
    if (!validItem(group, item))
        return {};
    // With veltaroModel, Tools item 4 gets the DPKG caption instead of the table's IPKG one.
    if (group == GroupTools && item == 4 && veltaroModel)
        return QStringLiteral("Plugins (DPKG)");
    return QString::fromUtf8(formCaptions[group][item]);
}

QString SideBarCaption(int group, int item, int language, bool veltaroModel)
{
    // A language outside 1..8 or an invalid item uses the form caption, which is empty for an
    // invalid item.
    if (language < 1 || language > 8 || !validItem(group, item))
        return SideBarFormCaption(group, item, veltaroModel);
    const LanguageCaptions &c = languageCaptions[language - 1];
    const char *text = nullptr;
    if (group == GroupConfig && item == 0)
        text = c.cfg0;
    else if (group == GroupConfig && item == 2)
        text = c.cfg2;
    else if (group == GroupTools && item == 0)
        text = c.tools0;
    else if (group == GroupTools && item == 1)
        text = c.tools1;
    else if (group == GroupTelnet)
        text = c.telnet[item];
    else if (group == GroupFtp && item == 0)
        text = c.ftp0;
    else if (group == GroupFtp && item == 1)
        text = c.ftp1;
    // Items with no field in LanguageCaptions, such as Config item 1 or Tools item 4, keep their
    // form caption. This includes the model-dependent plugin caption.
    return text ? QString::fromUtf8(text) : SideBarFormCaption(group, item, veltaroModel);
}

bool ActivationGate::Begin(bool ftpSessionUp, bool fromOwnWindow)
{
    // Refuses in four cases: while the FTP session is up, while a run is in progress, after a run
    // already in this period, and when the window returned from one of the program's own windows.
    if (ftpSessionUp || running_ || doneThisPeriod_ || fromOwnWindow)
        return false;
    running_ = true;
    // Stays set after Finished, so a further activation does nothing until
    // FtpSessionChanged(false) clears it.
    doneThisPeriod_ = true;
    return true;
}

void ActivationGate::FtpSessionChanged(bool up)
{
    // Only a change to down clears the flag. A change to up leaves it, and Begin refuses anyway
    // while the session is up.
    if (!up)
        doneThisPeriod_ = false;
}

QRect VisibleWindowRect(const QRect &saved, const QList<QRect> &screens, const QSize &minimum)
{
    // With no screens the saved rectangle is returned unchanged.
    if (screens.isEmpty())
        return saved;
    // the screen that holds the window's top left corner (with a grip of
    // 50 pixels of title bar), else the first one
    QRect screen = screens.first();
    bool visible = false;
    for (const QRect &s : screens)
        if (s.intersects(QRect(saved.topLeft(), QSize(50, 20)))) {
            screen = s;
            visible = true;
            break;
        }
    // The size is first cut to the screen, then raised to minimum, so minimum wins on a screen
    // smaller than it.
    QSize size = saved.size().boundedTo(screen.size()).expandedTo(minimum);
    // A window whose probe is on no screen moves to the first screen's top left.
    QPoint topLeft = visible ? saved.topLeft() : screen.topLeft();
    // pull a window that sticks out back onto the screen
    topLeft.setX(qMax(screen.left(), qMin(topLeft.x(), screen.right() + 1 - size.width())));
    // Same clamp for y. For example, a 600-high window at y 700 on a 0..1079 screen moves to y
    // 480.
    topLeft.setY(qMax(screen.top(), qMin(topLeft.y(), screen.bottom() + 1 - size.height())));
    return QRect(topLeft, size);
}
