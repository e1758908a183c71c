// The program as a result window sees it in the tests: the graph windows' scripted
// host, the preference records, one data file with its history, and file copies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/results_gui/result_window.h"
#include "graph_window_fixture.h"

namespace fw::results_gui {
namespace {

class FakeResultHost final : public ResultWindowHost {
 public:
  graph::FakeHost services;
  model::AllGraphOptions options;
  std::string file;
  std::vector<std::string> history;
  bool copyWorks = true;
  graph::GraphWindowHost& Services() override { return services; }
  model::AllGraphOptions& ResultOptions() override { return options; }
  std::string DataFile(int) const override { return file; }
  bool AskDataFile(int kind) override {
    const auto f = services.ChooseFile({});
    if (!f) return false;
    SetDataFile(kind, *f);
    return true;
  }
  void SetDataFile(int kind, const std::string& path) override {
    file = path;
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

}  // namespace
}  // namespace fw::results_gui
