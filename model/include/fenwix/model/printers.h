// The printers the program prints on, decided without a display. Every print, print setup and
// page setup may go to the system's printer queues or to the PDF file printer of the print
// support, which every installation has: a machine without a queue still prints, to a file.
// The queues are read afresh where printing needs them, so that a queue added or removed
// while the program runs is seen at the next print.
#pragma once

#include <string>
#include <vector>

namespace fw::model {

// What the system offers at one moment.
struct PrinterList {
  std::vector<std::string> queues;  // the system's printer queues by name
  std::string defaultQueue;         // the system's default queue; empty when it names none
  bool pdfFile = true;              // printing into a PDF file
};

// The printer the next print starts on: a queue by name, or the PDF file printer (an empty
// queue name).
struct PrinterInUse {
  std::string queue;
  bool chosen = false;  // picked in a print dialog, rather than taken for want of another
};

// Whether the print commands (File > Print and Print Setup, every graph window's Print,
// Print Setup and Page Setup) are offered: while there is anything to print on.
bool PrintingOffered(const PrinterList& now);

// The printer a print dialog starts on, given the one used last and what the system offers
// now: a queue used last while it is still there; the PDF file printer while the user chose
// it; otherwise the system's default queue, else its first queue, else the PDF file printer.
PrinterInUse StartingPrinter(const PrinterInUse& last, const PrinterList& now);

}  // namespace fw::model
