/*
 * A settings page that works on copies. The constructor takes the settings into members, creates
 * the controls under their numeric ids and fills them; the handlers later find the controls again
 * through the same ids. OK reads the controls back, checks the ranges and only then writes to
 * CSetting, asking for a restart when the language, map type or resolution changed. Cancel writes
 * nothing. Clearing the password and choosing a cell layout act at once, without waiting for OK.
 */
#include "dialogs/config_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/custom_def.h"
#include "app/language.h"
#include "app/language_format.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "dialogs/dlg_user_mgr.h"
#include "dialogs/map_add_param.h"
#include "dialogs/template_rect.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"
#include "ui/popups/data_exchange.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/grow_into_room.h"
#include "ui/skin/path_manager.h"

namespace {

// Rows of the on-screen texts: check, text, position label and box, left
// label, edit and unit, top label, edit and unit.
struct OverlayRow {
    int check;
    LanguageTextId text;
    int positionLabel, position, leftLabel, left, leftUnit, topLabel, top, topUnit;
};
// The rows are in the order of overlays_, and the ids of check, position, left and top are
// repeated in the constructor. Both places have to agree, or a row would be created under one id
// and looked up under another.
constexpr OverlayRow kOverlayRows[4] = {
    {1025, 10626, 1107, 1108, 1045, 1041, 1046, 1044, 1042, 1047},
    {1027, 10640, 1109, 1110, 1054, 1043, 1052, 1051, 1050, 1053},
    {1028, 10641, 1112, 1111, 1060, 1055, 1058, 1057, 1056, 1059},
    {1029, 10040, 1116, 1115, 1066, 1061, 1064, 1063, 1062, 1065},
};

// The cells box's items stand for the wall's layout modes 10, 20 and 30.
int CellsItemOfMode(int mode) { return mode == 10 || mode == 20 || mode == 30 ? mode / 10 - 1 : -1; }

// Offsets: left 0..720 (text 10628), top 0..576 (text 10629).
constexpr int kMaxLeft = 720;
constexpr int kMaxTop = 576;
// Room on each side of a centred button caption, and between buttons.
constexpr int kCaptionGap = 6;

}  // namespace

CConfigDlg::CConfigDlg(const SettingsCalls& calls, EndWindow endWindow, QWidget* parent)
    : QDialog(parent), calls_(calls), endWindow_(std::move(endWindow)) {
    // A QDialog is a window of its own by default; this flag turns it into a plain child that can
    // sit inside its parent. The page therefore ends through endWindow_ and not by closing itself.
    setWindowFlags(Qt::Widget);
    const CSetting* setting = CSetting::GetInstance();
    fixGps_ = setting->GetFixGps();
    trackGps_ = setting->GetTrackGps();
    rgb16_ = setting->GetRgb16();
    watermark_ = setting->GetWatermark();
    // Each entry holds the four control ids, then shown, position, left and top. StoreValues
    // addresses the entries by index, so their order is fixed.
    overlays_[0] = {1025, 1108, 1041, 1042, setting->GetIoAlarmOsd(), setting->GetIoOsdPos(),
                    setting->GetIoOsdLeft(), setting->GetIoOsdTop()};
    overlays_[1] = {1027, 1110, 1043, 1050, setting->GetAccOsd(), setting->GetAccOsdPos(),
                    setting->GetAccOsdLeft(), setting->GetAccOsdTop()};
    overlays_[2] = {1028, 1111, 1055, 1056, setting->GetDriverOsd(), setting->GetDriverOsdPos(),
                    setting->GetDriverOsdLeft(), setting->GetDriverOsdTop()};
    overlays_[3] = {1029, 1115, 1061, 1062, setting->GetShowGps(), setting->GetGpsOsdPos(),
                    setting->GetGpsOsdLeft(), setting->GetGpsOsdTop()};
    mapLoadPos_ = setting->GetMapLoadPos();
    mapIp_ = setting->GetMapIp();
    mapPort_ = setting->GetMapPort();
    mapKey_ = setting->GetMapKey();
    setStyleSheet(QStringLiteral("CConfigDlg, QLabel, QCheckBox, QGroupBox { background: white; }"));
    setAutoFillBackground(true);
    // The order matters: OnInitDialog looks controls up by id, which works only after
    // CreateControls has registered them, and it shows the members read above.
    CreateControls();
    OnInitDialog();
}

// Registers a control for lookup by id and returns it, so that the caller can go on to place it.
// Id 0 is left out of the map, and a repeated id would replace the earlier entry. The map does not
// own the controls; their Qt parent deletes them.
template <typename T>
T* CConfigDlg::Add(int id, T* control) {
    if (id != 0) {
        SetDlgCtrlID(control, id);
        controls_[id] = control;
    }
    return control;
}

// Gives null for an id that was never added.
QWidget* CConfigDlg::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void CConfigDlg::CreateControls() {
    auto group = [this](int id, int x, int y, int cx, int cy) {
        // The boxes are siblings of the controls they surround, not their parents. Each has to be
        // created before its contents, because Qt stacks later siblings on top and a later box
        // would cover them.
        Add(id, new QGroupBox(this))->setGeometry(TemplateRect(x, y, cx, cy));
    };
    auto label = [this](int id, int x, int y, int cx) {
        Add(id, new QLabel(this))->setGeometry(TemplateRect(x, y, cx, 10));
    };
    auto combo = [this](int id, int x, int y, int cx) {
        // Boxes and edits are 13 units high and labels 10, so they start 2 units higher to line
        // up: at y 50 a box spans 48 to 61 beside a label from 50 to 60.
        Add(id, new QComboBox(this))->setGeometry(TemplateRect(x, y - 2, cx, 13));
    };
    auto check = [this](int id, int x, int y, int cx) {
        Add(id, new QCheckBox(this))->setGeometry(TemplateRect(x, y, cx, 10));
    };
    auto edit = [this](int id, int x, int y, int cx) {
        Add(id, new QLineEdit(this))->setGeometry(TemplateRect(x, y - 2, cx, 13));
    };

    group(1018, 4, 2, 375, 30);
    combo(1017, 60, 16, 120);
    group(1019, 4, 36, 375, 48);
    label(1113, 12, 50, 46);
    combo(1114, 60, 50, 100);
    check(1015, 12, 68, 130);
    check(1014, 150, 68, 130);
    group(1020, 4, 88, 375, 84);
    label(1106, 12, 102, 46);
    combo(1104, 60, 102, 100);
    check(1016, 12, 120, 130);
    check(1022, 150, 120, 130);
    label(1024, 12, 138, 84);
    edit(1048, 100, 138, 36);
    label(1067, 140, 138, 70);
    label(1068, 220, 138, 70);
    edit(1049, 292, 138, 20);
    label(1338, 12, 156, 84);
    combo(1141, 100, 156, 90);
    label(1339, 196, 156, 178);
    group(1023, 4, 176, 375, 112);
    for (int row = 0; row < 4; ++row) {
        const OverlayRow& r = kOverlayRows[row];
        // The rows lie at y 192, 216, 240 and 264, inside the group box that spans 176 to 288.
        const int y = 192 + row * 24;
        check(r.check, 12, y, 108);
        label(r.positionLabel, 122, y, 30);
        combo(r.position, 152, y, 62);
        label(r.leftLabel, 218, y, 18);
        edit(r.left, 236, y, 28);
        label(r.leftUnit, 266, y, 24);
        label(r.topLabel, 292, y, 18);
        edit(r.top, 310, y, 28);
        label(r.topUnit, 340, y, 36);
    }

    auto button = [this](int id, int x, int y) {
        auto* made = Add(id, new CCxTextButton(id, this));
        // Only the corner is taken from the template; the 1 x 1 size is thrown away, and
        // OnInitDialog settles the look and width.
        made->move(TemplateRect(x, y, 1, 1).topLeft());
        // Otherwise pressing Enter in an edit could click one of these buttons, as push buttons in
        // a QDialog are auto-default.
        made->setAutoDefault(false);
        return made;
    };
    button(1190, 200, 48);
    button(1189, 12, 296);
    button(1097, 100, 296);
    button(1247, 220, 296);
    button(IDOK, 250, 350);
    button(IDCANCEL, 312, 350);

    // The activated signal comes only from a choice by the user, so selecting the stored item in
    // OnInitDialog does not change the wall.
    connect(Ctrl<QComboBox>(1104), &QComboBox::activated, this, [this](int index) { OnCellsChange(index); });
    connect(Ctrl<CCxTextButton>(1097), &QPushButton::clicked, this, [this] { OnClearPassword(); });
    connect(Ctrl<CCxTextButton>(1189), &QPushButton::clicked, this, [this] { OnAssociation(); });
    connect(Ctrl<CCxTextButton>(1247), &QPushButton::clicked, this, [this] { OnUserManager(); });
    connect(Ctrl<CCxTextButton>(1190), &QPushButton::clicked, this, [this] { OnMapAddOn(); });
    connect(Ctrl<CCxTextButton>(IDOK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Ctrl<CCxTextButton>(IDCANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Selects the item carrying this value. If there is none it returns false and leaves the selection
// alone, so the callers clear it themselves: Qt selects the first item added to an empty box,
// which would show a value that is not stored.
bool CConfigDlg::SelectByItemData(QComboBox* combo, int value) {
    const int index = combo->findData(value);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    return true;
}

// Keeps a stored value the box cannot show. With a stored map type of 5 the box stays empty, and
// saving writes 5 again; reading the missing item's data would give 0.
int CConfigDlg::ChosenOr(const QComboBox* combo, int stored) {
    return combo->currentIndex() < 0 ? stored : combo->currentData().toInt();
}

void CConfigDlg::OnInitDialog() {
    setWindowTitle(CLanguage::GetString(10602));
    const std::pair<int, LanguageTextId> texts[] = {
        {1015, 10607}, {1014, 10608}, {1018, 10604}, {1019, 10613}, {1020, 10612}, {1113, 10642},
        {1016, 10615}, {1023, 10616}, {1022, 10617}, {1025, 10626}, {1027, 10640}, {1028, 10641},
        {1029, 10040}, {1107, 10037}, {1109, 10037}, {1112, 10037}, {1116, 10037}, {1045, 10624},
        {1054, 10624}, {1060, 10624}, {1066, 10624}, {1044, 10625}, {1051, 10625}, {1057, 10625},
        {1063, 10625}, {1046, 10627}, {1047, 10627}, {1052, 10627}, {1053, 10627}, {1058, 10627},
        {1059, 10627}, {1064, 10627}, {1065, 10627}, {1106, 10636}, {IDOK, 10001}, {IDCANCEL, 10003},
        {1190, 10658}, {1189, 10632}, {1097, 10635}, {1247, 20106}, {1067, 10656}, {1068, 10657},
        {1024, 10648}, {1338, 10672}, {1339, 10673},
    };
    for (const auto& [id, text] : texts) {
        // An id without a control gives null, every cast below then fails, and the entry is
        // skipped.
        QWidget* control = Control(id);
        if (auto* box = dynamic_cast<QGroupBox*>(control)) box->setTitle(CLanguage::GetString(text));
        else if (auto* labelled = dynamic_cast<QLabel*>(control)) labelled->setText(CLanguage::GetString(text));
        else if (auto* button = dynamic_cast<CCxTextButton*>(control)) button->SetText(CLanguage::GetString(text));
        else if (auto* ticked = dynamic_cast<QCheckBox*>(control)) ticked->setText(CLanguage::GetString(text));
    }

    const QString theme = CPathManager::Instance().GetThemeFolder();
    for (int id : {1190, 1189})
        Ctrl<CCxTextButton>(id)->SetImages(theme + QStringLiteral("btn_long_bk.jpg"),
                                           theme + QStringLiteral("btn_long_bk_over.jpg"));
    Ctrl<CCxTextButton>(1097)->SetImages(theme + QStringLiteral("btn_very_long_normal.jpg"),
                                         theme + QStringLiteral("btn_very_long_over.jpg"));
    Ctrl<CCxTextButton>(IDOK)->SetImages();
    Ctrl<CCxTextButton>(IDCANCEL)->SetImages();
    // A caption longer than its picture widens the button; the buttons after
    // it on the row move along.
    int rowFree = 0;
    // Goes from left to right, after captions and pictures are set. A button at x 20 and 200 wide
    // ends at 219, so the next may start at 219 + 1 + 6 = 226: one placed at 180 moves there, one
    // at 300 stays.
    for (int id : {1189, 1097, 1247}) {
        auto* button = Ctrl<CCxTextButton>(id);
        button->resize(button->WidthForCaption(kCaptionGap), button->height());
        if (button->x() < rowFree) button->move(rowFree, button->y());
        rowFree = button->geometry().right() + 1 + kCaptionGap;
    }
    Ctrl<QLineEdit>(1049)->setMaxLength(2);

    CSetting* setting = CSetting::GetInstance();
    auto* language = Ctrl<QComboBox>(1017);
    setting->FillLanguageCombo(language);
    language->setEnabled(!CCustomDef::GetInstance()->ShowOnlyOneLanguage());
    // Read after the box is filled. OnOK compares indexes, not language numbers, to see whether
    // the language changed.
    languageAtStart_ = language->currentIndex();

    auto* cells = Ctrl<QComboBox>(1104);
    cells->clear();
    for (LanguageTextId text : {10609, 10610, 10611}) cells->addItem(CLanguage::GetString(text));
    storedWndNum_ = setting->GetWndNum();
    // Mode 20 selects item 20 / 10 - 1 = 1. Any mode other than 10, 20 or 30 gives -1, an empty
    // box, and StoreValues then writes storedWndNum_ back unchanged.
    cells->setCurrentIndex(CellsItemOfMode(storedWndNum_));

    for (Overlay& overlay : overlays_) {
        auto* position = Ctrl<QComboBox>(overlay.positionId);
        position->clear();
        position->addItem(CLanguage::GetString(10035), 0);
        position->addItem(CLanguage::GetString(10036), 1);
        if (!SelectByItemData(position, overlay.position)) position->setCurrentIndex(-1);
    }

    // Our offline map draws no online service: neutral labels for the two types.
    auto* mapType = Ctrl<QComboBox>(1114);
    mapType->clear();
    mapType->addItem(QStringLiteral("Map type 0"), 0);
    mapType->addItem(QStringLiteral("Map type 3"), 3);
    storedMapType_ = setting->GetMapType();
    if (!SelectByItemData(mapType, storedMapType_)) mapType->setCurrentIndex(-1);

    // There is nothing to clear without a saved password; OnClearPassword disables the button for
    // the same reason.
    Ctrl<CCxTextButton>(1097)->setEnabled(setting->HasSavedPassword() != 0);
    Ctrl<CCxTextButton>(1247)->hide();
    Ctrl<QLineEdit>(1049)->hide();
    Ctrl<QLabel>(1068)->hide();
    processorCount_ = setting->GetProcessorCount();
    Ctrl<QLineEdit>(1049)->setText(QString::number(processorCount_));
    maxIFrame_ = setting->GetMaxIFrame();

    auto* resolution = Ctrl<QComboBox>(1141);
    resolution->clear();
    resolution->addItem(CLanguage::GetString(10674), 0);
    resolution->addItem(CLanguage::GetString(10675), 1);
    storedMoniParam_ = setting->GetMoniParam();
    if (!SelectByItemData(resolution, storedMoniParam_)) resolution->setCurrentIndex(-1);

    WriteOperationLog(kOpSettingsPage, L"");
    // The fields into the controls.
    const std::pair<int, int> ticks[] = {{1015, fixGps_}, {1014, trackGps_}, {1016, rgb16_}, {1022, watermark_}};
    for (const auto& [id, value] : ticks) Ctrl<QCheckBox>(id)->setChecked(value != 0);
    for (const Overlay& overlay : overlays_) {
        Ctrl<QCheckBox>(overlay.checkId)->setChecked(overlay.shown != 0);
        Ctrl<QLineEdit>(overlay.leftId)->setText(QString::number(overlay.left));
        Ctrl<QLineEdit>(overlay.topId)->setText(QString::number(overlay.top));
    }
    Ctrl<QLineEdit>(1048)->setText(QString::number(maxIFrame_));
    // Comes last, when all captions, values and hidden controls are settled.
    GrowControlsIntoFreeRoom(*this);
}

// Reads the controls into the members and stops at the first number ExchangeInt refuses. Fields
// read before that keep their new values, which does no harm to the settings: OnOK returns without
// storing, and the next attempt reads everything again.
bool CConfigDlg::ExchangeFields() {
    fixGps_ = Ctrl<QCheckBox>(1015)->isChecked();
    trackGps_ = Ctrl<QCheckBox>(1014)->isChecked();
    rgb16_ = Ctrl<QCheckBox>(1016)->isChecked();
    watermark_ = Ctrl<QCheckBox>(1022)->isChecked();
    for (Overlay& overlay : overlays_) {
        overlay.shown = Ctrl<QCheckBox>(overlay.checkId)->isChecked();
        if (!ExchangeInt(Ctrl<QLineEdit>(overlay.leftId), overlay.left) ||
            !ExchangeInt(Ctrl<QLineEdit>(overlay.topId), overlay.top))
            return false;
    }
    return ExchangeInt(Ctrl<QLineEdit>(1048), maxIFrame_);
}

// Tests the members, so ExchangeFields has to run first. The limits are inclusive: left 720
// passes, 721 is refused. Rows whose check box is off are tested too, as their offsets are stored
// all the same. Only the first value out of range is reported, and its edit gets the focus.
bool CConfigDlg::CheckRanges() {
    for (const Overlay& overlay : overlays_) {
        const std::tuple<int, int, int, LanguageTextId> checks[] = {
            {overlay.leftId, overlay.left, kMaxLeft, 10628}, {overlay.topId, overlay.top, kMaxTop, 10629}};
        for (const auto& [id, value, max, text] : checks) {
            if (value >= 0 && value <= max) continue;
            AppMessageBox(FormatIntPlaceholders(CLanguage::GetString(text), {0, max}), MB_OK);
            Ctrl<QLineEdit>(id)->setFocus();
            return false;
        }
    }
    // 10 and 250 are both accepted.
    if (maxIFrame_ < 10 || maxIFrame_ > 250) {
        // The focus stays where it is.
        AppMessageBox(FormatIntPlaceholders(CLanguage::GetString(10670), {10, 250}), MB_OK);
        return false;
    }
    return true;
}

// Writes what ExchangeFields read and CheckRanges accepted, with no tests of its own. The map
// options, language and resolution are left to OnOK, which needs their old values for comparison.
void CConfigDlg::StoreValues() {
    CSetting* setting = CSetting::GetInstance();
    setting->SetRgb16(rgb16_);
    setting->SetWatermark(watermark_);
    // The position boxes are read only here; one without a choice keeps the position loaded at the
    // start.
    const auto position = [this](const Overlay& overlay) {
        return ChosenOr(Ctrl<QComboBox>(overlay.positionId), overlay.position);
    };
    setting->SetIoAlarmOsd(overlays_[0].shown);
    setting->SetIoOsdPos(overlays_[0].left, overlays_[0].top, position(overlays_[0]));
    setting->SetAccOsd(overlays_[1].shown);
    setting->SetAccOsdPos(overlays_[1].left, overlays_[1].top, position(overlays_[1]));
    setting->SetDriverOsd(overlays_[2].shown);
    setting->SetDriverOsdPos(overlays_[2].left, overlays_[2].top, position(overlays_[2]));
    setting->SetShowGps(overlays_[3].shown);
    setting->SetGpsOsdPos(overlays_[3].left, overlays_[3].top, position(overlays_[3]));
    setting->SetMaxIFrame(maxIFrame_);
    const int cells = Ctrl<QComboBox>(1104)->currentIndex();
    // The inverse of CellsItemOfMode: item 1 becomes 1 * 10 + 10 = 20.
    setting->SetWndNum(cells < 0 ? storedWndNum_ : cells * 10 + 10);
}

void CConfigDlg::OnOK() {
    // Both steps come before the first write, so a refused value leaves all settings as they were
    // and the page open.
    if (!ExchangeFields() || !CheckRanges()) return;
    StoreValues();
    WriteOperationLog(kOpSettingsSaved, L"");

    CSetting* setting = CSetting::GetInstance();
    // Has to be read before SetMapOptions replaces it, or no change of map type would ever be
    // noticed.
    const int oldMapType = setting->GetMapType();
    const int newMapType = ChosenOr(Ctrl<QComboBox>(1114), storedMapType_);
    setting->SetMapOptions(newMapType, trackGps_, fixGps_);

    const int language = Ctrl<QComboBox>(1017)->currentIndex();
    const int oldResolution = setting->GetMoniParam();
    const int newResolution = ChosenOr(Ctrl<QComboBox>(1141), storedMoniParam_);
    // These four have no controls on this page. OnMapAddOn may have changed the members, and this
    // is where such changes reach the settings.
    setting->SetMapLoadPos(mapLoadPos_);
    setting->SetMapIp(mapIp_);
    setting->SetMapPort(mapPort_);
    setting->SetMapKey(mapKey_);

    const bool languageChanged = language != languageAtStart_;
    const bool mapTypeChanged = newMapType != oldMapType;
    if (languageChanged || mapTypeChanged || newResolution != oldResolution) {
        if (languageChanged) WriteOperationLog(kOpLanguageChanged, L"");
        if (mapTypeChanged) WriteOperationLog(kOpMapTypeChanged, L"");
        // A box without a choice would store language 0.
        if (language >= 0) setting->SetLanguage(language + 1);
        setting->SetMoniParam(newResolution);
        AppMessageBox(CLanguage::GetString(10606), MB_OK);
        // The flag is set before the main window is asked to close, so it is already in place when
        // the closing begins.
        setting->SetRestartFlag();
        if (calls_.closeMainWindow) calls_.closeMainWindow();
    }
    if (endWindow_) endWindow_(IDOK);
}

// Edits held in the controls and members are dropped. A cleared password or a layout already
// passed on by OnCellsChange is not taken back.
void CConfigDlg::OnCancel() {
    if (endWindow_) endWindow_(IDCANCEL);
}

void CConfigDlg::OnClearPassword() {
    CSetting::GetInstance()->ClearSavedPassword();
    Ctrl<CCxTextButton>(1097)->setEnabled(false);
}

void CConfigDlg::OnCellsChange(int index) {
    // Passes the item's index, 0 to 2, and not the mode number 10 to 30; StoreValues does that
    // conversion when the choice is saved.
    if (calls_.setCells) calls_.setCells(index);
}

void CConfigDlg::OnAssociation() {
    // Until the association dialog is connected the button does nothing.
    if (!calls_.runFileAssociation) return;
    WriteOperationLog(kOpAssociationButton, L"");
    calls_.runFileAssociation();
}

void CConfigDlg::OnUserManager() {
    // Lives on the stack although it has a parent: exec returns only when the dialog is finished,
    // and its destructor then takes it off the parent's list of children.
    CDlgUserMgr users(this);
    users.setWindowFlags(Qt::Dialog);
    users.exec();
}

void CConfigDlg::OnMapAddOn() {
    CMApAddParam addOn(this);
    // The dialog gets the addresses of this page's members, not of the settings, so its changes
    // still depend on OK here. The members outlive the dialog, which is local to this call.
    addOn.SetTargets(&mapLoadPos_, &mapIp_, &mapPort_, &mapKey_);
    addOn.DoModal();
}
