// The printers the program prints on: printing is offered with no queue at all (the PDF file
// printer), and each print starts on the printer the system offers at that moment, so that
// a queue added or removed while the program runs is seen at the next print.
#include "fenwix/model/printers.h"

#include <gtest/gtest.h>

namespace {

using namespace fw::model;

TEST(Printers, PrintingIsOfferedWithoutAnyQueue) {
  EXPECT_TRUE(PrintingOffered({{}, "", true}));
  EXPECT_TRUE(PrintingOffered({{"office"}, "office", true}));
  EXPECT_TRUE(PrintingOffered({{"office"}, "", false}));
  EXPECT_FALSE(PrintingOffered({{}, "", false}));
}

TEST(Printers, EachPrintStartsOnWhatTheSystemOffersNow) {
  const PrinterList none{{}, "", true};
  const PrinterList office{{"office"}, "office", true};
  const PrinterList two{{"lab", "office"}, "office", true};
  const PrinterList twoNoDefault{{"lab", "office"}, "", true};
  const PrinterList staleDefault{{"lab"}, "office", true};
  const PrinterInUse pdfTaken{"", false}, pdfChosen{"", true};
  const PrinterInUse labChosen{"lab", true}, officeTaken{"office", false};
  struct Case {
    const char* what;
    PrinterInUse last;
    PrinterList now;
    PrinterInUse expected;
  } cases[] = {
      {"no queue: the PDF file printer", pdfTaken, none, pdfTaken},
      {"a queue added since: it is taken", pdfTaken, office, officeTaken},
      {"queues added, none the default: the first", pdfTaken, twoNoDefault, {"lab", false}},
      {"a default the list lacks: the first", pdfTaken, staleDefault, {"lab", false}},
      {"the queue chosen last stays", labChosen, two, labChosen},
      {"the queue chosen last removed: the default", labChosen, office, officeTaken},
      {"every queue removed: the PDF file printer", labChosen, none, pdfTaken},
      {"the PDF file chosen stays, queues or not", pdfChosen, two, pdfChosen},
      {"the queue taken before gone: the first left", officeTaken, staleDefault, {"lab", false}},
  };
  for (const Case& c : cases) {
    const PrinterInUse got = StartingPrinter(c.last, c.now);
    EXPECT_EQ(got.queue, c.expected.queue) << c.what;
    EXPECT_EQ(got.chosen, c.expected.chosen) << c.what;
  }
}

}  // namespace
