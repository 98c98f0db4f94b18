/*
 * Runs the player in two calls: InitInstance brings the services up, settles the language, asks
 * for the login and blocks in the main window's modal run, and ExitInstance then takes the
 * services down. Later steps use what earlier ones left behind, so the order matters: the settings
 * are loaded before SettleLanguage reads the language from them. The main window exists only
 * within RunMainWindow, and the key filter works on whatever window is held at that moment.
 */
#include "program/lumbra_app.h"

#include <QApplication>

#include "app/custom_def.h"
#include "dialogs/dlg_login.h"
#include "dialogs/dlg_relation.h"
#include "app/language.h"
#include "app/oplog/sqlite_db.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "program/program_key_filter.h"
#include "app/recent_entry_list.h"
#include "app/setting.h"
#include "app/start_arguments.h"
#include "app/user_mgr.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/temp_files.h"
#include "foundation/shell_helpers.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/single_instance_lock.h"
#include "ui/popups/message_box.h"
#include "views/map_adapter.h"
#include "workspace/engine/play_engine.h"

namespace {

const char* LockStateText(core::SingleInstanceLock::State state) {
    switch (state) {
    case core::SingleInstanceLock::State::Held: return "held";
    case core::SingleInstanceLock::State::HeldElsewhere: return "held elsewhere";
    default: return "failed";
    }
}

// The text goes in as an argument of %s, so a percent sign in it is not taken for a format.
void Trace(const char* text) { CLog::Write(CLog::GetInstance(), 2, "%s", text); }

}  // namespace

QString RecentLoginName() {
    CRecentEntryList users(1, QStringLiteral("Player-User"), QStringLiteral("#%d"), 10);
    users.ReadList();
    return users.Count() > 0 ? users[0] : QStringLiteral("admin");
}

CLumbraApp::CLumbraApp(MainWindowFactory factory, QString programFile)
    : factory_(std::move(factory)), programFile_(std::move(programFile)) {
    // A filter on qApp sees the events of every object in the GUI thread; QApplication must
    // therefore exist before this object does.
    qApp->installEventFilter(this);
}

CLumbraApp::~CLumbraApp() {
    // Left to ~QObject, the removal would come only after mainWindow_, which the filter reads, is
    // gone.
    qApp->removeEventFilter(this);
    CSetting::Release();
}

bool CLumbraApp::InitInstance(const QStringList& arguments) {
    CLog* log = CLog::GetInstance();
    log->SetName("TarvikPlayer");
    Trace("CLumbraApp::InitInstance");

    // Only reported: a second start runs like the first.
    const core::SingleInstanceLock instanceLock("gPlayer_C60D1D93-DC72-4C6D-9B2C-AB50A5CF9886");
    // The lock is a local of InitInstance, so it lasts through the modal run and is gone before
    // ExitInstance.
    CLog::Write(CLog::GetInstance(), 2, "CLumbraApp: instance lock %s", LockStateText(instanceLock.state()));
    // Pictures a killed run left in the scratch folder; while another
    // instance runs they may be its own.
    if (instanceLock.held()) DeleteTempBitmaps();

    CCustomDef::GetInstance()->Load();
    InitPlayEngine();
    CSetting::SetEngineCalls(AVPLAY_SetDDrawParam, AVPLAY_SetVideoParam);
    MapInitialize();
    MapLoadSkin("WinXP.Royale.cjstyles");

    const QString startFile = ParseStartArguments(arguments);
    CSetting::GetInstance()->Load(arguments);
    SetAppNameFromLanguage();
    SettleLanguage();

    if (LogIn()) {
        if (CSetting::GetInstance()->CheckAssociationsAtStart()) {
            Trace("CLumbraApp: association prompt");
            CDlgRelation relation;
            relation.DoModal();
        }
        RunMainWindow(startFile);
    }
    // The modal run is already over here, so the caller has no event loop left to start.
    return false;
}

void CLumbraApp::SetAppNameFromLanguage() { appName_ = CLanguage::GetString(10005); }

void CLumbraApp::SettleLanguage() {
    CSetting* setting = CSetting::GetInstance();
    int language = setting->GetLanguage();
    const CCustomDef* custom = CCustomDef::GetInstance();
    // A customised single language overrides the stored one and is written back, so later readers
    // of CSetting get the same number.
    if (custom->ShowOnlyOneLanguage()) {
        language = custom->Language();
        CLanguage::GetInstance()->SetLanguageFile(custom->GetLanguageFolderPath());
        setting->SetLanguage(language);
    }
    MapInitLanguage(MapLanguageName(language));
}

bool CLumbraApp::LogIn() {
    CUserMgr& users = CUserMgr::Instance();
    if (users.IsLoginRequired()) {
        Trace("CLumbraApp: login window");
        CDlgLogin login;
        return login.exec() == IDOK;
    }
    // Login off: the most recent user, with no password asked.
    users.SetCurrentUser(RecentLoginName().toStdWString());
    WriteOperationLog(kOpLogin, GetHostDescription().c_str());
    return true;
}

void CLumbraApp::RunMainWindow(const QString& startFile) {
    if (!factory_) {
        Trace("CLumbraApp: no main window");
        return;
    }
    // Kept in the member before RunModal, so that eventFilter can hand keys to the window while it
    // runs.
    mainWindow_ = factory_();
    if (!mainWindow_)
        return;
    Trace("CLumbraApp: main window");
    // A folder argument reaches the main window through CSetting::GetCmdLineFolder.
    mainWindow_->SetStartPaths(startFile, QString());
    mainWindow_->RunModal();
    // The window goes before ExitInstance shuts the play engine. reset() nulls the pointer before
    // it deletes, so a key arriving during the destruction finds no main window.
    mainWindow_.reset();
}

int CLumbraApp::ExitInstance() {
    // The restart flag is read from CSetting, which outlives this call and is released by the
    // destructor.
    RelaunchIfRequested();
    UninitPlayEngine();
    MapUnInitialize();
    CLanguage::Release();
    WriteOperationLog(kOpExit, nullptr);
    CSqliteDB::Release();
    CCustomDef::Release();
    // Nothing may log after this.
    CLog::DestroyInstance();
    return 0;
}

void CLumbraApp::RelaunchIfRequested() {
    if (CSetting::GetInstance()->IsRestartPending())
        RunCommandLine(programFile_.toStdWString(), {});
}

bool CLumbraApp::eventFilter(QObject* watched, QEvent* event) {
    return FilterProgramKey(mainWindow_.get(), watched, event);
}
