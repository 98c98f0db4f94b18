/*
 * Runs a print job page by page and saves windows as 24-bit BMP files. Print takes a target from
 * dialogStep_, stores the resolutions of printer and screen, and then has drawer_ draw page after
 * page, scaled by their ratio, until it reports the last one or a step fails. For a bitmap,
 * SaveWindowBmp grabs the widget, SaveDcBmp puts the pixels in BMP order and WriteBmpFile adds the
 * headers.
 */
#include "tools/report/print_wnd.h"

#include <QFontInfo>
#include <QPixmap>

#include <algorithm>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/codec.h"
#include "platform/gui/dc.h"
#include "tools/report/report_layout.h"
#include "ui/layout/dlg_ctrl_id.h"

namespace {

// The 14-byte file header and the 40-byte info header; the pixels start right after them.
constexpr size_t kBmpHeadersSize = 54;
constexpr size_t kMaxBmpPathBytes = 259;

// Writes the lowest byte first and does not grow the string: 54 in four bytes becomes 36 00 00 00
// in hexadecimal.
void PutLe(std::string& out, size_t offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[offset + i] = char((value >> (8 * i)) & 0xFF);
}

}  // namespace

CPrintWnd::CPrintWnd(QWidget* parent) : QWidget(parent) {
    SetDlgCtrlID(this, kWindowId);
    hide();
}

void CPrintWnd::Print() {
    std::unique_ptr<PrintTarget> target = dialogStep_ ? dialogStep_(window()) : nullptr;
    if (!target) return;
    if (!target->Begin(QStringLiteral("Print"))) {
        target->Abort();
        return;
    }
    const RECT rect{0, 0, LONG(target->PageWidth()), LONG(target->PageHeight())};
    OnBeginPrinting(*target);
    bool pagesEnded = true;
    bool morePages = true;
    for (int page = 1; morePages && pagesEnded; ++page) {
        if (!target->StartPage(page)) {
            target->Abort();
            OnEndPrinting();
            return;
        }
        // The answer is kept while the page is ended, so the last page is also closed before End.
        // A failed EndPage stops the loop even when more pages are due, and the job is then
        // aborted.
        morePages = OnPrint(*target, page, rect);
        pagesEnded = target->EndPage();
    }
    OnEndPrinting();
    if (pagesEnded)
        target->End();
    else
        target->Abort();
}

void CPrintWnd::OnBeginPrinting(const PrintTarget& target) {
    printerDpiX_ = target.DpiX();
    printerDpiY_ = target.DpiY();
    screenDpiX_ = logicalDpiX();
    screenDpiY_ = logicalDpiY();
    font_ = QFont(face_.family());
    const report::PrintGeometry geometry =
        report::MakePrintGeometry(printerDpiX_, printerDpiY_, screenDpiX_, screenDpiY_);
    // QFont does not accept a pixel size of 0 or less, hence the lower bound of 1.
    font_.setPixelSize(std::max(1, geometry.fontHeight));
}

bool CPrintWnd::OnPrint(PrintTarget& target, int page, const RECT& rect) {
    if (!drawer_ || screenDpiX_ <= 0 || screenDpiY_ <= 0) return false;
    gui::Dc dc(target.Painter());
    // A 600 dpi printer and a 96 dpi screen give 6.25; without the cast, integer division would
    // give 6.
    return drawer_(page, dc, rect, double(printerDpiX_) / screenDpiX_, double(printerDpiY_) / screenDpiY_);
}

void CPrintWnd::OnEndPrinting() { font_ = QFont(); }

// QFontInfo names the family really chosen, so a substitute for a font that is not installed is
// also the one asked for on paper.
QFont CPrintWnd::ShownFace(const QFont& font) {
    QFont shown = font;
    shown.setFamily(QFontInfo(font).family());
    return shown;
}

int CPrintWnd::SaveWindowBmp(QWidget* window, const std::wstring& path) {
    if (window == nullptr) return 0;
    const std::string ansiPath = core::EncodeText(CP_ACP, path);
    if (ansiPath.empty() || ansiPath.size() > kMaxBmpPathBytes) return 0;
    const QImage image = window->grab().toImage();
    // Rounds the width down to a multiple of 4, as WriteBmpFile demands: 1023 becomes 1020 and the
    // last three columns are dropped. An image under 4 pixels wide gets width 0 and is refused.
    const RECT rect{0, 0, LONG(image.width() / 4 * 4), LONG(image.height())};
    return SaveDcBmp(ansiPath, image, rect);
}

int CPrintWnd::SaveDcBmp(const std::string& path, const QImage& image, const RECT& rect) {
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || rect.left < 0 || rect.top < 0 || rect.right > image.width() ||
        rect.bottom > image.height())
        return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> pixels(size_t(width * height * 3));
    for (int64_t row = 0; row < height; ++row) {
        // BMP rows run from the bottom up, so row 0 is read from rect.bottom - 1. The swap below
        // turns RGB into the BGR order of the format.
        const uchar* source = rgb.constScanLine(int(rect.bottom - 1 - row)) + rect.left * 3;
        uint8_t* target = pixels.data() + row * width * 3;
        for (int64_t x = 0; x < width; ++x) {
            target[x * 3 + 0] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3 + 0];
        }
    }
    return WriteBmpFile(path, pixels.data(), int(width), int(height));
}

int CPrintWnd::WriteBmpFile(const std::string& path, const uint8_t* pixels, int width, int height) {
    // BMP rows are padded to 4 bytes; a width divisible by 4 makes each row a multiple of 12
    // bytes, so none is needed.
    if (pixels == nullptr || width <= 0 || height <= 0 || width % 4 != 0 || path.size() > kMaxBmpPathBytes) return 0;
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * 3;
    // The file size field has 32 bits, so headers and pixels together must fit in it.
    if (pixelBytes > UINT32_MAX - kBmpHeadersSize) return 0;
    // Fields not written below stay 0, among them the compression, where 0 means plain pixels.
    std::string file(kBmpHeadersSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLe(file, 2, uint32_t(kBmpHeadersSize + pixelBytes), 4);
    PutLe(file, 10, kBmpHeadersSize, 4);
    PutLe(file, 14, 40, 4);
    PutLe(file, 18, uint32_t(width), 4);
    // A positive height marks the rows as bottom-up, which matches the order SaveDcBmp builds.
    PutLe(file, 22, uint32_t(height), 4);
    PutLe(file, 26, 1, 2);
    PutLe(file, 28, 24, 2);
    file.append(reinterpret_cast<const char*>(pixels), size_t(pixelBytes));
    return core::ReplaceFileAtomically(path, file) ? 1 : 0;
}
