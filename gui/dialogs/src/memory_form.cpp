// "Memory Requirements" (see memory_form.h).
#include "fenwix/dialogs/memory_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "fenwix/model/inputchecks.h"

namespace fw::dialogs {

namespace {

QLineEdit* SizeEdit(const char* name, std::int32_t value, QWidget* parent) {
  auto* e = new QLineEdit(QString::number(value), parent);
  e->setObjectName(QString::fromLatin1(name));
  // Lets digits or nothing be typed, so no sign or decimal point gets in. The upper limit is not
  // enforced here but in Compute. The edit owns the validator.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  e->setMaximumWidth(80);
  return e;
}

// Adding the edits to the grid makes them children of the box. Grid rows 0 and 1 are taken; the
// second matrix's note goes into row 2.
QGroupBox* MatrixBox(const char* name, const QString& title, QLineEdit* rows, QLineEdit* cols,
                     QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(QString::fromLatin1(name));
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(QStringLiteral("Rows"), box), 0, 0);
  grid->addWidget(rows, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Columns"), box), 1, 0);
  grid->addWidget(cols, 1, 1);
  return box;
}

QLabel* Named(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

// The available memory is converted once, when the window opens, and every verdict is measured
// against that amount. figures_ is kept because Compute needs its libraries and runs each time.
TMemoryRequirementsForm::TMemoryRequirementsForm(const DialogContext& context,
                                                 const MemoryFigures& figures, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TMemoryRequirementsForm"),
                   QStringLiteral("Memory Requirements"), kMemoryHelpContext, parent),
      figures_(figures),
      availableMb_(static_cast<double>(model::AvailableMegabytes(figures.availableBytes))) {
  Button2->hide();  // OK and Help only

  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  auto* top = new QHBoxLayout();
  // The sizes come in the order main rows, main columns, second rows, second columns.
  MainRowsEdit = SizeEdit("MainRowsEdit", figures.sizes[0], content);
  MainColsEdit = SizeEdit("MainColsEdit", figures.sizes[1], content);
  SecondRowsEdit = SizeEdit("SecondRowsEdit", figures.sizes[2], content);
  SecondColsEdit = SizeEdit("SecondColsEdit", figures.sizes[3], content);
  top->addWidget(MatrixBox("MainGroupBox", QStringLiteral("Main Matrix"), MainRowsEdit,
                           MainColsEdit, content));
  QGroupBox* second = MatrixBox("SecondGroupBox", QStringLiteral("Second Matrix"), SecondRowsEdit,
                                SecondColsEdit, content);
  // The cast relies on MatrixBox giving its box a QGridLayout. The note spans both columns of row
  // 2, below the two edits.
  static_cast<QGridLayout*>(second->layout())
      ->addWidget(
          Named(QStringLiteral("NoteLabel"), QStringLiteral("used by * marked routine"), second), 2,
          0, 1, 2);
  top->addWidget(second);
  auto* available = new QGroupBox(QStringLiteral("Available Memory"), content);
  available->setObjectName(QStringLiteral("AvailableGroupBox"));
  auto* availableLayout = new QVBoxLayout(available);
  AvailableMemoryLabel =
      Named(QStringLiteral("AvailableMemoryLabel"),
            QString::fromStdString(model::FormatMegabytes(availableMb_)), available);
  availableLayout->addWidget(AvailableMemoryLabel);
  EvaluateBtn = new QPushButton(QStringLiteral("&Evaluate"), available);
  EvaluateBtn->setObjectName(QStringLiteral("EvaluateBtn"));
  availableLayout->addWidget(EvaluateBtn);
  top->addWidget(available);
  layout->addLayout(top);

  auto* table = new QGridLayout();
  table->setHorizontalSpacing(24);
  table->addWidget(
      Named(QStringLiteral("OperationHeader"), QStringLiteral("<b>Operation</b>"), content), 0, 0);
  table->addWidget(
      Named(QStringLiteral("MemoryHeader"), QStringLiteral("<b>Memory Required</b>"), content), 0,
      1, Qt::AlignRight);
  table->addWidget(
      Named(QStringLiteral("RunHeader"), QStringLiteral("<b>Will It Run</b>"), content), 0, 2);
  // Grid row 0 holds the headers, so operation i sits in row i + 1, and the object names count
  // from 1 as well: operation 0 has MemLabel1 and RunLabel1. The last two labels stay empty until
  // Compute fills them.
  for (int i = 0; i < model::kMemoryOperationCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const QString n = QString::number(i + 1);
    table->addWidget(Named(QStringLiteral("OperationLabel") + n,
                           QString::fromLatin1(model::kMemoryOperations[k]), content),
                     i + 1, 0);
    MemLabels[k] = Named(QStringLiteral("MemLabel") + n, {}, content);
    RunLabels[k] = Named(QStringLiteral("RunLabel") + n, {}, content);
    table->addWidget(MemLabels[k], i + 1, 1, Qt::AlignRight);
    table->addWidget(RunLabels[k], i + 1, 2);
  }
  layout->addLayout(table);

  // Taller than the screen: the table scrolls inside a dialog that fits.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollBox"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // With no horizontal bar, anything wider than the view could not be reached, so the minimum
  // width below is the content's width plus 24 pixels of room for the vertical bar.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // Has to come after the table is filled, since the hint is worked out from the widgets in the
  // layout.
  const QSize want = content->sizeHint();
  int height = want.height();
  // Keeps 120 pixels of the screen free for the rest of the dialog. If the content wants 900
  // pixels and the screen offers 768, the height is 648; if it wants 500, it stays 500.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    height = std::min(height, screen->availableGeometry().height() - 120);
  // The lower limit of 200 is applied last, so it wins over the screen limit.
  scroll->setMinimumSize(want.width() + 24, std::max(height, 200));
  Body()->addWidget(scroll);

  // textEdited reports the user's typing but not setText, so the "0" that Compute writes into an
  // empty edit does not start another calculation.
  for (QLineEdit* e : Edits()) connect(e, &QLineEdit::textEdited, this, [this] { Compute(false); });
  connect(EvaluateBtn, &QPushButton::clicked, this, [this] { Evaluate(); });
  // Fills the memory and verdict columns before the window is first shown.
  Evaluate();
}

bool TMemoryRequirementsForm::Evaluate() { return Compute(true); }

// While a size is being typed an empty edit counts as 0 and keeps its text, so that the
// user's next digit is not put after a "0".
bool TMemoryRequirementsForm::Compute(bool fillEmpty) {
  // Starts at zero, so an empty edit that the loop skips counts as 0.
  std::array<double, 4> v{};
  const std::array<QLineEdit*, 4> edits = Edits();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    QLineEdit* e = edits[i];
    if (e->text().isEmpty()) {
      if (fillEmpty) e->setText(QStringLiteral("0"));
      continue;
    }
    // The first size outside 0 to kMemoryMaxSize ends the calculation. No label has been changed
    // by then, so the table keeps the figures of the last good sizes.
    const model::CheckResult c =
        model::CheckIntegerEdit(e->text().toStdString(), 0, kMemoryMaxSize, false);
    if (!c) {
      ShowError(QString::fromStdString(c.message));
      e->setFocus(Qt::OtherFocusReason);
      return false;
    }
    v[i] = e->text().toDouble();
  }
  const auto mb =
      model::RequiredMegabytes({v[0], v[1], v[2], v[3]}, figures_.libraries, figures_.runs);
  // The position in mb is also the table row, so mb may not have more entries than the constructor
  // made labels for.
  for (std::size_t k = 0; k < mb.size(); ++k) {
    MemLabels[k]->setText(QString::fromStdString(model::FormatMegabytes(mb[k])));
    // The verdict also depends on the libraries and the operation's number, so it can differ
    // between two operations that need the same memory.
    RunLabels[k]->setText(QString::fromLatin1(
        model::OperationVerdict(availableMb_, mb[k], figures_.libraries, static_cast<int>(k))));
  }
  return true;
}

}  // namespace fw::dialogs
