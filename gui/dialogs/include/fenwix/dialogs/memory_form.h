// "Memory Requirements": for the sizes of the main and the second matrix, the memory each
// of 28 operations needs and whether it will run ("Yes", "Maybe", "No") with the physical
// memory available when the dialog opened. The library sizes and the available memory
// come in once; the sizes are evaluated when a size's text changes and on "&Evaluate".
// A size outside 0 to 32767 shows the range message and focuses its edit, leaving the
// figures as they were.
#pragma once

#include <array>
#include <cstdint>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/model/memory_estimate.h"

class QLabel;
class QLineEdit;

namespace fw::dialogs {

inline constexpr int kMemoryHelpContext = 1014;
inline constexpr std::int32_t kMemoryMaxSize = 32767;

struct MemoryFigures {
  model::LibrarySizes libraries{};  // per engine, its file size + 51200, or 0
  std::uint64_t availableBytes = 0;
  model::RandomizationRuns runs;
  std::array<std::int32_t, 4> sizes{};  // main rows, main columns, second rows, second columns
};

class TMemoryRequirementsForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TMemoryRequirementsForm(const DialogContext& context, const MemoryFigures& figures,
                          QWidget* parent = nullptr);

  QLineEdit* MainRowsEdit = nullptr;
  QLineEdit* MainColsEdit = nullptr;
  QLineEdit* SecondRowsEdit = nullptr;
  QLineEdit* SecondColsEdit = nullptr;
  QPushButton* EvaluateBtn = nullptr;
  QLabel* AvailableMemoryLabel = nullptr;
  std::array<QLabel*, model::kMemoryOperationCount> MemLabels{};  // "MemLabel1".."MemLabel28"
  std::array<QLabel*, model::kMemoryOperationCount> RunLabels{};  // "RunLabel1".."RunLabel28"

  // "&Evaluate": empty edits become "0", then the figures are worked out; false when a
  // size was refused.
  bool Evaluate();

 private:
  bool Compute(bool fillEmpty);
  std::array<QLineEdit*, 4> Edits() const {
    return {MainRowsEdit, MainColsEdit, SecondRowsEdit, SecondColsEdit};
  }

  MemoryFigures figures_;
  double availableMb_ = 0;
};

}  // namespace fw::dialogs
