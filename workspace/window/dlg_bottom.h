// A plain strip that paints a grey gradient. The main window holds none on
// screen; it stays a finished widget of its own. User-interface thread only.
#pragma once

#include <QWidget>

class CDlgBottom : public QWidget {
public:
    explicit CDlgBottom(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
