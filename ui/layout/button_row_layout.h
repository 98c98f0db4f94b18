// A dialog laid out as one block of content above a row of buttons kept to
// its right edge (the OK/Cancel row). The dialog takes the layout; the
// buttons keep their order.
#pragma once

#include <initializer_list>

class QWidget;

void LayOutAboveButtonRow(QWidget& dialog, QWidget* content, std::initializer_list<QWidget*> buttons);
