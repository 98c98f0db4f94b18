// The map add-on popup: the caller's four values change only through a
// confirmed user edit; the port's range and the address form are enforced;
// the key stays masked and out of the logs.
#include "dialogs/map_add_param.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <QtTest/QTest>
#include <unistd.h>

#include "tests/app/app_test_home.h"
#include "tests/support/scoped_message_box_answers.h"

namespace {

// Stands for the caller's variables. The defaulted comparison covers all four members, so one
// check shows that none of them was touched.
struct AddOnValues {
    int loadMode = 0;
    QString address = QStringLiteral("10.1.2.3");
    int port = 8080;
    QString key = QStringLiteral("k3y-Secret-4711");
    bool operator==(const AddOnValues&) const = default;
};

class MapAddParamTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        for (const char* folder : {"Theme", "Language"})
            symlink((std::string(CORVANE_BIN_DIR "/") + folder).c_str(), ProgramFile(folder).c_str());
        LoadSettings();
    }
    // The popup keeps pointers to the members of values and writes through them on OK, so values
    // must outlive the returned dialog. The tests ensure this by declaring values first. The
    // targets are set before Create, so that the fields can be filled from them.
    std::unique_ptr<CMApAddParam> Open(AddOnValues& values) {
        auto dialog = std::make_unique<CMApAddParam>();
        dialog->SetTargets(&values.loadMode, &values.address, &values.port, &values.key);
        EXPECT_TRUE(dialog->Create());
        dialog->show();
        return dialog;
    }
};

TEST_F(MapAddParamTest, ConfirmingWithoutAChangeWritesNothingBack) {
    AddOnValues values;
    // Text that is no address gives an empty field. As the user has edited nothing, OK must leave
    // the caller's text alone instead of replacing it with that empty field.
    values.address = QStringLiteral("not an address");
    const AddOnValues before = values;
    auto dialog = Open(values);
    EXPECT_TRUE(dialog->AddressEdit()->text().isEmpty());
    EXPECT_EQ(dialog->PortEdit()->text(), "8080");
    EXPECT_FALSE(dialog->IsChanged());
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(values, before);
}

TEST_F(MapAddParamTest, TheLoadModeChoosesWhichFieldsAreOpen) {
    AddOnValues values;
    auto dialog = Open(values);
    // Mode 0 opens the key alone; mode 1 opens address and port and closes the key.
    EXPECT_FALSE(dialog->AddressEdit()->isEnabled());
    EXPECT_TRUE(dialog->KeyEdit()->isEnabled());
    // A key press counts as a user's choice, whereas setting the index from code might not mark
    // the popup as changed.
    QTest::keyClick(dialog->LoadModeBox(), Qt::Key_Down);
    EXPECT_EQ(dialog->LoadModeBox()->currentIndex(), 1);
    EXPECT_TRUE(dialog->AddressEdit()->isEnabled());
    EXPECT_TRUE(dialog->PortEdit()->isEnabled());
    EXPECT_FALSE(dialog->KeyEdit()->isEnabled());
    QTest::keyClick(dialog->LoadModeBox(), Qt::Key_Up);
    EXPECT_FALSE(dialog->AddressEdit()->isEnabled());
    EXPECT_FALSE(dialog->PortEdit()->isEnabled());
    EXPECT_TRUE(dialog->KeyEdit()->isEnabled());
    // The mode is back at 0, yet the popup still counts as changed: it remembers that an edit took
    // place and does not compare with the starting values.
    EXPECT_TRUE(dialog->IsChanged());
    if (const char* folder = getenv("UI_GRAB_DIR")) dialog->grab().save(QString(folder) + "/map_add_param.png");
}

TEST_F(MapAddParamTest, EditsReachTheCallerOnlyThroughOk) {
    AddOnValues values;
    values.loadMode = 1;
    {
        auto dialog = Open(values);
        dialog->AddressEdit()->clear();
        QTest::keyClicks(dialog->AddressEdit(), "192.168..7");
        QTest::keyClicks(dialog->PortEdit(), "5");
        dialog->OnCancel();
        EXPECT_EQ(dialog->result(), IDCANCEL);
        // Only the load mode differs from the defaults, so neither the typed address nor the port
        // reached the caller.
        EXPECT_EQ(values, AddOnValues{.loadMode = 1});
    }
    auto dialog = Open(values);
    dialog->AddressEdit()->clear();
    QTest::keyClicks(dialog->AddressEdit(), "192.168..7");
    dialog->PortEdit()->clear();
    QTest::keyClicks(dialog->PortEdit(), "70000");
    {
        // The answers live in a block of their own, so that they cover the refused attempt only;
        // the second OK must go through without a message.
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, "Please enter an integer between 0 and 65535.");
    }
    EXPECT_TRUE(dialog->isVisible());
    // The address was valid, but a refused port holds back all the values and not just its own.
    EXPECT_EQ(values, AddOnValues{.loadMode = 1});
    // Only the port is typed again. The address from before the message must still be in its field
    // to reach the caller below.
    dialog->PortEdit()->clear();
    QTest::keyClicks(dialog->PortEdit(), "9000");
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(values, (AddOnValues{1, "192.168.0.7", 9000, values.key}));
}

TEST_F(MapAddParamTest, TheAddressTakesOnlyDottedFieldsUpTo255) {
    AddOnValues values;
    auto dialog = Open(values);
    const QValidator* validator = dialog->AddressEdit()->validator();
    // Incomplete texts such as "1.." and the empty text have to pass, or the user could not type
    // an address step by step.
    for (auto [text, accepted] : {std::pair{"256.1.1.1", false}, {"1.2.3.4.5", false}, {"ab", false},
                                  {"1.2.3.x", false}, {"255.0.10.199", true}, {"1..", true}, {"", true}}) {
        QString input = QString::fromLatin1(text);
        int position = 0;
        // Anything but Invalid counts as accepted, so an Intermediate answer passes too. validate
        // takes its arguments by non-const reference, hence the local copies.
        EXPECT_EQ(validator->validate(input, position) != QValidator::Invalid, accepted) << text;
    }
    // Missing fields are filled with 0, so an empty text is 0.0.0.0. A field above 255 gives no
    // address at all instead of being cut to fit.
    EXPECT_EQ(ReadDottedAddress("1.."), "1.0.0.0");
    EXPECT_EQ(ReadDottedAddress(""), "0.0.0.0");
    EXPECT_EQ(ReadDottedAddress("300.1.1.1"), std::nullopt);
}

TEST_F(MapAddParamTest, TheKeyIsMaskedAndNeverLogged) {
    AddOnValues values;
    auto dialog = Open(values);
    // In this mode characters are shown while they are typed and masked otherwise, so the loaded
    // key must not be readable when the popup opens.
    EXPECT_EQ(dialog->KeyEdit()->echoMode(), QLineEdit::PasswordEchoOnEdit);
    EXPECT_NE(dialog->KeyEdit()->displayText(), values.key);
    dialog->KeyEdit()->clear();
    QTest::keyClicks(dialog->KeyEdit(), "Other-Key-0815");
    dialog->OnOK();
    EXPECT_EQ(values.key, "Other-Key-0815");
    // Read after OK, so that whatever the confirmation writes is included. The old and the new key
    // are both looked for.
    const std::string logs = LogText();
    EXPECT_EQ(logs.find("Other-Key-0815"), std::string::npos);
    EXPECT_EQ(logs.find("k3y-Secret-4711"), std::string::npos);
}

}  // namespace
