#include "ui/layout/grow_into_room.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Kept between a grown control and the next one, and inside a frame.
constexpr int kRoomGap = 2;
constexpr int kFrameInset = 6;

bool GrowsToItsText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) return !label->wordWrap() && !label->text().isEmpty();
    return qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr ||
           qobject_cast<const QComboBox*>(control) != nullptr;
}

// What a control can give up for one before it on its row: a label down to
// its text, an entry field down to what it needs to show.
int Spare(QWidget* control) {
    control->ensurePolished();
    int keeps = control->width();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (!label->wordWrap()) keeps = label->sizeHint().width();
    } else if (qobject_cast<const QLineEdit*>(control) != nullptr || qobject_cast<const QComboBox*>(control) != nullptr ||
               qobject_cast<const QAbstractSpinBox*>(control) != nullptr) {
        keeps = control->minimumSizeHint().width();
    }
    return std::max(0, control->width() - keeps);
}

// The siblings on the right of `control` that share its rows, nearest first.
QList<QWidget*> RestOfRow(const QWidget& control, const QList<QWidget*>& siblings) {
    const QRect place = control.geometry();
    QList<QWidget*> row;
    for (QWidget* other : siblings) {
        if (other == &control || other->isWindow() || other->isHidden()) continue;
        const QRect at = other->geometry();
        if (at.isEmpty() || at.left() <= place.left()) continue;
        if (at.bottom() < place.top() || at.top() > place.bottom()) continue;
        row.push_back(other);
    }
    std::sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return row;
}

// Where a row holding `control` must end: inside the frame (a group box)
// drawn around it, else inside the dialog.
int RowEnd(const QWidget& control, const QList<QWidget*>& siblings, int dialogWidth) {
    std::optional<int> frameEnd;
    for (const QWidget* other : siblings)
        if (other != &control && !other->isHidden() && qobject_cast<const QGroupBox*>(other) != nullptr &&
            other->geometry().contains(control.geometry()))
            frameEnd = std::min(frameEnd.value_or(INT_MAX), other->geometry().right() - kFrameInset);
    return frameEnd.value_or(dialogWidth - kRoomGap);
}

}  // namespace

void GrowControlsIntoFreeRoom(QWidget& dialog) {
    const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        if (!GrowsToItsText(control)) continue;
        // Measured in the font its style sheet gives it.
        control->ensurePolished();
        const int needed = control->sizeHint().width();
        if (needed <= control->width()) continue;
        const QList<QWidget*> row = RestOfRow(*control, controls);
        QWidget* next = row.isEmpty() ? nullptr : row.front();
        const int rowEnd = RowEnd(*control, controls, dialog.width());
        const int end = next != nullptr ? next->x() - kRoomGap : rowEnd;
        int width = std::min(needed, end - control->x());
        if (width < needed && next != nullptr) {
            // The rest of the row moves right: into the room left at its end
            // and into what its labels and fields can give up, each in turn.
            int rightmost = 0;
            int available = 0;
            for (QWidget* other : row) {
                rightmost = std::max(rightmost, other->geometry().right());
                available += Spare(other);
            }
            int push = std::min(needed - width, available + std::max(0, rowEnd - rightmost));
            width += push;
            for (QWidget* other : row) {
                const int given = std::min(push, Spare(other));
                other->setGeometry(other->x() + push, other->y(), other->width() - given, other->height());
                push -= given;
            }
        }
        if (width > control->width()) control->resize(width, control->height());
    }
}
