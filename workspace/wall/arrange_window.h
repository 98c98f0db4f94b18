// Lays out a list of child windows inside a rectangle after a layout mode
// (see arrange_layout.h), and shows one of them enlarged over the whole
// rectangle and back. It never creates or destroys the windows it arranges.
// GUI thread only.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

class QWidget;

// The layout mode for a time slot's channel count: 2..4 → 20, 5..9 → 30,
// 10..16 → 40, 17..25 → 50, 26..32 → 71, 33..64 → 80, else 10.
int ModeForChannelCount(int channels);

class CArrangeWindow {
public:
    // Show commands: placed windows are hidden with kHide and shown with
    // any other value.
    static constexpr int kHide = 0;
    static constexpr int kShow = 5;

    CArrangeWindow() = default;
    virtual ~CArrangeWindow() = default;
    CArrangeWindow(const CArrangeWindow&) = delete;
    CArrangeWindow& operator=(const CArrangeWindow&) = delete;

    // Appends window; with unique set, one already listed is not added again.
    void AddWindow(QWidget* window, bool unique);

    // Lays the windows out in rect after mode, or after forced column and row
    // counts (capped at 8, no merge table). Without force, the same mode in
    // the same rectangle changes nothing. With move set, the windows the
    // layout does not place are hidden; placed ones are shown when showCmd is
    // not kHide. An empty rectangle (or no windows yet) places nothing but
    // keeps the mode: the first Resize to a real rectangle lays it out.
    void Arrange(const RECT& rect, int mode, int showCmd, bool move, bool force, int forcedColumns,
                 int forcedRows);
    // The grid again in rect, or the single window enlarged over it.
    void Resize(const RECT& rect, int showCmd);
    // Between the grid and window index alone; nothing in mode 10.
    void ToggleSingle(int index);
    // Window index enlarged over rect, every other window hidden.
    void ShowSingle(const RECT& rect, int index);

    // The number of windows of mode; with out given, also its merge table (or
    // null), columns and rows.
    struct Layout {
        const unsigned char* merge = nullptr;
        int columns = 1;
        int rows = 1;
    };
    static int GetLayout(int mode, Layout* out = nullptr);
    int GetLayoutCount() const { return GetLayout(currentMode_); }
    // The rectangle of the index-th window the last layout placed; zero
    // outside the list.
    RECT GetCellRect(int index) const;

    int CurrentMode() const { return currentMode_; }
    bool IsGridShown() const { return gridState_ == 1; }
    const RECT& Rect() const { return rect_; }

private:
    void ArrangeNow(const RECT& rect, int mode, int showCmd, bool move, bool force, int forcedColumns,
                    int forcedRows);

    RECT rect_{};
    int currentMode_ = 20;
    int rememberedMode_ = 20;
    int singleIndex_ = 0;
    std::vector<RECT> cellRects_;
    std::vector<QWidget*> windows_;
    int gridState_ = 1;
};
