#include "workspace/wall/wnd_video.h"

#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/core/round_half_away.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "workspace/wall/video_cell_owner.h"

namespace {

int RoundedInt(double value) { return static_cast<int>(core::RoundHalfAway(value)); }

}  // namespace

CWndVideo::CWndVideo(int index, VideoCellOwner* owner, QWidget* parent)
    : QWidget(parent), view_(this), index_(index), owner_(owner) {
    view_.setGeometry(0, 0, 0, 0);
    view_.show();
}

CWndVideo::~CWndVideo() = default;

void CWndVideo::SetSelected(bool on) {
    selected_ = on;
    update();
}

void CWndVideo::SetSourceSize(int width, int height) {
    sourceWidth_ = width;
    sourceHeight_ = height;
    LayoutView();
}

void CWndVideo::LayoutView() {
    const RECT client = gui::ClientRect(this);
    const RECT box{client.left + 2, client.top + 2, client.right - 2, client.bottom};
    const int filmMode = CSetting::GetInstance()->GetFilmMode();
    if (filmMode == 1) {
        gui::MoveWindow(&view_, box.left, box.top, std::max<LONG>(box.right - box.left, 0),
                        std::max<LONG>(box.bottom - box.top, 0));
        return;
    }
    if (box.left >= box.right || box.top >= box.bottom) return;
    if (filmMode != 0) {
        PlaceWindowKeepAspect(&view_, box.left, box.top, box.right, box.bottom, filmMode);
        return;
    }
    LayoutKeepingSourceAspect(box);
}

void CWndVideo::LayoutKeepingSourceAspect(const RECT& box) {
    // A picture without a size has no aspect to keep.
    if (sourceWidth_ <= 0 || sourceHeight_ <= 0) return;
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    const int boxRatio = RoundedInt(w * 100.0 / h);
    const int sourceRatio = RoundedInt(sourceWidth_ * 100.0 / sourceHeight_);
    int width = w;
    int height = h;
    if (sourceRatio < boxRatio) {
        width = RoundedInt(static_cast<double>(h) * sourceWidth_ / sourceHeight_);
    } else {
        height = RoundedInt(static_cast<double>(w) * sourceHeight_ / sourceWidth_);
    }
    width = std::min(width, w);
    height = std::min(height, h);
    const int x = box.left + RoundedInt((w - width) / 2.0);
    const int y = box.top + RoundedInt((h - height) / 2.0);
    gui::MoveWindow(&view_, x, y, width, height);
}

void CWndVideo::ApplyZoomRect(const RECT& selection, const RECT& viewRect) {
    if (mainWindow_ == nullptr || sourceWidth_ <= 0 || sourceHeight_ <= 0 || owner_ == nullptr) return;
    owner_->ToggleZoom(index_, ScaleRect(viewRect, selection, sourceWidth_, sourceHeight_));
}

void CWndVideo::OnSelect() {
    if (owner_ != nullptr) owner_->SelectCell(index_);
}

void CWndVideo::OnToggleSingle() {
    if (owner_ != nullptr) owner_->ToggleSingleCell(index_);
}

void CWndVideo::ShowContextMenu(const QPoint& at) {
    OnSelect();
    QMenu* menu = BuildContextMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

std::unique_ptr<QMenu> CWndVideo::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const CSetting* setting = CSetting::GetInstance();
    const bool variant3 = setting->GetProductVersion() == 3;
    const int wndNum = setting->GetWndNum();
    const int filmMode = setting->GetFilmMode();
    const bool open = owner_ != nullptr && owner_->IsOpen();
    const auto add = [&](Command id, LanguageTextId text, bool visible, bool checked, auto action) {
        QAction* item = menu->addAction(CLanguage::GetString(text));
        item->setData(static_cast<int>(id));
        item->setVisible(visible);
        if (checked) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        QObject::connect(item, &QAction::triggered, this, action);
    };
    const auto separator = [&](bool visible) { menu->addSeparator()->setVisible(visible); };
    const auto call = [this](void (VideoCellOwner::*operation)()) {
        return [this, operation] {
            if (owner_ != nullptr) (owner_->*operation)();
        };
    };
    add(kSplit1, 10609, true, wndNum == 10, call(&VideoCellOwner::SetSplit1));
    add(kSplit2, 10600, true, wndNum == 81, call(&VideoCellOwner::SetSplit2));
    add(kSplit4, 10610, true, wndNum == 20, call(&VideoCellOwner::SetSplit4));
    add(kSplit9, 10611, true, wndNum == 30, call(&VideoCellOwner::SetSplit9));
    separator(true);
    add(kFillCell, 10638, !variant3, filmMode == 1, [this] { SetFilmModeAndRelayout(1); });
    add(kKeepAspect, 10639, true, filmMode == 0, [this] { SetFilmModeAndRelayout(0); });
    add(kWide, 10646, !variant3, filmMode == 2, [this] { SetFilmModeAndRelayout(2); });
    add(kFourThree, 10647, !variant3, filmMode == 3, [this] { SetFilmModeAndRelayout(3); });
    separator(open);
    add(kMirror, 10643, open, open && owner_->IsMirrored(index_), [this] {
        if (mainWindow_ != nullptr && owner_ != nullptr) owner_->ToggleMirror(index_);
    });
    add(kMirrorAll, 10644, open, open && owner_->IsAllMirrored(), [this] {
        if (mainWindow_ != nullptr && owner_ != nullptr) owner_->ToggleMirrorAll();
    });
    separator(true);
    add(kSettings, 10601, true, false, call(&VideoCellOwner::ShowSettings));
    const bool floating = owner_ != nullptr && owner_->IsFloating();
    add(kFullScreen, floating ? 10645 : 10620, true, false, call(&VideoCellOwner::ToggleFullScreen));
    return menu;
}

void CWndVideo::SetFilmModeAndRelayout(int mode) {
    CSetting::GetInstance()->SetFilmMode(mode);
    if (owner_ != nullptr) owner_->RelayoutCells();
}

void CWndVideo::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    FillRectColor(dc, client, RGB(0, 0, 0));
    FrameRoundRectColor(dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1, 5, 5,
                        selected_ ? kSelectedBorder : kBorder);
}

void CWndVideo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutView();
    RoundWindowCorners(this, 5, 5);
}

void CWndVideo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnSelect();
    if (event->button() == Qt::RightButton) ShowContextMenu(event->globalPosition().toPoint());
}

void CWndVideo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnToggleSingle();
}
