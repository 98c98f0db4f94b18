/*
 * Runs a poppler tool on a PDF for each question and picks the answer out of its text output with
 * regular expressions or by splitting lines. The functions share one runner and keep no state
 * between calls, so each call reads the file afresh. A tool that cannot be run gives empty output,
 * which turns into 0 or an empty result.
 */
#include "tests/support/pdf_reader.h"

#include <QProcess>
#include <QRegularExpression>

#include <map>

namespace testsupport {

namespace {

QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // This is false both when the tool did not start and when it took over 30 seconds; the caller
    // then gets an empty string.
    if (!process.waitForFinished(30000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

int PdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(Poppler("pdfinfo", {pdf}));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

QString PdfText(const QString& pdf, int first, int last) {
    QStringList arguments;
    if (first > 0) arguments << "-f" << QString::number(first);
    if (last > 0) arguments << "-l" << QString::number(last);
    return Poppler("pdftotext", arguments << pdf << "-");
}

double PdfSmallestTextPoints(const QString& pdf, int first) {
    // At zoom 1 pdftohtml gives the sizes in points; a font is listed once,
    // on the page that first uses it.
    const QString xml = Poppler("pdftohtml", {"-xml", "-stdout", "-i", "-zoom", "1", pdf});
    // The sizes are gathered from the whole document before any text is looked at: text on page 3
    // may use a font listed on page 1, even when first is 3.
    std::map<QString, double> sizes;
    static const QRegularExpression fontspec(R"re(<fontspec id="(\d+)" size="([\d.]+)")re");
    for (auto match = fontspec.globalMatch(xml); match.hasNext();) {
        const QRegularExpressionMatch font = match.next();
        sizes[font.captured(1)] = font.captured(2).toDouble();
    }
    // One pattern for both tags keeps them in document order, so page holds the number of the page
    // each text stands on.
    static const QRegularExpression item(R"re(<page number="(\d+)"|<text [^>]*font="(\d+)")re");
    double smallest = 0;
    int page = 0;
    for (auto match = item.globalMatch(xml); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        if (!next.captured(1).isEmpty()) {
            page = next.captured(1).toInt();
        } else if (page >= first) {
            const double size = sizes[next.captured(2)];
            // 0 stands for no text yet. With first 2, a size of 8 on page 1 is passed over, and 12
            // then 10 on page 2 give 10.
            smallest = smallest == 0 ? size : std::min(smallest, size);
        }
    }
    return smallest;
}

QStringList PdfWordsOffThePage(const QString& pdf) {
    const QString boxes = Poppler("pdftotext", {"-bbox", pdf, "-"});
    // Groups 1 and 2 are a page's size, 3 to 6 a word's left, top, right and bottom edges, 7 the
    // word itself.
    static const QRegularExpression item(
        R"re(<page width="([\d.]+)" height="([\d.]+)"|)re"
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)<)re");
    double width = 0, height = 0;
    QStringList off;
    for (auto match = item.globalMatch(boxes); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        if (!next.captured(1).isEmpty()) {
            // The size holds for the words up to the next page tag. On a page 595 wide, a word
            // ending at 600 is off, while one ending at exactly 595 is not.
            width = next.captured(1).toDouble();
            height = next.captured(2).toDouble();
        } else if (next.captured(3).toDouble() < 0 || next.captured(4).toDouble() < 0 ||
                   next.captured(5).toDouble() > width || next.captured(6).toDouble() > height) {
            off << next.captured(7);
        }
    }
    return off;
}

// The name is what stands before a line's first space, and only the part after the last plus sign
// is kept: ABCDEF+Sans becomes Sans, and a name without a plus stays whole. A font listed twice
// appears twice.
QStringList PdfFontNames(const QString& pdf) {
    QStringList names;
    // Two heading lines, then one font a line, its name first.
    for (const QString& line : Poppler("pdffonts", {pdf}).split('\n').mid(2))
        if (!line.trimmed().isEmpty()) names << line.section(' ', 0, 0).section('+', -1);
    return names;
}

}  // namespace testsupport
