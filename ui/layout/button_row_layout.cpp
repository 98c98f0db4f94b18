/*
 * Nests the button row under the content in a vertical layout; the stretch added first takes the
 * spare width and pushes the buttons right.
 */
#include "ui/layout/button_row_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

void LayOutAboveButtonRow(QWidget& dialog, QWidget* content, std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons) row->addWidget(button);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(content);
    layout->addLayout(row);
}
