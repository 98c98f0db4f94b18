/*
 * Drives a VideoView the way a player would: a worker thread hands it pictures while the GUI
 * thread paints them. PaintCountingView counts paints and queued calls, and a test notes a count,
 * lets the worker act, waits for a later paint and then compares the colours shown. Reading the
 * colours uses grab(), which paints the view and raises the paint count itself, so differences
 * have to be checked before it and new starting counts taken after it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "outside/ovisk/video_view.h"

namespace {

constexpr int kWaitMs = 30000;

// Counts its paints and the queued calls delivered to it (the repaint requests).
class PaintCountingView : public VideoView {
public:
    int paints() const { return paints_; }
    int queuedCalls() const { return queuedCalls_; }

protected:
    bool event(QEvent* event) override {
        // Qt delivers queued calls as MetaCall events. Counting them here leaves their handling to
        // the base class.
        if (event->type() == QEvent::MetaCall) ++queuedCalls_;
        return VideoView::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        ++paints_;
        VideoView::paintEvent(event);
    }

private:
    std::atomic<int> paints_{0};
    std::atomic<int> queuedCalls_{0};
};

QImage Filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QColor ColourOf(int number) {
    // For 199 this gives red 199, green 1393 % 256 = 113 and blue 56. Numbers below 256 differ in
    // red, so an older picture cannot pass for the last one.
    return QColor(number % 256, (number * 7) % 256, 255 - number % 256);
}

// The colours the view shows at its centre and its corners, as grab() renders them.
std::vector<QColor> ShownColours(VideoView& view) {
    const QImage shown = view.grab().toImage();
    const int right = shown.width() - 1;
    const int bottom = shown.height() - 1;
    return {shown.pixelColor(right / 2, bottom / 2), shown.pixelColor(0, 0), shown.pixelColor(right, bottom)};
}

void ExpectShows(VideoView& view, QColor color) {
    // name() gives only #rrggbb, so a different alpha or colour format does not matter.
    for (const QColor& shown : ShownColours(view)) EXPECT_EQ(shown.name(), color.name());
}

class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(320, 240);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_, kWaitMs));
    }

    // Waits for the paint that follows the calls made so far.
    void WaitForPaintAfter(int paintsBefore) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return view_.paints() > paintsBefore; }, kWaitMs));
    }

    // The join blocks the GUI thread until the work is done, so no paint can happen in between,
    // and work that waited for the GUI thread would never end.
    void OnWorker(const std::function<void()>& work) { std::thread(work).join(); }

    PaintCountingView view_;
};

TEST_F(VideoViewTest, ManyPresentsFromAWorkerCoalesceIntoFewPaints) {
    // Runs what setting up left in the queue, so that it is not counted below.
    QCoreApplication::processEvents();
    const int paintsBefore = view_.paints();
    const int queuedCallsBefore = view_.queuedCalls();
    OnWorker([this] {
        for (int number = 0; number < 200; ++number) view_.present(Filled(view_.targetSize(), ColourOf(number)));
    });
    WaitForPaintAfter(paintsBefore);
    QCoreApplication::processEvents();
    // All 200 pictures arrive before the GUI thread can repaint, so the first asks for a repaint
    // and the others find it still pending.
    EXPECT_EQ(view_.queuedCalls() - queuedCallsBefore, 1);
    EXPECT_LE(view_.paints() - paintsBefore, 3);
    ExpectShows(view_, ColourOf(199));

    // The repaint asked for is done, so the next picture asks again.
    const int paintsAfterFirst = view_.paints();
    OnWorker([this] { view_.present(Filled(view_.targetSize(), Qt::green)); });
    WaitForPaintAfter(paintsAfterFirst);
    ExpectShows(view_, Qt::green);
}

TEST_F(VideoViewTest, PictureOfAnotherSizeFillsTheView) {
    const int paintsBefore = view_.paints();
    OnWorker([this] { view_.present(Filled(QSize(8, 6), Qt::blue)); });
    WaitForPaintAfter(paintsBefore);
    ExpectShows(view_, Qt::blue);
}

TEST_F(VideoViewTest, ClearShowsTheBackgroundPicture) {
    struct Case {
        const char* name;
        QImage background;
        QColor shown;
    };
    // The default has to come first: a background once set stays in the view that both cases
    // share.
    const Case cases[] = {
        {"default", QImage(), Qt::black},
        {"own picture", Filled(QSize(16, 9), Qt::red), Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.background.isNull()) view_.setBackgroundPicture(c.background);
        OnWorker([this] { view_.present(Filled(view_.targetSize(), Qt::green)); });
        // The green picture's paint may still be pending here. The event loop does not run before
        // clear(), so the paint waited for comes after both calls and shows the background.
        const int paintsBefore = view_.paints();
        OnWorker([this] { view_.clear(); });
        WaitForPaintAfter(paintsBefore);
        ExpectShows(view_, c.shown);
    }
}

TEST_F(VideoViewTest, TargetSizeFollowsResize) {
    EXPECT_EQ(view_.targetSize(), QSize(320, 240));
    for (const QSize size : {QSize(176, 144), QSize(960, 540), QSize(1, 1)}) {
        view_.resize(size);
        QSize seenByWorker;
        // The worker asks straight after the resize, with no events processed in between, so the
        // new size has to be ready by then.
        OnWorker([&] { seenByWorker = view_.targetSize(); });
        EXPECT_EQ(seenByWorker, size);
    }
}

}  // namespace
