// The busy window shown while recordings are opened and thumbnails grabbed:
// a small rounded grey box with the loading animation and "Please wait...".
// The user cannot close it (Enter, Esc and a window-manager close do
// nothing); its owner shows and hides it. GUI thread only.
#pragma once

#include <QDialog>

class CPictureEx;
class QLabel;

class CDlgLoading : public QDialog {
public:
    static constexpr unsigned kBackgroundColour = 0xE6E6E6;
    static constexpr unsigned kFrameColour = 0x7F7F7F;

    // Hidden; centred on the parent whenever shown.
    explicit CDlgLoading(QWidget* parent = nullptr);
    ~CDlgLoading() override;

    // Starts the animation unless it runs, then shows the window.
    void Show();
    // Stops the animation when it runs, then hides the window.
    void Hide();
    bool IsVisible() const { return isVisible(); }

    void accept() override {}
    void reject() override {}

    CPictureEx* Picture() const { return picture_; }
    QLabel* Text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyRoundRegion();

    QLabel* text_ = nullptr;
    CPictureEx* picture_ = nullptr;
};
