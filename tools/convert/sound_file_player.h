// Plays a WAV file once on the default sound device without blocking the
// caller: the samples are queued and the device is closed on a GUI-thread
// timer once they have drained. GUI thread only; one sound at a time per
// player, a new Play ending the previous one.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class SoundFilePlayer : public QObject {
public:
    explicit SoundFilePlayer(QObject* parent = nullptr);
    ~SoundFilePlayer() override;

    // False (and a trace line) when the file is missing or unreadable or no
    // device opens; then nothing plays.
    bool Play(const QString& path);
    bool IsPlaying() const { return device_ != 0; }
    // Called once the sound has drained and the device is closed.
    std::function<void()> onFinished;

private:
    void CloseDevice();
    void CheckDrained();

    uint32_t device_ = 0;
    bool audioInitialised_ = false;
    QTimer drainTimer_;
};
