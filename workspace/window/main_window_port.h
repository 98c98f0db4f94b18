// The seam between the application and its main window: the application asks
// a factory for the window, hands it the start paths and runs it modally; the
// program-wide key filter reaches the video page through it. GUI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class QWindow;

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    virtual QWidget* Window() = 0;
    virtual void SetStartPaths(const QString& file, const QString& folder) = 0;
    // Returns when the window has closed.
    virtual int RunModal() = 0;
    // Leaves full screen, otherwise asks to close the window.
    virtual void OnEscape() = 0;
    // Whether `window` is the main window's own: itself, or the control bar
    // floating over it in full screen. Esc on any other is that window's.
    virtual bool HoldsWindow(const QWindow* window) = 0;

    // The video page's key calls.
    virtual void OnKeyLeft() = 0;
    virtual void StepForward() = 0;
    virtual void StopPlay() = 0;
    virtual void PlayPause() = 0;
};

// May be empty: the program then starts, logs in and ends without a window.
using MainWindowFactory = std::function<std::unique_ptr<IMainWindow>()>;
