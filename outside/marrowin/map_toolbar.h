// The map's toolbar: zoom in, zoom out, centre on the vehicle and one button
// per map type of the map's type list, in a row at the view's top right.
// Geometry, hit tests and drawing; the view acts on the buttons. GUI thread.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

namespace marrowin {

struct ToolbarButton {
    enum class Kind { ZoomIn, ZoomOut, Centre, Type };
    Kind kind;
    int type = -1;  // for Kind::Type
    QRect rect;
};

class MapToolbar {
public:
    static constexpr int kButtonSize = 24;
    static constexpr int kMargin = 6;

    explicit MapToolbar(const std::vector<int>& types);
    void Layout(QSize viewSize);
    const ToolbarButton* HitTest(QPoint point) const;
    // `currentType`'s button is drawn pressed.
    void Paint(QPainter& painter, int currentType) const;
    QString ToolTip(const ToolbarButton& button, const QString& language) const;
    const std::vector<ToolbarButton>& Buttons() const { return buttons_; }

private:
    std::vector<ToolbarButton> buttons_;
};

// The types of a list such as "0,1,3"; entries that are no number are left out.
std::vector<int> ParseTypeList(const QString& list);

}  // namespace marrowin
