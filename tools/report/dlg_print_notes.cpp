/*
 * Shows the operator's notes window and draws the notes pages of a print. The print button first
 * gathers the text into m_printLines, then starts the owner's print job, which comes back here
 * through DrawPage. The first notes page turns those lines into printLayout_, and the later pages
 * only read it, so gathering has to come before the job and page 0 before the rest. The exit
 * button, Esc and the window's close all end in closing the owner.
 */
#include "tools/report/dlg_print_notes.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

#include "app/language.h"
#include "app/user_mgr.h"
#include "foundation/cx_img.h"
#include "platform/gui/dc.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_img.h"
#include "tools/report/dlg_get_picture.h"
#include "tools/report/print_wnd.h"

namespace {

// `line` in the rows that fit `width` device pixels in `font`, broken
// between words, inside a word only when it is wider than a row. An empty
// line keeps its empty row.
QStringList WrapNoteLine(const QString& line, const QFont& font, int width) {
    QStringList rows;
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up, which ends the loop. The width
    // has to be set before textStart and textLength are read, because it decides how much text the
    // row takes.
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        rows << line.mid(row.textStart(), row.textLength());
    }
    layout.endLayout();
    if (rows.isEmpty()) rows << QString();
    return rows;
}

// At most `length` UTF-16 units, one fewer when the cut would split a pair.
QString CutNoteLine(const QString& line, int length) {
    if (line.size() <= length) return line;
    int cut = length;
    // With a length of 259, a high surrogate at index 258 has its other half at 259, outside the
    // cut, so 258 units are kept. The test for cut > 0 keeps the index from going below the start.
    if (cut > 0 && line.at(cut - 1).isHighSurrogate()) --cut;
    return line.left(cut);
}

}  // namespace

// Layout runs last because it reads the sizes of both buttons and places all five widgets, so they
// must exist by then.
CDlgPrintNotes::CDlgPrintNotes(QWidget* parent) : CReportWindow(parent) {
    setWindowTitle(CLanguage::GetString(11106));
    setAutoFillBackground(false);

    m_btnExit = new CCxButton(kExitId, this);
    const QString theme = CPathManager::Instance().GetThemeFolder();
    m_btnExit->SetImages(theme + QStringLiteral("top_tag_btn_exit.jpg"), theme + QStringLiteral("top_tag_btn_exit_over.jpg"));
    m_btnExit->setAutoDefault(false);
    m_btnExit->setFocusPolicy(Qt::NoFocus);
    connect(m_btnExit, &QPushButton::clicked, this, [this] { CloseReport(); });

    m_btnPrint = new CCxTextButton(kPrintId, this);
    m_btnPrint->SetImages();
    m_btnPrint->SetText(CLanguage::GetString(11107));
    m_btnPrint->setAutoDefault(false);
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { OnPrint(); });

    m_editNotes = new QTextEdit(this);
    SetDlgCtrlID(m_editNotes, kNotesId);
    // Pasted text loses its formatting, so the box shows what CollectNotes can print, which is
    // plain text.
    m_editNotes->setAcceptRichText(false);
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(18);
    m_editNotes->setFont(m_font);

    m_wndImg = new CWndImg(this);
    SetDlgCtrlID(m_wndImg, kPictureId);
    m_wndEvent = new CWndEvent(this);
    SetDlgCtrlID(m_wndEvent, kPanelId);
    Layout();
}

// The path is kept because DrawPage loads the picture again from the file, so the file must still
// be there at print time.
void CDlgPrintNotes::SetPicture(const QString& path) {
    m_wndImg->LoadImageFile(path);
    m_strPicture = path;
}

// Rebuilds the list from nothing, so a second print does not repeat lines. Empty lines are kept:
// "a", an empty line and "b" give four entries with the operator's. An empty box still gives one
// empty line before it.
void CDlgPrintNotes::CollectNotes() {
    m_printLines.clear();
    for (const QString& line : m_editNotes->toPlainText().split(QLatin1Char('\n')))
        m_printLines.push_back(CutNoteLine(line, kMaxLineLength));
    // Both places are filled in one pass, so a percent sign and digit inside the first text is not
    // taken for a place.
    m_printLines.push_back(QStringLiteral("%1:%2").arg(
        CLanguage::GetString(11244), QString::fromStdWString(CUserMgr::Instance().GetCurrentUserName())));
}

// The title font is selected before measuring, since the extent depends on it, and the previous
// font is put back. On a rect from 0 to 2000, a text 300 wide starts at 1000 - 150 = 850.
void CDlgPrintNotes::DrawTitle(gui::Dc& dc, const RECT& rect, double scaleY, int& y, const QString& text) const {
    const QFont previous = dc.SelectFont(PrintFont(PrintSizes(scaleY).title));
    const SIZE extent = dc.GetTextExtent(text);
    dc.TextOut((rect.left + rect.right) / 2 - extent.cx / 2, y, text);
    y += extent.cy;
    dc.SelectFont(previous);
}

bool CDlgPrintNotes::DrawPage(gui::Dc& dc, const RECT& rect, double scaleX, double scaleY, int notesPage) {
    // Worked out on the first notes page and kept for the pages after it,
    // so that a long text is broken into rows once per print.
    if (notesPage == 0 || printLayout_.pages.empty()) printLayout_ = LayOutPrint(dc, rect, scaleX, scaleY);
    const PrintLayout& layout = printLayout_;
    // Checked against the layout just worked out or kept, so a page number outside it draws
    // nothing and ends the notes.
    if (notesPage < 0 || size_t(notesPage) >= layout.pages.size()) return false;

    const int bkMode = dc.SetBkMode(gui::TRANSPARENT);
    if (notesPage == 0) {
        int y = rect.top + int(60 * scaleY);
        DrawTitle(dc, rect, scaleY, y, windowTitle());
        CCxImg image;
        // The places come from the layout and not from the images, so a picture that does not load
        // leaves a blank area and the text stays where it is.
        if (image.LoadFile(m_strPicture)) image.DrawInRect(dc, layout.picture);
        CCxImg panelImage;
        if (m_pOwner != nullptr && panelImage.LoadFile(m_pOwner->m_strPanelBmp))
            panelImage.DrawInRect(dc, layout.panel);
    }
    const report::RowPage& page = layout.pages[size_t(notesPage)];
    const QFont previous = dc.SelectFont(layout.font);
    for (int i = 0; i < page.count; ++i)
        dc.TextOut(layout.picture.left, page.top + i * layout.step, layout.rows[page.firstRow + i]);
    dc.SelectFont(previous);
    dc.SetBkMode(bkMode);
    // With three pages, notesPage 1 gives 2 < 3 and asks for another; notesPage 2 gives 3 < 3 and
    // ends the print.
    return size_t(notesPage) + 1 < layout.pages.size();
}

// Turns screen measures into device pixels. At a scale of 6.25 the side margin is int(487.5) =
// 487, the gap 31 and the top margin 375, so on a rect from 0 to 4800 the picture runs from 487 to
// 4313.
CDlgPrintNotes::PrintLayout CDlgPrintNotes::LayOutPrint(gui::Dc& dc, const RECT& rect, double scaleX,
                                                        double scaleY) const {
    const int left = int(78 * scaleX);
    const int gap = int(5 * scaleY);
    const int top = rect.top + int(60 * scaleY);
    const report::PrintTextSizes sizes = PrintSizes(scaleY);
    PrintLayout layout;
    layout.font = PrintFont(sizes.notes);

    // Measures the title in the font DrawTitle uses and from the same top, so that the picture
    // starts just below it. A change to the title's font or top in one place needs the same change
    // in the other.
    const QFont previous = dc.SelectFont(PrintFont(sizes.title));
    const int pictureTop = top + dc.GetTextExtent(windowTitle()).cy + gap;
    dc.SelectFont(previous);
    layout.picture =
        RECT{rect.left + left, pictureTop, rect.right - left, pictureTop + int(scaleY * m_wndImg->height())};
    layout.panel = RECT{layout.picture.left, layout.picture.bottom, layout.picture.right,
                        layout.picture.bottom + int(scaleY * m_wndEvent->height())};
    // Rows are broken to the picture's width because DrawPage starts them at the picture's left
    // edge.
    for (const QString& line : m_printLines)
        layout.rows << WrapNoteLine(line, layout.font, layout.picture.right - layout.picture.left);
    // The step never falls below the font's own line spacing, so a large notes font does not make
    // rows overlap. At a scale of 6.25 the lower bound is int(112.5) = 112.
    layout.step = std::max(int(18 * scaleY), QFontMetrics(layout.font).lineSpacing());
    // The bottom keeps the same margin as the top.
    layout.pages = report::PaginateRows(int(layout.rows.size()), layout.panel.bottom + gap, top,
                                        rect.bottom - int(60 * scaleY), layout.step);
    return layout;
}

QFont CDlgPrintNotes::PrintFont(int pixelSize) const {
    QFont font = CPrintWnd::ShownFace(m_editNotes->font());
    font.setPixelSize(pixelSize);
    return font;
}

// QFontInfo gives the pixel size really in use, also when the box's font was set in points.
report::PrintTextSizes CDlgPrintNotes::PrintSizes(double scaleY) const {
    return report::MakePrintTextSizes(QFontInfo(m_editNotes->font()).pixelSize(), scaleY, logicalDpiY());
}

void CDlgPrintNotes::Layout() {
    report::NotesLayoutInput input;
    input.client = RECT{0, 0, width(), height()};
    input.printWidth = m_btnPrint->width();
    input.printHeight = m_btnPrint->height();
    input.exitWidth = m_btnExit->width();
    input.exitHeight = m_btnExit->height();
    const report::NotesLayout layout = report::LayoutNotes(input);
    const auto place = [](QWidget* widget, const RECT& r) {
        // A reversed rectangle becomes an empty one: left 300 and right 280 give width 0, not -20.
        widget->setGeometry(r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
    };
    place(m_wndImg, layout.picture);
    place(m_wndEvent, layout.panel);
    place(m_editNotes, layout.notes);
    place(m_btnPrint, layout.print);
    place(m_btnExit, layout.exit);
}

void CDlgPrintNotes::CloseReport() {
    if (m_pOwner != nullptr) m_pOwner->close();
}

// The lines are gathered first because the job lays its pages out from m_printLines; otherwise it
// would print the notes of the previous run.
void CDlgPrintNotes::OnPrint() {
    CollectNotes();
    if (m_pOwner != nullptr) m_pOwner->Print();
}

void CDlgPrintNotes::closeEvent(QCloseEvent* event) {
    // The report page decides: it destroys this page when it closes.
    event->ignore();
    // Must stay the last step: closing the owner destroys this page, so no member may be used
    // after it.
    CloseReport();
}
