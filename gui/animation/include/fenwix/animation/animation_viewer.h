// The "Animation Viewer" dialog: plays a GIF file at its logical screen size on a window
// of the viewer's background colour; "Background Color" (shown for recordings with
// transparent frames) picks another colour through the dialog seam and plays the file
// again over it. Ctrl+C, or Copy in the picture's context menu, copies the frame on show
// to the clipboard as a bitmap. Esc closes. The caller keeps backgroundColour() as
// "Viewer Background".
#pragma once

#include <QColor>
#include <QDialog>

#include "fenwix/kit/clipboard.h"
#include "fenwix/kit/seams.h"

class QPushButton;

namespace fw::gui {

class AnimatedImage;

class AnimationViewerForm : public QDialog {
  Q_OBJECT
 public:
  // `clipboard`: where Copy puts the frame; the desktop's clipboard when none is given.
  AnimationViewerForm(const QString& gifFile, QColor background, const Services& services,
                      bool showBackgroundButton, QWidget* parent = nullptr,
                      ClipboardService* clipboard = nullptr);
  ~AnimationViewerForm() override;

  // Loads the file and sizes the window to it; the reader's errors pass to the caller.
  void LoadGif();
  QColor backgroundColour() const { return background_; }
  AnimatedImage* animatedImage() const { return image_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BackgroundColorButtonClick();
  void applyBackground();

  QString file_;
  QColor background_;
  Services services_;
  AnimatedImage* image_;
  QPushButton* button_;
  bool loaded_ = false;
  bool busyCursor_ = false;
};

}  // namespace fw::gui
