/*
 * Records the 3-D graph turning as an animated GIF and offers to play it. The window's command
 * asks for a file name, runs the recorder dialog on the window's saved options, and calls its
 * recording method only after OK, because accepting is what copies the controls into those
 * options. Recording then sets the view's angles frame by frame, captures each picture and writes
 * the list as one file. A small abort window and the recording loop share one flag, which moves
 * from recording to aborted, or to written and then to view. The command opens the viewer only on
 * that last state.
 */
#include "fenwix/view3d/animation_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "fenwix/animation/animation_viewer.h"
#include "fenwix/animation/qt_picture.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/imaging/animlist.h"
#include "fenwix/imaging/errors.h"
#include "fenwix/imaging/palette.h"
#include "fenwix/model/paths.h"
#include "fenwix/results_gui/preferences_kit.h"
#include "fenwix/view3d/ordination3d_form.h"
#include "named_radios.h"

namespace fw::view3d {

namespace {

constexpr int kHelp = 34, kSaveGifHelp = 5567;

// Restores the view's angles and knob panel and draws it, however the recording ends.
struct ViewRestorer {
  TOrdination3DForm& window;
  // Held by value: Record changes the window's angles right after making this, and a reference
  // would only give the changed ones back.
  Camera start;
  // Runs when Record's inner block ends, by a normal end, an abort or an exception.
  // UpdateKnobPanel settles the knob panel that Record hid, and the angles are put back before the
  // repaint so that the window shows them.
  ~ViewRestorer() {
    window.View().xAngle = start.xAngle;
    window.View().yAngle = start.yAngle;
    window.UpdateKnobPanel();
    window.PaintOrResize();
  }
};

// The compass of the starting angles: a cross of two sunken bevels with the angles at
// their ends, 90 above, 180 to the left, -90 below and 0 to the right.
QWidget* StartingPositionCross(QWidget* parent) {
  // The bevels stop short of the labels: with a side of 96 the horizontal one starts at x 26 and
  // is 96 - 52 = 44 long, and the vertical one starts at y 16 and is 96 - 32 = 64 long. Both are 3
  // pixels thick around the middle, 48, and so cover 47 to 49.
  constexpr int kSide = 96, kLabelW = 26, kLabelH = 16;
  auto* cross = new QWidget(parent);
  cross->setObjectName(QStringLiteral("StartingPositionCross"));
  cross->setFixedSize(kSide, kSide);
  const int mid = kSide / 2;
  auto bevel = [cross](QFrame::Shape shape, const QRect& r, const char* name) {
    auto* f = new QFrame(cross);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(r);
  };
  bevel(QFrame::HLine, QRect(kLabelW, mid - 1, kSide - 2 * kLabelW, 3), "HorizontalBevel");
  bevel(QFrame::VLine, QRect(mid - 1, kLabelH, 3, kSide - 2 * kLabelH), "VerticalBevel");
  auto label = [cross](const char* text, const QRect& r) {
    auto* l = new QLabel(QString::fromLatin1(text), cross);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(r);
  };
  label("90", QRect(mid - kLabelW / 2, 0, kLabelW, kLabelH));
  label("180", QRect(0, mid - kLabelH / 2, kLabelW, kLabelH));
  label("-90", QRect(mid - kLabelW / 2, kSide - kLabelH, kLabelW, kLabelH));
  label("0", QRect(kSide - kLabelW, mid - kLabelH / 2, kLabelW, kLabelH));
  return cross;
}

}  // namespace

// The flag is kept by reference, so it has to outlive this window. Record passes its form's own
// member and destroys the window before it returns.
TAbortForm::TAbortForm(int& abortFlag, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), flag_(abortFlag) {
  setObjectName(QStringLiteral("AbortForm"));
  setWindowTitle(QStringLiteral("Animated Gif"));
  setFixedSize(188, 39);
  // Replaces the Popup type given to the base class. Qt closes a popup on a click outside it, and
  // closeEvent would count that as an abort.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Recording"), this));
  auto* abort = new QPushButton(QStringLiteral("Abort"), this);
  abort->setObjectName(QStringLiteral("Button2"));
  layout->addWidget(abort);
  connect(abort, &QPushButton::clicked, this, [this] { close(); });
}

// Only a running recording can become aborted. Once the flag says kWritten, a late close leaves it
// alone and the finished file still counts.
void TAbortForm::closeEvent(QCloseEvent* e) {
  if (flag_ == kRecording) flag_ = kAborted;
  QDialog::closeEvent(e);
}

// Esc reaches a dialog as reject(), which by itself hides it without a close event. Passing it on
// to close() lets closeEvent set the flag, as the Abort button does.
void TAbortForm::reject() { close(); }

TAnimationForm::TAnimationForm(TOrdination3DForm& window, model::TAnimatedGifOptions& options,
                               QWidget* parent)
    : QDialog(parent), window_(window), options_(options) {
  setObjectName(QStringLiteral("TAnimationForm"));
  setWindowTitle(QStringLiteral("Animated GIF Recorder"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  setFont(font);
  // Comes before the angles are read, so startX_ and startY_ hold what the view has after this
  // call.
  window_.SetContinuous(false, false);
  startX_ = window_.View().xAngle;
  startY_ = window_.View().yAngle;

  auto* grid = new QGridLayout(this);
  auto* start = new QGroupBox(QStringLiteral("Starting Position"), this);
  start->setObjectName(QStringLiteral("StartingPostionGroupBox"));
  auto* sl = new QGridLayout(start);
  // The boxes are named after the view's angles and labelled by the movement: yAngle is shown as
  // horizontal degrees, xAngle as vertical degrees.
  YRotationSpinEdit = new QSpinBox(start);
  XRotationSpinEdit = new QSpinBox(start);
  YRotationSpinEdit->setObjectName(QStringLiteral("YRotationSpinEdit"));
  XRotationSpinEdit->setObjectName(QStringLiteral("XRotationSpinEdit"));
  for (QSpinBox* s : {YRotationSpinEdit, XRotationSpinEdit}) {
    // QSpinBox clamps what it is given, so a view angle of 370 would appear, and be recorded, as
    // 360.
    s->setRange(-360, 360);
    s->setSingleStep(5);
  }
  sl->addWidget(new QLabel(QStringLiteral("Horizontal degrees:"), start), 0, 0);
  sl->addWidget(YRotationSpinEdit, 0, 1);
  sl->addWidget(new QLabel(QStringLiteral("Vertical degrees:"), start), 1, 0);
  sl->addWidget(XRotationSpinEdit, 1, 1);
  sl->addWidget(StartingPositionCross(start), 0, 2, 2, 1);
  grid->addWidget(start, 0, 0);
  // The order of the items carries meaning: DirectionRadioGroupClick takes id 0 as horizontal, 1
  // as vertical and 2 as both, and the id is what done() stores.
  DirectionRadioGroup = Radios(this, grid, 0, 1, "DirectionRadioGroup", "Rotate",
                               {"Horizontally", "Vertically", "Both"});
  auto* sense = new QGroupBox(QStringLiteral("Rotation Direction"), this);
  sense->setObjectName(QStringLiteral("RotationDirectionGroupBox"));
  auto* senseGrid = new QGridLayout(sense);
  HorizontalRadioGroup =
      Radios(sense, senseGrid, 0, 0, "HorizontalRadioGroup", "Horizontally", {"Left", "Right"});
  VerticalRadioGroup =
      Radios(sense, senseGrid, 0, 1, "VerticalRadioGroup", "Vertically", {"Up", "Down"});
  grid->addWidget(sense, 1, 0);
  StepsRadioGroup =
      Radios(this, grid, 1, 1, "StepsRadioGroup", "Rotation Steps",
             {"18 (smallest file)", "24", "36 (recommended)", "72", "360 (huge file)"});
  // This choice leaves the frames' pixel size alone. Record reads it only to pick the dithering:
  // none for id 0, Floyd-Steinberg for any other.
  ResolutionRadioGroup =
      Radios(this, grid, 2, 1, "ResolutionRadioGroup", "Resolution", {"Low", "High"});
  auto* display = new QGroupBox(QStringLiteral("Frame Display Time"), this);
  display->setObjectName(QStringLiteral("AnimationDisplayGroupBox"));
  auto* dl = new QGridLayout(display);
  FrameDisplayTimeSpinEdit = new QSpinBox(display);
  FrameDisplayTimeSpinEdit->setObjectName(QStringLiteral("FrameDisplayTimeSpinEdit"));
  // Hundredths of a second, from 0.01 to 327.67 seconds. A stored time outside the range is
  // clamped when Load sets it, and OK then saves the clamped value.
  FrameDisplayTimeSpinEdit->setRange(1, 32767);
  FrameDisplayTimeSpinEdit->setSingleStep(10);
  FrameDisplayLabel = new QLabel(display);
  FrameDisplayLabel->setObjectName(QStringLiteral("FrameDisplayLabel"));
  dl->addWidget(new QLabel(QStringLiteral("1/100th seconds:"), display), 0, 0);
  dl->addWidget(FrameDisplayTimeSpinEdit, 0, 1);
  dl->addWidget(FrameDisplayLabel, 1, 0, 1, 2);
  grid->addWidget(display, 2, 0);
  auto* checks = new QVBoxLayout;
  ContinuousLoopCheckBox = new QCheckBox(QStringLiteral("Continuous Loop"), this);
  TransparentBackgroundCheckBox = new QCheckBox(QStringLiteral("Transparent background"), this);
  SaveBWhiteCheckBox = new QCheckBox(QStringLiteral("Save in black and white"), this);
  ContinuousLoopCheckBox->setObjectName(QStringLiteral("ContinuousLoopCheckBox"));
  TransparentBackgroundCheckBox->setObjectName(QStringLiteral("TransparentBackgroundCheckBox"));
  SaveBWhiteCheckBox->setObjectName(QStringLiteral("SaveBWhiteCheckBox"));
  for (QCheckBox* c : {ContinuousLoopCheckBox, TransparentBackgroundCheckBox, SaveBWhiteCheckBox})
    checks->addWidget(c);
  grid->addLayout(checks, 3, 0);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("Button1"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("Button2"));
  QPushButton* defaults =
      buttons->addButton(QStringLiteral("Defaults"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("DefaultsButton"));
  QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("Button3"));
  // accept() and reject() both end in done(), the one place that decides whether the controls are
  // stored.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(defaults, &QPushButton::clicked, this, [this] { DefaultsButtonClick(); });
  connect(help, &QPushButton::clicked, this, [this] { window_.Host().ShowHelp(kHelp); });
  grid->addWidget(buttons, 3, 1);
  connect(DirectionRadioGroup, &QButtonGroup::idClicked, this,
          [this] { DirectionRadioGroupClick(); });
  connect(FrameDisplayTimeSpinEdit, &QSpinBox::valueChanged, this,
          [this] { FrameDisplayTimeSpinEditChange(); });

  // The starting angles come from the window, not from the saved options, so Load does not touch
  // them and they are set here separately.
  XRotationSpinEdit->setValue(startX_);
  YRotationSpinEdit->setValue(startY_);
  Load(options_);
}

// Fills the controls only. options_ keeps its old values until done() accepts, so Cancel also
// drops what the Defaults button loaded.
void TAnimationForm::Load(const model::TAnimatedGifOptions& o) {
  results_gui::ChooseRadio(DirectionRadioGroup, o.Direction);
  results_gui::ChooseRadio(HorizontalRadioGroup, o.Horizontal);
  results_gui::ChooseRadio(VerticalRadioGroup, o.Vertical);
  results_gui::ChooseRadio(StepsRadioGroup, o.Steps);
  results_gui::ChooseRadio(ResolutionRadioGroup, o.Resolution);
  FrameDisplayTimeSpinEdit->setValue(o.DisplayTime);
  ContinuousLoopCheckBox->setChecked(o.Continuous);
  TransparentBackgroundCheckBox->setChecked(o.Transparent);
  SaveBWhiteCheckBox->setChecked(o.SaveBW);
  // Both handlers are called by hand because the signals cannot be relied on here: idClicked
  // answers to clicks, not to a button checked by the program, and valueChanged stays silent when
  // the value is the same. A DisplayTime of 1 equals the box's initial minimum and would leave the
  // seconds label empty.
  DirectionRadioGroupClick();
  FrameDisplayTimeSpinEditChange();
}

// Direction 2 leaves both groups enabled, while 0 greys out the vertical one and 1 the horizontal
// one. A greyed group keeps its choice, and done() still stores it.
void TAnimationForm::DirectionRadioGroupClick() {
  const int d = DirectionRadioGroup->checkedId();
  for (QAbstractButton* b : HorizontalRadioGroup->buttons()) b->setEnabled(d == 0 || d == 2);
  for (QAbstractButton* b : VerticalRadioGroup->buttons()) b->setEnabled(d == 1 || d == 2);
}

// Turns hundredths into seconds with no needless zeros, in the locale's own decimal mark: 150
// shows as 1.5 seconds, 10 as 0.1.
void TAnimationForm::FrameDisplayTimeSpinEditChange() {
  FrameDisplayLabel->setText(QLocale().toString(FrameDisplayTimeSpinEdit->value() / 100.0, 'g',
                                                QLocale::FloatingPointShortest) +
                             QStringLiteral(" seconds"));
}

void TAnimationForm::DefaultsButtonClick() {
  model::TAnimatedGifOptions d = model::DefaultAnimatedGifOptions;
  d.SaveBW = SaveBWhiteCheckBox->isChecked();  // left as it is
  Load(d);
  // The options hold no starting angles, so their defaults are those of a newly made Camera.
  XRotationSpinEdit->setValue(Camera{}.xAngle);
  YRotationSpinEdit->setValue(Camera{}.yAngle);
}

void TAnimationForm::done(int result) {
  if (result != QDialog::Accepted) {
    QDialog::done(result);
    return;
  }
  // checkedId() is -1 when no button is checked. Cast directly, that would be stored as 65535, so
  // it is raised to 0, the first choice.
  auto id = [](QButtonGroup* g) { return static_cast<std::uint16_t>(std::max(0, g->checkedId())); };
  options_.Direction = id(DirectionRadioGroup);
  options_.Horizontal = id(HorizontalRadioGroup);
  options_.Vertical = id(VerticalRadioGroup);
  options_.Steps = id(StepsRadioGroup);
  options_.Resolution = id(ResolutionRadioGroup);
  options_.DisplayTime = FrameDisplayTimeSpinEdit->value();
  options_.Continuous = ContinuousLoopCheckBox->isChecked();
  options_.Transparent = TransparentBackgroundCheckBox->isChecked();
  options_.SaveBW = SaveBWhiteCheckBox->isChecked();
  QDialog::done(QDialog::Accepted);
}

// The frames at the recording's angles, each quantized from its own colours, written as
// one GIF; false when writing failed (the error shown, no viewer offered).
bool TAnimationForm::Record() {
  bool ok = true;
  {
    // Declared first in the block and so destroyed last. The window has its own angles again
    // before the question about viewing is asked.
    ViewRestorer restore{window_, window_.View()};
    window_.View().xAngle = startX_;
    window_.View().yAngle = startY_;
    window_.KnobPanel()->hide();
    RecordingChoice choice;
    choice.direction = options_.Direction;
    choice.horizontal = options_.Horizontal;
    choice.vertical = options_.Vertical;
    choice.steps = options_.Steps;
    // The starting angles are read from the spin boxes, as done() does not store them. The dialog
    // object must therefore still exist after it has closed.
    choice.startX = XRotationSpinEdit->value();
    choice.startY = YRotationSpinEdit->value();
    const std::vector<FrameAngles> angles = RecordingAngles(choice);

    // The recorder has closed; the small abort window is modal while the frames are made,
    // so it alone takes the clicks and Esc and the user starts no other command meanwhile.
    auto abortForm = std::make_unique<TAbortForm>(abortFlag_, &window_);
    abortForm->setWindowModality(Qt::ApplicationModal);
    abortForm->move(window_.mapToGlobal(QPoint(0, 0)));
    abortForm->show();
    abortForm->raise();
    abortForm->activateWindow();
    img::AnimatedImageList list;
    const QSize size = window_.SurfaceSize();
    list.width = size.width();
    list.height = size.height();
    const Color bg = window_.CurrentScene().clearColour;
    // Disposal 3 is GIF's restore to previous. Each frame is a whole picture, and without it the
    // preceding frame would show through the transparent pixels. Opaque frames cover each other
    // and need no disposal.
    const std::uint8_t disposal = options_.Transparent ? 3 : 0;
    abortFlag_ = kRecording;
    try {
      for (std::size_t f = 0; f < angles.size(); ++f) {
        // Called ahead of the flag test, so an abort raised by the hook stops the recording before
        // that same frame is drawn.
        if (beforeFrame) beforeFrame(static_cast<int>(f));
        // The loop keeps the GUI thread busy, so a click on Abort is delivered only here. Without
        // this call the flag could not change until all frames were done.
        QApplication::processEvents();
        // An abort is not a failure: ok stays true and the save below is skipped, so no file is
        // written and the command stops at its own test of the flag.
        if (abortFlag_ == kAborted) break;
        window_.View().xAngle = angles[f].x;
        window_.View().yAngle = angles[f].y;
        window_.PaintOrResize();
        QImage capture = window_.Composed();
        // Goes to the same handler as a failed write, so one missing picture gives up the whole
        // recording instead of leaving a gap.
        if (capture.isNull()) throw img::ImagingError("The 3D graph could not be drawn.");
        if (options_.SaveBW) capture = BlackAndWhitePicture(capture, bg);
        const img::Dib full = gui::DibFromImage(capture);
        // The scene's exact colours (background, texts, lines) keep their own entries,
        // so a transparent background is one index and black stays black.
        const img::QuantizedPalette palette(full, 256, img::kKeptExactColours);
        auto frame = std::make_unique<img::Dib>(img::Dib::converted(
            full, img::PixelFormat::Bit8, &palette,
            options_.Resolution == 0 ? img::DitherKind::None : img::DitherKind::FloydSteinberg));
        if (options_.Transparent) {
          frame->setTransparent(true);
          frame->setTransparentColor(img::rgbColour(bg.r, bg.g, bg.b));
        }
        img::GifFrameInfo info;
        info.disposal = disposal;
        // From hundredths of a second to milliseconds: a DisplayTime of 10 becomes a delay of 100.
        info.delay = options_.DisplayTime * 10;
        list.insertFrame(static_cast<int>(f), std::move(frame), info, "");
      }
      if (abortFlag_ != kAborted) {
        // A loop count of 0 is the usual GIF value for repeating without end.
        list.setLoopCount(options_.Continuous ? 0 : 1);
        list.saveToFile(options_.GIFFileName);
        abortForm->move(-1000, abortForm->y());
        // Reached only if saveToFile did not throw, so the question below is never asked about a
        // file that failed.
        abortFlag_ = kWritten;
      }
    } catch (const std::exception& e) {
      // The flag still says kRecording here, so the question below is skipped as well.
      ok = false;
      window_.Host().ShowError(e.what());
    }
    list.clear();
    abortForm->hide();
    // The window is this form's Qt parent too. Deleting the form now takes it off the parent's
    // list of children, so it is destroyed once.
    abortForm.reset();
  }
  // kView is how a Yes reaches the command. After a No the flag stays at kWritten and the viewer
  // is not opened.
  if (abortFlag_ == kWritten &&
      window_.Host().Ask(
          graph::Question::InformationYesNo,
          options_.GIFFileName + " creation completed.\rDo you wish to view animation?"))
    abortFlag_ = kView;
  return ok;
}

// ---- The window's command -------------------------------------------------------------------

void TOrdination3DForm::SaveAnimatedGifAsClick() {
  if (busy_ || plot_ == PlotKind::None) return;
  graph::OptionFileRequest r;
  r.Title = "Save Animated GIF As";
  r.Filter = "GIF (*.gif)|*.gif";
  r.DefaultExt = "gif";
  // Suggests the last name without its extension, run1 for run1.gif, since DefaultExt is given
  // separately.
  if (!gif_->GIFFileName.empty()) {
    r.FileName = std::filesystem::path(gif_->GIFFileName).stem().string();
    r.Folder = model::FolderPart(gif_->GIFFileName);
  }
  r.HelpContext = kSaveGifHelp;
  const std::optional<std::string> file = graph::AskSaveFile(host_, r);
  if (!file) return;
  host_.SetDefaultPath(*file);
  // Set before the recorder is made, because Record writes to this name through the same options
  // object. It stays set after a Cancel and becomes the next suggestion.
  gif_->GIFFileName = *file;
  // Copied out of the recorder, which is destroyed with its block before the viewer opens.
  int flag = kRecording;
  {
    TAnimationForm recorder(*this, *gif_, this);
    if (host_.RunDialog(recorder) != QDialog::Accepted) return;
    if (!recorder.Record()) return;
    flag = recorder.AbortFlag();
  }
  if (flag != kView) return;
  // Red sits in the lowest byte, then green, then blue: 255 is pure red and 16711680 (255 << 16)
  // pure blue. The colour chosen in the viewer is packed in the same order below.
  const std::int32_t c = gif_->ViewerBackground;
  gui::AnimationViewerForm viewer(QString::fromStdString(gif_->GIFFileName),
                                  QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), services_,
                                  gif_->Transparent, this);
  try {
    // A file that cannot be loaded ends the command before the viewer runs, and ViewerBackground
    // keeps its old value.
    viewer.LoadGif();
  } catch (const std::exception& e) {
    host_.ShowError(e.what());
    return;
  }
  host_.RunDialog(viewer);
  const QColor b = viewer.backgroundColour();
  gif_->ViewerBackground = b.red() | (b.green() << 8) | (b.blue() << 16);
}

}  // namespace fw::view3d
