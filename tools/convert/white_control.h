// The conversion dialogs' labels, read-only edits, radio buttons and check
// boxes stand on white, as the dialog's white area around them.
#pragma once

class QWidget;

// Window and base turn white and are filled behind the control.
void MakeControlWhite(QWidget* control);
