// The advisor wizard "Advisor Wizard": one node of the question file QUERIES.TXT at a
// time, its answers as radio items, Next / Back / Start Over / Go To Node, and at a
// conclusion the node's step codes collected for the caller to run. The outside module
// WIZARD.so is bound when the window first becomes active and called on every Next and
// at closing; the window closes itself (Cancel) when the question file or the module is
// missing or the module refuses to start. Modal results: Run 4, "Save && Exit" 6, OK 1
// (also Escape), Cancel 2; the caller's node and step are written at closing.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fenwix/kit/seams.h"
#include "fenwix/model/advisor_queries.h"
#include "fenwix/model/wizard_module.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace fw::dialogs {

inline constexpr int kWizardHelpContext = 1503;
inline constexpr int kWizardRun = 4;       // the modal result of Run
inline constexpr int kWizardSaveExit = 6;  // the modal result of "Save && Exit"
// The web page about the reference book whose page numbers the question file cites.
inline constexpr const char* kReferenceBookAddress = "https://fenwix.example.org/reference-book";

// "<program folder>QUERIES.TXT not found" when the question file cannot be read, else
// empty: Advisor > Wizard says it before it asks anything else, and the window when it
// first becomes active.
std::string MissingQuestionFile(const std::string& programFolder);

// "More Information": the current node's more-information text.
class TMoreInfoForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TMoreInfoForm(gui::HelpService* help, QWidget* parent = nullptr);
  QTextEdit* RichEdit1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* HelpButton = nullptr;
  int helpContext = kWizardHelpContext;
};

struct WizardContext {
  gui::Services services;     // messages, help, dialogs (More Info) and desktop (web page)
  std::string programFolder;  // QUERIES.TXT and WIZARD.so; with trailing "/"
  std::string startInFolder;  // the module's working folder; with trailing "/"
  // Hands the open matrices to the module (WORK.WK1, WORK2.WK1); false when that failed
  // (the user has been told) and the window closes.
  std::function<bool()> copyWorkMatrices;
  std::int32_t* wizardNode = nullptr;  // WizardNode: read at creation, written at closing
  std::int32_t* wizardStep = nullptr;  // WizardStep
};

class TWizardForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TWizardForm(WizardContext context, QWidget* parent = nullptr);
  ~TWizardForm() override;

  // The activation work (question file present, matrices handed over, module bound and
  // started); done once, on the first showing. False when the window is closing.
  bool FormActivate();
  void done(int result) override;
  void reject() override;  // the close box: Cancel

  std::int32_t CurrentNode() const { return node_; }
  std::int32_t Step() const { return step_; }
  int ItemIndex() const;  // the chosen answer; -1 for none
  void SetItemIndex(int index);
  int HelpContext() const { return helpContext_; }
  const std::vector<std::string>& WizardSteps() const { return steps_; }

  QLabel* NodeLabel = nullptr;
  QLabel* StepLabel = nullptr;
  QGroupBox* QuestionGroup = nullptr;
  QPlainTextEdit* QuestionMemo = nullptr;
  QGroupBox* AnswerRadioGroup = nullptr;
  QGroupBox* ReferenceBox = nullptr;
  QLabel* TitleLabel = nullptr;
  QLabel* PageLabel = nullptr;
  QGroupBox* GoToNodeGroup = nullptr;
  QLineEdit* GoToNodeEdit = nullptr;
  QPushButton* GoButton = nullptr;
  QPushButton* BackButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* StartOverButton = nullptr;
  QPushButton* MoreInfoButton = nullptr;
  QPushButton* SaveExitButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;
  TMoreInfoForm* MoreInfo = nullptr;

  void NextButtonClick();
  void BackButtonClick();
  void StartOverButtonClick();
  void GoToNodeButtonClick();
  void NodeLabelClick();  // shows or hides "Go To Node"
  void MoreInfoButtonClick();
  void AnalysisBookClick();
  void HelpButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void WizardUpdate();
  void UpdateButtons();
  void DisplayError();
  void ShowError(const std::string& text);
  void ShowNode(const model::QueryNode& node);
  void ClearAnswers();
  void PostClose();
  std::int32_t CallModule(std::int32_t node, std::int32_t answer, std::int32_t state);
  bool HandleKey(int key);

  WizardContext ctx_;
  std::vector<std::string> lines_;
  bool loaded_ = false;
  bool activated_ = false;
  bool closed_ = false;
  std::int32_t node_ = 1;
  std::int32_t step_ = 1;
  bool conclusion_ = false;
  int helpContext_ = kWizardHelpContext;
  std::vector<std::string> steps_;           // WizardSteps
  std::vector<model::QueryAnswer> answers_;  // of the node shown
  std::map<std::int32_t, int> visited_;      // node -> the answer chosen there
  std::vector<std::int32_t> back_;           // nodes left by Next, newest last
  QButtonGroup* answerButtons_ = nullptr;
  model::WizardModule module_;
};

}  // namespace fw::dialogs
