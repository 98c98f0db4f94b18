// A flat light-grey frame hosting one plain child window (control id 401),
// inset 1 pixel at the left and top and 3 at the right and bottom. The map
// view is made inside the hosted window. User-interface thread only.
#pragma once

#include <QWidget>

class CWndFrame : public QWidget {
public:
    static constexpr int kHostedId = 401;

    explicit CWndFrame(QWidget* parent = nullptr);

    // The hosted window.
    QWidget* GetChildHwnd() const { return hosted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* hosted_;
};
