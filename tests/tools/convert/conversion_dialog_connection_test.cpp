// The program's conversion dialog on a real main window playing a demo
// slot: the wall's conversion button shows it loaded, the closing question
// hears of a conversion, and the wall takes the dialog with it.
#include <QCoreApplication>
#include <QDir>
#include <QTreeWidget>

#include "app/setting.h"
#include "program/conversion_dialog_connection.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tests/tools/tools_test_support.h"
#include "tools/convert/dlg_convert.h"
#include "tools/files/player_file_panel_views.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/engine/play_engine.h"

namespace {

// Runs the event loop between polls. The window's work is delivered on this thread, so a wait that
// merely slept would hold back what it waits for.
bool PumpUntilConnected(const std::function<bool()>& condition) {
    return testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

class ConversionDialogConnectionTest : public toolstest::ToolsTest {
protected:
    // The play engine is started once for the whole suite and has to be up before a window opens a
    // recording.
    static void SetUpTestSuite() { InitPlayEngine(); }
    static void TearDownTestSuite() { UninitPlayEngine(); }
};

TEST_F(ConversionDialogConnectionTest, TheConvertButtonShowsTheDialogWithThePlayingSlotAndTheWallTakesItAlong) {
    const std::string demoFolder = NewFolder("demo");
    demo::DemoOptions options;
    // Two channels in a single slot give the two files that must appear as two list rows further
    // down.
    options.channels = 2;
    options.slotCount = 1;
    options.slotSeconds = 10;
    options.alarmSlot = -1;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoRecordings(demoFolder, options, error)) << error;
    const QDir day(QString::fromStdString(demoFolder + "/2016-03-05"));
    const QString first = day.filePath(day.entryList({QStringLiteral("*.264")}, QDir::Files, QDir::Name).front());
    const std::string output = NewFolder("out") + "/";
    // Set before the conversion starts, so that whatever it writes lands in a folder the test can
    // inspect at the end.
    CSetting::GetInstance()->SetOutputPath(QString::fromStdString(output));

    // Both are declared before the window that receives them, so they are still alive when it is
    // destroyed.
    PlayerFilePanelViews filePanel;
    TelemetryViews telemetry;
    auto window = std::make_unique<CLumbraDlg>(filePanel, telemetry);
    CDlgConvert* dialog = ConnectConversionDialog(*window);
    ASSERT_NE(dialog, nullptr);
    // With the wall as its Qt parent the dialog is deleted along with it; the test must not delete
    // it itself.
    EXPECT_EQ(dialog->parentWidget(), &window->Wall());
    EXPECT_FALSE(dialog->isVisible());
    window->resize(1200, 800);
    window->SetStartPaths(first, {});
    window->show();
    window->OnInitDialog();
    // Opening the start recording needs the event loop, and the convert button can load a playing
    // slot only once the wall is open.
    ASSERT_TRUE(PumpUntilConnected([&] { return window->Wall().IsOpen(); }));

    // A reference into the dialog, valid until window.reset() below.
    auto& list = *static_cast<QTreeWidget*>(dialog->Control(CDlgConvert::kList));
    // Minimised first, so the button has to restore the dialog as well as show it.
    dialog->showMinimized();
    window->Wall().OnCtrlBarCommand(CDlgCtrlBar::kConvert);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(2), first);
    EXPECT_FALSE(window->Wall().IsConverting());

    testsupport::ScopedMessageBoxAnswers answers;
    dialog->OnStartStop();
    ASSERT_TRUE(dialog->IsConverting());
    EXPECT_TRUE(window->Wall().IsConverting());
    // The unchecked row serves as a mark: pressing the button during a conversion has to show the
    // dialog without filling the list anew, or the mark would be lost.
    list.topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    window->Wall().OnCtrlBarCommand(CDlgCtrlBar::kConvert);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked) << "the list was loaded again";

    // Gone with the wall mid-conversion: nothing left behind, nothing follows.
    window.reset();
    // Gives events still queued by the conversion the chance to arrive after the dialog is gone;
    // they must neither crash nor raise a question.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::FolderNames(output).empty());
    EXPECT_TRUE(answers.Questions().empty());
}

}  // namespace
