// The Range dialog of the x-y plots.
#include "fenwix/results_gui/range_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <functional>

#include "fenwix/model/inputchecks.h"
#include "fenwix/results_gui/real_key_validator.h"

namespace fw::results_gui {

namespace {

constexpr int kColumnRoom = 20;  // each column is this much wider than its widest text
constexpr int kGridFrame = 8;
constexpr int kRowHeight = 24;

// Tab moves through the plot cells, and from the last one (Shift+Tab: the first) on to the
// dialog's buttons, so the keyboard leaves the grid as it entered it.
bool LeavesTheGrid(const QTableWidget& table, const QKeyEvent& key) {
  // The cells for typing are columns 3 and 4 of rows 1 and 2, so (1, 3) is the first and (2, 4)
  // the last. Shift+Tab can arrive as Backtab or as Tab with Shift held, and both are taken.
  const QModelIndex at = table.currentIndex();
  if (key.key() == Qt::Key_Backtab ||
      (key.key() == Qt::Key_Tab && key.modifiers() & Qt::ShiftModifier))
    return at.row() == 1 && at.column() == 3;
  return key.key() == Qt::Key_Tab && at.row() == 2 && at.column() == 4;
}

bool Backwards(const QKeyEvent& key) {
  return key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
}

// The grid's Tab out of its last cell and Shift+Tab out of its first (see above).
class GridExits final : public QObject {
 public:
  // Take is reached in two ways: from eventFilter when the table itself has the key, and from
  // RangeCellDelegate when an open cell editor has it. As a child of the table, the object lives
  // as long as the table does.
  GridExits(QTableWidget& table, std::function<void(bool forward)> leave)
      : QObject(&table), table_(table), leave_(std::move(leave)) {}
  // Whether the key leaves the grid; then it has.
  bool Take(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!LeavesTheGrid(table_, *key)) return false;
    leave_(!Backwards(*key));
    return true;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return Take(event); }

 private:
  QTableWidget& table_;
  std::function<void(bool)> leave_;
};

// Cells take the keys of numbers only; Enter in an open cell keeps what was typed and
// closes the dialog as OK, like Enter anywhere else in it.
class RangeCellDelegate final : public QStyledItemDelegate {
 public:
  RangeCellDelegate(QObject* parent, std::function<void()> onEnter, GridExits& exits)
      : QStyledItemDelegate(parent), onEnter_(std::move(onEnter)), exits_(exits) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class opens a line edit for text cells; the validator belongs to that editor and
    // goes with it.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setValidator(new RealKeyValidator(edit));
    return w;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The order matters: the typed text must be in the cell before onEnter_ accepts the
        // dialog, since done reads the cells.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        onEnter_();
        return true;
      }
      // Asked before the base class, which would use Tab itself to go on to the next cell.
      if (exits_.Take(event)) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  std::function<void()> onEnter_;
  GridExits& exits_;
};

}  // namespace

bool RangeKeyAccepted(char key, char decimal) {
  return key == '.' || model::IsRealKey(key, decimal);
}

QValidator::State RealKeyValidator::validate(QString& input, int&) const {
  const char decimal = model::LocaleDecimalSeparator();
  // Only the characters are checked; the text is read as a number by ReadRangeGrid on OK, and an
  // empty text passes here. The test against 127 comes before the cast to char, which would
  // otherwise turn U+0131 into the digit 1 (hex 31).
  for (QChar ch : input)
    if (ch.unicode() > 127 || !RangeKeyAccepted(char(ch.unicode()), decimal)) return Invalid;
  return Acceptable;
}

TRangeDialog::TRangeDialog(graph::GraphWindowHost& services, const graph::RangeGrid& grid,
                           graph::PlotRange& range, bool subRange, const char* objectName,
                           QWidget* parent)
    : QDialog(parent), services_(services), grid_(grid), range_(range) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(QStringLiteral("Range"));
  graph::FillRangeGrid(grid_, range_, subRange);

  auto* layout = new QVBoxLayout(this);
  auto* heads = new QHBoxLayout;
  heads->addStretch(3);
  heads->addWidget(new QLabel(QStringLiteral("Data Range"), this), 2);
  heads->addWidget(new QLabel(QStringLiteral("Plot Range"), this), 2);
  layout->addLayout(heads);

  table_ = new QTableWidget(3, 5, this);
  table_->setObjectName(QStringLiteral("RangeStringGrid"));
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  auto* exits = new GridExits(*table_, [this](bool forward) {
    // The buttons are looked up when the key comes, as they are made after the table. They are
    // listed in order of creation, so forward lands on Autoranges and backward on Help.
    const auto buttons = findChildren<QPushButton*>();
    if (!buttons.isEmpty())
      (forward ? buttons.front() : buttons.back())
          ->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  });
  table_->installEventFilter(exits);
  table_->setItemDelegate(new RangeCellDelegate(
      table_, [this] { accept(); }, *exits));
  // An editable cell opens as soon as it becomes current, so typing usually goes to a cell editor
  // and not to the table.
  table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table_->setTabKeyNavigation(true);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(table_);
  ShowGrid();
  // filling_ tells ShowGrid's own writes from changes to the cells, so that only the latter set
  // edited_.
  connect(table_, &QTableWidget::itemChanged, this, [this] {
    if (!filling_) edited_ = true;
  });

  auto* buttons = new QHBoxLayout;
  auto* autoranges = new QPushButton(QStringLiteral("Autoranges"), this);
  autoranges->setObjectName(QStringLiteral("AutorangesBtn"));
  autoranges->setToolTip(QStringLiteral("Restore graph to data range"));
  autoranges->setAutoDefault(false);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setAutoDefault(false);
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  help->setObjectName(QStringLiteral("HelpButton"));
  help->setAutoDefault(false);
  for (QPushButton* b : {autoranges, ok, cancel, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(autoranges, &QPushButton::clicked, this, [this] { AutorangeButtonClick(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { services_.ShowHelp(kRangeHelpContext); });
}

// Rebuilds all 15 items from grid_; setItem makes the table their owner and deletes the ones they
// replace. Items without the editable flag cannot be opened, which leaves the four plot cells for
// typing.
void TRangeDialog::ShowGrid() {
  filling_ = true;
  const auto set = [this](int r, int c, const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (editable) flags |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
    item->setFlags(flags);
    table_->setItem(r, c, item);
  };
  const char* heads[] = {"Axes", "Minimum", "Maximum", "Minimum", "Maximum"};
  for (int c = 0; c < 5; ++c) set(0, c, heads[c], false);
  for (int r = 0; r < 2; ++r) {
    const graph::RangeGridRow& row = grid_.Rows[std::size_t(r)];
    set(r + 1, 0, row.Name, false);
    set(r + 1, 1, graph::RangeCellText(row.DataMin), false);
    set(r + 1, 2, graph::RangeCellText(row.DataMax), false);
    set(r + 1, 3, row.PlotMin, true);
    set(r + 1, 4, row.PlotMax, true);
  }
  // Each column as wide as its widest text and some room; the grid exactly as wide.
  const QFontMetrics fm(table_->font());
  // A widest text of 60 pixels makes a column of 80. The scroll bars are off, so the room for the
  // frame has to be in the total or the last column would be cut.
  int total = kGridFrame;
  for (int c = 0; c < 5; ++c) {
    int w = 0;
    for (int r = 0; r < 3; ++r) w = std::max(w, fm.horizontalAdvance(table_->item(r, c)->text()));
    table_->setColumnWidth(c, w + kColumnRoom);
    total += w + kColumnRoom;
  }
  table_->setFixedWidth(total);
  table_->setFixedHeight(3 * kRowHeight + kGridFrame);
  filling_ = false;
}

// Grid row r is table row r + 1, under the headings. The texts come from the items, so an open
// editor has to be committed first, as done does.
graph::RangeGrid TRangeDialog::CellsNow() const {
  graph::RangeGrid g = grid_;
  for (int r = 0; r < 2; ++r) {
    g.Rows[std::size_t(r)].PlotMin = table_->item(r + 1, 3)->text().toStdString();
    g.Rows[std::size_t(r)].PlotMax = table_->item(r + 1, 4)->text().toStdString();
  }
  return g;
}

// Puts text into a cell under the same character rule as the cell editor; refused text or a cell
// that is not editable leaves the table unchanged.
void TRangeDialog::TypeCell(int row, int column, const QString& text) {
  QString t = text;
  int pos = 0;
  if (RealKeyValidator(nullptr).validate(t, pos) != QValidator::Acceptable) return;
  if (QTableWidgetItem* item = table_->item(row, column);
      item && (item->flags() & Qt::ItemIsEditable))
    item->setText(text);
}

void TRangeDialog::AutorangeButtonClick() {
  // Texts typed so far are taken over first, so that AutoRangeGrid works on what the table shows.
  grid_ = CellsNow();
  graph::AutoRangeGrid(grid_);
  ShowGrid();
  edited_ = false;
}

void TRangeDialog::done(int result) {
  if (result == QDialog::Accepted) {
    if (QWidget* editor = table_->focusWidget(); editor && editor != table_)
      table_->setFocus();  // commits an open cell editor
    // An error keeps the dialog open, because the return below skips QDialog::done. An error at
    // grid row 1, column 0 selects table cell (2, 3), the plot minimum of the second axis.
    const std::optional<graph::RangeGridError> e =
        graph::ReadRangeGrid(CellsNow(), range_, model::LocaleDecimalSeparator());
    if (e) {
      services_.ShowError(e->Message);
      table_->setCurrentCell(e->Row + 1, e->Column + 3);
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace fw::results_gui
