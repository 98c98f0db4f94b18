// The drop shadow a popup may carry: a click-through window behind the
// dialog, following its moves, sizes, showing and hiding, painted black at
// darkness 150 of 255, sharpness 5, size 0 and offset (5, 5). The program
// never runs the one-time set-up, so Create returns at once and popups show
// no shadow; the set-up exists for a theme that wants one.
#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QWidget;

class CWndShadow : public QObject {
public:
    CWndShadow();
    ~CWndShadow() override;

    // The process-wide set-up; Uninitialize undoes it (for tests).
    static void Initialize();
    static void Uninitialize();
    static bool IsInitialized();

    // Attaches a shadow to `dialog`; nothing without the set-up.
    void Create(QWidget* dialog);
    // The shadow window; null when none was made.
    QWidget* Window() const { return window_.get(); }

    static constexpr int kDarkness = 150;
    static constexpr int kSharpness = 5;
    static constexpr int kSize = 0;
    static constexpr QPoint kOffset{5, 5};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();

    QWidget* dialog_ = nullptr;
    std::unique_ptr<QWidget> window_;
};
