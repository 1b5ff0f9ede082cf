// The media player that plays the start-up sound.
#pragma once

#include <QObject>
#include <QString>

class QAudioOutput;
class QFile;
class QMediaPlayer;

// Plays a sound file once in the background at half volume, showing nothing. A file that is
// missing or cannot be played, or a machine without sound, gives silence and no message.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Starts the file at once, replacing the one playing.
    void play(const QString& path);

private:
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    QFile* source_ = nullptr;
};
