// Scripted seams for the dialog tests and the one QApplication of the test binary.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDialog>

#include "fenwix/kit/seams.h"

namespace fwdlg {

QApplication& App();

struct FakeMessages final : fw::gui::MessageService {
  std::vector<QString> shown;
  std::vector<fw::gui::MsgIcon> icons;
  int Show(const QString& text, fw::gui::MsgIcon icon, fw::gui::MsgButtons, int) override {
    shown.push_back(text);
    icons.push_back(icon);
    return fw::gui::mrOk;
  }
};

struct FakeHelp final : fw::gui::HelpService {
  std::vector<int> contexts;
  void ShowContext(int context) override { contexts.push_back(context); }
  void HowToUse() override {}
};

// Runs each dialog through the next scripted step; with none left it answers Cancel.
struct FakeDialogs final : fw::gui::DialogFactory {
  std::deque<std::function<int(QDialog&)>> script;
  std::vector<QString> shown;  // object names, in order
  std::vector<QString> titles;
  int Run(QDialog& dialog) override;
};

// Presses OK (as a click) and returns what the dialog's modal result became.
int PressOk(QDialog& dialog);

}  // namespace fwdlg
