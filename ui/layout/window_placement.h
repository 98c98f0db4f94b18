// Keeps the program's top-level windows where a user can reach them: a
// window that is shown lands fully inside the available area of its
// owner's screen, frame included, shrunk when it is larger, centred on its
// owner unless the program placed it, and above its owner. One application-wide keeper does this for every window the
// program shows, so no dialog needs a fix of its own; windows that place
// themselves (the report pages) are only pulled back when they would stick
// out. GUI thread only.
#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace placement {

// `frame` moved, never resized, so that it lies inside `area`; a frame
// larger than the area keeps its top-left corner on the area's.
QRect ClampToArea(const QRect& frame, const QRect& area);

// `frame` cut to at most the size of `area`, then moved inside it.
QRect FitToArea(const QRect& frame, const QRect& area);

// A frame of `size` centred on `owner`.
QRect CentreOn(const QRect& owner, const QSize& size);

// The available area (without panels) of the screen the window's owner
// stands on, else of the window's own screen, else of the primary one.
QRect AvailableArea(const QWidget* window);

// Moves a top-level window so that its frame lies inside AvailableArea,
// shrinking it first when the frame is larger than the area.
void KeepOnScreen(QWidget* window);

// Centres a top-level window on its owner's frame (the owner's screen when
// it has none), kept on the screen (shrunk when larger).
void CentreOnOwner(QWidget* window);

// Runs `then` when the window manager has put its frame around the
// shown window (its frame margins are known); without a window manager,
// two seconds after the window shows, and again if a frame comes later.
void WhenFramed(QWidget* window, std::function<void()> then);

// The window a new dialog without a natural parent belongs to: the modal
// window in front, else the active window, else a shown main window; null
// when there is none.
QWidget* CurrentOwner();

// Watches the whole application: every top-level window it shows is kept
// on the screen, centred on its owner when the program did not place it,
// and raised above its owner, and kept on the screen when a later
// size (a window manager's late answer, a window that grows) would take
// its frame off the screen. Call once, after the application object exists.
void InstallWindowKeeper();

}  // namespace placement
