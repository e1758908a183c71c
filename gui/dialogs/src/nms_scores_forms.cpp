// The NMS scores setup and user-flag dialogs (see nms_scores_forms.h).
#include "fenwix/dialogs/nms_scores_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "fenwix/dialogs/analysis_fields.h"
#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/dialogs/nms_fields.h"
#include "fenwix/dialogs/nms_setup_form.h"
#include "fenwix/model/runner_core.h"
#include "form_parts.h"

namespace fw::dialogs {
namespace {

using parts::Q;

// Sets up an NMS scores run: the distance measure, the method, the flag rule and the files the
// scores go to; a small second dialog asks for the user-defined flag cutoff. One index k ties
// together the names table, the check boxes, the file lists, the Choose buttons, the histories and
// the in-use lists. The constructor creates the controls, binds the fields, then fills the file
// lists from the histories. ExtraChecks refuses missing or clashing output files, and StoreExtra
// writes the distance code and file paths to the options.
struct KindNames {
  const char* check;
  const char* caption;
  const char* combo;
  const char* fileKey;
};
// The order is the kind number: 0 graph, 1 text, 2 spreadsheet. ScoresCheckBoxClick uses 2
// directly, and histories and inUse are indexed the same way, so a reordering here has to be
// carried through all of them.
constexpr auto kKinds = std::to_array<KindNames>({
    {"ScoresGraphFileCheckBox", "Graph file:", "GraphFileComboBox", "ScoresGraphFileName"},
    {"ScoresTextFileCheckBox", "Text file:", "TextFileComboBox", "ScoresTextFileName"},
    {"ScoresSpreadsheetCheckBox", "Spreadsheet:", "SpreadsheetFileComboBox",
     "ScoresSpreadsheetFileName"},
});
static_assert(kKinds.size() == kScoresKinds);

}  // namespace

TNMSScoreForm::TNMSScoreForm(const NmsScoreContext& context, QWidget* parent)
    : TSetupDialog(context.dialog, QStringLiteral("TNMSScoreForm"),
                   QStringLiteral("NMS Scores Setup"), kNmsScoreHelpContext, parent),
      scores_(context) {
  NewColumn();
  QStringList distances = DistanceItems();
  // Position 6 counts in the full DistanceItems() list. Items after it move down by one, so old
  // item 7 becomes 6, and an item index here can't be used as an index into the full list.
  distances.removeAt(6);  // no Chi-squared
  DistanceRadioGroup =
      AddRadio("DistanceRadioGroup", QStringLiteral("Distance Measure"), distances);
  NewColumn();
  AddRadio("MethodRadioGroup", QStringLiteral("Method"),
           {QStringLiteral("Simultaneous"), QStringLiteral("One axis at a time")});
  AddRadio("FlagRadioGroup", QStringLiteral("Flag For Poor Fit"),
           {QStringLiteral("Autoselect"), QStringLiteral("User defined")});
  // Taken by position, so the limit edit depends on the order of NmsScoreFields().
  AddEdit(NmsScoreFields()[2], QStringLiteral("Extrapolation limit (% of axis length) ="));
  AddCheck("IntermediateCheckBox", QStringLiteral("List intermediate results"));
  auto* box = new QGroupBox(QStringLiteral("Write Scores To"), this);
  box->setObjectName(QStringLiteral("WriteScoresToGroupBox"));
  auto* layout = new QVBoxLayout(box);
  auto* results = new QCheckBox(QStringLiteral("Results file"), box);
  results->setObjectName(QStringLiteral("ScoresResultsFileCheckBox"));
  layout->addWidget(results);
  for (int k = 0; k < kScoresKinds; ++k) {
    auto* row = new QHBoxLayout();
    KindCheckBoxes[k] = new QCheckBox(QString::fromLatin1(kKinds[k].caption), box);
    KindCheckBoxes[k]->setObjectName(QString::fromLatin1(kKinds[k].check));
    FileComboBoxes[k] = new QComboBox(box);
    FileComboBoxes[k]->setObjectName(QString::fromLatin1(kKinds[k].combo));
    FileComboBoxes[k]->setMinimumContentsLength(20);
    ChooseButtons[k] = new QPushButton(QStringLiteral("&Choose..."), box);
    ChooseButtons[k]->setObjectName(QStringLiteral("ChooseButton%1").arg(k));
    ChooseButtons[k]->setProperty("Tag", k);
    row->addWidget(KindCheckBoxes[k]);
    row->addWidget(FileComboBoxes[k], 1);
    row->addWidget(ChooseButtons[k]);
    layout->addLayout(row);
    connect(KindCheckBoxes[k], &QCheckBox::toggled, this, [this] { ScoresCheckBoxClick(); });
    // k is captured by value; a reference would point at a loop variable that is gone when the
    // button is clicked.
    connect(ChooseButtons[k], &QPushButton::clicked, this,
            [this, k] { GraphChooseButtonClick(k); });
  }
  Column()->addWidget(box);
  auto* sheet = new QGroupBox(QStringLiteral("Spreadsheet"), this);
  auto* sheetLayout = new QVBoxLayout(sheet);
  SpreadsheetHeaderRowsCheckBox = new QCheckBox(QStringLiteral("Write Fenwix header rows"), sheet);
  SpreadsheetHeaderRowsCheckBox->setObjectName(QStringLiteral("SpreadsheetHeaderRowsCheckBox"));
  sheetLayout->addWidget(SpreadsheetHeaderRowsCheckBox);
  Column()->addWidget(sheet);
  BindFields(parts::Table(NmsScoreFields()));
  if (context_.options) {
    // The stored code is translated to a radio item because this list is one entry shorter than
    // the full one; StoreExtra translates back.
    DistanceRadioGroup->SetItemIndex(ScoresItemOfCode(context_.options->NmsOptions.NmsDistance));
    // A key that is absent gives an empty name, which leaves that list without a selection unless
    // the history itself holds an empty entry.
    for (int k = 0; k < kScoresKinds; ++k)
      UpdateScoresFileName(k, model::TextByKey(*context_.options, kKinds[k].fileKey).value_or(""));
  }
  // toggled fires only on a change, so boxes that stay unchecked while the fields are bound would
  // leave their lists enabled without this call.
  ScoresCheckBoxClick();
}

void TNMSScoreForm::UpdateScoresFileName(int kind, const std::string& fileName) {
  QComboBox* combo = FileComboBoxes[kind];
  combo->clear();
  int selected = -1;
  // A kind without a history gets an empty list and index -1.
  if (model::HistoryList* h = scores_.histories[kind])
    for (const std::string& path : *h) {
      combo->addItem(QFileInfo(Q(path)).fileName(), Q(path));  // shown without the folder
      // The first match wins and case is ignored, so a stored /D/Run.txt selects a history entry
      // /d/run.txt. The comparison is on full paths, since two folders can hold files of the same
      // name.
      if (selected < 0 && QString::compare(Q(path), Q(fileName), Qt::CaseInsensitive) == 0)
        selected = combo->count() - 1;
    }
  // Index -1 shows a blank list; ExtraChecks refuses it if the kind is checked.
  combo->setCurrentIndex(selected);
}

void TNMSScoreForm::ScoresCheckBoxClick() {
  for (int k = 0; k < kScoresKinds; ++k) {
    FileComboBoxes[k]->setEnabled(KindCheckBoxes[k]->isChecked());
    ChooseButtons[k]->setEnabled(FileComboBoxes[k]->isEnabled());
  }
  // The header rows belong to the spreadsheet output, hence kind 2.
  SpreadsheetHeaderRowsCheckBox->setEnabled(KindCheckBoxes[2]->isChecked());
}

void TNMSScoreForm::GraphChooseButtonClick(int kind) {
  if (!scores_.chooseFile) return;
  // The list is rebuilt from the history, so the chosen file is selected only if the history holds
  // it by then.
  if (const auto chosen = scores_.chooseFile(kind)) UpdateScoresFileName(kind, *chosen);
}

bool TNMSScoreForm::ExtraChecks() {
  // Files this run reads or writes already: the calibration scores, and the outputs
  // chosen above this one. A second output there would write over the first.
  std::vector<std::string> taken;
  if (context_.options && !context_.options->CalibrationScoresFile.empty())
    taken.push_back(context_.options->CalibrationScoresFile);
  for (int k = 0; k < kScoresKinds; ++k) {
    // An unchecked kind writes nothing, so its file is neither tested nor counted as taken.
    if (!KindCheckBoxes[k]->isChecked()) continue;
    QComboBox* combo = FileComboBoxes[k];
    if (combo->currentIndex() < 0) {
      ShowError(QString::fromLatin1(msg::kEntryIsBlank));
      Refuse(combo);
      return false;
    }
    const std::string path = combo->currentData().toString().toStdString();
    // inUse is kept per kind, unlike taken, which covers all outputs of this run. Empty entries
    // are skipped as they name no file.
    for (const std::string& used : scores_.inUse[k])
      if (!used.empty() && model::sameFile(path, used)) {
        ShowError(Q(path) + QStringLiteral(" in use"));
        Refuse(combo);
        return false;
      }
    for (const std::string& other : taken)
      if (model::sameFile(path, other)) {
        ShowError(Q(path) + QStringLiteral(" is already a file of this run (the calibration "
                                           "scores or another output): choose another file."));
        Refuse(combo);
        return false;
      }
    // Added only after passing, so a file is never compared with itself. If graph and text both
    // name /d/s.txt, the graph passes and the text file is refused.
    taken.push_back(path);
  }
  return true;
}

void TNMSScoreForm::StoreExtra() {
  if (!context_.options) return;
  // With no item selected the stored distance code is kept.
  if (DistanceRadioGroup->ItemIndex() >= 0)
    context_.options->NmsOptions.NmsDistance =
        static_cast<std::uint16_t>(ScoresCodeOfItem(DistanceRadioGroup->ItemIndex()));
  // The path is stored for unchecked kinds too, so a choice survives switching its output off. A
  // list without a selection leaves the old name in place.
  for (int k = 0; k < kScoresKinds; ++k)
    if (FileComboBoxes[k]->currentIndex() >= 0)
      if (auto v = model::FieldByKey(*context_.options, kKinds[k].fileKey))
        v->setText(FileComboBoxes[k]->currentData().toString().toStdString());
}

TNMSUserFlagForm::TNMSUserFlagForm(const DialogContext& context, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TNMSUserFlagForm"),
                   QStringLiteral("NMS Scores User-defined Flag"), kNmsUserFlagHelpContext,
                   parent) {
  AddEdit(kUserFlagField, QStringLiteral("Cutoff stress to flag poor fit (1-100) ="));
  // The same field entry is used for the edit and for the binding, so both refer to one control
  // name and one set of limits.
  BindFields({kUserFlagField});
}

}  // namespace fw::dialogs
