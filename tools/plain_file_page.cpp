/*
 * Takes over three ready-made pages and sets their geometry by hand on each resize.
 */
#include "tools/plain_file_page.h"

#include <QResizeEvent>

#include <algorithm>

PlainFilePage::PlainFilePage(QWidget* fileList, QWidget* channels, QWidget* thumbnails, QWidget* parent)
    : QWidget(parent), fileList_(fileList), channels_(channels), thumbnails_(thumbnails) {
    for (QWidget* page : {fileList_, channels_, thumbnails_}) {
        // setParent hides a widget, so show has to follow it.
        page->setParent(this);
        page->show();
    }
}

void PlainFilePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int listWidth = std::min(kListWidth, width());
    const int restWidth = width() - listWidth;
    // The thumbnails get the remainder: a height of 602 splits into 150 and 452, leaving no gap.
    const int channelHeight = height() / 4;
    fileList_->setGeometry(0, 0, listWidth, height());
    channels_->setGeometry(listWidth, 0, restWidth, channelHeight);
    thumbnails_->setGeometry(listWidth, channelHeight, restWidth, height() - channelHeight);
}
