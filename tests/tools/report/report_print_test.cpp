// Printing the report: real pages to a PDF file read back with poppler's
// tools, the job's steps on a target that fails where a case says, and the
// system print dialog's choices.
#include <QFontInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "foundation/helpers/temp_files.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/test_files.h"
#include "tests/tools/report_test_support.h"
#include "tools/report/dlg_get_picture.h"
#include "tools/report/dlg_print_notes.h"
#include "tools/report/print_target.h"
#include "tools/report/print_wnd.h"
#include "ui/skin/cx_text_button.h"

namespace {

using reporttest::ReportPageTest;
using toolstest::T;

// Collects what the command writes to standard output. A pipe that can't be opened and a tool that
// prints nothing both give an empty string, and the exit status is dropped, so callers notice a
// failed tool only when the text they look for is absent.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// The next print of `page` goes to an A4 PDF file at 600 dpi with 10 mm
// margins.
void PrintToPdf(CDlgGetPicture& page, const std::string& pdf) {
    // The path is captured by value because the step runs when the print button is clicked, after
    // this function has returned and its argument may be gone.
    page.PrintWindow()->SetDialogStep([pdf](QWidget*) -> std::unique_ptr<PrintTarget> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // The expected positions in the PDF test count in 600ths of an inch, so another resolution
        // here would invalidate them.
        printer->setResolution(600);
        return std::make_unique<QPrinterTarget>(std::move(printer));
    });
}

std::vector<std::string> Captures() {
    std::vector<std::string> names;
    for (const std::string& name : testsupport::FolderNames(TempFolderPath()))
        if (name.rfind("lum", 0) == 0 && name.size() > 8 && name.substr(name.size() - 8) == ".TMP.bmp") names.push_back(name);
    return names;
}

// The job's steps on an A4 sheet at 300 dpi, failing at the step named.
class RecordingTarget : public PrintTarget {
public:
    // The step list is the test's own and must outlive the target, which is handed over to the
    // print window. The image is A4 at 300 dpi: 210 mm / 25.4 * 300 is about 2480 pixels, and 297
    // mm gives 3508.
    explicit RecordingTarget(std::string failAt, std::vector<std::string>& steps)
        : failAt_(std::move(failAt)), steps_(steps), image_(2480, 3508, QImage::Format_RGB32) {}

    bool Begin(const QString& name) override { return Step("begin " + name.toStdString()); }
    bool StartPage(int page) override {
        // The painter begins once, on page 1, and stays active until End or Abort, so later pages
        // draw over the same image.
        if (page == 1) painter_.begin(&image_);
        return Step("start " + std::to_string(page));
    }
    bool EndPage() override { return Step("end page"); }
    void End() override {
        Step("end");
        painter_.end();
    }
    void Abort() override {
        Step("abort");
        // A job that fails at Begin aborts before page 1 has started the painter, hence the check.
        if (painter_.isActive()) painter_.end();
    }
    QPainter& Painter() override { return painter_; }
    int DpiX() const override { return 300; }
    int DpiY() const override { return 300; }
    int PageWidth() const override { return image_.width(); }
    int PageHeight() const override { return image_.height(); }

private:
    // Records the step before answering, so the failing step is itself in the list. An empty
    // failAt_ matches no step, and the job runs through.
    bool Step(const std::string& step) {
        steps_.push_back(step);
        return step != failAt_;
    }

    std::string failAt_;
    std::vector<std::string>& steps_;
    QImage image_;
    // Declared after image_ so that it is destroyed first: a painter must not outlive the device
    // it paints on.
    QPainter painter_;
};

TEST_F(ReportPageTest, TheJobEndsOrAbortsAtTheFirstFailingStep) {
    struct Case {
        const char* name;
        bool cancel;
        std::string failAt;
        std::vector<std::string> steps;
    };
    // The expected lists end at the failing step followed by one "abort", even when Begin itself
    // fails, and "end" appears only in a complete job. "end page" carries no number, so that case
    // already fails on page 1, while "start 2" lets the first page through.
    const Case cases[] = {
        {"cancel", true, "", {}},
        {"begin fails", false, "begin Print", {"begin Print", "abort"}},
        {"page 2 start fails", false, "start 2", {"begin Print", "start 1", "end page", "start 2", "abort"}},
        {"page end fails", false, "end page", {"begin Print", "start 1", "end page", "abort"}},
        // The filled notes box goes on over a third page.
        {"all well", false, "",
         {"begin Print", "start 1", "end page", "start 2", "end page", "start 3", "end page", "end"}},
    };
    for (const Case& c : cases) {
        CDlgGetPicture& page = OpenPage(MakeRequest());
        std::vector<std::string> steps;
        page.PrintWindow()->SetDialogStep([&](QWidget*) -> std::unique_ptr<PrintTarget> {
            // A null target stands for a dialog the user cancelled; the job must then take no step
            // at all, not even an abort.
            if (c.cancel) return nullptr;
            return std::make_unique<RecordingTarget>(c.failAt, steps);
        });
        // Counted as a difference, because the temp folder may already hold captures, such as
        // those of the earlier cases.
        const size_t capturesBefore = Captures().size();
        page.NotesPage()->m_btnPrint->click();
        EXPECT_EQ(steps, c.steps) << c.name;
        // Two new captures are expected in the cancelled case as well, so they don't depend on
        // getting a target.
        EXPECT_EQ(Captures().size(), capturesBefore + 2) << c.name;
        EXPECT_TRUE(page.isVisible()) << c.name;
        EXPECT_TRUE(testsupport::Exists(page.m_strMapBmp.toStdString())) << c.name;
        EXPECT_TRUE(testsupport::Exists(page.m_strPanelBmp.toStdString())) << c.name;
    }
}

TEST_F(ReportPageTest, TheReportPrintsAsTwoPdfPages) {
    // Three pictures: the fourth cell is past the list and prints black.
    ReportRequest request = MakeRequest();
    request.picturePaths.pop_back();
    CDlgGetPicture& page = OpenPage(request);
    const std::string pdf = root_ + "/report.pdf";
    PrintToPdf(page, pdf);
    // Replaces the lines filled in from the request; two short notes leave the report at two
    // pages, where the filled box needs three.
    page.NotesPage()->m_editNotes->setPlainText("note one\nnote two");
    const size_t capturesBefore = Captures().size();
    page.NotesPage()->m_btnPrint->click();
    EXPECT_EQ(Captures().size(), capturesBefore + 2);

    const std::string info = RunCommand("pdfinfo '" + pdf + "'");
    // Picks one value from pdfinfo's "Name:   value" lines: it skips the padding after the colon
    // and stops at the line's end, so "Pages:    2" gives "2". A missing name gives an empty
    // string.
    const auto field = [&](const std::string& name) {
        const size_t at = info.find(name + ":");
        if (at == std::string::npos) return std::string();
        const size_t start = info.find_first_not_of(' ', at + name.size() + 1);
        return info.substr(start, info.find('\n', start) - start);
    };
    EXPECT_EQ(field("Pages"), "2") << info;
    EXPECT_EQ(field("Title"), "Print") << info;

    const std::string first = RunCommand("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
    EXPECT_NE(first.find("11105"), std::string::npos) << first;
    EXPECT_NE(first.find("11111Driver Li"), std::string::npos) << first;
    // The request's speedTenths of 123 reads as 12.3.
    EXPECT_NE(first.find("11112 12.3 km/h"), std::string::npos) << first;
    // Word boxes in points: the title centred, the driver at the left margin,
    // the speed at half the printable width (10 mm margins, 600 dpi).
    const std::string boxes1 = RunCommand("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    // Finds the word's closing text, then searches back for the tag that opens it and reads the
    // edges from its attributes. A word that isn't there gives -1 for both, which is far from any
    // expected position.
    const auto wordLeftRight = [&](const std::string& word) {
        const size_t end = boxes1.find(">" + word + "</word>");
        const size_t start = boxes1.rfind("<word", end);
        if (end == std::string::npos || start == std::string::npos) return std::pair<double, double>{-1, -1};
        const std::string tag = boxes1.substr(start, end - start);
        const auto value = [&](const std::string& name) {
            // The 2 skips the equals sign and the opening quote; stod stops by itself at the
            // closing quote.
            const size_t at = tag.find(name + "=\"");
            return std::stod(tag.substr(at + name.size() + 2));
        };
        return std::pair<double, double>{value("xMin"), value("xMax")};
    };
    const double mm = 72 / 25.4;
    const auto [titleLeft, titleRight] = wordLeftRight("11105");
    // The middle of an A4 sheet is 105 mm, or about 297.6 points, and the tolerance of 2 mm is
    // about 5.7 points.
    EXPECT_NEAR((titleLeft + titleRight) / 2, 105 * mm, 2 * mm) << boxes1;
    // The box holds "11111Driver" without "Li" because words are split at spaces. 487 units at 600
    // dpi are 58.4 points, which with the 28.3 of the margin puts the left edge near 86.8.
    EXPECT_NEAR(wordLeftRight("11111Driver").first, 10 * mm + 487 * 72 / 600.0, 2 * mm);
    // The printable width is 210 - 2 * 10 = 190 mm, so its half lies 95 mm past the margin.
    EXPECT_NEAR(wordLeftRight("11112").first, 10 * mm + 95 * mm, 2 * mm);
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        RunCommand("cp '" + pdf + "' '" + qEnvironmentVariable("UI_GRAB_DIR").toStdString() + "/report.pdf'");

    const std::string second = RunCommand("pdftotext -f 2 -l 2 '" + pdf + "' -");
    const size_t title = second.find("11106"), one = second.find("note one"), two = second.find("note two"),
                 last = second.find("11244:admin");
    ASSERT_NE(title, std::string::npos) << second;
    // This check can't be left to the comparisons below: npos is the largest size_t, so a missing
    // last line would still compare as greater than "note two". A missing note does fail one of
    // them.
    ASSERT_NE(last, std::string::npos) << second;
    EXPECT_LT(title, one);
    EXPECT_LT(one, two);
    EXPECT_LT(two, last);

    // Page 1 at 150 dpi: red, green above blue and the black fourth cell.
    const std::string stem = root_ + "/page";
    // pdftoppm appends the page number and extension to the stem, so the picture is then looked up
    // by its "page" prefix.
    RunCommand("pdftoppm -r 150 -f 1 -l 1 -png '" + pdf + "' '" + stem + "'");
    const std::vector<std::string> pngs = testsupport::FolderNames(root_);
    QString png;
    for (const std::string& name : pngs)
        if (name.rfind("page", 0) == 0) png = QString::fromStdString(root_ + "/" + name);
    const QImage sheet(png);
    ASSERT_FALSE(sheet.isNull()) << png.toStdString();
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR")) sheet.save(qEnvironmentVariable("UI_GRAB_DIR") + "/report_pdf_page1.png");
    // Starts inside out, so the first Add sets all four edges. A colour that is never found leaves
    // right at -1, which the assertion after the scan catches.
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        void Add(int x, int y) {
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
        QPoint Centre() const { return QPoint((left + right) / 2, (top + bottom) / 2); }
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    Box boxes[3];
    // Scans the whole sheet, so a pixel elsewhere that comes close to one of these colours would
    // stretch that box.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            for (int i = 0; i < 3; ++i)
                if (near(sheet.pixel(x, y), colours[i])) boxes[i].Add(x, y);
    for (int i = 0; i < 3; ++i) ASSERT_GE(boxes[i].right, 0) << i;
    EXPECT_LT(boxes[0].right, boxes[1].left);
    EXPECT_LT(boxes[0].bottom, boxes[2].top);
    // The fourth cell has no colour to search for, so its centre is taken from the column of green
    // and the row of blue.
    const QPoint black(boxes[1].Centre().x(), boxes[2].Centre().y());
    EXPECT_TRUE(near(sheet.pixel(black), qRgb(0, 0, 0)));
    // The grid starts at the left margin: 10 mm plus 78 screen pixels.
    EXPECT_NEAR(boxes[0].left, 150 * 10 / 25.4 + 487 / 4.0, 3);

    const QImage map(page.m_strMapBmp);
    ASSERT_FALSE(map.isNull());
    const QRgb mapCentre = map.pixel(map.width() / 2, map.height() / 2);
    // The sheet is rendered at 150 dpi, a quarter of the printer's 600, so the gap of 62 printer
    // units below the pictures becomes 15 pixels.
    const int mapTop = boxes[2].bottom + 62 / 4;
    // Each map pixel takes 6.25 printer units; dividing by 4 converts to the sheet's pixels and by
    // 2 more reaches the middle. A map 320 pixels high would have its centre 250 pixels below
    // mapTop.
    const QPoint printedCentre((boxes[0].left + boxes[1].right) / 2, mapTop + int(6.25 * map.height() / 8));
    EXPECT_TRUE(near(sheet.pixel(printedCentre), mapCentre));
}

TEST_F(ReportPageTest, EveryNoteLineTypedOnesIncludedPrintsReadablyInTheNotesBoxFaceOverFurtherPages) {
    // One typed line, and after it a paste: a line three times wider than
    // the paper (within the 259 units read of a line) and more lines than
    // the notes page holds.
    QStringList longWords;
    for (int i = 1; i <= 30; ++i) longWords << QStringLiteral("word%1").arg(i);
    QStringList pasted{longWords.join(' ')};
    for (int i = 1; i <= 80; ++i) pasted << QStringLiteral("pasted line %1").arg(i);
    struct Case {
        const char* name;
        QStringList pasted;
        int leastPages;
    };
    const Case cases[] = {{"a typed line", {}, 2}, {"a long paste after it", pasted, 4}};
    for (const Case& c : cases) {
        ReportRequest request = MakeRequest();
        request.lines.back() = L"State bit 7: Off";
        CDlgGetPicture& page = OpenPage(request);
        QTextEdit& box = *page.NotesPage()->m_editNotes;
        // Without this the typing would go in at the cursor's present place and not after the
        // filled lines.
        box.moveCursor(QTextCursor::End);
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, "typed by the operator");
        if (!c.pasted.isEmpty()) box.insertPlainText("\n" + c.pasted.join('\n'));
        const QString pdf = QString::fromStdString(root_) + "/notes.pdf";
        PrintToPdf(page, pdf.toStdString());
        page.NotesPage()->m_btnPrint->click();

        const int pages = testsupport::PdfPageCount(pdf);
        EXPECT_GE(pages, c.leastPages) << c.name;
        // Every line in the box's order, the operator's last and on the last
        // page.
        const QString text = testsupport::PdfText(pdf);
        QStringList expected{"L14", "State bit 7: Off", "typed by the operator"};
        if (!c.pasted.isEmpty()) expected << longWords << "pasted line 1\n" << "pasted line 80\n";
        expected << "11244:admin";
        // Each search starts behind the previous match, which is what checks the order. A missing
        // line leaves the position alone, so the lines after it are still checked.
        qsizetype at = 0;
        for (const QString& line : expected) {
            const qsizetype found = text.indexOf(line, at);
            EXPECT_GE(found, 0) << c.name << ": \"" << line.toStdString() << "\" in order in\n" << text.toStdString();
            if (found >= 0) at = found + line.size();
        }
        EXPECT_TRUE(testsupport::PdfText(pdf, pages, pages).contains("11244:admin")) << c.name;

        // Together with the next check this requires the overlong line to be wrapped: it may be
        // neither shrunk to fit nor run off the paper.
        EXPECT_GE(testsupport::PdfSmallestTextPoints(pdf, 2), 9) << c.name;
        EXPECT_EQ(testsupport::PdfWordsOffThePage(pdf), QStringList()) << c.name;
        // One face, the one the notes box shows (its PDF name drops the
        // spaces and adds the style).
        QString face = QFontInfo(box.font()).family();
        // Qt may add a foundry in brackets: "Noto Sans [GOOG]" becomes "NotoSans", which
        // "NotoSans-Regular" starts with. With no bracket indexOf gives -1, and left(-1) keeps the
        // whole name.
        face = face.left(face.indexOf(" [")).remove(' ');
        const QStringList fonts = testsupport::PdfFontNames(pdf);
        // With an empty list the loop below would pass without checking anything.
        EXPECT_FALSE(fonts.isEmpty()) << c.name;
        for (const QString& font : fonts)
            EXPECT_TRUE(font.startsWith(face)) << c.name << ": " << font.toStdString() << " not " << face.toStdString();
        // leastPages differs between the cases and so keeps the names apart; QFile::copy doesn't
        // overwrite an existing file.
        if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("UI_GRAB_DIR") + QStringLiteral("/notes_%1.pdf").arg(c.leastPages));
    }
}

TEST_F(ReportPageTest, TheSystemDialogOffersItsPdfPrinterButNoSelectionRangeOrCurrentPageAndRejectingPrintsNothing) {
    CDlgGetPicture& page = OpenPage(MakeRequest());
    bool seen = false;
    // Queued before the click, because the click doesn't return while the modal dialog is open;
    // the dialog's own event loop fires the timer. If no print dialog is active, seen stays false
    // and the test fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = true;
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
        // Closes the dialog, which lets the click below return.
        dialog->reject();
    });
    page.NotesPage()->m_btnPrint->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(page.isVisible());
}

}  // namespace
