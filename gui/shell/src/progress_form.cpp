// The progress window bound to the gauge library (see progress_form.h).
#include "fenwix/shell/progress_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "fenwix/meter_binding.h"
#include "fenwix/shell/program_end.h"

namespace fw::gui {

namespace {

// The window system's events are processed (the window repainted, its Cancel seen) at most this
// often while the run calls the gauge: a randomization test sends thousands of captions a
// second, and a repaint for each took a hundred times the engine's own time.
constexpr std::int64_t kPumpIntervalMs = 40;
constexpr int kPermille = 1000;
constexpr int kCaptionChars = 48;  // the captions the engines send fit on one line

int UpdateCallback(void* context, const char* text) {
  return static_cast<TProgressForm*>(context)->Update(text) ? 1 : 0;
}

int GaugeCallback(void* context, int permille) {
  return static_cast<TProgressForm*>(context)->Gauge(permille) ? 1 : 0;
}

}  // namespace

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ProgressDialog"));
  setWindowTitle(QStringLiteral("Progress"));
  setAttribute(Qt::WA_QuitOnClose, false);  // never keeps the program running
  // The window comes up by itself, while the user may be typing elsewhere: it never takes
  // the keyboard when it shows.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  // One width for every caption: a longer one wraps onto a second line instead of
  // widening the window while the engine runs.
  MessageLabel->setWordWrap(true);
  MessageLabel->setFixedWidth(
      std::max(320, MessageLabel->fontMetrics().horizontalAdvance(QString(kCaptionChars, 'x'))));
  layout->addWidget(MessageLabel);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, kPermille);
  ProgressBar->setTextVisible(false);
  layout->addWidget(ProgressBar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // Only a click (or Escape, asked of the window) stops a run: the button is never the
  // window's default nor holds the keyboard, so no Enter or space typed for another
  // program presses it.
  CancelButton->setAutoDefault(false);
  CancelButton->setDefault(false);
  CancelButton->setFocusPolicy(Qt::NoFocus);
  buttons->addWidget(CancelButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(CancelButton, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

void TProgressForm::Bind(const meter::GaugeLibrary& gauge) {
  const FwMeterWindow window{this, &UpdateCallback, &GaugeCallback};
  gauge.attach(&window);
}

void TProgressForm::Start() {
  // Whatever still stands of an earlier run goes: the run's first caption shows the window
  // afresh, with this run's Cancel.
  if (isVisible()) hide();
  wanted_ = false;
  cancelled_ = false;
  if (!running_) qApp->installEventFilter(this);
  running_ = true;
  textPending_ = barPending_ = false;
  ProgressBar->setValue(0);
  MessageLabel->clear();
  lastPass_.reset();
}

void TProgressForm::Finish() {
  ShowNewest();  // the run's last caption is what the window holds at its end
  if (running_) qApp->removeEventFilter(this);
  running_ = false;
  wanted_ = false;
  hide();
  // The window system's word that this window got the keyboard can come after a short run
  // has already hidden it; on that word the program would give the keyboard back to this
  // hidden window, and the main window's keys would do nothing until a click. Without its
  // native window that word is dropped, and the next caption makes a new one.
  destroy();
}

// A caption or bar position is kept until the next pass of the event loop, which shows the
// newest of each: the labels and the bar repaint only when they are shown.
bool TProgressForm::Update(const char* text) {
  if (!running_) return false;
  pendingText_ = QString::fromLatin1(text ? text : "");
  textPending_ = true;
  ShowWhileActive();
  ProcessPending();
  return Cancelled();
}

bool TProgressForm::Gauge(int permille) {
  if (!running_) return false;
  pendingBar_ = std::clamp(permille, 0, kPermille);
  barPending_ = true;
  ShowWhileActive();
  ProcessPending();
  return Cancelled();
}

bool TProgressForm::Cancelled() const { return cancelled_ || EndingWanted(); }

void TProgressForm::ShowNewest() {
  if (textPending_) {
    textPending_ = false;
    MessageLabel->setText(pendingText_);
    if (MessageLabel->heightForWidth(MessageLabel->width()) != MessageLabel->height()) adjustSize();
  }
  if (barPending_) {
    barPending_ = false;
    ProgressBar->setValue(pendingBar_);
  }
}

bool TProgressForm::ProgramActive() const {
  return ProgramActiveProbe ? ProgramActiveProbe()
                            : QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The window shows only while the program is the active application: the main window
// hides it when another application becomes active and shows it again on the way back,
// and nothing here brings it up over the other application meanwhile.
void TProgressForm::ShowWhileActive() {
  wanted_ = true;
  if (isVisible() || !ProgramActive()) return;
  show();
  raise();
}

void TProgressForm::ProgramActivated() {
  if (!running_ || !wanted_ || isVisible()) return;
  show();
  raise();
}

void TProgressForm::PutAway() {
  ShowNewest();
  wanted_ = false;
  hide();
  lastPass_.reset();  // the next caption brings the window back at once
}

std::int64_t TProgressForm::NowMs() const {
  if (ClockMs) return ClockMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The engine computes on the program's thread: its gauge calls are the only moments the
// program can repaint and see the Cancel button. The first call of a run (or after a
// message) passes at once; later ones once the interval has gone by since the last pass
// ended, so that a slow repaint does not make every call pass.
void TProgressForm::ProcessPending() {
  if (lastPass_ && NowMs() - *lastPass_ < kPumpIntervalMs) return;
  ShowNewest();
  QApplication::processEvents();
  lastPass_ = NowMs();
}

// The program takes no input during a run but this window's and that of a dialog the run
// shows itself (an error box). A modal window would do the same, but the window system
// gives a modal window the keyboard whenever it shows, and hands it back to the program's
// main window when it hides, even while the user is typing in another application.
bool TProgressForm::eventFilter(QObject* watched, QEvent* event) {
  if (!running_ || !watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
      break;
    default:
      return false;
  }
  const QWidget* window = static_cast<QWidget*>(watched)->window();
  if (window == this || window->isModal() || window->windowType() == Qt::Popup ||
      window->windowType() == Qt::ToolTip)
    return false;
  // A key for the program's menus or shortcuts is taken here, before they see it.
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  return true;
}

void TProgressForm::reject() {
  if (running_)
    cancelled_ = true;
  else
    QDialog::reject();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    cancelled_ = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace fw::gui
