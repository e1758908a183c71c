// The text window: the graph Row and Col files share one window with two panes (Row in
// pane 1, Col in pane 2), the Result file has a window of its own with one pane. Texts
// are plain, unwrapped and scrollable both ways; only the Result pane can be edited.
#pragma once

#include <QMdiSubWindow>
#include <array>
#include <string>

#include "fenwix/kit/child_params.h"
#include "fenwix/model/kept_text.h"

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
  // The bytes of the file each pane shows, as it was loaded or last written from the pane.
  std::array<std::string, 2> PaneBytes;
  // How each pane shows its file's bytes.
  std::array<model::TextOrigin, 2> PaneOrigins{model::TextOrigin::Program,
                                               model::TextOrigin::Program};
  bool Ready = false;
  QPlainTextEdit* RichEdit1 = nullptr;
  QPlainTextEdit* RichEdit2 = nullptr;

  void PositionWindow();
  void SetCaption();
  void SetFont();
  // Loads PaneFiles[pane] into its pane, shown as `origin` says; false when the file cannot
  // be read.
  bool SetupWindow(int pane, model::TextOrigin origin);
  void FormResize();  // the layout of the panes
  bool ResultModified() const;
  // The file a save of the pane writes: the bytes it was loaded from when it was not
  // edited, else those bytes for every line still as it was read and the typed lines
  // converted (fenwix/model/kept_text.h).
  std::string SavedText(int pane) const;
  // `bytes`, the pane's SavedText, were written: the pane's text lies in them now.
  void Written(int pane, std::string bytes);
  // Empties the pane (its file closed).
  void ClearPane(int pane);

  bool FormCloseQuery();
  void FormClose();
  // The window's size and place kept in the records of its panes, where it is neither minimized
  // nor maximized.
  void KeepPlace();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ChildWindowHost& main_;
  QWidget* host_ = nullptr;
  bool closed_ = false;
};

}  // namespace fw::gui
