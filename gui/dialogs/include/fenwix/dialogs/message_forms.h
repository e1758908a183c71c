// The hint messages that a user can switch off with "Don't show this message any more":
// the box starts from the message's suppress flag and is written back to it whenever the
// window closes, whichever button closed it. Escape closes, Enter closes with OK, "&Help"
// opens the form's help context. The table holds each message's class, caption, help
// context and fixed text; the ordination message builds its text from whether the run
// produced the column graph file too.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace fw::gui {
class HelpService;
}

namespace fw::dialogs {

// Getting Started when a main matrix is open already (the designed text asks to open one).
inline constexpr const char* kGettingStartedWithMatrix =
    "A main matrix is open.  To start, choose\nan analysis or a graph from the menus\nabove, "
    "or open another matrix\nwith File | Open | Main Matrix.";

enum class HintKind : int {
  OpenDialog = 0,   // "Getting Started"
  OrdGraph = 1,     // "Ordination Graph Message"
  NMSScores = 2,    // "NMS Scores Message"
  DendGraph = 3,    // "Dendrogram Graph Message"
  SpecGraph = 4,    // "Species-area Curves Graph Message"
  StressGraph = 5,  // "NMS Stress Graph Message"
  MatchingNames = 6,
};
// Whether `k` is one of the kinds above: a kind without its case does not build, and the
// table of the hints holds one row for each kind this recognises.
constexpr bool IsHintKind(HintKind k) {
  switch (k) {
    case HintKind::OpenDialog:
    case HintKind::OrdGraph:
    case HintKind::NMSScores:
    case HintKind::DendGraph:
    case HintKind::SpecGraph:
    case HintKind::StressGraph:
    case HintKind::MatchingNames:
      return true;
  }
  return false;
}

struct HintSpec {
  const char* className;
  const char* caption;
  int helpContext;
  const char* text;  // lines joined by "\n"; empty where the text is built or added
  bool withCancel;
};
const HintSpec& HintSpecOf(HintKind kind);

// The ordination graph message for one or both graph files.
QString OrdGraphMessageText(bool graphColPresent);

class THintForm final : public QDialog {
  Q_OBJECT

 public:
  // `suppressed` is the message's flag; it must outlive the window.
  THintForm(HintKind kind, bool& suppressed, gui::HelpService* help, QWidget* parent = nullptr,
            bool graphColPresent = false);

  QLabel* MessageLabel = nullptr;
  QCheckBox* DontShowCheckBox = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Cancel", where the message has it
  QPushButton* Button3 = nullptr;  // "&Help"

  void done(int result) override;
  void reject() override;  // Escape and the close box: Cancel

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool& suppressed_;
  gui::HelpService* help_;
  int helpContext_;
};

}  // namespace fw::dialogs
