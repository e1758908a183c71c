// Recent-file lists and Reopen entries: order, limits, identity of files, pruning.
#include "fenwix/model/history.h"

#include "fw_test.h"

namespace {

using namespace fw::model;

TEST(History, NewestFirstAndMovedNotDuplicated) {
  fwtest::TempDir dir;
  HistoryList h;
  for (const char* n : {"a.gph", "b.gph", "c.gph"}) AddToHistory(h, (dir / n).string(), 10);
  EXPECT_EQ(h.front(), (dir / "c.gph").string());
  AddToHistory(h, (dir / "c.gph").string(), 10);  // already on top: unchanged
  ASSERT_EQ(h.size(), 3u);
  AddToHistory(h, (dir / "a.gph").string(), 10);  // third entry moves to the top
  EXPECT_EQ(h, (HistoryList{(dir / "a.gph").string(), (dir / "c.gph").string(),
                            (dir / "b.gph").string()}));
  // The same file under another spelling of its path is the same entry.
  fwtest::writeFile(dir / "b.gph", "x");
  AddToHistory(h, (dir.path() / "." / "b.gph").string(), 10);
  EXPECT_EQ(h.size(), 3u);
  // Names that differ in letter case are different files on Linux.
  AddToHistory(h, (dir / "B.GPH").string(), 10);
  EXPECT_EQ(h.size(), 4u);
}

TEST(History, EleventhFileLeavesTenAfterRebuild) {
  HistoryList h;
  for (int i = 0; i < 11; ++i) AddToHistory(h, "/data/f" + std::to_string(i) + ".wk1", 10);
  EXPECT_EQ(h.size(), 11u);  // one more until the submenu is rebuilt
  PruneHistory(h, 10, [](const std::string&) { return true; });
  ASSERT_EQ(h.size(), 10u);
  EXPECT_EQ(h.front(), "/data/f10.wk1");
  EXPECT_EQ(h.back(), "/data/f1.wk1");  // the oldest is gone
}

TEST(History, PruneDropsMissingFilesAndKeepsAtLeastOne) {
  HistoryList h{"/x/keep1", "/x/gone", "/x/keep2", "/x/keep3"};
  PruneHistory(h, 0, [](const std::string& p) { return p != "/x/gone"; });
  EXPECT_EQ(h, (HistoryList{"/x/keep1"}));
}

TEST(History, ReopenEntries) {
  EXPECT_EQ(ReopenAccelerator(0), "1");
  EXPECT_EQ(ReopenAccelerator(8), "9");
  EXPECT_EQ(ReopenAccelerator(9), "A");
  EXPECT_EQ(ReopenAccelerator(10), "B");
  ReopenEntry e = MakeReopenEntry(9, "/data/sites.wk1", false);
  EXPECT_EQ(e.caption, "&A sites.wk1");
  EXPECT_EQ(e.name, "Reopen9");
  EXPECT_EQ(e.hint, "/data/sites.wk1");
  EXPECT_EQ(MakeReopenEntry(0, "/data/sites.wk1", true).caption, "&1 /data/sites.wk1");
  EXPECT_STREQ(ReopenSubmenuOf(1).caption, "&Second Matrix");
  EXPECT_STREQ(ReopenSubmenuOf(kProjectKind).name, "ProjectReopen");
  EXPECT_STREQ(ReopenSubmenuOf(9).name, "DistrbutionsReopen");
}

}  // namespace
