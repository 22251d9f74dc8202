/*
 * Drives libVLC through one media list, a list player and a media player, bound together at
 * construction. Items go into the list as location addresses with per-item options and are played
 * by index through the list player. Volume, length and position go straight to the media player.
 * If libVLC fails to start, every pointer stays null, each method returns early with a neutral
 * value and the destructor releases nothing.
 */
#include "tunerview/libvlc_player.h"

#include <QWidget>

#include <vlc/vlc.h>

#include <algorithm>
#include <vector>

LibVlcPlayer::LibVlcPlayer(const QStringList &arguments, bool withPicture) : withPicture_(withPicture)
{
    // storage owns the UTF-8 bytes, so the const char pointers passed to libvlc_new stay valid for
    // the call; the two fixed options come before the caller's.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 2);
    storage.push_back("--no-video-title-show");
    storage.push_back("--no-osd");
    for (const QString &a : arguments)
        storage.push_back(a.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &a : storage)
        argv.push_back(a.constData());
    instance_ = libvlc_new(int(argv.size()), argv.data());
    if (!instance_)
        return;
    list_ = libvlc_media_list_new(instance_);
    listPlayer_ = libvlc_media_list_player_new(instance_);
    player_ = libvlc_media_player_new(instance_);
    // The list player plays through player_, so volume and position calls on player_ act on
    // whichever item it started.
    libvlc_media_list_player_set_media_list(listPlayer_, list_);
    libvlc_media_list_player_set_media_player(listPlayer_, player_);
}

LibVlcPlayer::~LibVlcPlayer()
{
    if (!instance_)
        return;
    // Stopped before release, and the list player is released before the player and list it refers
    // to; the instance goes last.
    libvlc_media_list_player_stop(listPlayer_);
    libvlc_media_list_player_release(listPlayer_);
    libvlc_media_player_release(player_);
    libvlc_media_list_release(list_);
    libvlc_release(instance_);
}

QWidget *LibVlcPlayer::videoWidget()
{
    if (!withPicture_ || !instance_)
        return nullptr;
    // Made once and kept. The widget has no parent, so whoever embeds it owns it; video_ is a
    // QPointer, so if the widget is deleted the next call makes a new one.
    if (!video_) {
        video_ = new QWidget;
        video_->setObjectName(QStringLiteral("VlcPlayer"));
        video_->setAttribute(Qt::WA_NativeWindow);
        video_->setStyleSheet(QStringLiteral("background: black;"));
        // WA_NativeWindow gives the widget its own window id, which libVLC draws into as an X11
        // window.
        libvlc_media_player_set_xwindow(player_, uint32_t(video_->winId()));
    }
    return video_;
}

int LibVlcPlayer::volume()
{
    if (player_) {
        // libVLC returns -1 while no audio output exists; the last set value (100 at first) is
        // returned then, and values above 100 are reported as 100.
        const int v = libvlc_audio_get_volume(player_);
        if (v >= 0)
            volume_ = std::min(v, 100);
    }
    return volume_;
}

void LibVlcPlayer::setVolume(int volume)
{
    // Example: 150 becomes 100. The value is kept even without a player, so volume() returns it.
    volume_ = std::clamp(volume, 0, 100);
    if (player_)
        libvlc_audio_set_volume(player_, volume_);
}

QString LibVlcPlayer::versionInfo()
{
    return QString::fromUtf8(libvlc_get_version());
}

void LibVlcPlayer::playlistStop()
{
    if (listPlayer_)
        libvlc_media_list_player_stop(listPlayer_);
}

void LibVlcPlayer::playlistClear()
{
    if (!list_)
        return;
    libvlc_media_list_lock(list_);
    // Removes the front item under the list lock until none is left, so indexes from playlistAdd
    // start again at 0.
    while (libvlc_media_list_count(list_) > 0)
        libvlc_media_list_remove_index(list_, 0);
    libvlc_media_list_unlock(list_);
}

int LibVlcPlayer::playlistAdd(const QString &address, const QString &name, const QStringList &options)
{
    if (!list_)
        return -1;
    libvlc_media_t *media = libvlc_media_new_location(instance_, address.toUtf8().constData());
    if (!media)
        return -1;
    if (!name.isEmpty())
        libvlc_media_set_meta(media, libvlc_meta_Title, name.toUtf8().constData());
    for (const QString &option : options)
        libvlc_media_add_option(media, option.toUtf8().constData());
    libvlc_media_list_lock(list_);
    libvlc_media_list_add_media(list_, media);
    // The new item's index, e.g. 0 for the first item after a clear; the list keeps its own
    // reference, so this one is released below.
    const int id = libvlc_media_list_count(list_) - 1;
    libvlc_media_list_unlock(list_);
    libvlc_media_release(media);
    return id;
}

void LibVlcPlayer::playlistPlayItem(int id)
{
    // Negative ids, such as playlistAdd's -1 on failure, are ignored.
    if (listPlayer_ && id >= 0)
        libvlc_media_list_player_play_item_at_index(listPlayer_, id);
}

void LibVlcPlayer::playlistPlay()
{
    if (listPlayer_)
        libvlc_media_list_player_play(listPlayer_);
}

void LibVlcPlayer::playlistTogglePause()
{
    if (listPlayer_)
        libvlc_media_list_player_pause(listPlayer_);
}

void LibVlcPlayer::playlistNext()
{
    if (listPlayer_)
        libvlc_media_list_player_next(listPlayer_);
}

void LibVlcPlayer::playlistPrev()
{
    if (listPlayer_)
        libvlc_media_list_player_previous(listPlayer_);
}

double LibVlcPlayer::inputLength()
{
    if (!player_)
        return 0;
    const libvlc_time_t length = libvlc_media_player_get_length(player_);
    // Milliseconds; libVLC's -1 for an unknown length and 0 both give 0.
    return length > 0 ? double(length) : 0;
}

double LibVlcPlayer::inputPosition()
{
    if (!player_)
        return 0;
    // A fraction from 0 to 1; libVLC's -1 without media becomes 0.
    return std::max(0.0, double(libvlc_media_player_get_position(player_)));
}

void LibVlcPlayer::setInputPosition(double position)
{
    if (player_)
        libvlc_media_player_set_position(player_, float(std::clamp(position, 0.0, 1.0)));
}

int LibVlcPlayer::itemCount() const
{
    if (!list_)
        return 0;
    // The count is read under the same lock that playlistAdd and playlistClear take.
    libvlc_media_list_lock(list_);
    const int n = libvlc_media_list_count(list_);
    libvlc_media_list_unlock(list_);
    return n;
}
