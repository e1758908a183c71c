// The table of each engine's files: a line for every engine of the list, each report
// companion among the files its engine writes, and the NMS configuration files counted
// for the axes an NMS run writes.
#include "fenwix/formats/engine_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fenwix/workfiles.h"

namespace {

bool has(const std::vector<std::string>& v, const std::string& n) {
  return std::find(v.begin(), v.end(), n) != v.end();
}

TEST(EngineFiles, EveryEngineHasItsLineAndWritesItsCompanions) {
  std::vector<std::string> listed;
#define FW_ENGINE(engine, family, table, reader, output, memory, analysis) \
  listed.push_back(#engine);
#include "fenwix/formats/engines.def"
#undef FW_ENGINE
  for (const std::string& name : listed) EXPECT_NE(fw::engineFiles(name), nullptr) << name;
  ASSERT_NE(fw::engineFiles(""), nullptr) << "the add-in's line";
  EXPECT_EQ(fw::allEngineFiles().size(), listed.size() + 1);
  EXPECT_EQ(fw::engineFiles("NOSUCH"), nullptr);
  for (const fw::EngineFiles& e : fw::allEngineFiles()) {
    for (const std::string& c : e.companions) EXPECT_TRUE(has(e.writes, c)) << e.name << " " << c;
    // A scratch file is one the engine writes, and never goes with a report.
    for (const std::string& f : e.scratch) {
      EXPECT_TRUE(has(e.writes, f)) << e.name << " " << f;
      EXPECT_FALSE(has(fw::allReportCompanions(), f)) << e.name << " " << f;
    }
  }
  // NMS's saved data and ranked distances are scratch; its starting configuration goes with
  // its report, and the values a list import accepted stay with the matrix it made.
  for (const char* n : {fw::files::kMonteNms, fw::files::kDissim})
    EXPECT_TRUE(has(fw::allScratchFiles(), n)) << n;
  for (const char* n : {fw::files::kStartConfig, fw::files::kTempDat})
    EXPECT_FALSE(has(fw::allScratchFiles(), n)) << n;
  EXPECT_TRUE(has(fw::engineFiles("SCALER")->companions, fw::files::kStartConfig));
}

TEST(EngineFiles, TheFilesOfNmsAndNestednessAreAllCounted) {
  const fw::EngineFiles* nms = fw::engineFiles("SCALER");
  ASSERT_NE(nms, nullptr);
  for (const char* n : {"CONFIG1.GPH", "CONFIG6.GPH", fw::files::kNmsLog, fw::files::kShepard,
                        fw::files::kTempStress, fw::files::kGraphRow, fw::files::kStress})
    EXPECT_TRUE(has(nms->companions, n)) << n;
  EXPECT_FALSE(has(nms->writes, "CONFIG7.GPH"));
  EXPECT_TRUE(has(nms->writes, fw::files::kStress));
  const fw::EngineFiles* nest = fw::engineFiles("NESTEDNESS");
  ASSERT_NE(nest, nullptr);
  for (const char* n : {fw::files::kNestRows, fw::files::kNestCols, fw::files::kSortedMatrix})
    EXPECT_TRUE(has(nest->companions, n)) << n;
  // Each file once in the lists made from the table.
  for (const auto* list : {&fw::allReportCompanions(), &fw::allRunWrites()})
    for (const std::string& n : *list) EXPECT_EQ(std::count(list->begin(), list->end(), n), 1) << n;
  EXPECT_TRUE(has(fw::allRunWrites(), fw::files::kResult));
  // The stress file the runner copies for the scree plot goes with the NMS report.
  EXPECT_TRUE(has(fw::allReportCompanions(), fw::files::kStress));
  // The PCA reads the main matrix only, the CCA both.
  EXPECT_EQ(fw::engineFiles("PRINAX")->matrices, unsigned(fw::kReadsMain));
  EXPECT_EQ(fw::engineFiles("DIRGRAD")->matrices, unsigned(fw::kReadsMain | fw::kReadsSecond));
}

}  // namespace
