// A control that shows a picture file: a still picture of any format the
// image kit reads, or an animated GIF played frame by frame with the file's
// delays and disposal methods, over and over until stopped. Each frame is
// decoded once at load; playing renders the frames into one memory picture,
// which the paint copies. The animation runs on a user-interface timer, so
// drawing and painting never overlap and Stop takes effect at once.
// User-interface thread only.
//
//   empty ──Load──▶ loaded ──Draw──▶ playing (animated GIF) or shown (still)
//   playing ──Stop──▶ loaded, current frame kept with its disposal pending;
//   a later Draw applies that disposal and continues from the same frame.
//   any ──UnLoad / Load / destruction──▶ empty
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/win_types.h"

class CPictureEx : public QWidget {
public:
    // Larger files are refused.
    static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

    explicit CPictureEx(QWidget* parent = nullptr);
    ~CPictureEx() override;

    BOOL Load(const QString& path);
    BOOL LoadFromMemory(const uint8_t* data, size_t size);
    // A picture of the program's resources, ":/<type>/<name>".
    BOOL LoadFromResource(const QString& name, const QString& type);

    // Starts the animation (answers FALSE) or draws the still picture.
    BOOL Draw();
    void Stop();
    void UnLoad();

    // Clears the memory picture with the colour; nothing before a load.
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return background_; }
    BOOL IsPlaying() const { return timer_.isActive(); }
    SIZE GetSize() const { return SIZE{size_.width(), size_.height()}; }
    BOOL IsGIF() const { return gif_; }
    // 0 unless animated.
    int GetFrameCount() const { return int(frames_.size()); }
    // Limits the copy to the screen to this part of the picture; null for all.
    void SetPaintRect(const RECT* rect);

    // The animation one step at a time: dispose of the frame on show, then
    // show the next (after the last, the picture is cleared and frame 0 shown).
    void ShowNextFrame();
    // How long the current frame stays: its delay in hundredths × 10, or 100
    // ms when the delay is below 5 or not given.
    int FrameDelayMs() const;
    int CurrentFrame() const { return current_; }
    const QImage& MemoryPicture() const { return memory_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame {
        QImage picture;
        QRect place;
        std::optional<uint16_t> delay;
        uint8_t disposal = 0;
    };

    bool LoadGif(const uint8_t* data, size_t size);
    bool LoadStill(const uint8_t* data, size_t size);
    bool PrepareMemoryPicture();
    void ShowCurrentFrame();
    void DisposeCurrentFrame();

    QSize size_;
    COLORREF background_ = RGB(255, 255, 255);
    int current_ = 0;
    bool gif_ = false;
    bool initialised_ = false;
    QImage memory_;
    // The area under a frame with disposal 3, while that frame is on show.
    QImage saved_;
    QImage still_;
    std::vector<Frame> frames_;
    std::optional<QRect> paintRect_;
    QTimer timer_;
};
