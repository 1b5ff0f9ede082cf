#include "shell/MediaPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("W1"));
}

// The player goes first: its pipeline may still be reading the source file. Its decoder is
// taken down while the player is whole, since tearing it down during the player's own
// destruction calls back into the half-destroyed player.
MediaPlayer::~MediaPlayer() {
    if (player_) {
        player_->stop();
        player_->setSourceDevice(nullptr);
    }
    delete player_;
    delete output_;
}

void MediaPlayer::play(const QString& path) {
    // The player is made only for a file that is there, so a silent start costs nothing.
    auto* file = new QFile(path, this);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return;
    }
    if (!player_) {
        player_ = new QMediaPlayer(this);
        output_ = new QAudioOutput(this);
        output_->setVolume(0.5f);
        player_->setAudioOutput(output_);
        player_->setLoops(1);
    }
    player_->stop();
    // A device source reads the built-in copy as well as a file on disk.
    const QUrl name =
        path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
    player_->setSourceDevice(file, name);
    delete source_;
    source_ = file;
    player_->play();
}
