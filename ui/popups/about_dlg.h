// The program's about box: the program icon, the product line (name,
// version and build day), the notice line and one OK button. User-interface
// thread only.
#pragma once

#include <QLabel>
#include <QString>

#include <memory>

#include "ui/skin/cx_text_button.h"
#include "ui/popups/dlg_popup_base.h"

class CAboutDlg : public CDlgPopupBase {
public:
    static constexpr int kProductLineId = 1236;
    static constexpr int kNoticeId = 1237;

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // "Player <version>  <yyyymmdd>".
    static QString ProductLine();

    int OnCreateEx() override;
    // No shadow: the plain dialog initialisation, the OK button's theme
    // images, then the texts.
    bool OnInitDialog() override;
    // Caption 10201; product line; notice: the customisation's own text
    // when it enables one, else text 10203; OK caption 10001.
    void InitTexts();

    CCxTextButton* OkButton() const { return ok_.get(); }
    QLabel* ProductLabel() const { return product_.get(); }
    QLabel* NoticeLabel() const { return notice_.get(); }
    QLabel* IconLabel() const { return icon_.get(); }

private:
    QRect Place(int x, int y, int width, int height) const;

    std::unique_ptr<CCxTextButton> ok_;
    std::unique_ptr<QLabel> icon_;
    std::unique_ptr<QLabel> product_;
    std::unique_ptr<QLabel> notice_;
};
