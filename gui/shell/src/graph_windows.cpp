// The hidden graph windows made at start.
#include "fenwix/gui/graph_windows.h"

namespace fw::gui {

GraphWindows CreateGraphWindows() {
  GraphWindows windows;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QString::fromLatin1(kGraphWindowSpecs[i].className));
    w->setWindowTitle(QString::fromLatin1(kGraphWindowSpecs[i].caption));
    w->resize(640, 480);
    w->hide();
    windows[i] = std::move(w);
  }
  return windows;
}

}  // namespace fw::gui
