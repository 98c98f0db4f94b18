/*
 * Blends texts onto the finished picture, the adjustment's own first and then the extra ones. Each
 * text becomes a small transparent image once and is kept in a map, so later pictures only look it
 * up. Its place is worked out for each picture from the image and source sizes. The map has no
 * lock, so calls on one stage must not overlap.
 */
#include "outside/zentho/media/osd_stage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "platform/gui/gdi_types.h"

namespace zentho {

namespace {

constexpr int kMinTextHeight = 9;
constexpr int kOutline = 1;
// Texts seen on a channel stay cached until this many differ.
constexpr size_t kCachedTexts = 64;

}  // namespace

// Integer division: 576 lines give 32, while 144 give 8 and are raised to 9.
int OverlayTextHeight(int imageHeight) { return std::max(kMinTextHeight, imageHeight / 18); }

// The reference points into the cache and may dangle once a later call clears it, so draw it
// before asking for the next text.
const QImage& OsdStage::Rendered(const TextOverlay& overlay, int height) {
    const auto key = std::make_tuple(overlay.text, overlay.colour, height);
    const auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    if (cache_.size() >= kCachedTexts) cache_.clear();

    QFont font;
    font.setPixelSize(height);
    const QFontMetrics metrics(font);
    const QSize size(std::max(1, metrics.horizontalAdvance(overlay.text) + 2 * kOutline),
                     metrics.height() + 2 * kOutline);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        const int baseline = kOutline + metrics.ascent();
        painter.setPen(QColor(0, 0, 0));
        // Eight black copies, each shifted by one pixel, form the outline; the coloured text then
        // covers their middle.
        for (int dy = -kOutline; dy <= kOutline; ++dy)
            for (int dx = -kOutline; dx <= kOutline; ++dx)
                if (dx != 0 || dy != 0) painter.drawText(kOutline + dx, baseline + dy, overlay.text);
        painter.setPen(gui::ToQColor(overlay.colour));
        painter.drawText(kOutline, baseline, overlay.text);
    }
    return cache_.emplace(key, std::move(image)).first->second;
}

void OsdStage::Draw(RenderJob& job, const std::vector<TextOverlay>& texts) {
    if (texts.empty() || job.source.isEmpty()) return;
    const int height = OverlayTextHeight(job.image.height());
    const double scaleX = static_cast<double>(job.image.width()) / job.source.width();
    const double scaleY = static_cast<double>(job.image.height()) / job.source.height();
    QPainter painter(&job.image);
    for (const TextOverlay& overlay : texts) {
        if (overlay.text.isEmpty()) continue;
        const QImage& text = Rendered(overlay, height);
        const int x = static_cast<int>(overlay.left * scaleX);
        const int y = static_cast<int>(overlay.top * scaleY);
        // From the right, the text's own width comes off too: with an image 704 wide, scale 0.5,
        // `left` 20 and a text 100 wide, this is 704 - 10 - 100 = 594.
        const int left = overlay.fromRight ? job.image.width() - x - text.width() : x;
        const int top = overlay.fromBottom ? job.image.height() - y - text.height() : y;
        painter.drawImage(left, top, text);
    }
}

bool OsdStage::Run(RenderJob& job) {
    if (job.adjust) Draw(job, job.adjust->texts);
    if (job.moreTexts) Draw(job, *job.moreTexts);
    return true;
}

}  // namespace zentho
