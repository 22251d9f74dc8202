#pragma once
// What the viewer needs of its video player: the stream is handed over as an
// address with item options, and a few playlist and input operations drive
// it. The real player hosts its picture in videoWidget().
#include <QString>
#include <QStringList>

class QWidget;

class TunerviewPlayer
{
public:
    virtual ~TunerviewPlayer() = default;

    // The widget that shows the picture (created by the player, owned by the
    // caller's widget tree once placed); nullptr for a player without picture.
    virtual QWidget *videoWidget() = 0;

    virtual void setAutoPlay(bool on) = 0;
    virtual int volume() = 0;            // 0..100
    virtual void setVolume(int volume) = 0;
    virtual QString versionInfo() = 0;

    virtual void playlistStop() = 0;
    virtual void playlistClear() = 0;
    // Adds an item and returns its id.
    virtual int playlistAdd(const QString &address, const QString &name, const QStringList &options) = 0;
    virtual void playlistPlayItem(int id) = 0;
    virtual void playlistPlay() = 0;
    virtual void playlistTogglePause() = 0;
    virtual void playlistNext() = 0;
    virtual void playlistPrev() = 0;

    virtual double inputLength() = 0;    // milliseconds, 0 when unknown
    virtual double inputPosition() = 0;  // 0.0..1.0
    virtual void setInputPosition(double position) = 0;
};

// A player without picture that records every call ("stop", "clear",
// "add <address> [options]", "play <id>", ...). It stands in where no video
// output is wanted.
class RecordingPlayer : public TunerviewPlayer
{
public:
    QStringList calls;
    bool autoPlay = false;
    int currentVolume = 50;
    double length = 0;
    double position = 0;

    QWidget *videoWidget() override { return nullptr; }
    void setAutoPlay(bool on) override;
    int volume() override { return currentVolume; }
    void setVolume(int volume) override;
    QString versionInfo() override { return QString(); }
    void playlistStop() override { calls << QStringLiteral("stop"); }
    void playlistClear() override { calls << QStringLiteral("clear"); }
    int playlistAdd(const QString &address, const QString &name, const QStringList &options) override;
    void playlistPlayItem(int id) override { calls << QStringLiteral("play %1").arg(id); }
    void playlistPlay() override { calls << QStringLiteral("play"); }
    void playlistTogglePause() override { calls << QStringLiteral("togglePause"); }
    void playlistNext() override { calls << QStringLiteral("next"); }
    void playlistPrev() override { calls << QStringLiteral("prev"); }
    double inputLength() override { return length; }
    double inputPosition() override { return position; }
    void setInputPosition(double p) override;

private:
    int nextId_ = 0;
};
