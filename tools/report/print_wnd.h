// The report's print window: a hidden child of the report page that runs the
// print job (the report page, then the notes over as many pages as they
// need) and saves screen areas the printer cannot redraw (the
// map, the status panel) as 24-bit bitmap files. Its owner draws the pages.
// User-interface thread only; it never shows itself.
//
//   state       event                    next        done
//   idle        Print, dialog refused    idle        nothing
//   idle        Print, dialog accepted   begun       document "Print" begun (failure: abort)
//   begun       page start fails         idle        abort
//   begun       page drawn, end fails    idle        abort
//   begun       last page ended          idle        end
#pragma once

#include <QImage>
#include <QWidget>

#include <QFont>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/win_types.h"
#include "tools/report/print_target.h"

namespace gui {
class Dc;
}

class CPrintWnd : public QWidget {
public:
    static constexpr int kWindowId = 200;

    // Draws page `page` (from 1) into `rect` with the printer's dots per
    // screen dot; true when another page follows.
    using PageDrawer = std::function<bool(int page, gui::Dc& dc, const RECT& rect, double scaleX, double scaleY)>;

    explicit CPrintWnd(QWidget* parent);

    void SetPageDrawer(PageDrawer drawer) { drawer_ = std::move(drawer); }
    void SetDialogStep(PrintDialogStep step) { dialogStep_ = std::move(step); }
    // The face of the print font: the report page's own, so that the paper
    // shows the window's font.
    void SetFace(const QFont& face) { face_ = face; }

    // The job; nothing happens when the dialog step gives no target.
    void Print();
    void OnBeginPrinting(const PrintTarget& target);
    // True when another page follows.
    bool OnPrint(PrintTarget& target, int page, const RECT& rect);
    void OnEndPrinting();

    // The print font while a job runs: the face, scaled from 9 screen pixels.
    const QFont& PrintFont() const { return font_; }
    // The family `font` is drawn in on the screen: a face that is not
    // installed is printed in the same stand-in that the window shows.
    static QFont ShownFace(const QFont& font);

    // Saves what `window` shows, its width cut down to a multiple of 4, at
    // `path`. 0 when the path does not fit 259 bytes or the save fails.
    static int SaveWindowBmp(QWidget* window, const std::wstring& path);
    // Copies `rect` of `image` into a bottom-up 24-bit bitmap and writes it.
    // The rectangle's width must be a multiple of 4; 0 for an empty
    // rectangle, one outside the image, or a failed write.
    static int SaveDcBmp(const std::string& path, const QImage& image, const RECT& rect);
    // Writes the file header, the info header and `pixels` (rows of blue,
    // green, red bytes, bottom row first, width × height × 3 bytes) under a
    // temporary name, then renames it over `path`. 0, with nothing left
    // behind, when the width is no positive multiple of 4 (rows would need
    // fill bytes), the height is not positive, or the file cannot be written.
    static int WriteBmpFile(const std::string& path, const uint8_t* pixels, int width, int height);

private:
    PageDrawer drawer_;
    PrintDialogStep dialogStep_ = RunSystemPrintDialog;
    int printerDpiX_ = 0;
    int printerDpiY_ = 0;
    int screenDpiX_ = 0;
    int screenDpiY_ = 0;
    QFont face_;
    QFont font_;
};
