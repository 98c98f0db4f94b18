/*
 * Shows a caption and a row of removable tags, one per entry of choices_, wrapped onto further
 * lines as needed. Tag positions are not stored: TagRects works them out afresh for painting, hit
 * testing and adding, in the order of choices_, so one index serves both lists. Mouse moves choose
 * the highlighted tag and a left press removes it. The owner hears of a possible change of height
 * through a posted WM_SIZE, and of a tag removed by mouse through WM_CHOICE_REMOVED.
 */
#include "ui/pickers/wnd_choice.h"

#include <QMouseEvent>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "platform/gui/window_helpers.h"
#include "ui/layout/toolkit_messages.h"

namespace {

constexpr int kNameLimit = 259;
// A tag is the name plus room for its padding and delete mark.
constexpr int kTagExtra = 29;
constexpr int kTagGap = 6;
constexpr int kTagLine = 24;
constexpr int kMarkSize = 11;
constexpr COLORREF kTagOutline = RGB(222, 222, 222);

// Right and bottom edges are exclusive, as is usual for a RECT.
bool InRect(const RECT& rect, QPoint point) {
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top && point.y() < rect.bottom;
}

}  // namespace

CWndChoice::CWndChoice(QWidget* parent)
    : QWidget(parent), font_(CreateFaceFont(14, QStringLiteral("Arial"), 400).value_or(QFont())) {
    // Moves must arrive with no button held, because the highlight they set decides which tag a
    // press removes.
    setMouseTracking(true);
}

RECT CWndChoice::CaptionRect() const {
    const RECT client = gui::ClientRect(this);
    return RECT{client.left + 10, client.top, client.left + 88, client.bottom};
}

// Begins where the caption ends, so widening the caption moves the tags and their wrapping with
// it.
RECT CWndChoice::TagArea() const {
    const RECT client = gui::ClientRect(this);
    return RECT{CaptionRect().right, client.top, client.right, client.bottom};
}

// Measures with the font that paintEvent selects; with another one the tags would not fit their
// names.
int CWndChoice::NameWidth(const QString& name) const {
    gui::Dc measure;
    measure.SelectFont(font_);
    return MeasureText(measure, name, int(name.size()));
}

std::vector<ChoiceTag> CWndChoice::TagRects() const {
    const RECT area = TagArea();
    std::vector<ChoiceTag> tags;
    int x = area.left;
    int top = area.top + 8;
    for (const ChoiceItem& item : choices_) {
        // The 29 extra pixels are 6 before the name, 6 between name and mark, 11 for the mark and
        // 6 after it.
        const int width = NameWidth(item.name) + kTagExtra;
        if (x + width > area.right) {
            top += kTagLine + kTagGap;
            x = area.left;
        }
        ChoiceTag tag;
        tag.tag = RECT{x, top, x + width, top + kTagLine};
        tag.mark.right = tag.tag.right - 6;
        tag.mark.left = tag.mark.right - kMarkSize;
        // Centres the mark in the line: (24 - 11) / 2 = 6 pixels below the tag's top.
        tag.mark.top = top + (kTagLine - kMarkSize) / 2;
        tag.mark.bottom = tag.mark.top + kMarkSize;
        tags.push_back(tag);
        x += width + kTagGap;
    }
    return tags;
}

void CWndChoice::PostSize() {
    // Posted rather than sent, so the owner lays out after the current change is finished. The
    // message carries no size.
    if (owner_.IsAlive()) PostAppMessage(owner_, WM_SIZE, SIZE_RESTORED, 0);
}

// Two choices are the same when both keys match; the name is not compared.
void CWndChoice::AddChoice(const ChoiceItem& item, bool checkDuplicates) {
    if (checkDuplicates)
        for (const ChoiceItem& present : choices_)
            if (present.firstKey == item.firstKey && present.secondKey == item.secondKey) return;
    ChoiceItem added = item;
    added.name.truncate(kNameLimit);
    // The item may be a copy of a highlighted one, while highlighted_ does not point to the new
    // entry.
    added.highlighted = 0;
    choices_.push_back(added);
    if (!added.name.isEmpty()) {
        const RECT area = TagArea();
        const std::vector<ChoiceTag> tags = TagRects();
        // The owner lays out again when the new tag is too long for the
        // row, and also when it opens a new line.
        const bool tooLong = NameWidth(added.name) + kTagExtra >= area.right - 8;
        // A new line has begun when the last tag lies below the first line and its top differs
        // from that of the tag before. A single tag has none before it, yet can be on the second
        // line if it is too wide for the first.
        const bool newLine = tags.back().tag.top != area.top + 8 &&
                             (tags.size() == 1 || tags[tags.size() - 2].tag.top != tags.back().tag.top);
        if (tooLong || newLine) PostSize();
    }
    update(gui::ToQRect(TagArea()));
}

void CWndChoice::RemoveByKey(int32_t firstKey) {
    // Removes every choice with this first key, whatever its second key, while RemoveChoice needs
    // both keys to match and stops at the first hit.
    const auto removed = std::erase_if(choices_, [&](const ChoiceItem& c) { return c.firstKey == firstKey; });
    if (removed == 0) return;
    update(gui::ToQRect(TagArea()));
    PostSize();
}

void CWndChoice::RemoveChoice(const ChoiceItem& item) {
    for (auto it = choices_.begin(); it != choices_.end(); ++it) {
        if (it->firstKey != item.firstKey || it->secondKey != item.secondKey) continue;
        choices_.erase(it);
        update(gui::ToQRect(TagArea()));
        PostSize();
        return;
    }
    update(gui::ToQRect(TagArea()));
}

// Only repaints and sends the owner nothing; mousePressEvent posts its own message after calling
// it.
void CWndChoice::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return;
    choices_.erase(choices_.begin() + index);
    update(gui::ToQRect(TagArea()));
}

void CWndChoice::RemoveAll() {
    choices_.clear();
    update();
    PostSize();
}

void CWndChoice::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!InRect(TagArea(), point)) return;
    const std::vector<ChoiceTag> tags = TagRects();
    int hit = -1;
    for (size_t i = 0; i < tags.size(); ++i)
        if (InRect(tags[i].tag, point)) {
            hit = int(i);
            break;
        }
    if (hit == highlighted_) return;
    // Removals do not adjust highlighted_, so it may lie past the end and has to be checked before
    // it is used as an index.
    if (highlighted_ >= 0 && highlighted_ < GetCount()) choices_[size_t(highlighted_)].highlighted = 0;
    highlighted_ = hit;
    if (hit >= 0) choices_[size_t(hit)].highlighted = 1;
    update(gui::ToQRect(TagArea()));
}

void CWndChoice::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !InRect(TagArea(), event->position().toPoint())) return;
    // Acts on the tag highlighted by the last mouse move, so a press anywhere on it counts, not
    // just on the delete mark.
    if (highlighted_ < 0 || highlighted_ >= GetCount()) return;
    // Copied because RemoveAt erases the entry, and its keys are still needed for the message.
    const ChoiceItem removed = choices_[size_t(highlighted_)];
    RemoveAt(highlighted_);
    if (owner_.IsAlive()) PostAppMessage(owner_, WM_CHOICE_REMOVED, WPARAM(removed.firstKey), LPARAM(removed.secondKey));
}

void CWndChoice::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    FillRectColor(dc, client, RGB(255, 255, 255));
    FrameRectColor(dc, client.left, client.top, client.right, client.bottom, kTagOutline);
    dc.SelectFont(font_);
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(CLanguage::GetString(11185), CaptionRect(), gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE);
    const QString theme = CSetting::GetInstance()->GetThemeFolder();
    const std::vector<ChoiceTag> tags = TagRects();
    for (size_t i = 0; i < tags.size(); ++i) {
        // Not const, because the width painted is written back to drawnWidth below.
        ChoiceItem& item = choices_[i];
        const ChoiceTag& tag = tags[i];
        FrameRectColor(dc, tag.tag.left, tag.tag.top, tag.tag.right, tag.tag.bottom, kTagOutline);
        DrawBitmapFile(dc, theme + (item.highlighted ? QStringLiteral("option_del_sel.bmp") : QStringLiteral("option_del.bmp")),
                       tag.mark);
        dc.SetTextColor(item.highlighted ? RGB(255, 102, 0) : RGB(50, 50, 50));
        dc.DrawText(item.name, RECT{tag.tag.left + 6, tag.tag.top, tag.tag.right, tag.tag.bottom},
                    gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE);
        item.drawnWidth = tag.tag.right - tag.tag.left;
    }
}
