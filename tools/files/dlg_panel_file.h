// The main window's file page: the criteria column at the left with the
// file list, the channel lanes over the top quarter of the rest and the
// thumbnails below them, each a page of its own. It also keeps the hidden
// calendar the main window reads the chosen day from, passes the lanes'
// ready notice on to the channel page and draws its frame: rounded bottom
// corners and a top edge open under the top bar's file tab. Enter and
// Escape close nothing. User-interface thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <utility>

#include "platform/gui/app_message.h"
#include "tools/files/file_list_tools.h"
#include "workspace/base/workspace_views.h"

class CDlgFileChannel;
class CDlgFileType;
class CDlgPreview;
class CWndCalendar;

namespace gui {
class Dc;
}

class CDlgPanelFile : public QWidget, public MessageReceiver {
public:
    static constexpr int kCalendar = 401;
    static constexpr COLORREF kFrame = 0x7F7F7F;
    static constexpr COLORREF kTabStrip = 0xB7B7B7;

    // `tools` outlives the panel.
    CDlgPanelFile(FileListTools& tools, const FilePageLink& link, QWidget* parent = nullptr);
    ~CDlgPanelFile() override;

    // The criteria page's folder text (always empty).
    QString GetFolderPath() const;
    // The criteria page's type boxes and search button.
    void EnableSearch(bool on);

    CDlgPreview& Previews() const { return *previews_; }
    CWndCalendar& Calendar() const { return *calendar_; }
    CDlgFileType& Criteria() const { return *criteria_; }
    CDlgFileChannel& Channels() const { return *channels_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Frame;
    // Corners, top edge and the strip under the video tab, in the panel's
    // coordinates.
    void PaintFrame(gui::Dc& dc) const;

    std::function<std::pair<QRect, QRect>()> pageTabs_;
    CDlgPreview* previews_ = nullptr;
    CWndCalendar* calendar_ = nullptr;
    CDlgFileType* criteria_ = nullptr;
    CDlgFileChannel* channels_ = nullptr;
    Frame* frame_ = nullptr;
};
