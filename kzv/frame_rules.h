#pragma once
// The main window's rules that need no widget: which page a side-bar item
// opens, the remembered item per group, the resize factor, the path-edit
// normalisation, the address-edit geometry, the side-bar captions per
// language and when an activation reloads the settings.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

// Every page of the main window's page controls.
enum class Page {
    TabCfgLan, TabCfgConfig, TabCfgScript, TabCfgCredits, TabPro1, TabPro2,
    TabTools2, TabTools3, TabTools5, TabTools6, TabTools7, TabTools8,
    TabTN1, TabTN2,
    TabCommander, TabRecordings, TabPlaylists,
    TabSE1,
};

constexpr int GroupCount = 5;
enum Group { GroupConfig = 0, GroupTools = 1, GroupTelnet = 2, GroupFtp = 3, GroupSettings = 4 };

// Number of items of each side-bar group.
int GroupItemCount(int group);

// What one side-bar item does.
struct ItemTarget
{
    Page page = Page::TabCfgLan;
    bool refreshAddons = false;    // Tools item 4 on the older model
    int telnetAction = -1;         // Telnet group: 0 Mount .. 3 User Scripts
    bool listSettingsBackups = false; // Settings item 0
};
ItemTarget TargetOfItem(int group, int item, bool veltaroModel);

// Side-bar state: the active group and the item last opened in each group.
class SideBarNavigation
{
public:
    int ActiveGroup() const { return activeGroup_; }
    int LastGroupItem(int group) const;
    // Item clicked (item >= 0) or group re-opened (item < 0): returns the
    // item to open and remembers it for the active group.
    int OpenItem(int item);
    void SetActiveGroup(int group);

private:
    int activeGroup_ = 0;
    std::array<int, GroupCount> lastGroupItem_{};
};

// Window-width factor of a resize and a width scaled by it (truncated).
double ResizeFactor(int newWidth, int lastWidth);
int ScaledWidth(int width, double factor);

// A receiver path typed into a path edit: "\" becomes "/" and one trailing
// "/" is removed.
QString NormalisedBoxPath(const QString &text);

// Left and width of the receiver-address edit for a text `textWidth` pixels
// wide: it grows around its centre once the text is wider than 88 pixels.
struct EditGeometry
{
    int left;
    int width;
};
EditGeometry AddressEditGeometry(int textWidth);

// Caption of a side-bar item in a language (1..8); items the language
// table leaves alone keep their German caption. Tools item 4 depends on the
// receiver model.
QString SideBarCaption(int group, int item, int language, bool veltaroModel);
// Caption that the form gives an item before any language switch.
QString SideBarFormCaption(int group, int item, bool veltaroModel);

// A saved window rectangle kept on a visible screen: the size is cut to the
// screen it lands on (but not below `minimum`), and a window that would lie
// off every screen moves to the top left of the first one.
QRect VisibleWindowRect(const QRect &saved, const QList<QRect> &screens, const QSize &minimum);

// Activation while the FTP connection is down reloads the settings and
// connects, but only once per down period and never while a reload or
// connect is running. A period ends when the connection comes up.
class ActivationGate
{
public:
    // True when this activation should reload and connect; the caller then
    // calls Finished() when done. `fromOwnWindow`: the window came back
    // because one of the program's own dialogs or message boxes closed.
    bool Begin(bool ftpSessionUp, bool fromOwnWindow = false);
    void Finished() { running_ = false; }
    // The FTP connection changed; going down starts a new period.
    void FtpSessionChanged(bool up);
    bool Running() const { return running_; }

private:
    bool running_ = false;
    bool doneThisPeriod_ = false;
};
