// Reads back the PDF files the program prints through poppler's tools
// (pdfinfo, pdftotext, pdftohtml, pdffonts): the text, the font sizes and
// faces, and where the words lie, for tests that check what reaches the
// paper.
#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// 0 when the file cannot be read (also while it is still being written).
int PdfPageCount(const QString& pdf);
// The text of pages `first` to `last` (0: from the first page, to the last).
QString PdfText(const QString& pdf, int first = 0, int last = 0);
// The smallest font size, in points, of the text on page `first` and later;
// 0 without text there.
double PdfSmallestTextPoints(const QString& pdf, int first);
// The words whose box leaves its page.
QStringList PdfWordsOffThePage(const QString& pdf);
// The embedded fonts' names, without a subset's prefix.
QStringList PdfFontNames(const QString& pdf);

}  // namespace testsupport
