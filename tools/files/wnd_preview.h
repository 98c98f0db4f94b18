// One thumbnail cell of the thumbnail page: a picture window (CWndImg 1001)
// over a caption of four lines (name, start, length, alarm), with a frame
// that turns thick and dark while the cell is highlighted. The pointer over
// the cell or its picture highlights it; a click or double click on either
// posts WM_PLAYER_WNDPREVIEW with the cell index to the page. It knows only
// the file index and caption the page gives it. GUI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "app/search/record_file_entry.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/files/preview_caption.h"
#include "tools/files/preview_paging.h"
#include "workspace/base/player_messages.h"

class CWndImg;
class QPainter;

class CWndPreview : public QWidget, public MessageReceiver {
public:
    static constexpr int kImageId = 1001;
    // The picture window's notices to its cell.
    static constexpr UINT kImageClick = WM_USER + 500;
    static constexpr UINT kImageDblClick = WM_USER + 501;
    static constexpr COLORREF kFrameColour = 0xDEDEDE;
    static constexpr COLORREF kHighlightColour = 0x828282;

    // `page` gets the cell's notices.
    CWndPreview(MessageTarget page, QWidget* parent = nullptr);
    ~CWndPreview() override;

    // FALSE, and the picture stays, when the file does not exist.
    BOOL SetImage(const QString& path);
    // The picture of the file at `path`, as given: the file is not read.
    void SetPicture(const QString& path, const QImage& picture);
    void SetCellIndex(int index);
    int GetCellIndex() const { return cellIndex_; }
    void SetFileIndex(int index) { fileIndex_ = index; }
    int GetFileIndex() const { return fileIndex_; }
    // The caption of `entry` (input name `nameIndex`); a null entry empties it.
    void SetInfo(const RecordFileEntry* entry, int nameIndex);
    void SetCaption(const PreviewCaption& caption);
    const PreviewCaption& Caption() const { return caption_; }
    void SetHighlight(bool on);
    bool IsHighlighted() const { return highlight_; }
    bool IsHovered() const { return hover_; }
    CWndImg* GetImageWindow() const { return image_; }
    const PreviewCellLayout& Layout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PostToPage(WPARAM what);
    void DrawFrame(QPainter& painter);
    void DrawInfo(QPainter& painter);

    MessageTarget page_;
    CWndImg* image_ = nullptr;
    PreviewCellLayout layout_{};
    int cellIndex_ = 0;
    bool highlight_ = false;
    bool hover_ = false;
    PreviewCaption caption_;
    int fileIndex_ = -1;
};
