// A scripted program for the result windows' tests: the graph windows' fake services,
// the preference records, one data file per history kind with its history, and a copy
// that can be made to fail.
#pragma once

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

}  // namespace
}  // namespace fw::results_gui
