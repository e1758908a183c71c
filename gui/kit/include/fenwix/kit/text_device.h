// The printer as a text device: plain lines, each at the left of the printable area one
// below the other at the height of the font, never wrapped; a page that is full starts a
// new one. Every page carries its number centred on its last line, so the lines of a page
// are the lines that fit in the printable area less two (a blank line and the number).
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

class QPrinter;

namespace fw::gui {

class TextDevice {
 public:
  // Opens the print job `title` on `printer` with `font`; false when the printer refused.
  bool Begin(QPrinter& printer, const QFont& font, const QString& title);
  void Line(const QString& text);
  // Ends the page in hand, when it has lines, so that the next line starts a new page.
  void NewPage();
  // Ends the job (the last page gets its number).
  void End();
  // Ends the job without printing the rest.
  void Abort();
  bool Printing() const { return printing_; }
  int LinesPerPage() const { return linesPerPage_; }
  // The printable width and a text's width on it, in the printer's pixels.
  int PageWidth() const;
  int TextWidth(const QString& text) const;

 private:
  void PageNumber();
  QPrinter* printer_ = nullptr;
  QPainter painter_;
  bool printing_ = false;
  int lineHeight_ = 1, ascent_ = 0;
  int linesPerPage_ = 1;
  int line_ = 0;  // lines printed on the current page
  int page_ = 1;
};

}  // namespace fw::gui
