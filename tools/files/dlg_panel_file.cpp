/*
 * Puts the pages of the file panel together and keeps a frame drawn over them. The constructor
 * hands each page its share of the main window's links, and resizeEvent gives the pages and the
 * frame their places. Frame is a child covering the whole panel that passes its painting back to
 * PaintFrame, so it has to stay topmost among its siblings. Messages from the thumbnail worker
 * reach the panel first and are posted on to the channel page.
 */
#include "tools/files/dlg_panel_file.h"

#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "tools/files/dlg_file_channel.h"
#include "tools/files/dlg_file_type.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/file_panel_layout.h"
#include "ui/layout/dialog_close_keys.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/skin_drawing.h"
#include "views/wnd_calendar.h"
#include "workspace/base/player_messages.h"

// The pages cover the whole panel, so its frame is drawn by a see-through
// child kept above them.
class CDlgPanelFile::Frame : public QWidget {
public:
    explicit Frame(CDlgPanelFile& panel) : QWidget(&panel), panel_(panel) {
        // Mouse input passes through to the pages underneath, which the frame covers completely.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without this Qt could fill the widget's background and hide the pages.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        gui::Dc dc(this);
        // The frame has the panel's size and origin, so panel coordinates can be used unchanged.
        panel_.PaintFrame(dc);
    }

private:
    CDlgPanelFile& panel_;
};

namespace {

QRect PanelRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CDlgPanelFile::CDlgPanelFile(FileListTools& tools, const FilePageLink& link, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), pageTabs_(link.pageTabs) {
    PreviewLinks previewLinks;
    previewLinks.mainWindow = link.mainWindow;
    previewLinks.mainReceiver = link.mainReceiver;
    previewLinks.openParam = link.openParam;
    previews_ = new CDlgPreview(std::move(previewLinks), this);
    previews_->show();

    calendar_ = new CWndCalendar(link.mainWindow, link.isLoadingVisible, this);
    SetDlgCtrlID(calendar_, kCalendar);
    calendar_->setGeometry(0, 0, 0, 0);
    calendar_->hide();

    CriteriaLinks criteriaLinks;
    criteriaLinks.mainWindow = link.mainWindow;
    criteriaLinks.mainReceiver = link.mainReceiver;
    criteriaLinks.isBusy = link.isLoadingVisible;
    criteria_ = new CDlgFileType(tools, std::move(criteriaLinks), this);
    criteria_->show();

    channels_ = new CDlgFileChannel(link.wall, this);
    channels_->show();

    // Created last and raised, so it lies above the pages; resizeEvent raises it again.
    frame_ = new Frame(*this);
    frame_->raise();
    frame_->show();

    // The thumbnail worker tells the panel; the lanes repaint on the notice.
    OnMessage(WM_PLAYER_CHANNELS_READY, [this](AppMessage&) {
        // Posted on with no arguments: the notice only says that the lanes are ready.
        PostAppMessage(channels_->ChannelsTarget(), WM_PLAYER_CHANNELS_READY, 0, 0);
        return LRESULT(0);
    });
}

CDlgPanelFile::~CDlgPanelFile() = default;

QString CDlgPanelFile::GetFolderPath() const { return criteria_->GetFolderPath(); }

void CDlgPanelFile::EnableSearch(bool on) { criteria_->EnableSearch(on); }

void CDlgPanelFile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const FilePanelPlacement placement =
        FilePanelLayout(RECT{0, 0, width(), height()}, CSetting::GetInstance()->GetMoniParam());
    criteria_->setGeometry(PanelRect(placement.criteria));
    channels_->setGeometry(PanelRect(placement.channels));
    previews_->setGeometry(PanelRect(placement.thumbnails));
    frame_->setGeometry(rect());
    frame_->raise();
    update();
}

void CDlgPanelFile::keyPressEvent(QKeyEvent* event) {
    // Those of the criteria page arrive here too.
    if (!TakeDialogCloseKey(event)) QWidget::keyPressEvent(event);
}

void CDlgPanelFile::PaintFrame(gui::Dc& dc) const {
    const int l = 0, t = 0, r = width(), b = height();
    // The pen starts where the arc does: the centre at l + 4 less the radius of 5 is l - 1.
    dc.MoveTo(l - 1, b - 4);
    DrawArcColor(dc, kFrame, l + 4, b - 4, 5, 180.0f, 90.0f);
    dc.MoveTo(r + 2, b - 6);
    DrawArcColor(dc, kFrame, r - 3, b - 6, 5, 270.0f, 90.0f);

    // Calling an empty std::function throws, so without tab places only the corners are drawn. The
    // same holds when either tab rectangle is empty.
    if (!pageTabs_) return;
    const auto [fileTabGlobal, videoTabGlobal] = pageTabs_();
    if (fileTabGlobal.isEmpty() || videoTabGlobal.isEmpty()) return;
    // The tabs come in screen coordinates; only the corner needs mapping, as the size stays the
    // same.
    const QRect fileTab(mapFromGlobal(fileTabGlobal.topLeft()), fileTabGlobal.size());
    const QRect videoTab(mapFromGlobal(videoTabGlobal.topLeft()), videoTabGlobal.size());
    // Right and bottom edges as the window rectangles give them: exclusive.
    DrawLineColor(dc, POINT{l, t + 1}, POINT{fileTab.left(), t + 1}, kFrame);
    // Two pieces leave the top edge open under the file tab. For a tab at 50 and 80 wide, right()
    // is 129 and the second piece starts at 130.
    DrawLineColor(dc, POINT{fileTab.right() + 1, t + 1}, POINT{r, t + 1}, kFrame);
    const int stripY = videoTab.bottom() + 1;
    const int stripLeft = videoTab.left();
    const int stripRight = videoTab.right() + 1;
    // The strip goes first, as its two end pixels are then painted over in the frame colour. From
    // 130 to 210, these are pixels 130 and 209.
    dc.FillSolidRect(RECT{stripLeft, stripY, stripRight, stripY + 1}, kTabStrip);
    dc.FillSolidRect(RECT{stripLeft, stripY, stripLeft + 1, stripY + 1}, kFrame);
    dc.FillSolidRect(RECT{stripRight - 1, stripY, stripRight, stripY + 1}, kFrame);
}
