// The image kit on arbitrary bytes: decoding and drawing must never crash,
// and whatever loads must be a real picture with a known format.
#include <QImage>

#include <cstdint>
#include <cstdlib>

#include "platform/gui/dc.h"
#include "platform/gui/kit_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gui::KitImage image;
    if (!image.LoadMemory(data, int64_t(size))) {
        if (image.IsValid()) std::abort();
        return 0;
    }
    if (image.Width() <= 0 || image.Height() <= 0 || image.Format() == gui::KitImageFormat::None) {
        std::abort();
    }
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    gui::Dc dc(&canvas);
    const RECT clip{2, 2, 14, 14};
    image.Draw(dc, RECT{0, 0, 16, 16}, false, &clip);
    image.Draw(dc, RECT{1, 1, 9, 5}, true);
    return 0;
}
