// The add-in module list: menu captions and display names, adding without duplicates,
// removing by position, dropping modules whose files are gone, and where the browser and
// the description file are looked for.
#include "fenwix/model/addin_modules.h"

#include <gtest/gtest.h>

#include <set>

#include "fw_test.h"

namespace {

using namespace fw::model;

// Positions count from 0 while captions count from 1: position 8 shows "&9", position 9 moves on
// to "&A", and the name keeps the raw position, "AddIn9". In "my.tool.so" the four characters
// ".too" go, leaving "myl.so"; the dot in the folder "add.ins" plays no part.
TEST(AddInModules, EntriesCountOneToNineThenLetters) {
  const struct {
    int position;
    std::string path, caption, name;
  } cases[] = {
      {0, "/opt/addins/sort.so", "&1 sort", "AddIn0"},
      {8, "/opt/addins/plot", "&9 plot", "AddIn8"},
      {9, "/opt/addins/tenth.so", "&A tenth", "AddIn9"},
      {10, "/opt/addins/eleventh.sh", "&B eleventh", "AddIn10"},
      // Four characters go from the first ".", whatever follows them.
      {1, "/opt/add.ins/my.tool.so", "&2 myl.so", "AddIn1"},
  };
  for (const auto& c : cases) {
    const ModuleEntry e = MakeModuleEntry(c.position, c.path);
    EXPECT_EQ(e.caption, c.caption) << c.path;
    EXPECT_EQ(e.name, c.name) << c.path;
  }
  EXPECT_EQ(ModuleAddedMessage("/opt/addins/sort.so"),
            "sort added to Tools.  Select Tools to run.");
}

TEST(AddInModules, AddKeepsOrderAndRefusesTheSameFileTwice) {
  fwtest::TempDir dir;
  const std::string a = (dir / "a.so").string(), b = (dir / "b").string();
  // Only a.so is created; b is still accepted below, so adding does not depend on the file being
  // there.
  fwtest::writeFile(dir / "a.so", "x");
  HistoryList list;
  EXPECT_TRUE(AddModule(list, a));
  EXPECT_TRUE(AddModule(list, b));
  EXPECT_FALSE(AddModule(list, a));
  EXPECT_FALSE(AddModule(list, (dir / "." / "a.so").string()));  // the same file, spelt otherwise
  EXPECT_FALSE(AddModule(list, ""));
  EXPECT_EQ(list, (HistoryList{a, b}));
}

TEST(AddInModules, RemoveAndDropMissing) {
  HistoryList list{"/m/one.so", "/m/two.so", "/m/three.so"};
  // Both positions refer to the list as it was before the call. Were 0 removed first and 2 then
  // applied to the shortened list, three.so would stay.
  RemoveModules(list, {0, 2});
  EXPECT_EQ(list, (HistoryList{"/m/two.so"}));
  // Positions outside the list, negative ones included, are ignored.
  RemoveModules(list, {5, -1});
  EXPECT_EQ(list, (HistoryList{"/m/two.so"}));

  HistoryList more{"/m/one.so", "/m/gone.so", "/m/two", "/m/gone2"};
  const std::set<std::string> present{"/m/one.so", "/m/two"};
  // The caller's predicate decides what exists, so these paths need no real files. The result
  // tells whether anything was dropped, hence false on the second pass over the same list.
  EXPECT_TRUE(DropMissingModules(more, [&](const std::string& p) { return present.count(p) > 0; }));
  EXPECT_EQ(more, (HistoryList{"/m/one.so", "/m/two"}));
  EXPECT_FALSE(
      DropMissingModules(more, [&](const std::string& p) { return present.count(p) > 0; }));
}

TEST(AddInModules, BrowseFolderAndDescriptionFile) {
  // An empty list falls back to a folder under the program's own; otherwise the last module's
  // folder is used, not the first's.
  EXPECT_EQ(ModuleBrowseFolder({}, "/usr/lib/fenwix/"), "/usr/lib/fenwix/Add-In Modules");
  EXPECT_EQ(ModuleBrowseFolder({"/a/one.so", "/b/c/two.so"}, "/usr/lib/fenwix/"), "/b/c");
  EXPECT_EQ(ModuleDescriptionFile("/opt/addins/Sort.so"), "/opt/addins/Sort.txt");
  // The extension is looked for in the file name alone: a dot in the folder is left as it is, and
  // a name without an extension gains ".txt".
  EXPECT_EQ(ModuleDescriptionFile("/opt/add.ins/Sort.so"), "/opt/add.ins/Sort.txt");
  EXPECT_EQ(ModuleDescriptionFile("/opt/add.ins/plot"), "/opt/add.ins/plot.txt");
}

}  // namespace
