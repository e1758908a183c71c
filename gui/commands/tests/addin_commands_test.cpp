// Tools > add-in module with a scripted host: the run description, the guards, the stale
// exchange files removed, one quiet comma-separated export per open matrix, and the module
// run only after every export has left its file. Tools > Add Module and Remove Module: the
// browser, the description memo, no second entry for one module, and the refusal of an
// empty selection.
#include "fenwix/commands/addin_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "fenwix/dialogs/module_forms.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;

class AddIn : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    host.folder = dir.path();
    for (const char* stale : {files::kWorkCsv, files::kWork2Csv, files::kError})
      fwtest::writeFile(dir / stale, "stale");
    host.open[gui::ChildKind::Main] = true;
    host.children[gui::ChildKind::Main].FileName = "/data/plots.wk1";
  }
  // A display with a terminal program for the add-in programs' windows.
  fwtest::ScopedEnv console{{"DISPLAY", ":9"}, {"TERMINAL", "/bin/sh"}};
  void Describe() {
    host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  }
  fwtest::TempDir dir;
  ScriptedHost host;
};

TEST_F(AddIn, ExportsTheOpenMatrixThenRunsTheModule) {
  Describe();
  // The scripted runner: PORTER's export leaves WORK.CSV behind, as the engine would.
  host.onRun = [this](const model::RunRequest& r) {
    if (r.name == "PORTER") fwtest::writeFile(dir / files::kWorkCsv, "fresh");
  };
  AddInClick(host, "/opt/addins/smooth.sh");
  EXPECT_EQ(host.dialogs.titles, std::vector<QString>{"Run Add-In smooth.sh"});
  EXPECT_EQ(host.guarded, (std::vector<gui::ChildKind>{gui::ChildKind::Result, gui::ChildKind::Row,
                                                       gui::ChildKind::Col}));
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[0].name, "PORTER");
  EXPECT_EQ(host.runs[1].name, "/opt/addins/smooth.sh");
  EXPECT_TRUE(host.runs[1].addInRun);
  EXPECT_EQ(host.options.ExportName, files::kWorkCsv);
  EXPECT_EQ(host.options.ImportExportWorkFile, "/data/plots.wk1");
  EXPECT_EQ(host.options.ImportExportOption, 2);
  EXPECT_EQ(host.options.FileType, 5);
  EXPECT_FALSE(fs::exists(dir / files::kWork2Csv));  // no second matrix: its stale file is gone
  EXPECT_FALSE(fs::exists(dir / files::kError));
}

TEST_F(AddIn, AFailedExportStopsBeforeTheModule) {
  Describe();
  host.onRun = [this](const model::RunRequest&) {
    fwtest::writeFile(dir / files::kError, "failed");
  };
  AddInClick(host, "/opt/addins/smooth.sh");
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].name, "PORTER");
  // An export that leaves no file (the run refused) stops it too; the stale WORK.CSV is gone.
  host.runs.clear();
  host.onRun = nullptr;
  Describe();
  AddInClick(host, "/opt/addins/smooth.sh");
  EXPECT_EQ(host.runs.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / files::kWorkCsv));
}

// Without a terminal window for it, a program is refused before the description is asked
// and before any exchange file is touched; a library needs none.
TEST_F(AddIn, AProgramWithoutATerminalIsRefusedFirst) {
  fwtest::ScopedEnv noDisplay{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
  AddInClick(host, "/opt/addins/smooth.sh");
  ASSERT_EQ(host.messages.shown.size(), 1u);
  EXPECT_TRUE(
      host.messages.saw(QStringLiteral("No terminal program could be started for the add-in "
                                       "/opt/addins/smooth.sh: there is no display")));
  EXPECT_TRUE(host.dialogs.titles.empty());
  EXPECT_TRUE(host.runs.empty());
  EXPECT_EQ(fwtest::readFile(dir / files::kWorkCsv), "stale");

  Describe();
  host.onRun = [this](const model::RunRequest& r) {
    if (r.name == "PORTER") fwtest::writeFile(dir / files::kWorkCsv, "fresh");
  };
  AddInClick(host, "/opt/addins/rank.so");
  EXPECT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.messages.shown.size(), 1u);
}

TEST_F(AddIn, CancelledDescriptionOrGuardRunsNothing) {
  host.dialogs.script.push_back([](QDialog&) { return gui::mrCancel; });
  AddInClick(host, "/opt/addins/smooth.sh");
  Describe();
  host.refuseGuard = true;
  AddInClick(host, "/opt/addins/smooth.sh");
  EXPECT_TRUE(host.runs.empty());
  EXPECT_TRUE(fs::exists(dir / files::kWorkCsv));  // nothing deleted before the guards agreed
}

}  // namespace
}  // namespace fw::commands

namespace fw::commands {
namespace {

namespace fs = std::filesystem;
// Tools > Add Module and Remove Module over a module list, with the Tools menu's rebuild
// counted.
class ModuleList : public ::testing::Test {
 protected:
  void SetUp() override {
    fwgui::App();
    fs::create_directories(dir / "prog" / "Add-In Modules");
  }
  ModuleListContext Context() {
    return {host.services, nullptr, modules, program, [this] { ++rebuilds; }};
  }
  // "Add Module": browse (the file dialog answers `file`), look at the form, press OK.
  void AddThroughDialog(const fs::path& file,
                        const std::function<void(dialogs::TAddModuleForm&)>& look = {}) {
    host.files.answers.push_back(QString::fromStdString(file.string()));
    host.dialogs.script.push_back([look](QDialog& d) {
      auto& f = static_cast<dialogs::TAddModuleForm&>(d);
      f.BrowseBtn->click();
      if (look) look(f);
      return fwgui::PressOk(f);
    });
    ModuleListContext c = Context();
    AddModuleClick(c);
  }

  fwtest::TempDir dir;
  std::string program = (dir / "prog").string() + "/";
  ScriptedHost host;
  model::HistoryList modules;
  int rebuilds = 0;
};

TEST_F(ModuleList, AddShowsTheDescriptionBesideTheModuleAndListsItOnce) {
  const fs::path folder = dir / "add.ins";  // a dot in the folder's name
  fs::create_directories(folder);
  fwtest::writeFile(folder / "Sort.so", "library");
  fwtest::writeFile(folder / "Sort.txt", "Sorts the rows by their totals.");
  fwtest::writeFile(folder / "plot", "program");
  fs::permissions(folder / "plot", fs::perms::owner_exec, fs::perm_options::add);
  AddThroughDialog(folder / "Sort.so", [](dialogs::TAddModuleForm& f) {
    EXPECT_EQ(f.ModuleNameEdit->text(), "Sort.so");
    EXPECT_FALSE(f.AddInMemo->isHidden());
    EXPECT_EQ(f.AddInMemo->toPlainText(), "Sorts the rows by their totals.");
  });
  ASSERT_EQ(host.files.asked.size(), 1u);
  EXPECT_EQ(host.files.asked[0].title, "Module File");
  EXPECT_EQ(host.files.asked[0].folder, QString::fromStdString(program + "Add-In Modules"));
  EXPECT_EQ(host.files.asked[0].helpContext, 10006);
  EXPECT_EQ(host.dialogs.titles, std::vector<QString>{"Add Module"});
  EXPECT_EQ(modules, model::HistoryList{(folder / "Sort.so").string()});
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(host.messages.shown,
            std::vector<QString>{"Sort added to Tools.  Select Tools to run."});

  // The same module again: nothing changes and nothing is said; the browser starts beside it.
  AddThroughDialog(folder / "Sort.so");
  EXPECT_EQ(host.files.asked[1].folder, QString::fromStdString(folder.string()));
  EXPECT_EQ(modules.size(), 1u);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(host.messages.shown.size(), 1u);

  // A program without a description file: the memo stays hidden.
  AddThroughDialog(folder / "plot",
                   [](dialogs::TAddModuleForm& f) { EXPECT_TRUE(f.AddInMemo->isHidden()); });
  EXPECT_EQ(modules.size(), 2u);
  EXPECT_EQ(host.messages.shown.back(), "plot added to Tools.  Select Tools to run.");
}

// A program is taken as chosen, under any name; a path typed over the name is taken too.
// Add Module opens with the keyboard in the path field: what the user types lands there, and
// Enter takes it as the module.
TEST_F(ModuleList, AddOpensWithTheKeyboardInThePathAndEnterTakesIt) {
  const fs::path folder = dir / "prog" / "Add-In Modules";
  fwtest::writeFile(folder / "Sort.so", "library");
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<dialogs::TAddModuleForm&>(d);
    f.show();
    QApplication::processEvents();
    QWidget* focus = f.focusWidget();
    EXPECT_EQ(focus, f.ModuleNameEdit);
    if (!focus) return int(gui::mrCancel);
    for (const QChar c : QStringLiteral("Sort.so")) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(focus, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focus, &enter);
    return f.result();
  });
  ModuleListContext c = Context();
  AddModuleClick(c);
  EXPECT_EQ(modules, model::HistoryList{(folder / "Sort.so").string()});
}

TEST_F(ModuleList, AddTakesAProgramWithoutExtensionOrATypedPath) {
  fwtest::writeFile(dir / "copyaddin", "#!/bin/sh\n");
  fs::permissions(dir / "copyaddin", fs::perms::owner_exec, fs::perm_options::add);
  AddThroughDialog(dir / "copyaddin", [](dialogs::TAddModuleForm& f) {
    EXPECT_EQ(f.ModuleNameEdit->text(), "copyaddin");
  });
  fwtest::writeFile(dir / "Sort.so", "library");
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<dialogs::TAddModuleForm&>(d);
    // In the folder the browser starts in, the last module's.
    f.ModuleNameEdit->setText(QStringLiteral(" Sort.so "));
    return fwgui::PressOk(f);
  });
  ModuleListContext c = Context();
  AddModuleClick(c);
  EXPECT_EQ(modules,
            (model::HistoryList{(dir / "copyaddin").string(), (dir / "Sort.so").string()}));
  EXPECT_EQ(host.messages.shown.back(), "Sort added to Tools.  Select Tools to run.");
}

// OK with nothing to add says why and keeps the dialog open on the path.
TEST_F(ModuleList, OkSaysWhyAModuleCannotBeAdded) {
  fwtest::writeFile(dir / "plain", "no permission to run");
  const std::string start = program + "Add-In Modules/";
  struct Case {
    std::string typed;
    std::string says;
  };
  const Case cases[] = {
      {"", "No module chosen.  Type the path of a program or library, or choose one with Browse."},
      {"copyaddin", "Could not find " + start + "copyaddin"},
      {dir.path().string(), dir.path().string() + " is not a program or library."},
      {(dir / "plain").string(),
       (dir / "plain").string() +
           " can not be run.  A program needs permission to execute; a library ends in .so."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    host.messages.shown.clear();
    host.dialogs.script.push_back([&k](QDialog& d) {
      auto& f = static_cast<dialogs::TAddModuleForm&>(d);
      f.ModuleNameEdit->setText(QString::fromStdString(k.typed));
      EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);  // refused, still open
      EXPECT_EQ(f.focusWidget(), f.ModuleNameEdit);
      return int{gui::mrCancel};
    });
    ModuleListContext c = Context();
    AddModuleClick(c);
    EXPECT_EQ(host.messages.shown, std::vector<QString>{QString::fromStdString(k.says)});
  }
  EXPECT_TRUE(modules.empty());
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(ModuleList, CancelledAddsNothing) {
  ModuleListContext c = Context();
  // Without an "Add-In Modules" folder the browser starts in the program folder.
  fs::remove(dir / "prog" / "Add-In Modules");
  host.files.answers.push_back(QString::fromStdString((dir / "x.so").string()));
  host.dialogs.script.push_back([](QDialog& d) {
    static_cast<dialogs::TAddModuleForm&>(d).BrowseBtn->click();
    return int{gui::mrCancel};
  });
  AddModuleClick(c);
  ASSERT_EQ(host.files.asked.size(), 1u);
  EXPECT_EQ(host.files.asked[0].folder, QString::fromStdString(program));
  EXPECT_TRUE(modules.empty());
  EXPECT_EQ(rebuilds, 0);
  EXPECT_TRUE(host.messages.shown.empty());
}

TEST_F(ModuleList, RemoveTakesTheSelectedAndRefusesAnEmptySelection) {
  modules = {"/m/one.so", "/m/two", "/m/three.so"};
  host.messages.answers = {gui::mrOk};  // "Nothing selected": back to the list
  host.dialogs.script.push_back([](QDialog& d) {
    auto& f = static_cast<dialogs::TRemoveModuleForm&>(d);
    QStringList names;
    for (int i = 0; i < f.ModuleListBox->count(); ++i) names << f.ModuleListBox->item(i)->text();
    EXPECT_EQ(names, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(fwgui::PressOk(f), gui::mrNone);  // refused, still open
    f.ModuleListBox->item(0)->setSelected(true);
    f.ModuleListBox->item(2)->setSelected(true);
    return fwgui::PressOk(f);
  });
  ModuleListContext c = Context();
  RemoveModuleClick(c);
  EXPECT_EQ(host.messages.shown,
            std::vector<QString>{"Nothing selected.  Select one or more items in list."});
  EXPECT_EQ(host.messages.icons, std::vector<gui::MsgIcon>{gui::MsgIcon::Error});
  EXPECT_EQ(modules, model::HistoryList{"/m/two"});
  EXPECT_EQ(rebuilds, 1);

  // Cancel on the message closes the dialog with nothing removed.
  host.messages.answers = {gui::mrCancel};
  host.dialogs.script.push_back([](QDialog& d) { return fwgui::PressOk(d); });
  RemoveModuleClick(c);
  EXPECT_EQ(modules, model::HistoryList{"/m/two"});
  EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace fw::commands
