// The colour dialog on the real settings store: what reaches the notify
// target for each change, what is stored, and the record OK leaves behind.
#include "dialogs/dlg_video_param.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>
#include <unistd.h>

#include "app/setting_keys.h"
#include "tests/app/app_test_home.h"
#include "tests/support/scoped_message_box_answers.h"

namespace {

// Drives the colour dialog with keys, clicks and typed text, and compares what it posts, what it
// stores and which record it keeps after OK. Each test starts from the settings written in SetUp,
// and Open shows a dialog that notifies the fixture's sink with this message. The records are
// posted, so they reach the sink only when Received delivers the waiting events.
constexpr UINT kApplyMessage = WM_USER + 4152;

// Stands in for the wall: keeps every record posted to it.
class ColourRecordSink : public QObject, public MessageReceiver {
public:
    // QObject is the first base and so is already constructed when this object is handed to
    // MessageReceiver.
    ColourRecordSink() : MessageReceiver(this) {
        OnMessage(kApplyMessage, [this](AppMessage& message) {
            // A message without a VideoParamRecord is skipped; otherwise the record is copied, so
            // it outlasts the message.
            if (auto* record = message.Payload<VideoParamRecord>()) records.push_back(*record);
            return LRESULT{1};
        });
    }
    // Read the records through here: those still waiting in the event queue are missing from the
    // vector. The returned reference is to the live vector, so later calls add to it.
    const std::vector<VideoParamRecord>& Received() {
        QCoreApplication::sendPostedEvents();
        return records;
    }
    std::vector<VideoParamRecord> records;
};

class VideoParamTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        symlink(CORVANE_BIN_DIR "/Language", ProgramFile("Language").c_str());
        // The tests count from these values: channels 0 and 2 ticked, saturation 40, brightness
        // -20, contrast 5 and conversion off.
        apptest::WriteFile(ProgramFile("Player.ini"),
                           "[VIDEO]\nVIDEOPARAM0=1\nVIDEOPARAM1=0\nVIDEOPARAM2=1\nSATURATION=40\n"
                           "BRIGHTNESS=-20\nCONTRAST=5\nVIDEOCONVERT=0\n");
        LoadSettings();
    }
    // Returned as an owning pointer so that a test can destroy the dialog early and still look at
    // what it left behind.
    std::unique_ptr<CDlgVideoParam> Open() {
        auto dialog = std::make_unique<CDlgVideoParam>();
        dialog->SetNotifyWindow(sink.Target(), kApplyMessage);
        dialog->show();
        return dialog;
    }
    std::optional<std::wstring> Video(const wchar_t* key) const { return Stored(setting_key::kVideo, key); }

    // Belongs to the fixture, so it outlives the dialogs that the tests hold as locals.
    ColourRecordSink sink;
};

TEST_F(VideoParamTest, OpensOnTheStoredValuesAndCancelSendsAndStoresNothing) {
    // Taken before the dialog opens, so that a write on opening would show up as well as one on
    // cancel.
    const std::string before = apptest::ReadFile(SettingsFile());
    auto dialog = Open();
    // Index 0 is hue, 1 saturation and 2 brightness, for the sliders and the edits alike.
    EXPECT_EQ(dialog->Slider(1)->value(), 40);
    EXPECT_EQ(dialog->Edit(2)->text(), "-20");
    EXPECT_TRUE(dialog->ChannelBox(0)->isChecked());
    EXPECT_FALSE(dialog->ChannelBox(1)->isChecked());
    EXPECT_TRUE(dialog->LiveBox()->isChecked());
    EXPECT_FALSE(dialog->Slider(0)->isVisible());  // hue hidden
    if (const char* folder = getenv("UI_GRAB_DIR")) dialog->grab().save(QString(folder) + "/video_param.png");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), IDCANCEL);
    EXPECT_FALSE(dialog->AcceptedRecord());
    EXPECT_TRUE(sink.Received().empty());
    EXPECT_EQ(apptest::ReadFile(SettingsFile()), before);
}

TEST_F(VideoParamTest, EachSliderStepPostsOneRecordWhileLive) {
    for (bool live : {true, false}) {
        // Both rounds share the sink, so the records of the live round must go before the other
        // one starts.
        sink.records.clear();
        auto dialog = Open();
        dialog->LiveBox()->setChecked(live);
        for (int step = 0; step < 3; ++step) QTest::keyClick(dialog->Slider(1), Qt::Key_Right);
        // Three steps from 40 give 43 in both rounds: the edit follows the slider even when not
        // live, and the first round stored nothing that would move the second one's start.
        EXPECT_EQ(dialog->Edit(1)->text(), "43");
        const auto& received = sink.Received();
        if (!live) {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_EQ(received.size(), 3u);
        for (int step = 0; step < 3; ++step) {
            EXPECT_EQ(received[step].colour.hue, 0);
            // Each step posts its own record with the value reached so far: 41, 42, 43. The
            // untouched values and the channels are sent along as stored.
            EXPECT_EQ(received[step].colour.saturation, 41 + step);
            EXPECT_EQ(received[step].colour.brightness, -20);
            EXPECT_EQ(received[step].channels, (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
        }
        std::array<int, 8> flags{};
        ColourAdjust colour;
        dialog->GetLiveParams(flags, colour);
        EXPECT_EQ(colour.saturation, 43);
    }
}

TEST_F(VideoParamTest, AnOutOfRangeEntryIsReportedAndTheSliderBoundApplied) {
    auto dialog = Open();
    // Must exist before setText, because the message box comes up during that call.
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    dialog->Edit(1)->setText("300");
    // 300 lies above the bound, so the slider goes to 255, while the edit keeps the typed "300",
    // as the last check shows.
    EXPECT_EQ(dialog->Slider(1)->value(), 255);
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, "Please enter an integer between 0 and 255.");
    // Edit and slider both changed, yet only one record goes out, with the bounded value.
    ASSERT_EQ(sink.Received().size(), 1u);
    EXPECT_EQ(sink.Received()[0].colour.saturation, 255);
    // The digits-only edit refuses letters; the brightness edit takes any text.
    QTest::keyClicks(dialog->Edit(1), "x");
    EXPECT_EQ(dialog->Edit(1)->text(), "300");
}

TEST_F(VideoParamTest, TheChannelGroupsTickWithoutApplying) {
    auto dialog = Open();
    dialog->AllChannelsBox()->click();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(dialog->ChannelBox(i)->isChecked());
    // Channels 4 to 7 were ticked by the click before, so this box also clears them.
    dialog->FirstFourBox()->click();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog->ChannelBox(i)->isChecked(), i < 4);
    EXPECT_TRUE(sink.Received().empty());
    // A click on a single channel does apply, and its record carries the ticks the groups had set
    // silently: 0 to 3 plus 6.
    dialog->ChannelBox(6)->click();
    ASSERT_EQ(sink.Received().size(), 1u);
    EXPECT_EQ(sink.Received()[0].channels, (std::array<int, 8>{1, 1, 1, 1, 0, 0, 1, 0}));
}

TEST_F(VideoParamTest, TheConversionBoxIsStoredWhenClicked) {
    auto dialog = Open();
    dialog->ConvertBox()->click();
    // Stored by the click itself, with neither the save box nor OK; no record is posted for it.
    EXPECT_EQ(Video(setting_key::kVideoConvert), L"1");
    dialog->ConvertBox()->click();
    EXPECT_EQ(Video(setting_key::kVideoConvert), L"0");
    EXPECT_TRUE(sink.Received().empty());
}

TEST_F(VideoParamTest, SaveTickedAfterTheLastChangeStoresTheValuesOnOk) {
    auto dialog = Open();
    QTest::keyClick(dialog->Slider(1), Qt::Key_Right);
    EXPECT_EQ(Video(setting_key::kSaturation), L"40");  // nothing stored while unticked
    dialog->ChannelBox(7)->setChecked(true);          // set without a click: no change
    // Ticked only after the changes, so OK has to store the values as they stand then: saturation
    // 41 and also channel 7, which was set without a click.
    dialog->SaveBox()->click();
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(Video(setting_key::kSaturation), L"41");
    EXPECT_EQ(Stored(setting_key::kVideo, L"VIDEOPARAM7"), L"1");

    const std::optional<VideoParamRecord> record = dialog->AcceptedRecord();
    dialog.reset();  // the record stays as OK saw it once the dialog is gone
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channels, (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(record->colour.saturation, 41);
}

TEST_F(VideoParamTest, DefaultsApplyZerosOnce) {
    auto dialog = Open();
    dialog->DefaultsButton()->click();
    for (int i = 0; i < CDlgVideoParam::kValues; ++i) {
        EXPECT_EQ(dialog->Slider(i)->value(), 0);
        EXPECT_EQ(dialog->Edit(i)->text(), "0");
    }
    // Saturation, brightness and contrast all move to 0, from 40, -20 and 5, but the target gets
    // one record rather than one for each slider.
    ASSERT_EQ(sink.Received().size(), 1u);
    EXPECT_EQ(sink.Received()[0].colour.saturation, 0);
    EXPECT_EQ(sink.Received()[0].colour.brightness, 0);
    EXPECT_EQ(sink.Received()[0].colour.contrast, 0);
}

}  // namespace
