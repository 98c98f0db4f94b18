// Connects the settings window and the colour dialog to the main window: the
// top bar's settings button and the wall's cell menu open the settings
// window on the wall's layouts and the main window's queued close (its
// association button opens the association dialog over the recordings the
// main window has found); the wall's colour command opens the colour
// dialog, whose live changes are posted to the wall, and hands the wall what
// OK saw. The hooks the main window keeps refer to it, so they live no
// longer than it. GUI thread only.
#pragma once

class CLumbraDlg;

void ConnectSettingsWindow(CLumbraDlg& mainWindow);
