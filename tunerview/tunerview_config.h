#pragma once
// The viewer's own settings (tunerview.ini) and the rules that turn them into
// the window's start position and start layout.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class IniFile;

// CONFIG: the viewer settings in memory, with the defaults that hold before
// tunerview.ini is read.
struct TunerviewConfig
{
    int TV = 1;          // picture layout at start: 1 = 16:9, 0 = 4:3
    int RC = 1;          // remote-control pad at start: 1 = shown, 0 = hidden
    int Switch = 0;      // 0 = hard zapping (CHAN to the receiver), 1 = soft (stream only)
    int StreamType = 0;  // 0 = "TS/", 1 = "PES/"
    int Deinterlace = 1; // index into DeinterlaceModes()
    bool UseLast = false;
    bool UsePos = false;
    bool UseRecs = false;
    QString RecPath;
};

// The deinterlace mode names of the player, indexed by TunerviewConfig::Deinterlace.
const QStringList &DeinterlaceModes();

// Reads TV, RC, UseLast, UsePos, Switch, StreamType, Deinterlace, UseRecs and
// RecPath over the defaults above. A Deinterlace index outside the mode table
// reads as the default (blend).
TunerviewConfig ReadTunerviewConfig(const IniFile &ini);

// Writes what the setup dialog stores ([Defaults] TV, RC, UseLast, UsePos;
// [Zapping] Switch; [VLC] StreamType, Deinterlace; [Recordings] UseRecs,
// RecPath). False when the file could not be written.
bool WriteTunerviewSetup(IniFile &ini, const TunerviewConfig &config);

// Where the window starts. Without UsePos it is centred; with UsePos each of
// LastLeft and LastTop that is 0 or more replaces the centred coordinate.
struct StartPlacement
{
    QPoint topLeft;
    bool fromLastRun = false; // UsePos was set
};

StartPlacement StartPosition(const IniFile &ini, const TunerviewConfig &config, const QRect &screen,
                             const QSize &windowSize);

// With UseLast, TV and RC come from LastTV and LastRC of the previous run.
void ApplyLastLayout(const IniFile &ini, TunerviewConfig &config);

// What the program writes at its end, whatever UseLast and UsePos say.
struct ExitState
{
    bool padVisible = true;
    int tvFormat = 1;
    int left = 0;
    int top = 0;
};

bool WriteTunerviewExitKeys(IniFile &ini, const ExitState &state);
