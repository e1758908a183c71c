// The program's help: HTML pages in the folder "help" of the program folder, shown in a
// help window. The file "contexts.txt" there maps each help context number that the
// windows and dialogs send to its page (a file name, with "#anchor" for a place in it);
// a number without a page, or a folder without the pages, is said plainly in a message.
#pragma once

#include <QPointer>
#include <map>
#include <optional>
#include <string>

#include "fenwix/kit/seams.h"

class QTextBrowser;
class QWidget;

namespace fw::gui {

// The help folder's index: lines "<context> <page>[#anchor]  <what asks for it>"; blank
// lines and lines starting with "#" are ignored.
class HelpIndex {
 public:
  // Empty when the folder has no readable index.
  static HelpIndex Load(const std::string& folder);
  static HelpIndex Parse(const std::string& text);
  std::optional<std::string> PageOf(int context) const;
  const std::map<int, std::string>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }

 private:
  std::map<int, std::string> entries_;
};

// The help folder beside the running program: <program folder>/help/.
std::string ProgramHelpFolder();

inline constexpr const char* kHelpIndexFile = "contexts.txt";
inline constexpr const char* kHowToUsePage = "howto.html";

class BrowserHelpService final : public HelpService {
 public:
  BrowserHelpService(std::string folder, MessageService& messages);
  ~BrowserHelpService() override;
  void ShowContext(int context) override;
  void HowToUse() override;
  void Quit() override;
  // The help window and its browser while it exists (for tests); null otherwise.
  QWidget* Window() const { return window_.data(); }
  QTextBrowser* Browser() const;

 private:
  const HelpIndex& Index();
  bool Show(const std::string& page);  // "file.html" or "file.html#anchor"
  std::string folder_;
  MessageService& messages_;
  std::optional<HelpIndex> index_;
  QPointer<QWidget> window_;
  QPointer<QTextBrowser> browser_;
};

}  // namespace fw::gui
