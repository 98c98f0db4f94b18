// Where a print job draws: the steps of a printed document (begin, each
// page's start and end, end or abort) and its painter and measures. The
// program prints through QPrinterTarget; the print dialog step that yields a
// target can be replaced, so that a job can go to a PDF file or fail at a
// chosen step. User-interface thread only.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    virtual bool Begin(const QString& documentName) = 0;
    virtual bool StartPage(int page) = 0;
    virtual bool EndPage() = 0;
    virtual void End() = 0;
    virtual void Abort() = 0;

    // Active between page 1's start and End or Abort.
    virtual QPainter& Painter() = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    // The printable area in device pixels.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
};

// Page 1 begins the painter on the printer, every later page is a new page
// of it; End ends the painter and Abort aborts the printer first.
class QPrinterTarget : public PrintTarget {
public:
    explicit QPrinterTarget(std::unique_ptr<QPrinter> printer);
    ~QPrinterTarget() override;

    bool Begin(const QString& documentName) override;
    bool StartPage(int page) override;
    bool EndPage() override;
    void End() override;
    void Abort() override;
    QPainter& Painter() override { return *painter_; }
    int DpiX() const override;
    int DpiY() const override;
    int PageWidth() const override;
    int PageHeight() const override;

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
};

// Asks where to print; null when the operator does not accept.
using PrintDialogStep = std::function<std::unique_ptr<PrintTarget>(QWidget* parent)>;

// The system print dialog without selection, page range and current page
// choices, with its PDF printer; copies and collation go to the printer.
std::unique_ptr<PrintTarget> RunSystemPrintDialog(QWidget* parent);
