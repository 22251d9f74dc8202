#pragma once
// The rules of connecting to the receiver that need neither window nor
// network: how the address text is taken, the receiver model and folder
// layout from its release files, the receiver paths of each layout, and the
// LAN diagram's cables and status text.
#include <QString>
#include <QStringList>
#include <array>

// An address text whose leading digits form a non-zero number is used as
// typed (a dotted address, or a name that begins with digits); any other
// text is a host name to resolve.
bool UsedAsTyped(const QString &address);

// Fields of the receiver's release file; "Unknown" until read.
struct BoxRelease
{
    QString Distribution = QStringLiteral("Unknown");
    QString Release = QStringLiteral("Unknown");
    QString VersionString = QStringLiteral("Unknown");
    QString Build = QStringLiteral("Unknown");
    QString BuildDate = QStringLiteral("Unknown");
    // The lines that set a field, for the protocol.
    QStringList LogLines;
};

// Reads the release file's lines; on the newer model the first line is not
// logged.
BoxRelease ParseReleaseFile(const QStringList &lines, bool newerModel);

// The decimal digits of the version text from the left, at most 8 of them,
// as a number; 0 when there are none.
int BoxVersionNumber(const QString &versionString);

// The newer folder layout: the Veltaro model, or a version above 1989999.
bool IsNewLayout(bool veltaroModel, int versionNumber);

// The protocol line of a Veltaro receiver: "Veltaro detected", followed by
// its DISTRIB_DESCRIPTION in parentheses when the file has one.
QString VeltaroLogLine(const QStringList &lsbRelease);

struct BoxPaths
{
    QString Recordings, Settings, Channels, Movies, Music;
    bool operator==(const BoxPaths &) const = default;
};

// Paths set by "Autoconfig".
BoxPaths AutomaticPaths(bool newLayout);
// Defaults of the stored paths (kzv.ini [System]) when Autoconfig is off.
BoxPaths StoredPathDefaults(bool newLayout);

// ---- the LAN diagram

enum class LanType { Direct = 0, SwitchHub = 1, Router = 2 };
enum class CableColor { Red, Yellow, Lime };

// Cables: 0 PC to receiver directly, 1 PC to the distribution line, 2 line
// to the receiver, 3 line to the router or switch, 4 the drop to it.
using Cables = std::array<CableColor, 5>;

// The cables as a reconnect moves them along; the window paints them after
// each step.
class LanDiagramState
{
public:
    // The connections were closed: every cable red.
    void Reset();
    // Outcome of the receiver check.
    void ReceiverChecked(bool reachable);
    // A connection came up or went down while the other one is (still)
    // up or down.
    void ConnectionChanged(bool up, bool otherUp);
    // The router (Router type) or the switch: true when the LAN counts as
    // good. Nothing happens for a direct cable.
    void RouterChecked(LanType type, bool routerReachable);
    // The final status text id ("LanOK", "ReconLan", "LanNotOK",
    // "ReconDream") or the fixed text "Corvion login failed!"; a failed
    // login also turns cables 0 and 2 red.
    QString Finish(LanType type, bool telnetUp, bool ftpUp);

    const Cables &cables() const { return cables_; }
    bool receiverReachable() const { return receiverReachable_; }
    bool lanGood() const { return lanGood_; }

private:
    Cables cables_{CableColor::Red, CableColor::Red, CableColor::Red, CableColor::Red, CableColor::Red};
    bool receiverReachable_ = false;
    bool lanGood_ = false;
};

// Which parts of the diagram the connection type shows.
struct LanDiagramShape
{
    bool directCable;   // cable 0
    bool lineCables;    // cables 1..4, the third picture and its caption
    bool routerAddress; // router address and its search button
    QString thirdCaption;
};
LanDiagramShape ShapeOf(LanType type);

inline const QString LoginFailedText = QStringLiteral("Corvion login failed!");
