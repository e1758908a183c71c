// The Advisor menu's Wizard command: the advisor wizard window over the question file and
// the WIZARD module of the program folder, then, when the user chooses Run at a
// conclusion, the node's step codes one after the other, each an ordinary menu command
// started for the matrix its code names; the run stops at the first step that ran no
// engine or ended with an error file. Afterwards it offers to put the wizard's log
// WIZARD.LOG into the result file.
#pragma once

#include <span>
#include <string>

#include "fenwix/commands/modify_commands.h"
#include "fenwix/model/advisor.h"

namespace fw::model {
struct SettingsFile;
}

namespace fw::commands {

inline constexpr int kAdvisorHelpContext = 1503;

// What the advisor commands need beyond the Modify Data commands.
class AdvisorCommandHost : public ModifyCommandHost {
 public:
  virtual std::string ProgramFolder() const = 0;  // with trailing "/"
  // WizardNode, WizardStep and the wizard window's place.
  virtual model::SettingsFile& Preferences() = 0;
  virtual model::AdvisorState& Advisor() = 0;
  // `EngineRan`: set by the runner once an engine has returned.
  virtual bool EngineRan() const = 0;
  virtual void ClearEngineRan() = 0;
  // Advisor > Show Current Profile.
  virtual void ShowCurrentProfile() = 0;
  // The main window's file copy (false after telling the user), the Result window shown
  // from RESULT.TXT, its line count (-1 while it is closed), scrolling it down by lines.
  virtual bool CopyFile(const std::string& source, const std::string& target) = 0;
  virtual void OpenResultFile() = 0;
  virtual int ResultLineCount() const = 0;
  virtual void ScrollResult(int lines) = 0;
  virtual void UpdateMenus() = 0;
};

// The working folder's files that Advisor > Wizard writes or removes itself (its steps' runs
// write their own): a file of the user's that the disk takes for one of them refuses the
// wizard before it asks anything.
std::span<const char* const> WizardWrittenNames();

// Advisor > Wizard.
void WizardClick(AdvisorCommandHost& host);
// One step: the matrix from the code's hundreds into "ModifyOption", the second matrix
// asked for where the step reads it, then the command the code names; a code the table
// does not list does nothing.
void WizardTable(AdvisorCommandHost& host, int code);

}  // namespace fw::commands
