// The report's notes page: the right-hand window beside the report page with
// one enlarged snapshot, the status panel and the operator's editable notes.
// It draws the printed pages after the report page: the snapshot, the panel
// and the notes in the notes box's font, the notes going on over further
// pages when they do not fit. It is a top-level window of its own,
// owned by the report page, so that it stays above the page and usable while
// the page runs modally; its close, Esc and exit button close the whole
// report through its owner. User-interface thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/core/win_types.h"
#include "tools/report/report_layout.h"
#include "tools/report/report_window.h"

class CCxButton;
class CCxTextButton;
class CDlgGetPicture;
class CWndEvent;
class CWndImg;
class QTextEdit;

namespace gui {
class Dc;
}

class CDlgPrintNotes : public CReportWindow {
public:
    static constexpr int kExitId = 1260;
    static constexpr int kPrintId = 1076;
    static constexpr int kNotesId = 1075;
    static constexpr int kPanelId = 4096;
    static constexpr int kPictureId = 101;
    // The longest note line printed, in UTF-16 units.
    static constexpr int kMaxLineLength = 259;

    explicit CDlgPrintNotes(QWidget* parent = nullptr);

    // Shows the picture and keeps its path, also when the file does not load.
    void SetPicture(const QString& path);
    // The notes box's lines, each cut to kMaxLineLength, then the operator's.
    void CollectNotes();
    // Notes page `notesPage` of the print (0: the title, the picture, the
    // panel and the first print lines; later ones: the lines that did not
    // fit before). True when another notes page follows.
    bool DrawPage(gui::Dc& dc, const RECT& rect, double scaleX, double scaleY, int notesPage = 0);
    // `text` centred on `rect` in the printed title font, its top at `y`;
    // `y` moves below it.
    void DrawTitle(gui::Dc& dc, const RECT& rect, double scaleY, int& y, const QString& text) const;
    void Layout() override;

    CCxButton* m_btnExit = nullptr;
    CCxTextButton* m_btnPrint = nullptr;
    QTextEdit* m_editNotes = nullptr;
    CWndEvent* m_wndEvent = nullptr;
    QFont m_font;
    std::vector<QString> m_printLines;
    CDlgGetPicture* m_pOwner = nullptr;
    CWndImg* m_wndImg = nullptr;
    QString m_strPicture;

protected:
    void closeEvent(QCloseEvent* event) override;
    void OnEscape() override { CloseReport(); }

private:
    // Where the notes pages put the picture, the panel and the print lines'
    // rows, and the rows themselves.
    struct PrintLayout {
        RECT picture{};
        RECT panel{};
        QFont font;
        int step = 1;
        QStringList rows;
        std::vector<report::RowPage> pages;
    };

    PrintLayout LayOutPrint(gui::Dc& dc, const RECT& rect, double scaleX, double scaleY) const;
    // The notes box's face as the screen shows it, at `pixelSize`.
    QFont PrintFont(int pixelSize) const;
    report::PrintTextSizes PrintSizes(double scaleY) const;
    void CloseReport();
    void OnPrint();

    PrintLayout printLayout_;
};
