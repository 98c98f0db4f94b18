// A label whose text outgrows its place takes the room on its right: the
// free room before the next control, what the next field can give up, the
// room at the end of its row; never past the frame drawn around the row.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "tests/ui/ui_test_support.h"
#include "ui/layout/grow_into_room.h"

namespace {

TEST(GrowIntoRoomTest, ALongLabelTakesTheRoomItsRowCanGiveAndNoMore) {
    struct Case {
        const char* what;
        int fieldLeftAfterLabel;  // the gap from the label's right edge to the field
        int fieldSpare;           // the field's width above what it needs
        int frameEndAfterField;   // the frame's right edge from the field's
        bool whole;               // the label then shows its text whole
    };
    const Case cases[] = {
        {"free room before the field", 300, 0, 20, true},
        {"the field gives up its start", 2, 400, 20, true},
        {"the row moves into the frame's end", 2, 0, 400, true},
        {"a full row keeps the frame", 2, 0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget dialog;
        dialog.resize(1200, 100);
        auto* frame = new QGroupBox(&dialog);
        auto* label = new QLabel(QStringLiteral("A caption much longer than its place"), &dialog);
        auto* field = new QLineEdit(&dialog);
        label->setGeometry(10, 20, 40, 20);
        const int fieldWidth = field->minimumSizeHint().width() + c.fieldSpare;
        field->setGeometry(label->geometry().right() + 1 + c.fieldLeftAfterLabel, 20, fieldWidth, 20);
        const int fieldRight = field->geometry().right();
        frame->setGeometry(0, 0, fieldRight + c.frameEndAfterField + 1, 60);

        GrowControlsIntoFreeRoom(dialog);

        EXPECT_EQ(label->width() >= label->sizeHint().width(), c.whole);
        EXPECT_LT(label->geometry().right(), field->x());
        EXPECT_GE(field->width(), field->minimumSizeHint().width());
        EXPECT_LE(field->geometry().right(), std::max(fieldRight, frame->geometry().right() - 6));
        if (c.fieldSpare > 0) EXPECT_EQ(field->geometry().right(), fieldRight);
    }
}

}  // namespace
