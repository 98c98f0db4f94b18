// The print window's captures: a window saved as a 24-bit bitmap file, byte
// for byte, and every refusal leaving no file behind.
#include <QPainter>
#include <QWidget>

#include <cstring>

#include "foundation/helpers/temp_files.h"
#include "platform/core/codec.h"
#include "tests/support/test_files.h"
#include "tests/tools/tools_test_support.h"
#include "tools/report/print_wnd.h"

namespace {

// Four quadrants split at (300, 150): red, green above; blue, white below.
class QuadrantWidget : public QWidget {
public:
    QuadrantWidget() { resize(603, 300); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, 300, 150, Qt::red);
        p.fillRect(300, 0, 303, 150, Qt::green);
        p.fillRect(0, 150, 300, 150, Qt::blue);
        p.fillRect(300, 150, 303, 150, Qt::white);
    }
};

uint32_t Le(const std::string& bytes, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes[offset + i]);
    return value;
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

using PrintWndBitmapTest = toolstest::ToolsTest;

TEST_F(PrintWndBitmapTest, AWindowIsSavedAsABottomUpBitmapCutToAMultipleOfFourColumns) {
    QuadrantWidget window;
    const std::wstring path = MakeTempFilePath(L"lumbra", L".bmp");
    ASSERT_FALSE(path.empty());
    const std::string file = core::EncodeText(CP_ACP, path);
    EXPECT_NE(file.find("/Temp/lum"), std::string::npos);
    ASSERT_EQ(CPrintWnd::SaveWindowBmp(&window, path), 1);

    const std::string bytes = testsupport::ReadFile(file);
    ASSERT_EQ(bytes.size(), 540054u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const struct {
        size_t offset;
        int size;
        uint32_t value;
    } fields[] = {{2, 4, 540054}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40}, {18, 4, 600}, {22, 4, 300},
                  {26, 2, 1},     {28, 2, 24}, {30, 4, 0}, {34, 4, 0},  {38, 4, 0},   {42, 4, 0},
                  {46, 4, 0},     {50, 4, 0}};
    for (const auto& f : fields) EXPECT_EQ(Le(bytes, f.offset, f.size), f.value) << "offset " << f.offset;
    // The first row in the file is the bottom one: blue, then white; B, G, R.
    EXPECT_EQ(bytes.substr(54, 3), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(bytes.substr(54 + 599 * 3, 3), std::string("\xFF\xFF\xFF", 3));
    const size_t topRow = 54 + size_t(299) * 600 * 3;
    EXPECT_EQ(bytes.substr(topRow, 3), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(bytes.substr(topRow + 599 * 3, 3), std::string("\x00\xFF\x00", 3));

    EXPECT_NE(Shell("file -b '" + file + "'").find("PC bitmap"), std::string::npos);
    EXPECT_NE(Shell("file -b '" + file + "'").find("600 x 300 x 24"), std::string::npos);
    const QImage back(QString::fromStdString(file));
    const QImage shown = window.grab().toImage().copy(0, 0, 600, 300).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shown);
}

TEST_F(PrintWndBitmapTest, RefusedSavesReturnZeroAndLeaveNoFile) {
    const std::string folder = NewFolder("out");
    const std::string target = folder + "/picture.bmp";
    const std::vector<uint8_t> pixels(601 * 4 * 3, 0x40);
    EXPECT_EQ(CPrintWnd::WriteBmpFile(target, pixels.data(), 3, 4), 0);    // narrower than one group of 4
    EXPECT_EQ(CPrintWnd::WriteBmpFile(target, pixels.data(), 4, 0), 0);    // no height
    EXPECT_EQ(CPrintWnd::WriteBmpFile(target, pixels.data(), 601, 4), 0);  // rows would need fill bytes

    QuadrantWidget window;
    const std::wstring longPath = core::DecodeText(CP_ACP, folder) + L"/" + std::wstring(300, L'a') + L".bmp";
    EXPECT_EQ(CPrintWnd::SaveWindowBmp(&window, longPath), 0);
    window.resize(3, 300);
    EXPECT_EQ(CPrintWnd::SaveWindowBmp(&window, core::DecodeText(CP_ACP, target)), 0);
    window.resize(603, 0);
    EXPECT_EQ(CPrintWnd::SaveWindowBmp(&window, core::DecodeText(CP_ACP, target)), 0);
    EXPECT_TRUE(testsupport::FolderNames(folder).empty());

    // A folder that cannot take the file (a plain file stands in its place,
    // which refuses even a privileged writer).
    testsupport::WriteFile(folder + "/plain", "x");
    EXPECT_EQ(CPrintWnd::WriteBmpFile(folder + "/plain/picture.bmp", pixels.data(), 4, 4), 0);
    EXPECT_EQ(testsupport::FolderNames(folder), std::vector<std::string>{"plain"});
    // And a good write succeeds in the same folder.
    EXPECT_EQ(CPrintWnd::WriteBmpFile(target, pixels.data(), 4, 4), 1);
    EXPECT_EQ(testsupport::ReadFile(target).size(), 54u + 48u);
}

}  // namespace
