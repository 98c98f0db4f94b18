/*
 * Shows a still picture or plays an animated GIF by composing onto memory_, which paintEvent
 * copies to the widget. The loaders all end in LoadFromMemory, which fills still_ or frames_ and
 * prepares an empty canvas; the picture reaches it only with Draw. For an animation Draw also
 * starts the timer, and each timeout disposes of the frame on show, advances and composes the
 * next. Until a load succeeds initialised_ is false, and drawing, painting and SetBkColor do
 * nothing.
 */
#include "ui/skin/picture_ex.h"

#include <QPainter>

#include "platform/core/gif_blocks.h"
#include "platform/gui/file_text.h"
#include "platform/gui/gdi_types.h"
#include "platform/gui/kit_image.h"

namespace {

constexpr int kShortestDelayMs = 100;

QImage DecodePicture(const uint8_t* data, size_t size, gui::KitImageFormat format) {
    gui::KitImage kit;
    if (!kit.LoadMemory(data, int64_t(size), format)) return QImage();
    // Keeps the alpha channel, so that transparent pixels of a frame let the earlier frames on the
    // canvas show through.
    return kit.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { ShowNextFrame(); });
}

CPictureEx::~CPictureEx() { UnLoad(); }

BOOL CPictureEx::Load(const QString& path) {
    const auto bytes = gui::ReadFileBytes(path, kMaxFileSize);
    // Returns before LoadFromMemory can unload, so a failed read keeps the picture already loaded,
    // whereas bytes that don't decode clear it.
    if (!bytes) return FALSE;
    return LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes->constData()), size_t(bytes->size()));
}

BOOL CPictureEx::LoadFromResource(const QString& name, const QString& type) {
    return Load(QStringLiteral(":/") + type + u'/' + name);
}

BOOL CPictureEx::LoadFromMemory(const uint8_t* data, size_t size) {
    UnLoad();
    if (data == nullptr || size == 0) return FALSE;
    const std::span<const uint8_t> bytes(data, size);
    const bool loaded = core::IsGifSignature(bytes) ? LoadGif(data, size) : LoadStill(data, size);
    if (!loaded || !PrepareMemoryPicture()) {
        UnLoad();
        return FALSE;
    }
    return TRUE;
}

bool CPictureEx::LoadStill(const uint8_t* data, size_t size) {
    still_ = DecodePicture(data, size, gui::KitImageFormat::None);
    if (still_.isNull()) return false;
    size_ = still_.size();
    return true;
}

bool CPictureEx::LoadGif(const uint8_t* data, size_t size) {
    gif_ = true;
    const std::span<const uint8_t> bytes(data, size);
    const auto screen = core::ReadGifScreen(bytes);
    if (!screen) return false;
    size_ = QSize(screen->width, screen->height);
    // The number of graphic blocks decides the path: none fails the load, one is decoded whole as
    // a still, and more are cut into frames.
    const int graphics = core::CountGifGraphicBlocks(bytes, screen->firstBlock);
    if (graphics == 0) return false;
    if (graphics == 1) {
        still_ = DecodePicture(data, size, gui::KitImageFormat::Gif);
        return !still_.isNull();
    }
    for (const core::GifFrameCut& cut : core::CutGifFrames(bytes)) {
        // The decoder puts the frame on the whole screen; keep its rectangle.
        const QImage screenPicture = DecodePicture(cut.data.data(), cut.data.size(), gui::KitImageFormat::Gif);
        if (screenPicture.isNull()) continue;
        const QRect place(cut.left, cut.top, cut.width, cut.height);
        frames_.push_back(Frame{screenPicture.copy(place), place, cut.delay, cut.disposal});
    }
    return !frames_.empty();
}

bool CPictureEx::PrepareMemoryPicture() {
    // A GIF header may state a width or height of 0, which leaves no canvas to draw on.
    if (size_.isEmpty()) return false;
    resize(size_);
    memory_ = QImage(size_, QImage::Format_RGB32);
    if (memory_.isNull()) return false;
    // Needed later to clear a disposed frame and to restart the loop; UnLoad had set it to white.
    background_ = gui::ToCOLORREF(palette().color(QPalette::Button));
    memory_.fill(palette().color(QPalette::Window));
    initialised_ = true;
    return true;
}

BOOL CPictureEx::Draw() {
    if (!initialised_) return FALSE;
    // An animation answers FALSE even when this call has just started it; TRUE means a still was
    // drawn. While it plays, another Draw changes nothing, and after Stop it resumes with the
    // frame on show, since current_ isn't advanced here.
    if (frames_.size() > 1) {
        if (!IsPlaying()) {
            // Whatever the frame on show left pending happens first.
            DisposeCurrentFrame();
            ShowCurrentFrame();
            timer_.start(FrameDelayMs());
        }
        return FALSE;
    }
    QPainter painter(&memory_);
    painter.drawImage(QRect(QPoint(0, 0), size_), still_);
    painter.end();
    update();
    return TRUE;
}

void CPictureEx::ShowNextFrame() {
    if (frames_.empty()) return;
    // Must come before current_ moves on, because it reads the disposal of the frame still on
    // show.
    DisposeCurrentFrame();
    // With three frames, index 2 is followed by 0, and the canvas is cleared so that nothing of
    // the last round shows under the first frame.
    if (++current_ >= int(frames_.size())) {
        current_ = 0;
        memory_.fill(gui::ToQColor(background_));
    }
    ShowCurrentFrame();
    // Each frame has its own delay, so the interval is set anew; a stopped timer isn't started by
    // this.
    if (timer_.isActive()) timer_.setInterval(FrameDelayMs());
}

int CPictureEx::FrameDelayMs() const {
    if (frames_.empty()) return kShortestDelayMs;
    const std::optional<uint16_t> delay = frames_[size_t(current_)].delay;
    // GIF delays count hundredths of a second: 7 gives 70 ms, while a missing delay or one below 5
    // gives 100 ms.
    return delay && *delay >= 5 ? *delay * 10 : kShortestDelayMs;
}

void CPictureEx::ShowCurrentFrame() {
    const Frame& frame = frames_[size_t(current_)];
    // Disposal 3 puts back what was there before the frame, so that area has to be copied before
    // the frame covers it.
    if (frame.disposal == 3) saved_ = memory_.copy(frame.place);
    QPainter painter(&memory_);
    painter.drawImage(frame.place.topLeft(), frame.picture);
    painter.end();
    update();
}

void CPictureEx::DisposeCurrentFrame() {
    const Frame& frame = frames_[size_t(current_)];
    // Disposal 2 clears the frame's rectangle to the background. Values other than 2 and 3 leave
    // the frame in place for the next one to draw over.
    if (frame.disposal == 2) {
        QPainter painter(&memory_);
        painter.fillRect(frame.place, gui::ToQColor(background_));
    } else if (frame.disposal == 3 && !saved_.isNull()) {
        QPainter painter(&memory_);
        painter.drawImage(frame.place.topLeft(), saved_);
        // Emptied once used, so disposing of the same frame again restores nothing.
        saved_ = QImage();
    }
}

void CPictureEx::Stop() { timer_.stop(); }

void CPictureEx::UnLoad() {
    // Stopped first, so that no timeout arrives for frames that are gone. The paint rectangle
    // isn't reset and carries over to the next picture.
    Stop();
    still_ = QImage();
    frames_.clear();
    memory_ = QImage();
    saved_ = QImage();
    gif_ = false;
    initialised_ = false;
    current_ = 0;
    size_ = QSize();
    background_ = RGB(255, 255, 255);
}

void CPictureEx::SetBkColor(COLORREF colour) {
    if (!initialised_) return;
    background_ = colour;
    // Wipes the picture as well, until the next Draw or frame paints it again. A later load
    // replaces the colour with the palette's.
    memory_.fill(gui::ToQColor(colour));
    update();
}

void CPictureEx::SetPaintRect(const RECT* rect) {
    if (rect)
        paintRect_ = gui::ToQRect(*rect);
    else
        paintRect_.reset();
    update();
}

void CPictureEx::paintEvent(QPaintEvent*) {
    if (!initialised_) return;
    QPainter painter(this);
    // Cut to the canvas and drawn at its own position, so the part appears unscaled where it lies
    // in the full picture.
    const QRect part = paintRect_ ? *paintRect_ & memory_.rect() : memory_.rect();
    painter.drawImage(part.topLeft(), memory_, part);
}
