// The Tools menu of the main window: the module entries read from the settings file at
// start (a module whose file is gone is dropped), Add Module and Remove Module through the
// menu, the entries' state, and the list written back to "Module History" on close.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <filesystem>

#include "fenwix/dialogs/module_forms.h"
#include "fenwix/shell/main_form.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

QStringList ToolsEntries(const TMainForm& form) {
  QStringList out;
  for (QAction* a : form.findChild<QMenu*>(QStringLiteral("Tools"))->actions())
    out << (a->isSeparator() ? QStringLiteral("-") + a->objectName()
                             : a->objectName() + QLatin1Char(' ') + a->text());
  return out;
}

TEST(ToolsMenu, ModulesComeFromTheSettingsAndFollowAddAndRemove) {
  fwtest::TempDir modules;
  for (const char* name : {"smooth.so", "plot", "rank.so"})
    fwtest::writeFile(modules / name, "module");
  const std::string smooth = (modules / "smooth.so").string(), plot = (modules / "plot").string();
  fwgui::MainWindow w;
  fwtest::writeFile(w.work / fw::files::kIni, "[Module History]\r\n" + smooth + "=H0\r\n" +
                                                  (modules / "gone.so").string() + "=H1\r\n" +
                                                  plot + "=H2\r\n");
  ASSERT_TRUE(w.Start());
  TMainForm& form = *w.form;
  EXPECT_EQ(ToolsEntries(form), (QStringList{"AddModule &Add Module", "RemoveModule &Remove Module",
                                             "-AddIn", "AddIn0 &1 smooth", "AddIn1 &2 plot"}));
  form.UpdateMenus();
  EXPECT_TRUE(form.MenuItem(QStringLiteral("RemoveModule"))->isEnabled());
  EXPECT_FALSE(form.MenuItem(QStringLiteral("AddIn0"))->isEnabled());  // no main matrix
  w.Open(ChildKind::Main, "gradients.wk1");
  form.UpdateMenus();
  EXPECT_TRUE(form.MenuItem(QStringLiteral("AddIn1"))->isEnabled());

  // Tools > Add Module: the chosen library joins the menu.
  w.f.files.answers.push_back(QString::fromStdString((modules / "rank.so").string()));
  w.f.dialogs.script.push_back([](QDialog& d) {
    static_cast<fw::dialogs::TAddModuleForm&>(d).BrowseBtn->click();
    return fwgui::PressOk(d);
  });
  form.MenuItem(QStringLiteral("AddModule"))->trigger();
  EXPECT_TRUE(w.f.messages.saw(QStringLiteral("rank added to Tools.  Select Tools to run.")));
  EXPECT_EQ(ToolsEntries(form).mid(3),
            (QStringList{"AddIn0 &1 smooth", "AddIn1 &2 plot", "AddIn2 &3 rank"}));
  EXPECT_TRUE(form.MenuItem(QStringLiteral("AddIn2"))->isEnabled());

  // Tools > Remove Module "smooth"; "plot" has lost its file meanwhile and goes too.
  fs::remove(modules / "plot");
  w.f.dialogs.script.push_back([](QDialog& d) {
    static_cast<fw::dialogs::TRemoveModuleForm&>(d).ModuleListBox->item(0)->setSelected(true);
    return fwgui::PressOk(d);
  });
  form.MenuItem(QStringLiteral("RemoveModule"))->trigger();
  EXPECT_EQ(ToolsEntries(form).mid(2), (QStringList{"-AddIn", "AddIn0 &1 rank"}));
  w.Close();
  const std::string ini = fwtest::readFile(w.work / fw::files::kIni);
  EXPECT_NE(ini.find("[Module History]\r\n" + (modules / "rank.so").string() + "=H0\r\n"),
            std::string::npos)
      << ini;
  EXPECT_EQ(ini.find(smooth), std::string::npos);
}

TEST(ToolsMenu, WithoutModulesNoSeparatorAndRemoveDisabled) {
  fwgui::MainWindow w;
  ASSERT_TRUE(w.Start());
  w.form->UpdateMenus();
  EXPECT_EQ(ToolsEntries(*w.form),
            (QStringList{"AddModule &Add Module", "RemoveModule &Remove Module"}));
  EXPECT_FALSE(w.form->MenuItem(QStringLiteral("RemoveModule"))->isEnabled());
}

}  // namespace
