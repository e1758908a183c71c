// The animation viewer dialog.
#include "fenwix/animation/animation_viewer.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "fenwix/animation/animated_image.h"
#include "fenwix/imaging/errors.h"

namespace fw::gui {

// Builds the window but does not read the file; the first showEvent does that, where a failure can
// be shown to the user.
AnimationViewerForm::AnimationViewerForm(const QString& gifFile, QColor background,
                                         const Services& services, bool showBackgroundButton,
                                         QWidget* parent, ClipboardService* clipboard)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      file_(gifFile),
      background_(background),
      services_(services) {
  setObjectName("AnimationViewerForm");
  setWindowTitle("Animation Viewer");
  QFont f("Arial");
  f.setPixelSize(13);
  setFont(f);
  setAutoFillBackground(true);
  image_ = new AnimatedImage(this);
  image_->setObjectName("AnimatedImage");
  image_->move(0, 0);
  // Must be on before LoadGif, which takes the window's size from this widget.
  image_->setAutoSize(true);
  image_->player().backgroundColor = img::kWhite;
  // The widget keeps a plain pointer, so a clipboard passed in must outlive the viewer.
  image_->setClipboard(clipboard ? clipboard : &DesktopClipboard());
  button_ = new QPushButton("Background Color", this);
  button_->setObjectName("BackgroundColorButton");
  button_->setGeometry(0, 0, 117, 25);
  button_->setVisible(showBackgroundButton);
  connect(button_, &QPushButton::clicked, this, [this] { BackgroundColorButtonClick(); });
  applyBackground();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busyCursor_ = true;
  QApplication::processEvents();
}

AnimationViewerForm::~AnimationViewerForm() {
  if (busyCursor_) QApplication::restoreOverrideCursor();
}

// The picture widget reads this palette entry from its parent when the player needs a background,
// so the colour set here also shows through transparent pixels.
void AnimationViewerForm::applyBackground() {
  QPalette p = palette();
  p.setColor(QPalette::Window, background_);
  setPalette(p);
}

// If loading throws, the lines after it are skipped: loaded_ stays false, and the title and size
// stay as they were.
void AnimationViewerForm::LoadGif() {
  image_->loadFromFile(file_);
  loaded_ = true;
  setWindowTitle("Animation Viewer - " + QFileInfo(file_).fileName());
  setFixedSize(image_->width(), image_->height());
  // The button shares the top left corner with the picture and must stay above it; a 24 x 16
  // animation is smaller than the 117 x 25 button.
  button_->raise();
}

void AnimationViewerForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown more than once; only the first show loads, and a caller that has already
  // run LoadGif gets no second load.
  if (loaded_) return;
  try {
    LoadGif();
  } catch (const std::exception& e) {
    // Set on failure too, so a later show event does not read the bad file and report it again.
    loaded_ = true;
    if (services_.messages) services_.messages->Show(e.what(), MsgIcon::Error, MsgButtons::Ok);
    // Closing is left to the event loop, so the dialog is not rejected while it is still being
    // shown.
    QTimer::singleShot(0, this, &QDialog::reject);
  }
}

void AnimationViewerForm::BackgroundColorButtonClick() {
  QColorDialog dialog(background_, this);
  dialog.setObjectName("ColorDialog");
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Cancelling, or having no dialog service, leaves the colour and the running animation alone.
  if (!services_.dialogs || services_.dialogs->Run(dialog) != mrOk) return;
  background_ = dialog.currentColor();
  // The palette must change before the reload, because the next paint takes the background from
  // it. The new colour stays even if the reload fails.
  applyBackground();
  // Loaded again, the player takes what lies under it afresh.
  try {
    image_->loadFromFile(file_);
  } catch (const std::exception& e) {
    if (services_.messages) services_.messages->Show(e.what(), MsgIcon::Error, MsgButtons::Ok);
  }
}

}  // namespace fw::gui
