// The main window's Modify Data menu: each item runs its command (fenwix/commands/
// modify_commands.h) with the window as host. The items' object names are those the
// menu state enables by.
#include <QMenu>
#include <string>

#include "fenwix/commands/advisor_commands.h"
#include "fenwix/commands/modify_commands.h"
#include "fenwix/shell/main_form.h"

namespace fw::gui {

using commands::ModifyCommandHost;
using commands::ModifyTarget;

namespace {

// Builds the Modify Data menu from a small table of matrix choices. Each entry supplies the stem
// of the object names, the caption and the value handed to the command, and loops over the entries
// repeat the same items for each matrix. Choosing an item calls its command function with the
// window as host, so no work on the data is done here. Some commands take the kind of child window
// and others a target, which can also mean both matrices.
struct Which {
  const char* stem;
  const char* caption;
  ChildKind kind;
  ModifyTarget target;
};
constexpr Which kMain{"Main", "&Main Matrix", ChildKind::Main, ModifyTarget::Main};
constexpr Which kSecond{"Second", "&Second Matrix", ChildKind::Second, ModifyTarget::Second};
// Both has no window kind of its own, so Main fills that field; the loops that include this entry
// read only the target.
constexpr Which kBoth{"Both", "&Both Matrices", ChildKind::Main, ModifyTarget::Both};

}  // namespace

// The order of the calls is the order of the items in the menu. The lambdas capture their values
// by copy because they run long after the loop variables are gone.
void TMainForm::CreateModifyMenu(QMenu* modify) {
  using namespace commands;
  // An item whose command runs with this window as host.
  auto item = [this](QMenu* menu, const std::string& name, const char* caption,
                     std::function<void(ModifyCommandHost&)> command) {
    AddCommand(menu, name.c_str(), caption, std::move(command));
  };
  QMenu* trans = AddMenu(modify, "Transformations", "&Transformations...");
  QMenu* rel = AddMenu(modify, "Relativizations", "&Relativizations...");
  for (const Which& w : {kMain, kSecond}) {
    const ChildKind k = w.kind;
    // Object names are built from menu, stem and item, as in TransformationsMainPower. The menu
    // state finds items by these names, so a changed stem or suffix must be changed there too.
    const std::string t = std::string("Transformations") + w.stem;
    QMenu* m = AddMenu(trans, t.c_str(), w.caption);
    item(m, t + "Power", "&Power Transformation",
         [k](ModifyCommandHost& h) { PowerTransformationClick(h, k); });
    item(m, t + "Log", "&Logarithmic Transformation",
         [k](ModifyCommandHost& h) { LogTransformationClick(h, k); });
    // The marked letter is the second one because P already belongs to the power item; the five
    // items of this submenu use P, L, R, A and Q.
    item(m, t + "PresenceAbsence", "P&resence-absence",
         [k](ModifyCommandHost& h) { PresenceAbsenceClick(h, k); });
    // Both arcsine items run the same command and differ only in the constant passed.
    item(m, t + "Arcsine", "&Arcsine Transformation",
         [k](ModifyCommandHost& h) { TransArcClick(h, k, trans::kArcsine); });
    item(m, t + "ArcsineSqrt", "Arcsine S&quareroot",
         [k](ModifyCommandHost& h) { TransArcClick(h, k, trans::kArcsineSqrt); });
    const std::string r = std::string("Relativizations") + w.stem;
    QMenu* rm = AddMenu(rel, r.c_str(), w.caption);
    item(rm, r + "General", "&General Relativization",
         [k](ModifyCommandHost& h) { GeneralRelativeClick(h, k); });
    // These items come from the dialogs' own table, so an entry added there appears in both
    // submenus without a change here.
    for (const dialogs::RelativizationInfo& info : dialogs::Relativizations()) {
      // Beals smoothing is left out because it has its own item further down, one that offers no
      // choice of matrix.
      if (info.tag == dialogs::kBealsTag) continue;
      const int tag = info.tag;
      // The tag makes the name unique and tells the command which relativization to run: tag 3
      // under Main is named RelativizationsMainRel3.
      item(rm, r + "Rel" + std::to_string(tag), info.menuCaption,
           [k, tag](ModifyCommandHost& h) { RelOptionsClick(h, k, tag); });
    }
  }
  item(modify, "BealsSmoothing", "&Beals Smoothing",
       [](ModifyCommandHost& h) { BealsSmoothingClick(h); });
  item(modify, "MultiplyMatrices", "&Multiply Matrices",
       [](ModifyCommandHost& h) { MultiplyMatrixClick(h); });
  item(modify, "AppendMatrix", "&Append Matrix",
       [](ModifyCommandHost& h) { AppendMatrixClick(h); });
  QMenu* transpose = AddMenu(modify, "TransposeMatrix", "&Transpose Matrix");
  for (const Which& w : {kMain, kSecond}) {
    const ChildKind k = w.kind;
    item(transpose, std::string("Transpose") + w.stem, w.caption,
         [k](ModifyCommandHost& h) { TransposeMatrixClick(h, k); });
  }
  QMenu* delRows = AddMenu(modify, "DeleteRows", "Delete Ro&ws...");
  // Rows can be deleted from both matrices at once, so this loop has three entries where the one
  // for columns has two.
  for (const Which& w : {kMain, kSecond, kBoth}) {
    const ModifyTarget t = w.target;
    const std::string stem = std::string("DeleteRows") + w.stem;
    QMenu* m = AddMenu(delRows, stem.c_str(), w.caption);
    // The last argument selects the direction: false for rows here, true in the column menu below.
    item(m, stem + "FewerThanN", "&Fewer Than N Non-zero Values",
         [t](ModifyCommandHost& h) { DeleteNClick(h, t, false); });
    item(m, stem + "YouSpecify", "&You Specify",
         [t](ModifyCommandHost& h) { DeleteSClick(h, t, false); });
    // The target says where rows are deleted, the child kind which matrix filters them. The two
    // are independent, so each of the three targets offers both filters.
    item(m, stem + "FilterMain", "Filtered By &Main Matrix",
         [t](ModifyCommandHost& h) { DeleteFClick(h, t, ChildKind::Main); });
    item(m, stem + "FilterSecond", "Filtered By &Second Matrix",
         [t](ModifyCommandHost& h) { DeleteFClick(h, t, ChildKind::Second); });
  }
  QMenu* delCols = AddMenu(modify, "DeleteColumns", "Delete Co&lumns...");
  // Columns offer neither the combined target nor the filters.
  for (const Which& w : {kMain, kSecond}) {
    const ModifyTarget t = w.target;
    const std::string stem = std::string("DeleteColumns") + w.stem;
    QMenu* m = AddMenu(delCols, stem.c_str(), w.caption);
    item(m, stem + "FewerThanN", "&Fewer Than N Non-zero Values",
         [t](ModifyCommandHost& h) { DeleteNClick(h, t, true); });
    item(m, stem + "YouSpecify", "&You Specify",
         [t](ModifyCommandHost& h) { DeleteSClick(h, t, true); });
  }
  QMenu* constant = AddMenu(modify, "MultiplyOrAddAConstant", "M&ultiply Or Add A Constant");
  for (const Which& w : {kMain, kSecond}) {
    const ChildKind k = w.kind;
    item(constant, std::string("Constant") + w.stem, w.caption,
         [k](ModifyCommandHost& h) { MultiplyOrAddAConstantClick(h, k); });
  }
  QMenu* sample = AddMenu(modify, "RandomSample", "Random &Sample");
  // Sampling takes a target rather than a window kind, which lets one command serve either matrix
  // or both.
  for (const Which& w : {kMain, kSecond, kBoth}) {
    const ModifyTarget t = w.target;
    item(sample, std::string("RandomSample") + w.stem, w.caption,
         [t](ModifyCommandHost& h) { RandomSampleClick(h, t); });
  }
  QMenu* shuffle = AddMenu(modify, "ShuffleData", "Shu&ffle Data");
  // Shuffling takes a window kind, so it works on one matrix at a time and has no combined entry.
  for (const Which& w : {kMain, kSecond}) {
    const ChildKind k = w.kind;
    item(shuffle, std::string("Shuffle") + w.stem, w.caption,
         [k](ModifyCommandHost& h) { ShuffleDataClick(h, k); });
  }
}

}  // namespace fw::gui
