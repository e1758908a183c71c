// The fonts dialog of the matrix and text windows.
#include "fenwix/dialogs/font_form.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fenwix/kit/help_key.h"
#include "fenwix/model/settings_file.h"

namespace fw::dialogs {

namespace {
constexpr int kFontsHelpContext = 1018;
// Both label tables are in element order, page * 2 + item: 0 and 1 are the matrices and text fonts
// of the Screen page, 2 and 3 those of the Printer page. The digit ending a name is the page
// number plus one.
constexpr auto kNameLabels = std::to_array<const char*>(
    {"MatricesNameLabel1", "TextNameLabel1", "MatricesNameLabel2", "TextNameLabel2"});
constexpr auto kSizeLabels = std::to_array<const char*>(
    {"MatricesSizeLabel1", "TextSizeLabel1", "MatricesSizeLabel2", "TextSizeLabel2"});
}  // namespace

// Style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strikeout, so 5 is bold and underlined.
// The monospace hint matters when the named family is not installed: Qt then looks for a
// fixed-width substitute.
QFont ToQFont(const model::TChildFont& f) {
  QFont font(QString::fromStdString(f.Name), f.Size);
  font.setStyleHint(QFont::Monospace);
  font.setBold(f.Style & 1);
  font.setItalic(f.Style & 2);
  font.setUnderline(f.Style & 4);
  font.setStrikeOut(f.Style & 8);
  return font;
}

// The reverse of ToQFont(), with the same bits: bold and italic give 3. A font sized in pixels
// reports a point size of -1 and is stored as 10 points. Weights are reduced to bold or not bold.
model::TChildFont FromQFont(const QFont& f) {
  const int style =
      (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
  return {f.family().toStdString(), f.pointSize() > 0 ? f.pointSize() : 10, style};
}

// The dialog edits its own copy of the four fonts, so the caller's array stays as it was whichever
// way the dialog ends. The caller has to read WorkingFonts after OK to take the changes over.
TFontForm::TFontForm(const std::array<model::TChildFont, 4>& fonts, int tabIndex,
                     gui::DialogFactory* dialogs, gui::HelpService* help, QWidget* parent)
    : QDialog(parent), WorkingFonts(fonts), dialogs_(dialogs), help_(help) {
  setObjectName(QStringLiteral("FontForm"));
  setWindowTitle(QStringLiteral("Fonts"));
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  for (int page = 0; page < 2; ++page) {
    auto* sheet = new QWidget(PageControl1);
    auto* col = new QVBoxLayout(sheet);
    for (int item = 0; item < 2; ++item) {
      // The element index used by the fonts, labels and buttons alike: the text font of the
      // Printer page is 1 * 2 + 1 = 3.
      const int e = page * 2 + item;
      auto* box = new QGroupBox(
          item == 0 ? QStringLiteral("Matrices Font") : QStringLiteral("Text Font"), sheet);
      auto* g = new QGridLayout(box);
      NameLabels[static_cast<std::size_t>(e)] = new QLabel(box);
      SizeLabels[static_cast<std::size_t>(e)] = new QLabel(box);
      NameLabels[static_cast<std::size_t>(e)]->setObjectName(
          QString::fromLatin1(kNameLabels[static_cast<std::size_t>(e)]));
      SizeLabels[static_cast<std::size_t>(e)]->setObjectName(
          QString::fromLatin1(kSizeLabels[static_cast<std::size_t>(e)]));
      auto* button = new QPushButton(QStringLiteral("Font..."), box);
      button->setProperty("Tag", item);
      FontButtons[static_cast<std::size_t>(e)] = button;
      // The index is captured by value, because the loop variables are gone by the time the button
      // is clicked.
      connect(button, &QPushButton::clicked, this, [this, e] { FontsButtonClick(e); });
      g->addWidget(NameLabels[static_cast<std::size_t>(e)], 0, 0);
      g->addWidget(SizeLabels[static_cast<std::size_t>(e)], 1, 0);
      g->addWidget(button, 0, 1, 2, 1);
      col->addWidget(box);
    }
    PageControl1->addTab(sheet, page == 0 ? QStringLiteral("Screen") : QStringLiteral("Printer"));
  }
  layout->addWidget(PageControl1);
  auto* buttons = new QHBoxLayout();
  auto add = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  connect(add("Button1", "OK"), &QPushButton::clicked, this, [this] { done(gui::mrOk); });
  connect(add("Button2", "Cancel"), &QPushButton::clicked, this, [this] { done(gui::mrCancel); });
  connect(add("TabDefaultsButton", "&Page Defaults"), &QPushButton::clicked, this,
          [this] { TabDefaultsButtonClick(); });
  connect(add("AllDefaultsButton", "&All Defaults"), &QPushButton::clicked, this,
          [this] { AllDefaultsButtonClick(); });
  connect(add("Button3", "&Help"), &QPushButton::clicked, this, [this] {
    if (help_) help_->ShowContext(kFontsHelpContext);
  });
  gui::AddHelpKey(this, help_, kFontsHelpContext);
  layout->addLayout(buttons);

  // The pages must exist before one can be chosen; an index outside 0 and 1 is ignored by the tab
  // widget and leaves the first page showing.
  PageControl1->setCurrentIndex(tabIndex);
  UpdateFonts();
}

// Refreshes all four elements, whichever changed. The name label is drawn in the chosen font
// itself and serves as a sample, while the size label keeps the dialog's own font.
void TFontForm::UpdateFonts() {
  for (std::size_t e = 0; e < 4; ++e) {
    NameLabels[e]->setText(QString::fromStdString(WorkingFonts[e].Name));
    NameLabels[e]->setFont(ToQFont(WorkingFonts[e]));
    SizeLabels[e]->setText(QStringLiteral("Size: %1").arg(WorkingFonts[e].Size));
  }
}

// The font dialog opens on the element's present font. Without a dialog factory, or on any result
// but OK, that font and the labels stay unchanged.
void TFontForm::FontsButtonClick(int element) {
  QFontDialog dialog(ToQFont(WorkingFonts[static_cast<std::size_t>(element)]), this);
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  if (!dialogs_ || dialogs_->Run(dialog) != gui::mrOk) return;
  WorkingFonts[static_cast<std::size_t>(element)] = FromQFont(dialog.currentFont());
  UpdateFonts();
}

// Changes the working copy but not the labels, so a caller must run UpdateFonts() once its resets
// are done.
void TFontForm::FontDefault(int page, int item) {
  WorkingFonts[static_cast<std::size_t>(page * 2 + item)] =
      model::DefaultChildFonts[static_cast<std::size_t>(page * 2 + item)];
}

// Resets the two fonts of the page in view; on the Printer page these are elements 2 and 3, and
// the Screen fonts stay.
void TFontForm::TabDefaultsButtonClick() {
  FontDefault(PageControl1->currentIndex(), 0);
  FontDefault(PageControl1->currentIndex(), 1);
  UpdateFonts();
}

void TFontForm::AllDefaultsButtonClick() {
  for (int page = 0; page < 2; ++page)
    for (int item = 0; item < 2; ++item) FontDefault(page, item);
  UpdateFonts();
}

// Uses the numbering of the constructor's `tabIndex`, 0 for Screen and 1 for Printer, so the value
// can be passed back in to open the dialog on the same page.
int TFontForm::TabIndex() const { return PageControl1->currentIndex(); }

}  // namespace fw::dialogs
