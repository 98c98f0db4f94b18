// The telemetry panel of the video page: the speed curve, the input lanes,
// the acceleration-sensor curves, the status panel and the template curve in
// one place, one shown at a time, chosen by the tree in the left column.
// Every switch writes an operation-log row. The main window feeds the panes
// directly. User-interface thread only.
#pragma once

#include <QWidget>

#include "ui/lists/curve_page_switch.h"

class CCxButton;
class CWndCurveTemplate;
class CWndEvent;
class CWndIO;
class CWndSensor;
class CWndSpeedCurve;
class CWndTree;

class CDlgCurve : public QWidget, public CurvePageSwitch {
public:
    static constexpr int kPageCount = 5;

    explicit CDlgCurve(QWidget* parent = nullptr);

    void ShowPage(int page) override;
    void SetTemplateCurveId(int id) override;

    CWndSpeedCurve& Speed() { return *speed_; }
    CWndIO& Inputs() { return *inputs_; }
    CWndSensor& Sensor() { return *sensor_; }
    CWndEvent& Status() { return *status_; }
    CWndCurveTemplate& Template() { return *template_; }
    CWndTree& Tree() { return *tree_; }
    QWidget& Pane(int page) { return *panes_[page]; }
    CCxButton& PageButton(int index) { return *buttons_[index]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Enter and Escape stop here: a dialog around the panel neither accepts
    // nor rejects.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateChildren();
    void Layout();

    CCxButton* buttons_[3];
    CWndSpeedCurve* speed_;
    CWndIO* inputs_;
    CWndSensor* sensor_;
    CWndTree* tree_;
    CWndCurveTemplate* template_;
    CWndEvent* status_;
    QWidget* panes_[kPageCount];
};
