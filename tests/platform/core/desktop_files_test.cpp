/*
 * Pins down the text of desktop entries, the list of default applications and the MIME package. A
 * program path is first quoted for the launcher, then escaped as a desktop string when the entry
 * is formatted; reading the entry back undoes the second step alone. The functions for defaults
 * take the whole text of the list and return a whole new one, so the expected values are complete
 * texts with their line ends. The tables run under SCOPED_TRACE, so a failure tells which row it
 * came from.
 */
#include "platform/core/desktop_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace core;

// The order of the two levels matters, because the second one doubles the backslashes the first
// one added. A quote in a"b becomes \" in the command line and \\" in the file; one backslash
// becomes two, then four. A percent sign is doubled at the first level, since a single one would
// start a field code such as %f. The tab passes the first level unchanged and becomes \t at the
// second.
TEST(DesktopFilesExecTest, ProgramPathsGoThroughBothEscapingLevels) {
    const struct {
        const char* path;
        const char* commandLine;  // first level: the launcher's quoting
        const char* fileValue;    // second level: as the entry stores it
    } cases[] = {
        {"/opt/player/CorvanePlayer", R"("/opt/player/CorvanePlayer")",
         R"("/opt/player/CorvanePlayer")"},
        {"a\"b", R"("a\"b")", R"("a\\"b")"},
        {"/p q/$HOME", R"("/p q/\$HOME")", R"("/p q/\\$HOME")"},
        {"a\\b", R"("a\\b")", R"("a\\\\b")"},
        {"a`b`", R"("a\`b\`")", R"("a\\`b\\`")"},
        {"/100%/x", R"("/100%%/x")", R"("/100%%/x")"},
        {"/tab\there", "\"/tab\there\"", R"("/tab\there")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string commandLine = QuoteExecArgument(c.path);
        EXPECT_EQ(commandLine, c.commandLine);
        EXPECT_EQ(EscapeDesktopString(commandLine), c.fileValue);
        // Decodes the table's own file value rather than the string just escaped, so a mistake
        // made alike in both directions still shows.
        EXPECT_EQ(UnescapeDesktopString(c.fileValue), c.commandLine);
    }
}

// The literal \s and \n rows hold a backslash and a letter, not a blank or a line end. They come
// back whole only if the backslash itself is escaped.
TEST(DesktopFilesExecTest, StringEscapesRoundTrip) {
    for (const char* text : {"", " leading blank", "two  inner  blanks ", "line\nbreak\r\n",
                             "\ttab", "back\\slash", "literal \\s and \\n", "trailing \\"}) {
        SCOPED_TRACE(text);
        const std::string escaped = EscapeDesktopString(text);
        // A raw line end would cut the value off, as an entry holds one key per line.
        EXPECT_EQ(escaped.find('\n'), std::string::npos);
        // The entry reader drops blanks after the equals sign, so a leading blank has to be stored
        // as an escape to survive.
        EXPECT_TRUE(escaped.empty() || escaped.front() != ' ');
        EXPECT_EQ(UnescapeDesktopString(escaped), text);
    }
    // A backslash that starts no string escape belongs to the next level.
    EXPECT_EQ(UnescapeDesktopString(R"(a\$b\"c\)"), R"(a\$b\"c\)");
}

TEST(DesktopFilesEntryTest, WrittenEntryReadsBackItsCommandLine) {
    // The %f is appended after quoting. Inside the quoted argument its percent sign would be
    // doubled, and the launcher would pass the text on instead of a file name.
    const std::string commandLine = QuoteExecArgument("/tmp/we ird\"$\\dir/player") + " %f";
    const std::string text = FormatDesktopEntry(
        {"Tarvik.264", commandLine, "video/x-tarvik-264", "/opt/icons/player.png"});
    // In the Exec line the path has gone through both levels: its quote reads \\", its dollar sign
    // \\$ and its single backslash \\\\.
    EXPECT_EQ(text,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tarvik.264\n"
              R"(Exec="/tmp/we ird\\"\\$\\\\dir/player" %f)" "\n"
              "MimeType=video/x-tarvik-264;\n"
              "Terminal=false\n"
              "NoDisplay=true\n"
              "Icon=/opt/icons/player.png\n");
    // The reader returns the command line still in the launcher's quoting, not the bare path.
    EXPECT_EQ(DesktopEntryExec(text), commandLine);

    // An empty icon leaves the whole key out instead of writing "Icon=" with no value.
    const std::string withoutIcon = FormatDesktopEntry({"n", "x", "t/y", ""});
    EXPECT_EQ(withoutIcon.find("Icon="), std::string::npos);
}

// Blanks around the key and value and a CR at the line end are dropped, and \s is decoded to a
// blank. Exec[de] is a different key from Exec, and of two plain Exec lines the first one counts.
// An Exec in another group, or before any group, gives nullopt, as does an empty text.
TEST(DesktopFilesEntryTest, ExecReaderToleratesForeignLayouts) {
    const struct {
        const char* text;
        std::optional<std::string> exec;
    } cases[] = {
        {"[Desktop Entry]\r\nName=x\r\nExec=\"/a b\" %f\r\n", "\"/a b\" %f"},
        {"# c\n\njunk line\n[Desktop Entry]\n  Exec =  run\\s%f\n", "run %f"},
        {"[Desktop Entry]\nExec[de]=localized\nExec=plain\nExec=second\n", "plain"},
        {"[Desktop Action x]\nExec=action\n[Desktop Entry]\nExec=main", "main"},
        {"[Desktop Entry]\nName=no exec\n[Other]\nExec=elsewhere\n", std::nullopt},
        {"Exec=outside any group\n", std::nullopt},
        {"", std::nullopt},
        {"[Desktop Entry", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DesktopEntryExec(c.text), c.exec);
    }
}

// A path must be absolute and end in an image extension, compared without regard to case. The
// extension is looked for at the very end, so "/opt/p/icon.png,0" is refused although it contains
// ".png".
TEST(DesktopFilesEntryTest, OnlyImageFilesBecomeIcons) {
    EXPECT_TRUE(IsIconImagePath("/opt/p/icon.png"));
    EXPECT_TRUE(IsIconImagePath("/opt/p/ICON.SVG"));
    EXPECT_TRUE(IsIconImagePath("/x.xpm"));
    EXPECT_FALSE(IsIconImagePath("/opt/p/CorvanePlayer,0"));
    EXPECT_FALSE(IsIconImagePath("/opt/p/player.exe,0"));
    EXPECT_FALSE(IsIconImagePath("relative/icon.png"));
    EXPECT_FALSE(IsIconImagePath("/opt/p/icon.png,0"));
    EXPECT_FALSE(IsIconImagePath(".png"));
    EXPECT_FALSE(IsIconImagePath(""));
}

constexpr const char* kType = "video/x-tarvik-264";
constexpr const char* kOurs = "Tarvik.264.desktop";

// The handler is the first item left after blanks and empty items are dropped: ";; b.desktop ;"
// gives "b.desktop", and an empty value gives nullopt. The MIME type matches in any case. A type
// listed under Added Associations alone has no default, and unreadable lines before the entry are
// passed over.
TEST(DesktopFilesMimeAppsTest, DefaultIsTheFirstListedEntryOfTheDefaultGroup) {
    const struct {
        const char* text;
        std::optional<std::string> handler;
    } cases[] = {
        {"[Default Applications]\nvideo/x-tarvik-264=Tarvik.264.desktop;\n", kOurs},
        {"[Default Applications]\r\nvideo/x-tarvik-264 = a.desktop;b.desktop;\r\n", "a.desktop"},
        {"[Default Applications]\nVIDEO/X-Tarvik-264=a.desktop\n", "a.desktop"},
        {"[Default Applications]\nvideo/x-tarvik-264=;; b.desktop ;\n", "b.desktop"},
        {"[Default Applications]\nvideo/x-tarvik-264=\n", std::nullopt},
        {"[Added Associations]\nvideo/x-tarvik-264=a.desktop;\n", std::nullopt},
        {"[Default Applications]\nvideo/mp4=a.desktop;\n", std::nullopt},
        {"garbage\n\x01\x02\n[Default Applications]\nno equals\n=x\n"
         "video/x-tarvik-264=c.desktop", "c.desktop"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MimeAppsDefault(c.text, kType), c.handler);
    }
}

// New lines take the line ends the text already uses, and a new group is set off by a blank line.
// If the last line has no line end, it gets one before the key is added below it. In the last row
// mpv;ours;vlc becomes ours;mpv;vlc, so the user's former handler moves back one place and is not
// lost.
TEST(DesktopFilesMimeAppsTest, SettingTheDefaultTouchesOnlyItsOwnLine) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"new file", "", "[Default Applications]\nvideo/x-tarvik-264=Tarvik.264.desktop;\n"},
        {"group missing, CR LF kept",
         "# mine\r\n[Added Associations]\r\nvideo/mp4=vlc.desktop;\r\n",
         "# mine\r\n[Added Associations]\r\nvideo/mp4=vlc.desktop;\r\n\r\n"
         "[Default Applications]\r\nvideo/x-tarvik-264=Tarvik.264.desktop;\r\n"},
        {"key missing: after the group's last line, before the blank",
         "[Default Applications]\n# keep\ntext/plain=gedit.desktop;\n\n[Other]\nx=y\n",
         "[Default Applications]\n# keep\ntext/plain=gedit.desktop;\n"
         "video/x-tarvik-264=Tarvik.264.desktop;\n\n[Other]\nx=y\n"},
        {"key missing in an unterminated last group",
         "[Default Applications]\ntext/plain=gedit.desktop;",
         "[Default Applications]\ntext/plain=gedit.desktop;\n"
         "video/x-tarvik-264=Tarvik.264.desktop;\n"},
        {"a CR LF cut short still ends the group",
         "[Default Applications]\ntext/plain=a;\n[Other]\r",
         "[Default Applications]\ntext/plain=a;\nvideo/x-tarvik-264=Tarvik.264.desktop;\n"
         "[Other]\r"},
        {"foreign default kept behind ours, our older place dropped",
         "junk\n[Default Applications]\n"
         "video/x-tarvik-264=mpv.desktop;Tarvik.264.desktop;vlc.desktop\n"
         "text/plain=gedit.desktop;",
         "junk\n[Default Applications]\n"
         "video/x-tarvik-264=Tarvik.264.desktop;mpv.desktop;vlc.desktop;\n"
         "text/plain=gedit.desktop;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = MimeAppsWithDefault(c.before, kType, kOurs);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(MimeAppsDefault(after, kType), kOurs);
        // Holds because our older place in the list is dropped when we go to the front; otherwise
        // the list would grow by one entry per call.
        EXPECT_EQ(MimeAppsWithDefault(after, kType, kOurs), after)
            << "setting twice changes nothing";
    }
}

TEST(DesktopFilesMimeAppsTest, RemovingTheDefaultOnlyWhenItIsOurs) {
    const std::string foreign =
        "# c\r\n[Default Applications]\r\nvideo/x-tarvik-264=mpv.desktop;Tarvik.264.desktop;\r\n";
    // We are in this list, but mpv stands first and is the default, so the text comes back
    // unchanged, with our later place still in it.
    EXPECT_EQ(MimeAppsWithoutDefault(foreign, kType, kOurs), foreign);
    EXPECT_EQ(MimeAppsWithoutDefault("", kType, kOurs), "");
    EXPECT_EQ(MimeAppsWithoutDefault("[Default Applications]\nvideo/mp4=x;\n", kType, kOurs),
              "[Default Applications]\nvideo/mp4=x;\n");

    // With other handlers left, the line stays and the next one becomes the default.
    EXPECT_EQ(MimeAppsWithoutDefault(
                  "[Default Applications]\nvideo/x-tarvik-264=Tarvik.264.desktop;mpv.desktop;\n"
                  "# after\n",
                  kType, kOurs),
              "[Default Applications]\nvideo/x-tarvik-264=mpv.desktop;\n# after\n");
    // We were the last handler here, so the whole line goes, rather than leaving a key with an
    // empty list.
    EXPECT_EQ(MimeAppsWithoutDefault(
                  "[Default Applications]\r\nvideo/x-tarvik-264=Tarvik.264.desktop;\r\nz=1\r\n",
                  kType, kOurs),
              "[Default Applications]\r\nz=1\r\n");
}

// The globs carry no case-sensitive attribute, so by the shared MIME-info rules *.264 also matches
// a name in capitals. In the comment text each special character is escaped once: "<" gives &lt;
// and not &amp;lt;, which would show the entity to the user.
TEST(DesktopFilesMimePackageTest, DeclaresCaseInsensitiveGlobsWithEscapedText) {
    const std::string xml = FormatMimePackage(
        {{"video/x-tarvik-264", "H.264 <stream> & \"raw\"", {"*.264", "*.h264"}},
         {"video/x-tarvik-grec", "recording", {"*.grec"}}});
    EXPECT_EQ(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"video/x-tarvik-264\">\n"
              "    <comment>H.264 &lt;stream&gt; &amp; &quot;raw&quot;</comment>\n"
              "    <glob pattern=\"*.264\"/>\n"
              "    <glob pattern=\"*.h264\"/>\n"
              "  </mime-type>\n"
              "  <mime-type type=\"video/x-tarvik-grec\">\n"
              "    <comment>recording</comment>\n"
              "    <glob pattern=\"*.grec\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
}

}  // namespace
