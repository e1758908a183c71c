// A scripted program for the result windows' tests: the graph windows' fake services,
// the preference records, one data file per history kind with its history, and a copy
// that can be made to fail.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "fenwix/graph/output_dialogs.h"
#include "fenwix/results_gui/result_window.h"
#include "graph_host_fake.h"

namespace fw::results_gui {
namespace {

class ScriptedResultHost final : public ResultWindowHost {
 public:
  graph::FakeHost services;
  model::AllGraphOptions options;
  std::map<int, std::string> files;
  std::vector<std::string> history;
  bool copyWorks = true;
  graph::GraphWindowHost& Services() override { return services; }
  model::AllGraphOptions& ResultOptions() override { return options; }
  std::string DataFile(int kind) const override {
    const auto i = files.find(kind);
    return i == files.end() ? std::string() : i->second;
  }
  bool AskDataFile(int kind) override {
    const auto f = services.ChooseFile({});
    if (!f) return false;
    SetDataFile(kind, *f);
    return true;
  }
  void SetDataFile(int kind, const std::string& path) override {
    files[kind] = path;
    AddToHistory(kind, path);
  }
  void AddToHistory(int, const std::string& path) override {
    history.insert(history.begin(), path);
  }
  bool CopyFile(const std::string& s, const std::string& t) override {
    if (!copyWorks) return false;
    std::filesystem::copy_file(s, t, std::filesystem::copy_options::overwrite_existing);
    return true;
  }
};

// Whether a command-line tool that a test may use is installed.
inline bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A mouse event on the paint box at p with the left button (held for moves).
inline void Mouse(QWidget* box, QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = {}) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, p, box->mapToGlobal(p), button, held, mods);
  QApplication::sendEvent(box, &e);
}

// Drags with the left button from `from` by `by`, in two moves.
inline void Drag(QWidget* box, QPoint from, QPoint by) {
  Mouse(box, QEvent::MouseButtonPress, from);
  Mouse(box, QEvent::MouseMove, from + by / 2);
  Mouse(box, QEvent::MouseMove, from + by);
  Mouse(box, QEvent::MouseButtonRelease, from + by);
}

inline QPoint Inside(const graph::Rect& r) { return {r.left + 2, r.top + 2}; }

// One item of a walk through a window's menus: the action's object name, what to set up
// before its menu opens, and whether choosing it did its work.
struct MenuStep {
  const char* item;
  std::function<bool()> done;
  std::function<void()> prepare = {};
};

// A record of a fake that one step added to exactly once: true then, and the record is
// emptied for the next step.
template <class Records>
std::function<bool()> Once(Records& records) {
  return [&records] {
    const bool once = records.size() == 1;
    records.clear();
    return once;
  };
}

// The step asked for help page `context`, once.
inline std::function<bool()> AskedHelp(graph::FakeHost& host, int context) {
  return [&host, context] {
    const bool asked = host.helpAsked == std::vector<int>{context};
    host.helpAsked.clear();
    return asked;
  };
}

// The clipboard emptied before a step, and whether the step put a picture there.
inline void ClearClipboard() { QGuiApplication::clipboard()->clear(); }
inline bool PictureCopied() { return !QGuiApplication::clipboard()->image().isNull(); }

// The dialogs a window shows, by type, each cancelled.
struct DialogLog {
  std::vector<std::string> shown;
  std::function<int(QDialog&)> Script() {
    return [this](QDialog& d) {
      shown.push_back(typeid(d).name());
      return int(QDialog::Rejected);
    };
  }
  // The step showed one dialog, of type T.
  template <class T>
  std::function<bool()> Took() {
    return [this] {
      const bool one = shown.size() == 1 && shown[0] == typeid(T).name();
      shown.clear();
      return one;
    };
  }
};

// A walk of a result window's menus: the frame's File and Edit items (the picture saved
// as `picture`, the printer, the clipboard), then the window's own items, then the Help
// items and closing.
inline std::vector<MenuStep> WithFrameSteps(graph::FakeHost& s, DialogLog& dialogs,
                                            TResultWindow& f, const std::string& picture,
                                            std::vector<MenuStep> own) {
  std::vector<MenuStep> steps = {
      {"SaveGraphAs",
       [&s, picture] { return Once(s.requests)() && std::filesystem::exists(picture); },
       [&s, picture] { s.answers = {picture}; }},
      {"SaveGraph", [picture] { return std::filesystem::exists(picture); },
       [picture] { std::filesystem::remove(picture); }},
      {"Resolution", dialogs.Took<graph::TResolutionForm>()},
      {"Print", Once(s.printDialogs)},
      {"PrintSetup", Once(s.printDialogs)},
      {"PageSetup", dialogs.Took<graph::TPageSetupForm>()},
      {"CopyAsMetafile", PictureCopied, ClearClipboard},
      {"CopyAsBitmap", PictureCopied, ClearClipboard}};
  for (MenuStep& step : own) steps.push_back(std::move(step));
  steps.push_back({"Contents1", AskedHelp(s, 1)});
  steps.push_back({"HowToUseHelp1", AskedHelp(s, 11003)});
  steps.push_back({"Exit1", [&f] { return !f.isVisible(); }});
  return steps;
}

// Walks the menus of a window's menu bar: every item shown is one of the steps, and each
// step's item, once its menu has opened, is enabled and does its work when chosen.
inline void WalkMenus(QMenuBar* bar, const std::vector<MenuStep>& steps) {
  std::map<std::string, std::pair<QMenu*, QAction*>> items;
  for (QAction* top : bar->actions()) {
    if (!top->menu() || !top->isVisible()) continue;
    for (QAction* a : top->menu()->actions())
      if (!a->isSeparator() && a->isVisible())
        items[a->objectName().toStdString()] = {top->menu(), a};
  }
  std::set<std::string> walked;
  for (const MenuStep& s : steps) walked.insert(s.item);
  for (const auto& item : items)
    EXPECT_TRUE(walked.count(item.first)) << "not walked: " << item.first;
  for (const MenuStep& s : steps) {
    SCOPED_TRACE(s.item);
    const auto it = items.find(s.item);
    ASSERT_NE(it, items.end());
    if (s.prepare) s.prepare();
    QMenu* menu = it->second.first;
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->isEnabled() && it->second.second->isEnabled());
    it->second.second->trigger();
    EXPECT_TRUE(s.done());
  }
}

// Whether a picture has any pixel other than `background` within r (picture pixels).
inline bool InkIn(const QImage& image, const graph::Rect& r, QColor background = Qt::white) {
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
      if (image.pixelColor(x, y) != background) return true;
  return false;
}

}  // namespace
}  // namespace fw::results_gui
