/*
 * Stores the id as a dynamic property under one key; a null window is ignored when setting and
 * reads as 0.
 */
#include "ui/layout/dlg_ctrl_id.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kCtrlIdProperty = "dlgCtrlId";
}

void SetDlgCtrlID(QWidget* window, int id) {
    if (window) window->setProperty(kCtrlIdProperty, id);
}

int GetDlgCtrlID(const QWidget* window) {
    return window ? window->property(kCtrlIdProperty).toInt() : 0;
}
