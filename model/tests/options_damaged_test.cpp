// Damaged options files: random byte changes, cuts and stray line breaks in a complete
// file must never crash either reader. The engine reader either reads the file or
// fails with code 15 at an item it names; the program's reader always returns.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fenwix/engine/options.h"
#include "fenwix/model/optionsfile.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace {

TEST(OptionsDamaged, ReadersSurviveRandomDamage) {
  std::string clean;
  ASSERT_TRUE(fw::model::FormatOptionsFile(fw::model::AnalysisOptions{}, clean, '.'));
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  fwtest::TempDir dir;
  for (int round = 0; round < 200; ++round) {
    std::string text = clean;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0:
          text[at] = static_cast<char>(rng() % 256);
          break;
        case 1:
          text.resize(at);
          break;
        case 2:
          text.insert(at, rng() % 2 ? "\r\n" : "\n");
          break;
        default:
          text.erase(at, 1 + rng() % 40);
          break;
      }
    }
    fwtest::writeFile(dir / fw::files::kOptions, text);
    fw::eng::Options opt;
    fw::eng::EngineError err;
    const int code = fw::eng::READOPT(opt, err, {}, dir.path());
    ASSERT_TRUE(code == 0 || code == 15) << "round " << round;
    if (code == 15) {
      ASSERT_TRUE(err.row >= 1 && err.row <= 228 && err.row != 135) << "round " << round;
    }

    fw::model::AnalysisOptions settings;
    EXPECT_LE(fw::model::ReadOptionsText(settings, text, '.'), text.size());
  }
}

}  // namespace
