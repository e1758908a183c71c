// What the matrix and text windows need of the main window that holds them: their kind's
// record, the seams, the font and pane preferences, the unsaved-work guards, and the
// notice that a window has closed (the main window keeps which window shows which kind).
#pragma once

#include "fenwix/kit/child_params.h"
#include "fenwix/kit/seams.h"
#include "fenwix/model/settings_file.h"

class QMdiSubWindow;
class QWidget;

namespace fw::gui {

class ChildWindowHost {
 public:
  virtual ~ChildWindowHost() = default;
  virtual Services& Seams() = 0;
  virtual TChildParams& Record(ChildKind kind) = 0;
  // The record a window being placed takes (the window the host is opening).
  virtual TChildParams& CurrentRecord() = 0;
  // The window that shows `kind` now; null while none does.
  virtual QMdiSubWindow* Window(ChildKind kind) const = 0;
  // `window` has closed: the kind has no window and its record keeps the folder only.
  virtual void WindowClosed(ChildKind kind) = 0;
  virtual const model::SettingsFile& Preferences() const = 0;
  virtual bool ModifiedOK(ChildKind kind) = 0;
  virtual bool EditedOK(ChildKind kind) = 0;
  virtual void UpdatePanels() = 0;
  virtual void UpdateMenus() = 0;
  // A key or mouse button came up in a window: the Edit menu follows its selection.
  virtual void EditClick() = 0;
  // The object the windows' deferred work runs on (it outlives them).
  virtual QWidget* HostWidget() = 0;
};

}  // namespace fw::gui
