// The status panel: cell texts and lamps by the values set, the cells each
// setter repaints, and its lamps on the generated theme.
#include <gtest/gtest.h>

#include <QRegion>

#include "platform/gui/gdi_types.h"
#include "tests/support/test_time.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/wnd_event.h"

namespace {

using testsupport::MakeSystemTime;

class WndEventTest : public uitest::UiTest {
protected:
    // The override hides the base fixture's SetUp, so that has to be called by hand. The text goes
    // into the shared CLanguage instance, from which the count cell is expected to take its "pcs".
    void SetUp() override {
        UiTest::SetUp();
        // The unit text after the count.
        CLanguage::GetInstance()->WriteString("10662", "pcs");
    }
};

// Everything not passed in is zero, so two results differ only in the bytes a test names. `later`
// lands outside the three status bytes and serves to show that a change there has no effect.
ZIDERO_EXTRA_INFO States(uint8_t a, uint8_t b, uint8_t c, uint8_t later = 0) {
    ZIDERO_EXTRA_INFO states{};
    states.statusBytes[0] = a;
    states.statusBytes[1] = b;
    states.statusBytes[2] = c;
    states.reserved[3] = later;
    return states;
}

// Which lamps are lit, as a string of 8 digits for cells 8..15.
std::string Lamps(const CWndEvent& panel) {
    std::string lit;
    for (int cell = 8; cell < 16; ++cell) lit += panel.IsLampLit(cell) ? '1' : '0';
    return lit;
}

TEST_F(WndEventTest, CellsShowWhatWasSet) {
    // 38 + 2 = 40 characters, the longest text the cell keeps. The distinct ending shows that the
    // cut drops just the 41st character, the "z".
    const QString forty = QString(38, QChar('V')) + QStringLiteral("ab");
    struct Case {
        const char* what;
        std::function<void(CWndEvent&)> set;
        int cell;
        QString text;
        std::string lamps;
    };
    // Speeds are given in tenths, so 1234 reads 123.4; the mph switch changes the unit text but
    // does not convert the number. Year 0 leaves both date and time blank. In "name case" the
    // second call differs from the first only in letter case and is ignored, so "e" stays. The
    // status bytes 1, 0 and 0x84 have three bits set and light three lamps, in cells 8, 10 and 15.
    const Case cases[] = {
        {"year 0", [](CWndEvent& p) { p.SetDateTime(MakeSystemTime(0, 5, 6, 7, 8, 9)); }, 0, "", "00000000"},
        {"year 0 time", [](CWndEvent& p) { p.SetDateTime(MakeSystemTime(0, 5, 6, 7, 8, 9)); }, 1, "", "00000000"},
        {"date", [](CWndEvent& p) { p.SetDateTime(MakeSystemTime(2024, 5, 6, 7, 8, 9)); }, 0, "2024-05-06", "00000000"},
        {"time", [](CWndEvent& p) { p.SetDateTime(MakeSystemTime(2024, 5, 6, 7, 8, 9)); }, 1, "07:08:09", "00000000"},
        {"speed", [](CWndEvent& p) { p.SetSpeed(1234); }, 6, "123.4 km/h", "00000000"},
        {"miles", [](CWndEvent& p) { p.SetSpeed(57); p.SetSpeedUnitMph(1); }, 6, "5.7 mp/h", "00000000"},
        {"count", [](CWndEvent& p) { p.SetNumberValue(12); }, 7, "12pcs", "00000000"},
        {"vehicle of 40", [&](CWndEvent& p) { p.SetInfoTexts(forty, "driver"); }, 2, forty, "00000000"},
        {"vehicle of 41 cut", [&](CWndEvent& p) { p.SetInfoTexts(forty + "z", "driver"); }, 2, forty, "00000000"},
        {"driver", [](CWndEvent& p) { p.SetInfoTexts("truck", "Ana"); }, 3, "Ana", "00000000"},
        {"names", [](CWndEvent& p) { p.SetNameTexts("E 12.5", "N 40.1", "unused"); }, 5, "N 40.1", "00000000"},
        {"name case", [](CWndEvent& p) { p.SetNameTexts("e", "n"); p.SetNameTexts("E", "N"); }, 4, "e", "00000000"},
        {"lamps", [](CWndEvent& p) { auto s = States(1, 0, 0x84); p.SetIOStates(&s); }, 8, "", "10100001"},
        {"later bytes ignored",
         [](CWndEvent& p) {
             auto s = States(1, 0, 0x84);
             p.SetIOStates(&s);
             auto t = States(1, 0, 0x84, 9);
             p.SetIOStates(&t);
             p.SetIOStates(nullptr);
         },
         9, "", "10100001"},
        {"clear",
         [](CWndEvent& p) {
             // Lamps and values are set first so that Clear has something to undo. The numeric
             // cells go back to a written zero, not to an empty text.
             auto s = States(1, 1, 0xFF);
             p.SetIOStates(&s);
             p.SetSpeed(99);
             p.SetNumberValue(3);
             p.SetInfoTexts("a", "b");
             p.Clear();
         },
         6, "0.0 km/h", "00000000"},
        {"clear count", [](CWndEvent& p) { p.SetNumberValue(3); p.Clear(); }, 7, "0pcs", "00000000"},
    };
    for (const Case& c : cases) {
        // A new panel for each row, so no value carries over from the row before.
        CWndEvent panel;
        c.set(panel);
        EXPECT_EQ(panel.CellText(c.cell), c.text) << c.what;
        EXPECT_EQ(Lamps(panel), c.lamps) << c.what;
        if (std::string(c.what).starts_with("clear")) {
            for (int cell : {0, 1, 2, 3, 4, 5}) {
                EXPECT_EQ(panel.CellText(cell), "") << c.what << cell;
            }
        }
    }
}

// Each setter may repaint just the value areas of its own cells, and nothing when the shown value
// stays the same. The panel has to be visible to receive paint events, and the first Take()
// discards those caused by showing it.
TEST_F(WndEventTest, SettersRepaintOnlyTheirCells) {
    CWndEvent panel;
    panel.resize(650, 180);
    panel.show();
    uitest::PaintSpy spy(panel);
    spy.Take();
    // Must match the size given to resize(), since the expected regions are computed from it.
    const RECT client{0, 0, 650, 180};
    const auto value = [&](int cell) { return QRegion(gui::ToQRect(EventCellGeometry(client, cell).value)); };
    // Joins the regions painted since the last call and empties the spy, so each check sees only
    // the setters called just before it.
    const auto painted = [&] {
        QRegion all;
        for (const QRegion& region : spy.Take()) all += region;
        return all;
    };

    panel.SetSpeed(10);
    EXPECT_EQ(painted(), value(6));
    panel.SetDateTime(MakeSystemTime(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(painted(), value(0) + value(1));
    auto states = States(1, 0, 0);
    panel.SetIOStates(&states);
    QRegion lamps;
    for (int cell = 8; cell < 16; ++cell) lamps += value(cell);
    // All eight lamp cells are repainted together, even though a single status bit changed.
    EXPECT_EQ(painted(), lamps);
    auto same = States(1, 0, 0, 7);
    panel.SetIOStates(&same);
    panel.SetSpeed(10);
    panel.SetNameTexts("", "");
    panel.SetExtraValue(5);
    EXPECT_TRUE(painted().isEmpty());
}

// Red, green or dark, by the dominant channel at the lamp's centre.
char LampColour(const QImage& picture, const RECT& lamp) {
    // Colours between the limits fall through to '?', so an unexpected picture fails the
    // comparison instead of passing as a near match.
    const QRgb pixel = picture.pixel((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2);
    if (qRed(pixel) > 150 && qGreen(pixel) < 120) return 'r';
    if (qGreen(pixel) > 120 && qRed(pixel) < 120) return 'g';
    if (qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) < 90) return 'k';
    return '?';
}

TEST_F(WndEventTest, LampsOfTheGeneratedThemeSitInTheirCells) {
    CWndEvent panel;
    panel.resize(650, 180);
    auto states = States(1, 0, 0x84);
    panel.SetIOStates(&states);
    const QImage picture = uitest::Grab(panel);
    std::string colours;
    for (int cell = 8; cell < 16; ++cell) colours += LampColour(picture, EventCellGeometry({0, 0, 650, 180}, cell).lamp);
    // The lit cells are 8, 10 and 15, as in the "lamps" row above; the last one lights green, the
    // others red, and unlit lamps are dark.
    EXPECT_EQ(colours, "rkrkkkkg");
    // White upper part, grey towards the bottom.
    EXPECT_EQ(uitest::PixelAt(picture, 2, 2), RGB(255, 255, 255));
    // Row 179 is the last of the 180; one step of tolerance allows for rounding in the gradient.
    EXPECT_NEAR(qRed(picture.pixel(2, 179)), 232, 1);
}

}  // namespace
