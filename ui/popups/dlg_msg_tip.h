// The program's skinned message box: the theme picture "msg_tip.png", the
// message word-wrapped beside it, and one to three buttons chosen by the
// button group of the type (type & MB_TYPEMASK):
//
//   group        buttons (captions)              OK     No     Cancel, Esc, exit
//   1            OK 10001, Cancel 10003          IDOK   -      IDCANCEL
//   3            OK 11117, No 11118, Cancel 10003 IDYES  IDNO   IDCANCEL
//   4            OK 11117, No 11118              IDYES  IDNO   IDNO
//   0, others    OK 10001 alone, centred         IDOK   -      IDOK
//
// Space, Return and Enter anywhere in the box act as OK. The box grows from
// its template size until the wrapped message fits above the buttons; a
// message taller than the screen scrolls in its column. User-interface
// thread only.
#pragma once

#include <QString>

#include <memory>

#include "ui/skin/cx_text_button.h"
#include "ui/popups/dlg_popup_base.h"
#include "ui/skin/img_base.h"

class QScrollArea;

class CDlgMsgTip : public CDlgPopupBase {
public:
    static constexpr int kNoButtonId = 7;

    explicit CDlgMsgTip(int type, QWidget* parent = nullptr);
    ~CDlgMsgTip() override;

    // Before DoModal.
    void SetTexts(const QString& message, const QString& caption);

    int OnCreateEx() override;
    void DrawClient(gui::Dc& dc) override;
    void OnSizeEx(int cx, int cy) override;
    void OnOK() override;
    void OnCancel() override;
    void OnNo();

    // Shows, captions and places the buttons of the type.
    void LayoutButtons();

    CCxTextButton* OkButton() const { return ok_.get(); }
    CCxTextButton* CancelButton() const { return cancel_.get(); }
    CCxTextButton* NoButton() const { return no_.get(); }
    int Type() const { return type_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Group() const;
    // Where the message is drawn, in client coordinates.
    RECT MessageRect() const;
    void GrowToMessage();
    // The message in a scrolled column, for a box the screen cannot hold.
    void ScrollMessage();

    int type_;
    QString caption_;
    QString message_;
    std::unique_ptr<CImgBase> picture_;
    std::unique_ptr<CCxTextButton> ok_;
    std::unique_ptr<CCxTextButton> cancel_;
    std::unique_ptr<CCxTextButton> no_;
    std::unique_ptr<QScrollArea> scroll_;
};
