// A scripted program for the result windows' tests: the graph windows' fake services,
// the preference records, one data file per history kind with its history, and a copy
// that can be made to fail.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fenwix/results_gui/result_window.h"
#include "graph_window_fixture.h"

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

// Whether a picture has any pixel other than `background` within r (picture pixels).
inline bool InkIn(const QImage& image, const graph::Rect& r, QColor background = Qt::white) {
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
      if (image.pixelColor(x, y) != background) return true;
  return false;
}

}  // namespace
}  // namespace fw::results_gui
