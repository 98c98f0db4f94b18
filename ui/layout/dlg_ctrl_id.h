// The integer control id a child window carries, the number its notices
// name it by. Kept as a property of the widget, 0 when never set.
#pragma once

class QWidget;

void SetDlgCtrlID(QWidget* window, int id);
int GetDlgCtrlID(const QWidget* window);
