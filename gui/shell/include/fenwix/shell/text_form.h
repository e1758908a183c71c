// The text window: the graph Row and Col files share one window with two panes (Row in
// pane 1, Col in pane 2), the Result file has a window of its own with one pane. Texts
// are plain, unwrapped and scrollable both ways; only the Result pane can be edited.
#pragma once

#include <QMdiSubWindow>
#include <array>
#include <string>

#include "fenwix/kit/child_params.h"

class QPlainTextEdit;

namespace fw::gui {

class ChildWindowHost;

class TTextForm final : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TTextForm(ChildWindowHost& main);
  ~TTextForm() override;

  std::array<TChildParams*, 2> Panes{};
  std::array<std::string, 2> PaneFiles;
  bool Ready = false;
  QPlainTextEdit* RichEdit1 = nullptr;
  QPlainTextEdit* RichEdit2 = nullptr;

  void PositionWindow();
  void SetCaption();
  void SetFont();
  // Loads PaneFiles[pane] into its pane; false when the file cannot be read.
  bool SetupWindow(int pane);
  void FormResize();  // the layout of the panes
  bool ResultModified() const;

  bool FormCloseQuery();
  void FormClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ChildWindowHost& main_;
  QWidget* host_ = nullptr;
  bool closed_ = false;
};

}  // namespace fw::gui
