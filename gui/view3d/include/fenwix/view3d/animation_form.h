// "Animated GIF Recorder": the settings of a recording of the turning 3-D view (start
// angles, direction and sense, steps per turn, dithering, display time, loop, transparent
// background, black and white) and, on OK, the recording itself: each frame drawn at its
// angles, captured, quantized to 256 colours and collected, then written as one GIF by
// the imaging library. The small "Recording" window's Abort ends it without a file; the
// view's angles and knob panel come back as they were in every case.
#pragma once

#include <QDialog>
#include <functional>

#include "fenwix/model/settings_file.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;

namespace fw::view3d {

class TOrdination3DForm;

// The recorder's state: recording, aborted, the file written, the user wants to view it.
enum AbortState : int { kRecording = 0, kAborted = 1, kWritten = 2, kView = 3 };

// "Recording" with its "Abort" button; closing it for any reason aborts.
class TAbortForm final : public QDialog {
 public:
  TAbortForm(int& abortFlag, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  int& flag_;
};

class TAnimationForm final : public QDialog {
 public:
  TAnimationForm(TOrdination3DForm& window, model::TAnimatedGifOptions& options,
                 QWidget* parent = nullptr);

  int AbortFlag() const { return abortFlag_; }
  void DefaultsButtonClick();
  // OK stores the settings and closes the recorder; Cancel stores nothing.
  void done(int result) override;
  // After OK: the recording, with the small modal abort window on the screen; false when
  // the file could not be written (the error shown). Abort writes no file.
  bool Record();

  QSpinBox* YRotationSpinEdit = nullptr;
  QSpinBox* XRotationSpinEdit = nullptr;
  QButtonGroup* DirectionRadioGroup = nullptr;
  QButtonGroup* HorizontalRadioGroup = nullptr;
  QButtonGroup* VerticalRadioGroup = nullptr;
  QButtonGroup* StepsRadioGroup = nullptr;
  QButtonGroup* ResolutionRadioGroup = nullptr;
  QSpinBox* FrameDisplayTimeSpinEdit = nullptr;
  QLabel* FrameDisplayLabel = nullptr;
  QCheckBox* ContinuousLoopCheckBox = nullptr;
  QCheckBox* TransparentBackgroundCheckBox = nullptr;
  QCheckBox* SaveBWhiteCheckBox = nullptr;

  // Called before each frame is drawn, with its index (tests press Abort from here).
  std::function<void(int frame)> beforeFrame;

 private:
  void Load(const model::TAnimatedGifOptions& o);
  void DirectionRadioGroupClick();
  void FrameDisplayTimeSpinEditChange();

  TOrdination3DForm& window_;
  model::TAnimatedGifOptions& options_;
  int startX_ = 0, startY_ = 0;
  int abortFlag_ = kRecording;
};

}  // namespace fw::view3d
