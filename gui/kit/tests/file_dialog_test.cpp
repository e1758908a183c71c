// The extension a file dialog gives a name without one: the chosen type's, none for a
// type that takes any file (a program chosen under "Program (*)" is taken as it is).
#include <gtest/gtest.h>

#include "fenwix/kit/qt_services.h"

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

}  // namespace
