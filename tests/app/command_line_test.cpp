// What the program takes from its arguments: the settings store's
// command-line folder or file, and the application's start file.
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <string>

#include "app/start_arguments.h"
#include "tests/app/app_test_home.h"

namespace {

using apptest::Q;

// Checks two readers of the program's arguments. The fixture's test passes an argument list to
// LoadSettings and compares the folder and the file that the returned CSetting reports; in no case
// are both set. The plain test calls ParseStartArguments, which gives one path or an empty string.
// The two choose differently: the settings look at the first argument alone and take X.MP4 as a
// file, while the start file is the first argument that passes as a recording, so X.MP4 is skipped
// and a later /i.avi is taken.
class CommandLineTest : public apptest::AppTest {};

TEST_F(CommandLineTest, TheFirstArgumentIsTheFolderOrTheFile) {
    const std::string folder = Root() + "/recordings";
    const std::string readOnly = Root() + "/card";
    const std::string file = Root() + "/clip.264";
    const std::string link = Root() + "/linked";
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    ASSERT_TRUE(core::MakeFolders(readOnly, 0700));
    // Mode 0555 removes the write permission, so this case shows that a folder need not be
    // writable to become the command-line folder.
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    apptest::WriteFile(file, "x");
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);

    const struct {
        const char* name;
        QStringList arguments;  // after the program
        QString folder;
        QString file;
    } cases[] = {
        {"the program alone", {}, {}, {}},
        {"an empty argument", {QString()}, {}, {}},
        {"an existing folder", {Q(folder)}, Q(folder), {}},
        {"an existing folder with a slash", {Q(folder + "/")}, Q(folder + "/"), {}},
        {"a read-only folder", {Q(readOnly)}, Q(readOnly), {}},
        {"a link to a folder", {Q(link)}, Q(link), {}},
        {"an existing file", {Q(file)}, {}, Q(file)},
        {"a missing path", {Q(Root() + "/gone")}, {}, Q(Root() + "/gone")},
        {"two arguments", {Q(file), Q(folder)}, {}, Q(file)},
        {"an mp4 file", {QStringLiteral("X.MP4")}, {}, QStringLiteral("X.MP4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CSetting& setting = LoadSettings(c.arguments);
        EXPECT_EQ(setting.GetCmdLineFolder(), c.folder);
        EXPECT_EQ(setting.GetCmdLineFile(), c.file);
    }
    // Gives the owner full access again. A failed EXPECT_ does not leave the test, so this line
    // still runs after a mismatch in the loop.
    chmod(readOnly.c_str(), 0700);
}

TEST(StartArgumentsTest, TheFirstRecordingFileAfterTheProgram) {
    const QString program = QStringLiteral("/opt/player/CorvanePlayer");
    const struct {
        QStringList arguments;  // after the program
        QString start;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("X.MP4")}, {}},
        {{QStringLiteral("/media/card/A.AVI")}, QStringLiteral("/media/card/A.AVI")},
        {{QStringLiteral("/media/card/b.H264")}, QStringLiteral("/media/card/b.H264")},
        {{QStringLiteral("/media/card/c.grec")}, QStringLiteral("/media/card/c.grec")},
        {{QStringLiteral("/media/card/d.krv")}, QStringLiteral("/media/card/d.krv")},
        {{QStringLiteral("/media/card/e.264")}, QStringLiteral("/media/card/e.264")},
        {{QStringLiteral("-x.avi"), QStringLiteral("/f.avi")}, QStringLiteral("/f.avi")},
        {{QStringLiteral("--open"), QStringLiteral("g.264")}, QStringLiteral("g.264")},
        {{QStringLiteral("/media/card/"), QStringLiteral("h.txt")}, {}},
        {{QStringLiteral("X.MP4"), QStringLiteral("/i.avi")}, QStringLiteral("/i.avi")},
        {{QStringLiteral("avi")}, {}},
    };
    // The program is put in front because ParseStartArguments expects the full list and skips its
    // first entry. A leading dash rules an argument out even with a recording's extension: -x.avi
    // is passed over and /f.avi wins. The bare word avi has no dot and gives nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ParseStartArguments(QStringList{program} + c.arguments), c.start)
            << c.arguments.join(u' ').toStdString();
    // The program itself is never the start file.
    EXPECT_TRUE(ParseStartArguments({QStringLiteral("/opt/player/run.avi")}).isEmpty());
}

}  // namespace
