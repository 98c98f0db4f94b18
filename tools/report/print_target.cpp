/*
 * Carries a print job to a QPrinter through one QPainter that serves the whole document. The
 * caller goes through Begin, then StartPage and EndPage for each page, then End or Abort. The
 * dialog step creates the printer and hands its ownership to the target.
 */
#include "tools/report/print_target.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

QPrinterTarget::QPrinterTarget(std::unique_ptr<QPrinter> printer)
    : printer_(std::move(printer)), painter_(std::make_unique<QPainter>()) {}

QPrinterTarget::~QPrinterTarget() {
    // Covers a target dropped without End or Abort; the painter must finish while its printer
    // still exists.
    if (painter_->isActive()) painter_->end();
}

bool QPrinterTarget::Begin(const QString& documentName) {
    printer_->setDocName(documentName);
    return true;
}

bool QPrinterTarget::StartPage(int page) {
    // A printer that cannot be opened shows up here and not in Begin, which only sets the name.
    if (page == 1) return painter_->begin(printer_.get());
    return painter_->isActive() && printer_->newPage();
}

bool QPrinterTarget::EndPage() { return painter_->isActive(); }

void QPrinterTarget::End() {
    if (painter_->isActive()) painter_->end();
}

void QPrinterTarget::Abort() {
    // Aborted before the painter ends, because ending it on a running job would complete the
    // document.
    printer_->abort();
    if (painter_->isActive()) painter_->end();
}

int QPrinterTarget::DpiX() const { return printer_->logicalDpiX(); }
int QPrinterTarget::DpiY() const { return printer_->logicalDpiY(); }
int QPrinterTarget::PageWidth() const { return printer_->width(); }
int QPrinterTarget::PageHeight() const { return printer_->height(); }

std::unique_ptr<PrintTarget> RunSystemPrintDialog(QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // The dialog's PDF printer: on a machine without a printer queue it is
    // the only way to a paper copy.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<QPrinterTarget>(std::move(printer));
}
