/*
 * Renders a window into a paint device that draws nothing and notes each text with its ink
 * rectangle, its visible part and the widget under it. The recording is then searched for texts
 * that are cut, elided or drawn over each other. Two further checks work on the widgets
 * themselves: list headings are measured against their sections, and controls against the caption
 * box of a pop-up's title strip. Each check returns its findings as lines of text, so an empty
 * list means that nothing was found.
 */
#include "tests/views/window/drawn_text_recorder.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTextItem>
#include <QWidget>

#include "ui/skin/global_font.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/popups/dlg_popup_base.h"
#include "ui/popups/wnd_popo_title.h"

namespace textfit {
namespace {

// Draws nothing; keeps the texts. It claims every feature, so the painter
// hands it texts as texts (never as paths) with the transform to apply.
class TextRecordingEngine : public QPaintEngine {
public:
    // Only references are kept, so the window and the list have to outlive the engine.
    TextRecordingEngine(QWidget& window, std::vector<DrawnText>& texts)
        : QPaintEngine(QPaintEngine::AllFeatures), window_(window), texts_(texts) {}

    // There is nothing to open, but false would keep the painter from becoming active, and no text
    // would arrive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}

    // Everything is stored in window coordinates. The ink is measured around the baseline origin,
    // moved there and mapped to the device; the visible part is that rectangle cut by each clip in
    // turn.
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        const QString text = item.text();
        // Blank texts have no ink that could be cut or overlapped.
        if (text.trimmed().isEmpty()) return;
        const QTransform toDevice = painter()->deviceTransform();
        const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(text).translated(origin);
        DrawnText drawn;
        drawn.text = text;
        drawn.ink = toDevice.mapRect(ink).toAlignedRect();
        drawn.visible = QRegion(drawn.ink);
        // The painter's clip is in its own logical coordinates and needs the same transform as the
        // ink before the two can be intersected.
        if (painter()->hasClipping()) drawn.visible &= toDevice.map(painter()->clipRegion());
        // An empty system clip means that none is set; intersecting with it would make each such
        // text count as hidden.
        if (!systemClip().isEmpty()) drawn.visible &= systemClip();
        drawn.visible &= window_.rect();
        // Looks one pixel in from the left, at half height, so the widget is the one where the
        // text starts. Over the bare window there is no child, and the name stays empty.
        if (QWidget* under = window_.childAt(QPoint(drawn.ink.left() + 1, drawn.ink.center().y()))) {
            drawn.widget = QString::fromLatin1(under->metaObject()->className()) + '#' + under->objectName();
            // In a list, under its rows or under its own scroll bars (a last
            // row half behind the bar): the list scrolls it into view.
            for (QWidget* part = under->parentWidget(); part != nullptr && part != &window_;
                 part = part->parentWidget()) {
                // Only the nearest scroll area counts. With a viewport ending at y 100, a row text
                // from 95 to 107 is marked, as scrolling would show the rest.
                if (const auto* list = qobject_cast<QAbstractScrollArea*>(part)) {
                    const QWidget* rows = list->viewport();
                    const QRect viewport(rows->mapTo(&window_, QPoint(0, 0)), rows->size());
                    drawn.scrolledOut = !viewport.contains(drawn.ink);
                    break;
                }
            }
        }
        texts_.push_back(std::move(drawn));
    }

private:
    QWidget& window_;
    std::vector<DrawnText>& texts_;
};

// Takes the window's size once, when it is built, so the window must not be resized before it is
// rendered.
class TextRecordingDevice : public QPaintDevice {
public:
    TextRecordingDevice(QWidget& window, std::vector<DrawnText>& texts)
        : size_(window.size()), engine_(window, texts) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // The answers make the device look like the window at one device pixel per unit, so recorded
    // coordinates are window coordinates. The dots per inch are the screen's, since fonts sized in
    // points depend on them; this needs a running QGuiApplication. Millimetres assume 96 dots per
    // inch: 960 pixels are 254 mm.
    int metric(PaintDeviceMetric metric) const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return int(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY: return int(screen->logicalDotsPerInchY());
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
    // Mutable because paintEngine() is const but has to return a pointer that the painter can
    // change.
    mutable TextRecordingEngine engine_;
};

// The rectangles of a QRegion do not overlap, so their sum is the exact area.
int Area(const QRegion& region) {
    int area = 0;
    for (const QRect& rect : region) area += rect.width() * rect.height();
    return area;
}

QString Where(const DrawnText& text) {
    return QStringLiteral("\"%1\" (%2 at %3,%4 %5x%6)")
        .arg(text.text, text.widget)
        .arg(text.ink.x())
        .arg(text.ink.y())
        .arg(text.ink.width())
        .arg(text.ink.height());
}

// The same text drawn again a pixel or two off: an outline or a shadow.
bool IsOutlineOf(const DrawnText& a, const DrawnText& b) {
    return a.text == b.text && std::abs(a.ink.x() - b.ink.x()) <= 2 && std::abs(a.ink.y() - b.ink.y()) <= 2;
}

}  // namespace

// The texts come in the order they were painted. The device needs to live only as long as the
// render call, which paints before it returns.
std::vector<DrawnText> RecordDrawnTexts(QWidget& window) {
    std::vector<DrawnText> texts;
    TextRecordingDevice device(window, texts);
    window.render(&device);
    return texts;
}

// Works in two passes: each text alone first, then each pair of those that can be seen.
std::vector<QString> TextFaults(const std::vector<DrawnText>& texts) {
    std::vector<QString> faults;
    std::vector<const DrawnText*> shown;
    for (const DrawnText& text : texts) {
        // Wholly behind another window's part: not seen, not checked.
        if (text.visible.isEmpty()) continue;
        // Points into the caller's list, which does not change during the call.
        shown.push_back(&text);
        // The bounding rectangle alone would miss a text covered in its middle or at a corner, so
        // the area is compared too: ink of 50x10 has 500 pixels, and fewer than 450 visible count
        // as cut.
        const QRect seen = text.visible.boundingRect();
        // A pixel of antialiased edge may fall outside.
        const bool cut = seen.width() < text.ink.width() - 1 || seen.height() < text.ink.height() - 1 ||
                         Area(text.visible) < Area(QRegion(text.ink)) * 9 / 10;
        // Scrolling excuses only the cut; the ellipsis test below still applies to such a text.
        if (cut && !text.scrolledOut)
            faults.push_back(QStringLiteral("cut: %1, seen %2x%3").arg(Where(text)).arg(seen.width()).arg(seen.height()));
        // A path cut in the middle on purpose, where a list column gives up
        // width, keeps its start and its name: only a text cut at an end
        // loses what it says.
        const qsizetype ellipsis = text.text.indexOf(QChar(0x2026));
        // No ellipsis gives -1, which would equal size - 1 for an empty text; the recorder leaves
        // blank texts out, so that does not occur.
        if (ellipsis == 0 || ellipsis == text.text.size() - 1)
            faults.push_back(QStringLiteral("elided: %1").arg(Where(text)));
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (IsOutlineOf(*shown[i], *shown[j])) continue;
            // Compares what is visible, not the ink, so a text covered by another widget does not
            // collide with the one on top. An overlap a single pixel wide or high is let through.
            const QRect both = (shown[i]->visible & shown[j]->visible).boundingRect();
            if (both.width() >= 2 && both.height() >= 2)
                faults.push_back(QStringLiteral("overlap: %1 and %2").arg(Where(*shown[i]), Where(*shown[j])));
        }
    return faults;
}

std::vector<QString> HeadingFaults(QWidget& window) {
    // The skinned header writes 3 pixels in and its sort mark takes the last
    // 11; Qt's own header keeps about as much for its margins.
    constexpr int kHeadingMargins = 14;
    std::vector<QString> faults;
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        // isVisibleTo asks whether the header would show if the window did, so the check also
        // works on a window that is not open.
        if (!header->isVisibleTo(&window) || header->model() == nullptr) continue;
        const auto* skinned = dynamic_cast<const CSortHeaderCtrl*>(header);
        // A skinned header writes its own captions in the program's font, so both font and text
        // come from there; other headers use their own font and the model's text.
        const QFontMetrics metrics(skinned != nullptr ? CGlobalFont::GetNormalFont() : header->font());
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
            const QString heading = skinned != nullptr
                                        ? skinned->Caption(section)
                                        : header->model()->headerData(section, header->orientation()).toString();
            // A heading 30 pixels wide needs 44: a section of 44 passes, one of 43 is reported.
            const int needed = metrics.horizontalAdvance(heading) + kHeadingMargins;
            if (needed > header->sectionSize(section))
                faults.push_back(QStringLiteral("heading cut: \"%1\" needs %2, has %3")
                                     .arg(heading)
                                     .arg(needed)
                                     .arg(header->sectionSize(section)));
        }
    }
    return faults;
}

std::vector<QString> TitleStripFaults(QWidget& window) {
    std::vector<QString> faults;
    const auto* popup = dynamic_cast<const CDlgPopupBase*>(&window);
    // Windows that are no such pop-up, or whose strip is absent or hidden, have nothing to check
    // and give an empty list.
    if (popup == nullptr || popup->TitleBar() == nullptr || !popup->TitleBar()->isVisibleTo(&window)) return faults;
    // The strip writes its caption in this box of its own.
    const QRect title = popup->TitleBar()->geometry();
    // For a strip 400 wide at the window's corner the box covers x 10..299 and y 4..25, so
    // controls at the strip's right end are not reported.
    const QRect caption(title.left() + 10, title.top() + 4, title.width() - 110, 22);
    // Only direct children: their geometry is in the window's coordinates, like that of the strip,
    // and can be compared with the box as it is.
    for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The two strips are part of the frame, and a child that is a window of its own has its
        // geometry in screen coordinates.
        if (control == popup->TitleBar() || control == popup->BottomStrip() || control->isWindow() ||
            !control->isVisibleTo(&window) || !control->geometry().intersects(caption))
            continue;
        const QRect place = control->geometry();
        faults.push_back(QStringLiteral("over the title strip: %1#%2 at %3,%4 %5x%6")
                             .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(place.height()));
    }
    return faults;
}

}  // namespace textfit
