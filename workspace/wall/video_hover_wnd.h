// A small preview pop-up over the seek bar: a picture of the slot with its
// time as a caption, on black. The wall owns one, closes it when it goes and
// hides it on its timer 21; nothing in the program shows a preview, so the
// window only ever appears when a caller gives it a picture and a place.
// GUI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class CVideoHoverWnd : public QWidget {
public:
    // The wall's timer that hides the preview, and its period.
    static constexpr int kHideTimerId = 21;
    static constexpr int kHideDelayMs = 5000;
    static constexpr int kWidth = 180;
    // The picture's room: the client area less this much on every side.
    static constexpr int kInset = 10;
    static constexpr int kCaptionHeight = 20;

    // A frameless tool pop-up with the wait cursor; not shown.
    explicit CVideoHoverWnd(QWidget* parent = nullptr);

    // Sizes the window for a picture of width x height: 180 wide and
    // 160 * height / width + 20 high, the caption band 50 pixels above the
    // picture's bottom. False, and nothing changed, when either is 0 or less.
    bool Create(int pictureWidth, int pictureHeight);
    // Shows the bitmap file stretched into the picture's room (black when it
    // cannot be read) with the caption, from then on 30 pixels above the
    // picture's bottom.
    void SetPicture(const QString& path, const QString& caption);
    // Shows the window with its top-left corner at the screen point.
    void ShowAt(const QPoint& topLeft);
    // Timer 21: hides the window.
    void OnHideTimer();

    int CaptionTop() const { return captionTop_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int pictureHeight_ = 0;  // 160 * height / width of the last Create
    int captionTop_ = 0;
    QImage picture_;
    QString caption_;
};
