/*
 * Paints an image button from its current state and tracks hovering itself. SetImages fills the
 * four image slots and sizes the button; on each paint GetState combines the check flag, Qt's down
 * and enabled states and hovered_ into a slot number, and DrawFace stretches that image and puts
 * the caption on top. Enter, leave and hide events maintain hovered_ and call the hooks in pairs.
 */
#include "ui/skin/cx_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

#include "platform/gui/dc.h"
#include "ui/skin/global_font.h"
#include "ui/skin/path_manager.h"

namespace {

constexpr COLORREF kDisabledTextColour = 0x7F7F7F;

}  // namespace

// The order of the tests is the priority: checked and hovered gives 1, while checked and disabled
// gives 2, since the check is tested before the disabled state.
int ButtonDrawState(bool checked, bool selected, bool hovered, bool disabled) {
    if (selected) return 2;
    if (hovered) return 1;
    if (checked) return 2;
    return disabled ? 3 : 0;
}

CCxButton::CCxButton(int id, QWidget* parent) : QPushButton(parent), id_(id) {
    // Every slot gets an object up front, because loading and drawing use all four without a null
    // test.
    for (auto& image : images_) image = CreateImgObject(1);
    setCursor(Qt::PointingHandCursor);
    // Makes Enter able to press the button in a dialog; owners that do not want this turn it off
    // afterwards.
    setAutoDefault(true);
}

CCxButton::~CCxButton() = default;

void CCxButton::SetImages(const QString& normal, const QString& pressed, const QString& hover,
                          const QString& disabled) {
    if (!normal.isEmpty() && !pressed.isEmpty()) {
        LoadImages(normal, pressed, hover.isEmpty() ? pressed : hover,
                   disabled.isEmpty() ? normal : disabled);
    } else {
        const QString theme = CPathManager::Instance().GetThemeFolder();
        const QString over = theme + QStringLiteral("btn_bk_over.jpg");
        LoadImages(theme + QStringLiteral("btn_bk.jpg"), over, over,
                   theme + QStringLiteral("btn_bk_unenable.jpg"));
    }
    // Overwrites a size set earlier, so an owner that wants another size must set it after this
    // call.
    resize(images_[0]->Width(), images_[0]->Height());
    update();
}

void CCxButton::LoadImages(const QString& normal, const QString& pressed, const QString& hover,
                           const QString& disabled) {
    images_[0]->Load(normal);
    // The slots follow the draw states, not the parameter order: hover is 1 and pressed is 2.
    images_[1]->Load(hover);
    images_[2]->Load(pressed);
    images_[3]->Load(disabled);
}

void CCxButton::SetText(const QString& caption) {
    caption_ = caption;
    update();
}

int CCxButton::WidthForCaption(int endGap) const {
    // A text button takes its caption from its text when first drawn.
    const QString& caption = caption_.isEmpty() ? text() : caption_;
    if (caption.isEmpty()) return width();
    const int textWidth = QFontMetrics(CGlobalFont::GetNormalFont()).horizontalAdvance(caption);
    // For a 60-pixel text and a gap of 8, a centred caption needs 76 pixels and one starting at 20
    // needs 88; an 80-pixel button returns 80 and 88.
    const int needed = m_nTextX == -1 ? textWidth + 2 * endGap : m_nTextX + textWidth + endGap;
    return std::max(width(), needed);
}

int CCxButton::GetState() const {
    return ButtonDrawState(m_bChecked != 0, isDown(), hovered_, !isEnabled());
}

void CCxButton::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    DrawItem(dc);
}

void CCxButton::DrawItem(gui::Dc& dc) { DrawFace(dc, caption_, true); }

void CCxButton::DrawFace(gui::Dc& dc, const QString& caption, bool captionAboveCentre) {
    const int state = GetState();
    const int w = width();
    const int h = height();
    images_[size_t(state)]->Draw(dc, 0, 0, w, h);
    if (caption.isEmpty()) return;
    gui::DcStateGuard keep(dc);
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SelectFont(CGlobalFont::GetNormalFont());
    // Hover and pressed share the hot colour. A checked button never reaches state 3, so it keeps
    // the hot colour even when disabled.
    dc.SetTextColor(state == 0 ? normalTextColour_ : state == 3 ? kDisabledTextColour : hotTextColour_);
    const SIZE extent = dc.GetTextExtent(caption);
    const int x = m_nTextX == -1 ? w / 2 - extent.cx / 2 : m_nTextX;
    const int y = h / 2 - extent.cy / 2;
    dc.TextOut(x, captionAboveCentre ? y - 1 : y, caption);
}

void CCxButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // With the left button held the pointer is in the middle of a drag or press, so the button
    // does not light up and no hook is called.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) return;
    hovered_ = true;
    repaint();
    OnMouseEnter();
}

void CCxButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    // An entry that was ignored gets no leave hook either.
    if (!hovered_) return;
    // Called before the flag is cleared, so IsHovered() is true inside both hooks.
    OnMouseLeave();
    hovered_ = false;
    repaint();
}

void CCxButton::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    // A hidden button hears no leave: one taken to another window with its
    // bar (full screen and back) would keep its hover face for good.
    if (!hovered_) return;
    OnMouseLeave();
    hovered_ = false;
}
