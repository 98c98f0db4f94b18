// The top bar and the bottom strip offscreen: page buttons and what they
// post, the maximise/restore switch with its images, the painted strip with
// and without the logo, and the system-menu commands' dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <vector>

#include "dialogs/dlg_user_info.h"
#include "dialogs/dlg_user_mgr.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/popups/about_dlg.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/path_manager.h"
#include "workspace/window/dlg_bottom.h"
#include "workspace/window/dlg_top.h"
#include "workspace/base/player_messages.h"

namespace {

using uitest::Posted;
using workspacetest::PixelAt;

// The main window's stand-in: records what the bar posts to it.
class TopBarHost : public QWidget, public MessageReceiver {
public:
    // One handler records both messages and answers 0. WM_CLOSE is merely noted as well, so a
    // click on the close button leaves this window open for the rest of the test.
    TopBarHost() : MessageReceiver(this) {
        for (const UINT message : {WM_PLAYER_TOPBAR, WM_CLOSE}) {
            OnMessage(message, [this](AppMessage& m) {
                posted.push_back({m.Message(), m.WParam(), m.LParam()});
                return LRESULT(0);
            });
        }
    }
    // The bar posts its messages, so the queue is run first. The log is emptied on return, and
    // each comparison sees just what arrived since the last call.
    std::vector<Posted> Take() {
        QCoreApplication::processEvents();
        return std::exchange(posted, {});
    }
    std::vector<Posted> posted;
};

void SaveGrab(const QImage& image, const char* name) {
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        image.save(qEnvironmentVariable("UI_GRAB_DIR") + "/" + name);
}

// Mean difference per channel between a grabbed button and a theme image
// stretched to its size.
double Distance(const QImage& grab, const QString& file) {
    // Brought to the grab's size and pixel format, so that the loop can read both images at the
    // same coordinates.
    const QImage picture = QImage(file).scaled(grab.size()).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb a = grab.pixel(x, y), b = picture.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    // Dividing by pixels and channels makes buttons of different sizes comparable: a difference of
    // 12 in every channel gives 12 at any size.
    return sum / (3.0 * grab.width() * grab.height());
}

QString ThemeFile(const char* name) { return CPathManager::Instance().GetThemeFolder() + name; }

// The bar sits in a plain host window that stands for the main window: it receives the bar's
// messages and is the window that the bar maximises and restores.
class DlgTopTest : public workspacetest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        available_ = QGuiApplication::primaryScreen()->availableGeometry();
        // Without a frame geometry() covers the whole window, so it can be compared directly with
        // the screen's available area.
        host_.setWindowFlag(Qt::FramelessWindowHint);
        // Neither the maximised nor the three-quarter geometry, so a switch that did nothing could
        // not pass.
        host_.setGeometry(available_.x() + 10, available_.y() + 10, available_.width() - 40, 400);
        bar_ = new DlgTopAccess(&host_);
        bar_->setGeometry(1, 1, host_.width() - 2, 50);
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }

    // Opens the protected mouse handlers to the test's clicks on free space.
    class DlgTopAccess : public CDlgTop {
    public:
        using CDlgTop::CDlgTop;
    };

    // Takes the nearer of the two theme images instead of asking for an exact match, since the
    // button's grab and the stretched file need not agree in every pixel.
    bool ShowsRestoreImages() {
        const QImage grab = bar_->Button(CDlgTop::kMaxRestore)->grab().toImage();
        return Distance(grab, ThemeFile("top_tag_btn_reposition_normal.jpg")) <
               Distance(grab, ThemeFile("top_tag_btn_reposition_max.jpg"));
    }

    QRect available_;
    TopBarHost host_;
    CDlgTop* bar_ = nullptr;
};

TEST_F(DlgTopTest, TheVideoPageButtonPostsAgainOnItsOwnPageAndStaysChecked) {
    // The video page is selected beforehand, so both clicks fall on the page that is already
    // current.
    bar_->SelectPageButton(1);
    for (int click = 0; click < 2; ++click) {
        bar_->Button(CDlgTop::kVideoPage)->click();
        // Exactly one message for each click, the second included: the bar does not swallow a
        // click on the current page.
        EXPECT_EQ(host_.Take(), (std::vector<Posted>{{WM_PLAYER_TOPBAR, 1114, 0}}));
        EXPECT_EQ(bar_->Button(CDlgTop::kVideoPage)->m_bChecked, 1);
        EXPECT_EQ(bar_->Button(CDlgTop::kFilePage)->m_bChecked, 0);
        EXPECT_EQ(bar_->Button(CDlgTop::kLogPage)->m_bChecked, 0);
    }
    bar_->Button(CDlgTop::kLogPage)->click();
    bar_->Button(CDlgTop::kFilePage)->click();
    // Both clicks are read together, which also checks that the messages arrive in the order of
    // the clicks.
    EXPECT_EQ(host_.Take(), (std::vector<Posted>{{WM_PLAYER_TOPBAR, 1201, 0}, {WM_PLAYER_TOPBAR, 1113, 0}}));
    EXPECT_EQ(bar_->Button(CDlgTop::kFilePage)->m_bChecked, 1);
    EXPECT_EQ(bar_->Button(CDlgTop::kVideoPage)->m_bChecked, 0);
    // The settings button is no page: it posts nothing and checks nothing.
    bar_->Button(CDlgTop::kSettings)->click();
    EXPECT_TRUE(host_.Take().empty());
    EXPECT_EQ(bar_->Button(CDlgTop::kFilePage)->m_bChecked, 1);
    bar_->Button(CDlgTop::kClose)->click();
    EXPECT_EQ(host_.Take(), (std::vector<Posted>{{WM_CLOSE, 0, 0}}));
}

TEST_F(DlgTopTest, DoubleClicksAlternateMaximisedAndThreeQuartersCentredWithTheirImages) {
    // The restore pair until the first switch.
    EXPECT_TRUE(ShowsRestoreImages());
    // A point 120 pixels from the right end that no button covers, so the double click reaches the
    // bar itself.
    const QPoint freeSpace(bar_->width() - 120, 30);
    QTest::mouseDClick(bar_, Qt::LeftButton, {}, freeSpace);
    QCoreApplication::processEvents();
    EXPECT_EQ(host_.geometry(), available_);
    EXPECT_TRUE(ShowsRestoreImages());

    // The host has no layout to widen the bar with it, so the test does so and works out the free
    // point anew from the new width.
    bar_->resize(host_.width() - 2, 50);
    QTest::mouseDClick(bar_, Qt::LeftButton, {}, QPoint(bar_->width() - 120, 30));
    QCoreApplication::processEvents();
    // Dividing before multiplying rounds down to whole quarters: a width of 1366 gives 341 * 3 =
    // 1023, where 1366 * 3 / 4 would be 1024. The window then starts (1366 - 1023) / 2 = 171
    // pixels in.
    const int width = available_.width() / 4 * 3, height = available_.height() / 4 * 3;
    EXPECT_EQ(host_.geometry(), QRect(available_.x() + (available_.width() - width) / 2,
                                      available_.y() + (available_.height() - height) / 2, width, height));
    EXPECT_FALSE(ShowsRestoreImages());
}

TEST_F(DlgTopTest, TheStripIsPaintedWithAndWithoutTheLogo) {
    ASSERT_TRUE(bar_->HasLogo());
    const QImage withLogo = bar_->grab().toImage();
    SaveGrab(withLogo, "top_bar.png");
    // A path that cannot be loaded has to drop the logo already held, not keep it.
    bar_->LoadLogo(bar_->LogoFile() + ".missing");
    EXPECT_FALSE(bar_->HasLogo());
    const QImage without = bar_->grab().toImage();
    SaveGrab(without, "top_bar_without_logo.png");

    // Without the logo the left end is the bare gradient, grey at every row,
    // light at the top and darker below, over the bottom line.
    const int bottom = without.height() - 1;
    EXPECT_EQ(PixelAt(without, 30, bottom), RGB(112, 112, 112));
    const COLORREF top = PixelAt(without, 30, 2), lower = PixelAt(without, 30, 40);
    EXPECT_EQ(GetRValue(top), GetBValue(top));
    EXPECT_GT(GetRValue(top), GetRValue(lower));
    // Each differing pixel adds one, over the left 150 columns and the 49 rows above the bottom
    // line.
    int logoPixels = 0;
    for (int x = 0; x < 150; ++x)
        for (int y = 0; y < 49; ++y)
            logoPixels += withLogo.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(logoPixels, 500);

    // The page buttons are centred as one row; the separator follows the third.
    const int left = bar_->Button(CDlgTop::kFilePage)->x();
    // QRect::right() is the last column inside the rectangle, so one is added to get the first
    // free column.
    const int right = bar_->Button(CDlgTop::kSettings)->geometry().right() + 1;
    // The free space on both sides may differ by one, as an odd remainder of 101 pixels splits
    // into 50 and 51.
    EXPECT_LE(std::abs(left - (bar_->width() - right)), 1);
    const RECT separator = bar_->SeparatorRect();
    // Two free columns lie between the button's last pixel and the separator.
    EXPECT_EQ(separator.left, bar_->Button(CDlgTop::kLogPage)->geometry().right() + 3);
    EXPECT_NE(PixelAt(without, separator.left + 1, 25), PixelAt(without, separator.left - 1, 25));
    const QRect close = bar_->Button(CDlgTop::kClose)->geometry();
    // Fourteen pixels wide from 18 before the end, which leaves 4 pixels free at the right.
    EXPECT_EQ(close, QRect(bar_->width() - 18, 5, 14, 14));
}

TEST_F(DlgTopTest, TheSystemMenuCommandsRunTheirDialogs) {
    struct Case {
        int command;
        std::function<bool(QWidget*)> isExpected;
    };
    const Case cases[] = {
        {CDlgTop::kUserManagerCommand, [](QWidget* w) { return dynamic_cast<CDlgUserMgr*>(w) != nullptr; }},
        {CDlgTop::kChangePasswordCommand, [](QWidget* w) { return dynamic_cast<CDlgUserInfo*>(w) != nullptr; }},
        {CDlgTop::kAboutCommand, [](QWidget* w) { return dynamic_cast<CAboutDlg*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool seen = false;
        // The send below does not return while the dialog is open, so the check has to run from a
        // timer inside the dialog's own loop.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = c.isExpected(modal);
                // Ends the dialog's loop, which lets the send return and the next case begin.
                modal->reject();
            }
        });
        // The timer repeats, so a tick that comes before the dialog is up does nothing and a later
        // one finds it.
        closer.start(10);
        SendAppMessage(*bar_, WM_COMMAND, WPARAM(c.command), 0);
        EXPECT_TRUE(seen);
    }
}

TEST(DlgBottomTest, TheStripIsAGreyGradientFromLightToDark) {
    CDlgBottom strip;
    strip.resize(300, 150);
    const QImage grab = strip.grab().toImage();
    SaveGrab(grab, "bottom_strip.png");
    EXPECT_EQ(PixelAt(grab, 10, 0), RGB(227, 227, 227));
    const COLORREF last = PixelAt(grab, 10, 149);
    // One step of tolerance for the rounding of the gradient's last row.
    EXPECT_LE(std::abs(int(GetRValue(last)) - 177), 1);
    // Both ends of a row have the same colour, so the gradient runs from top to bottom only.
    EXPECT_EQ(PixelAt(grab, 299, 75), PixelAt(grab, 0, 75));
}

}  // namespace
