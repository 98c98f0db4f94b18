/*
 * Keeps a fixed row of buttons that is built once and then only moved. Layout gives the buttons
 * their rectangles, which HitTest and Paint both read, so it has to run before either and again
 * whenever the view's size changes.
 */
#include "outside/marrowin/map_toolbar.h"

#include "outside/marrowin/map_words.h"

namespace marrowin {

MapToolbar::MapToolbar(const std::vector<int>& types) {
    buttons_.push_back({ToolbarButton::Kind::ZoomIn, -1, {}});
    buttons_.push_back({ToolbarButton::Kind::ZoomOut, -1, {}});
    buttons_.push_back({ToolbarButton::Kind::Centre, -1, {}});
    for (int type : types) buttons_.push_back({ToolbarButton::Kind::Type, type, {}});
}

void MapToolbar::Layout(QSize viewSize) {
    // Each button takes its size plus a gap of 2. For a view 400 wide with 4 buttons: 400 - 6 - 4
    // * 26 = 290, so the last one covers 368 to 391.
    int left = viewSize.width() - kMargin - static_cast<int>(buttons_.size()) * (kButtonSize + 2);
    for (ToolbarButton& button : buttons_) {
        button.rect = QRect(left, kMargin, kButtonSize, kButtonSize);
        left += kButtonSize + 2;
    }
}

// The pointer leads into buttons_ and stays valid as long as the toolbar, since the vector is not
// changed after construction.
const ToolbarButton* MapToolbar::HitTest(QPoint point) const {
    for (const ToolbarButton& button : buttons_)
        if (button.rect.contains(point)) return &button;
    return nullptr;
}

void MapToolbar::Paint(QPainter& painter, int currentType) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ToolbarButton& button : buttons_) {
        // The kind is checked too, because the other buttons carry type -1.
        const bool pressed = button.kind == ToolbarButton::Kind::Type && button.type == currentType;
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.setBrush(pressed ? QColor(0xc8, 0xd8, 0xf0) : QColor(0xfa, 0xfa, 0xfa));
        // drawRect's outline reaches one pixel beyond the rectangle's width and height, so both
        // are reduced by one.
        painter.drawRect(button.rect.adjusted(0, 0, -1, -1));
        QString label;
        switch (button.kind) {
        case ToolbarButton::Kind::ZoomIn: label = QStringLiteral("+"); break;
        case ToolbarButton::Kind::ZoomOut: label = QStringLiteral("-"); break;
        case ToolbarButton::Kind::Centre: label = QStringLiteral("o"); break;
        case ToolbarButton::Kind::Type: label = QString::number(button.type); break;
        }
        painter.setPen(Qt::black);
        painter.drawText(button.rect, Qt::AlignCenter, label);
    }
    painter.restore();
}

QString MapToolbar::ToolTip(const ToolbarButton& button, const QString& language) const {
    switch (button.kind) {
    case ToolbarButton::Kind::ZoomIn: return MapWordText(MapWord::ZoomIn, language);
    case ToolbarButton::Kind::ZoomOut: return MapWordText(MapWord::ZoomOut, language);
    case ToolbarButton::Kind::Centre: return MapWordText(MapWord::CentreOnVehicle, language);
    case ToolbarButton::Kind::Type: return MapWordText(MapWord::MapType, language).arg(button.type);
    }
    return {};
}

std::vector<int> ParseTypeList(const QString& list) {
    std::vector<int> types;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int type = part.trimmed().toInt(&ok);
        // "0,x,3" gives 0 and 3. Repeated numbers are kept and give repeated buttons.
        if (ok) types.push_back(type);
    }
    return types;
}

}  // namespace marrowin
