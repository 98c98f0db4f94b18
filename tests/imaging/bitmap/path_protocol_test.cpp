/*
 * Tests how path names with a folder prefix, and pattern set and file names, turn into real paths,
 * and that the bitmap loaders go through the same expansion. Each test first creates a
 * ProgramFolder, because the expected paths hang on a program folder setting shared by the whole
 * process. The files to be found are really written below that folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/bitmap/pixmora.h"
#include "platform/core/folders.h"
#include "tests/imaging/bitmap/image_test_files.h"
#include "tests/support/test_files.h"

namespace {

using namespace pixmoratest;

// A program folder <root>/bin, so that "program" is <root> and "profile" <root>/Profile.
class ProgramFolder {
public:
    // NewFolder numbers its folders, so each object gets a root of its own and finds no files from
    // an earlier test.
    ProgramFolder() : root_(NewFolder("install")) {
        ::mkdir((root_ + "/bin").c_str(), 0700);
        core::SetProgramFolderForTesting(root_ + "/bin");
    }
    // The setting outlives this object, so it is replaced here to keep later tests from seeing
    // this folder.
    ~ProgramFolder() { core::SetProgramFolderForTesting(""); }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

std::string Expand(const std::string& in) {
    // FNameProtocol is given no size, so the caller must supply the room: 255 bytes for the
    // folder, the input's length and the terminator. The X filling makes a missing terminator show
    // up in the comparison.
    std::string out(255 + in.size() + 1, 'X');
    EXPECT_EQ(FNameProtocol(in.c_str(), out.data()), 1);
    // Going through c_str() cuts the result at the terminator and drops the rest of the buffer.
    return out.c_str();
}

TEST(PathProtocol, PrefixesExpandToTheirFolders) {
    ProgramFolder install;
    const std::string home = std::getenv("HOME");
    struct Case {
        std::string in, out;
    };
    // Names match in either letter case and may be shortened; the first entry that begins with the
    // given text wins. "$pro" fits both program and profile and yields the program folder. When
    // nothing matches, the path stays as it is except that backslashes become slashes.
    const Case cases[] = {
        {"\\\\$PROFILE\\x.png", install.Root() + "/Profile/x.png"},
        {"\\\\$profile\\CG\\a.bmp", install.Root() + "/Profile/CG/a.bmp"},
        {"\\\\$prog\\x.png", install.Root() + "/x.png"},
        {"\\\\$\\x.png", install.Root() + "/x.png"}, // the empty name matches the first entry
        {"//$program/x.png", install.Root() + "/x.png"},
        {"\\\\$desktop\\x.png", home + "/Desktop/x.png"},
        {"\\\\$pro\\x.png", install.Root() + "/x.png"},
        {"\\\\$profiles\\x.png", "//$profiles/x.png"}, // no name begins with it
        {"\\\\$unknown\\x.png", "//$unknown/x.png"},
        {"\\\\$program", "//$program"},            // no separator after the name
        {"C:\\pictures\\x.png", "C:/pictures/x.png"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.in), c.out) << c.in;
    // Starts with text in it, so the empty result proves that a null input still writes a
    // terminator.
    char out[4] = "abc";
    EXPECT_EQ(FNameProtocol(nullptr, out), 1);
    EXPECT_STREQ(out, "");
}

TEST(PathProtocol, PatternPathsStayInsideThePatternFolder) {
    ProgramFolder install;
    const std::string sets = install.Root() + "/Profile/CG";
    ASSERT_TRUE(core::MakeFolders(sets + "/stone", 0700));
    testsupport::WriteFile(sets + "/stone/a.png", "x");
    char canonical[PATH_MAX];
    // A file that exists is reported by its resolved path, which differs from the joined one if a
    // folder above it is a symbolic link. A missing file cannot be resolved, so its case expects
    // the joined path.
    ASSERT_NE(::realpath((sets + "/stone/a.png").c_str(), canonical), nullptr);

    struct Case {
        const char* set;
        const char* file;
        int32_t size;
        int32_t result;
        std::string out; // "-" for untouched
    };
    // Set and file must each be a single plain name: empty names, dots and either kind of
    // separator are refused.
    const Case cases[] = {
        {"stone", "a.png", 1024, 1, canonical},
        {"stone", "missing.png", 1024, 0, sets + "/stone/missing.png"},
        {"stone", "a.png", 8, 0, "-"}, // neither path fits
        {"..", "a.png", 1024, 0, "-"},
        {"stone", "..", 1024, 0, "-"},
        {"stone", ".", 1024, 0, "-"},
        {"a/b", "a.png", 1024, 0, "-"},
        {"stone", "a\\b", 1024, 0, "-"},
        {"", "a.png", 1024, 0, "-"},
        {"stone", "", 1024, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.file << " " << c.size);
        // The result is 0 both for a missing file and for a refused name; only the text tells them
        // apart, a joined path in the first case and the untouched "-" in the second.
        char out[1024] = "-";
        EXPECT_EQ(patFNameProtocol(c.set, c.file, out, c.size), c.result);
        EXPECT_EQ(std::string(out), c.out);
    }
}

TEST(PathProtocol, LoadsThroughPrefixesAndRefusesOverlongExpansions) {
    ProgramFolder install;
    ASSERT_TRUE(core::MakeFolders(install.Root() + "/Profile/CG/set", 0700));
    // No byte is zero, since the string literal compared with below would end at a zero.
    const uint8_t pixel[4] = {10, 20, 30, 40};
    const std::string tga = install.Root() + "/Profile/CG/set/p.tga";
    ASSERT_EQ(WriteTga32(tga.c_str(), pixel, 1, 1), 1);

    HCBITMAP out;
    ASSERT_EQ(LoadBitmap32("\\\\$profile\\CG\\set\\p.tga", &out), 1);
    EXPECT_EQ(out.format, IMGE);
    // Hex for 10, 20, 30, 40: the loader keeps the byte order and does not multiply the colour by
    // alpha.
    EXPECT_EQ(std::string(out.pixels, out.pixels + 4), std::string("\x0a\x14\x1e\x28"));
    // The next load overwrites the record, so its block must be freed first.
    _bitmap_free(out.pixels);
    // The same four-byte file, now asked for as a mask and found by set and file name.
    ASSERT_EQ(patLoadBitmap8("set", "p.tga", &out), 1);
    EXPECT_EQ(out.format, ALPH);
    _bitmap_free(out.pixels);

    const HCBITMAP zero{};
    for (const char* path : {"", "\\\\$profile\\CG\\set\\missing.tga"}) {
        // The pattern shows that a failed load zeroes the whole record and not just the pixel
        // pointer.
        std::memset(&out, 0x33, sizeof out);
        EXPECT_EQ(LoadBitmap8(path, &out), 0);
        EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    }
    std::memset(&out, 0x33, sizeof out);
    EXPECT_EQ(patLoadBitmap32("set", "..", &out), 0);
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    // An expansion of 1,024 bytes or more does not fit the library's buffer.
    const std::string overlong = "\\\\$profile\\" + std::string(1024, 'a');
    // The 1,024 letters alone reach the limit, so the outcome does not depend on how long the
    // folder's path is.
    EXPECT_EQ(LoadBitmap32(overlong.c_str(), &out), 0);
    EXPECT_EQ(out.pixels, nullptr);
}

} // namespace
