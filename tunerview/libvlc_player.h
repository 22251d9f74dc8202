#pragma once
// The video player on libVLC: a playlist of stream addresses with their item
// options, drawn into a native child window.
#include "tunerview/player.h"

#include <QPointer>
#include <QStringList>

struct libvlc_instance_t;
struct libvlc_media_list_t;
struct libvlc_media_list_player_t;
struct libvlc_media_player_t;

class LibVlcPlayer : public TunerviewPlayer
{
public:
    // `arguments` go to libVLC as they stand (tests pass dummy outputs). With
    // `withPicture` the player draws into its own native widget.
    explicit LibVlcPlayer(const QStringList &arguments = {}, bool withPicture = true);
    ~LibVlcPlayer() override;
    LibVlcPlayer(const LibVlcPlayer &) = delete;
    LibVlcPlayer &operator=(const LibVlcPlayer &) = delete;

    // False when libVLC could not be started; every call is then harmless.
    bool ok() const { return instance_ != nullptr; }

    QWidget *videoWidget() override;
    // Items are started by playlistPlayItem; the flag is only kept.
    void setAutoPlay(bool on) override { autoPlay_ = on; }
    int volume() override;
    void setVolume(int volume) override;
    QString versionInfo() override;

    void playlistStop() override;
    void playlistClear() override;
    int playlistAdd(const QString &address, const QString &name, const QStringList &options) override;
    void playlistPlayItem(int id) override;
    void playlistPlay() override;
    void playlistTogglePause() override;
    void playlistNext() override;
    void playlistPrev() override;
    double inputLength() override;
    double inputPosition() override;
    void setInputPosition(double position) override;

    int itemCount() const;

private:
    libvlc_instance_t *instance_ = nullptr;
    libvlc_media_list_t *list_ = nullptr;
    libvlc_media_list_player_t *listPlayer_ = nullptr;
    libvlc_media_player_t *player_ = nullptr;
    QPointer<QWidget> video_;
    bool withPicture_;
    bool autoPlay_ = false;
    int volume_ = 100; // until an audio output exists to ask
};
