// The extension a file dialog gives a name without one: the chosen type's, none for a
// type that takes any file (a program chosen under "Program (*)" is taken as it is). A
// dialog with a help context answers F1 and its Help button at its page.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>

#include "fenwix/kit/qt_services.h"
#include "gui_fakes.h"

using namespace fw::gui;

namespace {

TEST(FileDialog, DefaultSuffixFollowsTheChosenType) {
  FileDialogSpec modules;
  modules.filter = QStringLiteral("Library (*.so)|*.so|Program (*)|*");
  FileDialogSpec graphs;
  graphs.filter = QStringLiteral("Graph file (*.gph)|*.gph|All files (*.*)|*.*");
  graphs.defaultExt = QStringLiteral("gph");
  FileDialogSpec untyped;
  untyped.defaultExt = QStringLiteral("txt");
  struct Case {
    const char* name;
    const FileDialogSpec& spec;
    int pair;
    const char* suffix;
  };
  const Case cases[] = {
      {"library", modules, 0, "so"},
      {"program", modules, 1, ""},
      {"graph file", graphs, 0, "gph"},
      {"all files, even with a default", graphs, 1, ""},
      {"type not known: the one offered first", graphs, -1, "gph"},
      {"no types", untyped, 0, "txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultSuffix(c.spec, c.pair), QString::fromLatin1(c.suffix)) << c.name;
}

// Open, save, a save whose name the program checks, and a typed save: each dialog made
// for a spec with a help context asks for that context on F1 and on its Help button; a
// spec without one has no Help button.
TEST(FileDialog, HelpKeyAndButtonAskForTheDialogsPage) {
  fwgui::App();
  struct Case {
    const char* name;
    bool save;
    int context;
    bool checked;
  };
  const Case cases[] = {{"open", false, 1005, false},
                        {"save as", true, 1008, false},
                        {"save with the name checked", true, 4506, true},
                        {"no help", true, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileDialogSpec spec;
    spec.title = QString::fromLatin1(c.name);
    spec.filter = QStringLiteral("Result file (*.txt)|*.txt|All files (*.*)|*.*");
    spec.helpContext = c.context;
    if (c.checked) spec.check = [](const QString&) { return int(mrOk); };
    fwgui::FakeHelp help;
    std::unique_ptr<QFileDialog> dialog = MakeFileDialog(spec, c.save, &help);
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    if (c.context == 0) {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&Help"));
    ASSERT_TRUE(fwgui::PressKey(*dialog, Qt::Key_F1));
    EXPECT_EQ(help.contexts, std::vector<int>{c.context});
    EXPECT_TRUE(dialog->isVisible());  // the dialog stays for its choice
    button->click();
    EXPECT_EQ(help.contexts, (std::vector<int>{c.context, c.context}));
    dialog->hide();
  }
}

}  // namespace
