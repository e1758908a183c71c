// Where each record of the options file lives in the settings record (internal to
// the settings, options-file and project code of the program core).
#pragma once

#include "fenwix/model/settings.h"

namespace fw::model {

// Exactly one pointer is set: a choice, a short text, a long text, a seed pair or
// the nine cut levels.
struct SettingsSlot {
  std::uint16_t* choice;
  ShortText* shortText;
  std::string* longText;
  TRandomNumberOptions* seeds;
  CutLevelArray* cutLevels;
};

// record: 1..227
SettingsSlot SlotOf(AnalysisOptions& options, int record);

}  // namespace fw::model
