// The countdown message box: an icon chosen by the type, the text centred
// line by line, and one or two buttons, one of which counts down from 30
// seconds and is pressed when the count runs out. User-interface thread only.
//
//   box         OK, Enter   Cancel, Esc, exit   countdown end
//   question    IDYES       IDNO                IDNO
//   OK/Cancel   IDOK        IDCANCEL            IDCANCEL
//   OK only     IDOK        IDCANCEL            IDOK
// A question is (type & 4) != 0 or (type & 3) == 3.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "platform/core/win_types.h"
#include "ui/skin/cx_text_button.h"
#include "ui/popups/dlg_popup_base.h"

class CDlgMsg : public CDlgPopupBase {
public:
    static constexpr int kCountdownTimerId = 1111;
    static constexpr int kCountdownSeconds = 30;

    explicit CDlgMsg(QWidget* parent = nullptr);
    ~CDlgMsg() override;

    void SetType(int type) { type_ = type; }
    // A null text leaves the message as it was.
    void SetText(const QString& text);

    bool IsQuestion() const;
    // The theme root's "msgbox/" followed by the icon of the type.
    static QString GetIconPath(int type);
    // The text cut at every CR and LF: empty pieces after a break are left
    // out, the piece before the first break always stays.
    static void SplitLines(const QString& text, int length, QStringList& lines);
    // Widest width and tallest height in the normal font; empty lines count 0.
    static SIZE MeasureLines(const QStringList& lines);

    int OnCreateEx() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void done(int result) override;
    // One second of the countdown (timer 1111; other ids do nothing).
    void OnTimer(int id);

    int SecondsLeft() const { return secondsLeft_; }
    CCxTextButton* OkButton() const { return ok_.get(); }
    CCxTextButton* CancelButton() const { return cancel_.get(); }
    CCxTextButton* CountdownButton() const { return countdown_; }
    QLabel* MessageLabel() const { return message_.get(); }
    QLabel* IconLabel() const { return icon_.get(); }
    const QTimer& CountdownTimer() const { return timer_; }

private:
    void LayoutMessage();
    void SetupButtons();

    std::unique_ptr<CCxTextButton> ok_;
    std::unique_ptr<CCxTextButton> cancel_;
    std::unique_ptr<QLabel> message_;
    std::unique_ptr<QLabel> icon_;
    int secondsLeft_ = kCountdownSeconds;
    CCxTextButton* countdown_ = nullptr;
    QString okCaption_ = QStringLiteral("OK");
    QString cancelCaption_ = QStringLiteral("Cancel");
    int type_ = 0;
    QString text_;
    QTimer timer_;
};
