/*
 * Runs the bar at the top of the main window: it paints the background, logo and status line, and
 * turns button clicks into window changes, dialogs or messages to the parent. The constructor
 * fills buttons_ by id, connects the clicks and then has InitButtons load pictures and captions;
 * later code looks the buttons up there, so they must exist first. LayoutControls places them
 * after a resize or a change of the maximise pictures and keeps the separator's rectangle for
 * paintEvent. A press on the bar itself can start a drag of the window.
 */
#include "workspace/window/dlg_top.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "app/language.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "app/x_module_info.h"
#include "dialogs/dlg_user_info.h"
#include "dialogs/dlg_user_mgr.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "platform/gui/dc.h"
#include "ui/popups/about_dlg.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"
#include "workspace/base/player_messages.h"
#include "workspace/window/top_bar_layout.h"

namespace {

// Colour of a caption in its hot state; the normal caption is black.
constexpr COLORREF kCaptionHot = RGB(22, 111, 167);

// The picture names are relative to the theme folder, which DefaultThemeFile puts in front.
struct TopButtonRow {
    int id;
    const char* normal;
    const char* pressed;
    LanguageTextId caption;  // 0: none
};

// In the order the bar sets them up; the maximise/restore button starts with
// the restore pair.
constexpr TopButtonRow kTopButtons[] = {
    {CDlgTop::kFilePage, "top_tag_btn_video.jpg", "top_tag_btn_video_over.jpg", 11115},
    {CDlgTop::kVideoPage, "top_tag_btn_record.jpg", "top_tag_btn_record_over.jpg", 11116},
    {CDlgTop::kSettings, "top_tag_btn_other.jpg", "top_tag_btn_other_over.jpg", 10602},
    {CDlgTop::kLogPage, "top_tag_btn_report.jpg", "top_tag_btn_report_over.jpg", 20101},
    {CDlgTop::kMinimise, "top_tag_btn_min.jpg", "top_tag_btn_min_over.jpg", 0},
    {CDlgTop::kMaxRestore, "top_tag_btn_reposition_normal.jpg", "top_tag_btn_reposition_normal_over.jpg", 0},
    {CDlgTop::kClose, "top_tag_btn_exit.jpg", "top_tag_btn_exit_over.jpg", 0},
    {CDlgTop::kAbout, "top_btn_config.jpg", "top_btn_config_sel.jpg", 0},
};

// Bound in this order.
constexpr int kTopButtonOrder[] = {CDlgTop::kSettings, CDlgTop::kVideoPage, CDlgTop::kFilePage,
                                   CDlgTop::kMaxRestore, CDlgTop::kMinimise, CDlgTop::kClose,
                                   CDlgTop::kLogPage, CDlgTop::kAbout};

// Room after a caption that widens its button.
constexpr int kCaptionEndGap = 2;

// The position in this array is the page number that SelectPageButton takes: 0 for the file page,
// 1 for video, 2 for the log.
constexpr int kPageButtonIds[] = {CDlgTop::kFilePage, CDlgTop::kVideoPage, CDlgTop::kLogPage};

QString DefaultThemeFile(const char* name) {
    return CPathManager::Instance().GetThemeFolder() + QString::fromLatin1(name);
}

// Leaves out space the desktop reserves, such as a task bar. Without any screen the rectangle is
// empty, so its width is 0 and mousePressEvent starts no drag.
QRect AvailableArea(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it is.
void TopBarTrace(const char* text) { CLog::Write(CLog::GetInstance(), 2, "%s", text); }

}  // namespace

CDlgTop::CDlgTop(QWidget* parent) : QWidget(parent), MessageReceiver(this) {
    for (const int id : kTopButtonOrder) {
        // The bar is the parent, so Qt deletes the buttons and buttons_ only refers to them.
        auto* button = new CCxButton(id, this);
        button->setFocusPolicy(Qt::NoFocus);
        buttons_[id] = button;
    }
    const std::pair<int, void (CDlgTop::*)()> clicks[] = {
        {kMinimise, &CDlgTop::OnMinimize}, {kMaxRestore, &CDlgTop::OnMaxRestore}, {kClose, &CDlgTop::OnClose},
        {kSettings, &CDlgTop::OnSettings}, {kLogPage, &CDlgTop::OnLogPage},       {kAbout, &CDlgTop::OnAbout},
        {kFilePage, &CDlgTop::OnFilePage}, {kVideoPage, &CDlgTop::OnVideoPage},
    };
    // The handler is copied into the lambda because the table is gone by the time a click arrives.
    for (const auto& [id, handler] : clicks)
        connect(buttons_[id], &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    OnMessage(WM_COMMAND, [this](AppMessage& message) -> LRESULT {
        // The command id sits in the low 16 bits of WPARAM; the upper half is masked off, so
        // 0x00010005 gives 5.
        switch (int(message.WParam() & 0xFFFF)) {
        case kUserManagerCommand: OnUserManager(); break;
        case kChangePasswordCommand: OnChangePassword(); break;
        case kAboutCommand: OnAbout(); break;
        default: break;
        }
        return 0;
    });
    InitButtons();
    title_ = CSetting::GetInstance()->GetAppTitle();
    if (parent)
        parent->window()->setWindowTitle(title_);
}

CDlgTop::~CDlgTop() = default;

QString CDlgTop::LogoFile() {
    return QString::fromStdWString(xModuleInfo::Instance().GetFolder()) + QStringLiteral("Theme/Logo/logo_ex.png");
}

void CDlgTop::LoadLogo(const QString& file) {
    // Cleared first so that a missing file does not leave the previous logo on the bar.
    logo_.Clear();
    if (QFileInfo::exists(file))
        logo_.LoadFile(file);
    update();
}

// Pictures go in first because they set the button's size; only then can the widths be fitted to
// the captions. If the page buttons need 90, 104 and 97 pixels, all three become 104 wide.
// Settings is fitted on its own, since it does not take part in that common width.
void CDlgTop::InitButtons() {
    for (const TopButtonRow& row : kTopButtons) {
        CCxButton* button = buttons_[row.id];
        button->SetImages(DefaultThemeFile(row.normal), DefaultThemeFile(row.pressed));
        if (row.caption) {
            button->m_nTextX = 50;
            button->SetText(CLanguage::GetString(row.caption));
            button->SetTextColor(RGB(0, 0, 0));
            button->SetHotTextColor(kCaptionHot);
        }
    }
    // A caption longer than its picture leaves room for widens the button; the
    // three page buttons alike, so that their row keeps its even spacing.
    int pageWidth = 0;
    for (int id : kPageButtonIds) pageWidth = std::max(pageWidth, buttons_[id]->WidthForCaption(kCaptionEndGap));
    for (int id : kPageButtonIds) buttons_[id]->resize(pageWidth, buttons_[id]->height());
    CCxButton* settings = buttons_[kSettings];
    settings->resize(settings->WidthForCaption(kCaptionEndGap), settings->height());
    LoadLogo(LogoFile());
    separator_.LoadFile(CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("play_ctrl_bar/ctrl_separator.jpg"));
}

// Uses find because operator[] would add an empty entry for an unknown id; the caller gets null
// instead.
CCxButton* CDlgTop::Button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

// A nonzero value loads the restore pair, zero the maximise pair.
void CDlgTop::SetMaxButtonImages(int maximised) {
    if (maximised) {
        buttons_[kMaxRestore]->SetImages(DefaultThemeFile("top_tag_btn_reposition_normal.jpg"),
                                         DefaultThemeFile("top_tag_btn_reposition_normal_over.jpg"));
    } else {
        buttons_[kMaxRestore]->SetImages(DefaultThemeFile("top_tag_btn_reposition_max.jpg"),
                                         DefaultThemeFile("top_tag_btn_reposition_max_over.jpg"));
    }
    // Setting images gives the button the image's size; the bar's own size wins.
    LayoutControls();
}

// Exactly one button is checked for pages 0 to 2; any other number unchecks all three. The flag is
// written directly, so each button needs its own update to repaint.
void CDlgTop::SelectPageButton(int page) {
    for (int i = 0; i < 3; ++i) {
        CCxButton* button = buttons_[kPageButtonIds[i]];
        button->m_bChecked = i == page ? 1 : 0;
        button->update();
    }
}

// Posting lets the click handler finish before the parent acts on the message. With no parent, or
// one that is not a MessageReceiver, the cast gives null and nothing is sent.
void CDlgTop::PostPage(int buttonId) {
    if (auto* parent = dynamic_cast<MessageReceiver*>(parentWidget()))
        PostAppMessage(parent->Target(), WM_PLAYER_TOPBAR, WPARAM(buttonId), 0);
}

// The button is marked at once, before the parent has handled the posted message; the other two
// page handlers work the same way.
void CDlgTop::OnFilePage() {
    SelectPageButton(0);
    PostPage(kFilePage);
}

void CDlgTop::OnVideoPage() {
    SelectPageButton(1);
    PostPage(kVideoPage);
}

void CDlgTop::OnLogPage() {
    SelectPageButton(2);
    PostPage(kLogPage);
}

void CDlgTop::OnMinimize() { window()->showMinimized(); }

void CDlgTop::OnMaxRestore() {
    QWidget* main = window();
    // The direction is decided from the window's present width and the screen's free area, not
    // from a stored flag.
    const MaxRestoreResult result = MaxRestoreGeometry(main->width(), AvailableArea(main));
    SetMaxButtonImages(result.maximise ? 1 : 0);
    if (result.maximise) {
        main->showMaximized();
    } else {
        main->showNormal();
    }
    // Comes last because showMaximized and showNormal set a size of their own, which would
    // otherwise replace this one.
    main->setGeometry(result.geometry);
}

// Only asks the parent to close by posting WM_CLOSE; the bar closes nothing itself.
void CDlgTop::OnClose() {
    if (auto* parent = dynamic_cast<MessageReceiver*>(parentWidget()))
        PostAppMessage(parent->Target(), WM_CLOSE, 0, 0);
}

void CDlgTop::OnSettings() {
    // The settings window is reached through a callback; until one is set, a click only leaves a
    // trace in the log.
    if (showSettings_) {
        showSettings_();
        return;
    }
    TopBarTrace("CDlgTop::OnSettings: no settings window");
}

void CDlgTop::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CDlgTop::OnUserManager() {
    CDlgUserMgr users(this);
    users.exec();
}

void CDlgTop::OnChangePassword() {
    CDlgUserInfo user(this);
    // Mode and user name must be set before DoModal, which does not return until the dialog is
    // done.
    user.SetMode(1);
    user.SetUserName(QString::fromStdWString(CUserMgr::Instance().GetCurrentUserName()));
    user.DoModal();
}

void CDlgTop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

// One width is enough for TopBarLayout because InitButtons made the three page buttons equally
// wide. The window buttons get both place and size, the page row only a position. The rounded
// region reaches 6 pixels below the bar, which puts its lower corners out of sight.
void CDlgTop::LayoutControls() {
    const RECT client{0, 0, width(), height()};
    const TopBarPlacement placement = TopBarLayout(client, buttons_[kFilePage]->width());
    const std::pair<int, RECT> windowButtons[] = {{kClose, placement.close},
                                                   {kMaxRestore, placement.maxRestore},
                                                   {kMinimise, placement.minimise},
                                                   {kAbout, placement.about}};
    for (const auto& [id, rect] : windowButtons)
        buttons_.at(id)->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Matched by index with placement.pageButtons, so the order here is the order of the row on
    // screen.
    const int pageRow[] = {kFilePage, kVideoPage, kLogPage, kSettings};
    for (size_t i = 0; i < placement.pageButtons.size(); ++i)
        MoveWndTo(placement.pageButtons[i].x, placement.pageButtons[i].y, buttons_.at(pageRow[i]));
    separatorRect_ = placement.separator;
    // Only the two upper corners show rounded.
    SetWindowRoundRegion(this, 0, 0, width() + 1, height() + 6, 6, 6);
    update();
}

// An empty line removes the text, as paintEvent then skips that part.
void CDlgTop::SetStatusLine(const QString& line) {
    statusLine_ = line;
    update();
}

void CDlgTop::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client{0, 0, width(), height()};
    // Painted first, since everything after it is drawn over the gradient.
    GradientFillV(&dc, &client, RGB(230, 230, 230), RGB(177, 177, 177));
    if (logo_.IsValid() && logo_.GetHeight() > 0) {
        // Scaled to the bar's height with its proportions kept: a 300 x 100 logo in a bar 50 high
        // is drawn 150 wide. The height check above prevents a division by zero.
        const RECT logoRect{0, 0, logo_.GetWidth() * height() / logo_.GetHeight(), height()};
        logo_.DrawInRect(dc, logoRect);
    }
    DrawLineColor(dc, POINT{0, height() - 1}, POINT{width(), height() - 1}, RGB(112, 112, 112));
    separator_.DrawInRect(dc, separatorRect_);
    if (!statusLine_.isEmpty()) {
        // QRect::right is the last pixel inside, hence the + 1: a button at 400 that is 100 wide
        // gives 499, so the gap starts at 500.
        const int left = buttons_.at(kSettings)->geometry().right() + 1 + kPageButtonGap;
        const int right = buttons_.at(kAbout)->geometry().left() - kPageButtonGap;
        // A narrow window leaves less room than the line needs: it wraps onto
        // a second line rather than losing its end, the lines centred in the bar.
        const QRect room(left, 0, std::max(0, right - left), height());
        const int linesHeight = fontMetrics().boundingRect(room, Qt::TextWordWrap, statusLine_).height();
        const int top = std::max(0, (height() - linesHeight) / 2);
        dc.SetBkMode(gui::TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText(statusLine_, RECT{left, top, room.right() + 1, top + linesHeight},
                    gui::DT_LEFT | gui::DT_WORDBREAK | gui::DT_NOPREFIX);
    }
}

void CDlgTop::mousePressEvent(QMouseEvent* event) {
    QWidget* main = window();
    // A full-width main window stays where it is. The bar owns its presses:
    // passed on, the main window's free area would drag it after all.
    if (main->width() < AvailableArea(main).width())
        drag_.Press(main, event);
    event->accept();
}

void CDlgTop::mouseMoveEvent(QMouseEvent* event) {
    drag_.Move(event);
    QWidget::mouseMoveEvent(event);
}

void CDlgTop::mouseReleaseEvent(QMouseEvent* event) {
    drag_.Release();
    QWidget::mouseReleaseEvent(event);
}

void CDlgTop::mouseDoubleClickEvent(QMouseEvent* event) {
    // Takes the same path as the maximise button, so the button's pictures follow the window here
    // too.
    if (event->button() == Qt::LeftButton)
        OnMaxRestore();
    QWidget::mouseDoubleClickEvent(event);
}
