// The printer as a text device (see text_device.h).
#include "fenwix/kit/text_device.h"

#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>

namespace fw::gui {

namespace {
// Prints text line by line with one painter, open from a successful Begin until End or Abort.
// Begin measures the font on the printer and fixes the line grid, Line fills it, and NewPage or
// End numbers the page it finishes. The printer must outlive the run, since only its address is
// kept.
constexpr int kFooterLines = 2;  // a blank line and the page number
}

bool TextDevice::Begin(QPrinter& printer, const QFont& font, const QString& title) {
  printer_ = &printer;
  printer.setDocName(title);
  if (!painter_.begin(&printer)) return false;
  painter_.setFont(font);
  const QFontMetrics fm(painter_.font(), &printer);
  lineHeight_ = std::max(1, fm.lineSpacing());
  ascent_ = fm.ascent();
  const int height = painter_.viewport().height();
  // A height of 1000 with lines of 30 gives 33 - 2 = 31 text lines; a tiny page still gets one.
  linesPerPage_ = std::max(1, height / lineHeight_ - kFooterLines);
  line_ = 0;
  page_ = 1;
  printing_ = true;
  return true;
}

void TextDevice::Line(const QString& text) {
  if (!printing_) return;
  // Breaks only when another line arrives, so an exactly full last page is not followed by an
  // empty one.
  if (line_ == linesPerPage_) NewPage();
  painter_.drawText(0, line_ * lineHeight_ + ascent_, text);
  ++line_;
}

void TextDevice::NewPage() {
  if (!printing_ || line_ == 0) return;
  PageNumber();
  printer_->newPage();
  line_ = 0;
  ++page_;
}

int TextDevice::PageWidth() const { return painter_.viewport().width(); }

int TextDevice::TextWidth(const QString& text) const {
  return QFontMetrics(painter_.font(), printer_).horizontalAdvance(text);
}

void TextDevice::PageNumber() {
  const QString number = QStringLiteral("Page %1").arg(page_);
  const int width = painter_.viewport().width();
  const int x = (width - QFontMetrics(painter_.font(), printer_).horizontalAdvance(number)) / 2;
  // With 31 text lines the number stands in row 32, counted from 0, and row 31 stays blank.
  painter_.drawText(std::max(0, x), (linesPerPage_ + kFooterLines - 1) * lineHeight_ + ascent_,
                    number);
}

void TextDevice::End() {
  if (!printing_) return;
  PageNumber();
  painter_.end();
  printing_ = false;
}

void TextDevice::Abort() {
  if (!printing_) return;
  printer_->abort();
  painter_.end();
  printing_ = false;
}

}  // namespace fw::gui
