// Where a report is printed: the default printer without asking, a printer
// the operator picks in the print dialog, or a printer handed in (tests hand
// in a QPrinter that writes a PDF file).
#pragma once

class QPrinter;
class QWidget;

namespace platform::reportrt {

struct PrintTarget {
    enum class Kind { DefaultPrinter, Dialog, Printer };
    Kind kind = Kind::DefaultPrinter;
    QWidget* dialogParent = nullptr;  // Dialog
    QPrinter* printer = nullptr;      // Printer; not owned

    static PrintTarget defaultPrinter() { return {}; }
    static PrintTarget dialog(QWidget* parent = nullptr) { return {Kind::Dialog, parent, nullptr}; }
    static PrintTarget to(QPrinter& printer) { return {Kind::Printer, nullptr, &printer}; }
};

}  // namespace platform::reportrt
