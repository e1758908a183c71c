// Scripted seams for the window, dialog and command tests.
#include "gui_fakes.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "fenwix/model/startin.h"
#include "fw_test.h"

namespace fwgui {

// Plays the user and the desktop for window tests. The message, file and dialog fakes record a
// request first, then take an answer from a queue the test fills, with a fallback once it is
// empty. The key helpers work on real windows instead: they wait for activation inside an event
// loop and send keys to the widget with the focus. Both kinds meet in one test when a key opens a
// dialog that a fake then answers.
QApplication& App() {
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance()
                                 ? static_cast<QApplication*>(QApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

bool PressKey(QWidget& window, Qt::Key key) {
  QWidget* top = window.window();
  top->show();
  // The window itself active, not only sharing its parent's activation as a dialog does. A
  // window system may drop a request made while it is busy: asked again until the hang limit.
  QDeadlineTimer hang(fwtest::kHangLimitMs);
  bool active = QApplication::activeWindow() == top;
  while (!active) {
    if (hang.hasExpired()) return false;
    top->activateWindow();
    active = QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 1000);
  }
  QWidget* target = QApplication::focusWidget();
  // The focus can be nowhere or in another window; the key then goes to the top-level window
  // itself.
  if (!target || target->window() != top) target = top;
  QTest::keyClick(target, key);
  // Lets events posted by the key run, so the caller sees their effects on return.
  QApplication::processEvents();
  return true;
}

namespace {

// Runs `dialog` modally and calls `type` once it is the active window.
int RunTyping(QDialog& dialog, std::function<void()> type) {
  // exec() below blocks, so the typing is queued first and runs inside the dialog's own event
  // loop. With the dialog as context object, the call is dropped if the dialog is destroyed before
  // it fires.
  QTimer::singleShot(0, &dialog, [&dialog, type = std::move(type)] {
    QDeadlineTimer hang(fwtest::kHangLimitMs);
    bool active = QApplication::activeWindow() == &dialog;
    while (!active && !hang.hasExpired()) {
      dialog.activateWindow();
      active = QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }, 1000);
    }
    type();
    // An access key shows its button down for a moment before it clicks; a button pressed has
    // closed the dialog then, and one the keys left open goes as cancelled.
    const auto settled = [&dialog] {
      for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->isDown()) return false;
      return true;
    };
    if (!QTest::qWaitFor(settled, fwtest::kHangLimitMs))
      ADD_FAILURE() << "a button of the dialog stayed down";
    if (dialog.isVisible()) dialog.reject();
  });
  return dialog.exec();
}

void Type(QDialog& dialog, QKeyCombination key) {
  // An earlier key may have closed the dialog; the remaining keys are then dropped.
  if (!dialog.isVisible()) return;
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != &dialog) target = &dialog;
  QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

}  // namespace

int AnswerByKeys(QDialog& dialog, const std::vector<QKeyCombination>& keys) {
  return RunTyping(dialog, [&dialog, keys] {
    for (const QKeyCombination key : keys) Type(dialog, key);
  });
}

int AnswerOnButton(QDialog& dialog, const QString& caption, QKeyCombination key) {
  return RunTyping(dialog, [&dialog, caption, key] {
    const auto onIt = [&caption] {
      const auto* b = qobject_cast<const QAbstractButton*>(QApplication::focusWidget());
      // The ampersand marks the access key, so a button with the text "&Save" matches the caption
      // "Save".
      return b && b->text().remove(QLatin1Char('&')) == caption;
    };
    const auto widgets = dialog.findChildren<QWidget*>().size();
    // Bounds the search when no button has the caption: with 5 child widgets at most 6 Tabs are
    // sent. No Tab is sent if the focus starts on the button.
    for (qsizetype i = 0; i <= widgets && !onIt(); ++i) Type(dialog, Qt::Key_Tab);
    // Without a match no key is pressed, and RunTyping rejects the dialog that is still open.
    if (onIt()) Type(dialog, key);
  });
}

int FakeMessages::Show(const QString& text, fw::gui::MsgIcon icon, fw::gui::MsgButtons buttons,
                       int) {
  shown.push_back(text);
  icons.push_back(icon);
  buttonSets.push_back(buttons);
  // Called before the answer is taken, so the callback can still queue the answer to this very
  // message.
  if (onShow) onShow(text);
  if (!answers.empty()) {
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  using fw::gui::MsgButtons;
  return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? fw::gui::mrOk
                                                                      : fw::gui::mrNo;
}

bool FakeMessages::saw(const QString& part) const {
  for (const QString& s : shown)
    if (s.contains(part)) return true;
  return false;
}

std::optional<QString> FakeFiles::Next(const fw::gui::FileDialogSpec& spec, bool save) {
  asked.push_back(spec);
  saved.push_back(save);
  // Each further pass uses up one answer, so the loop ends at the latest when the queue is empty.
  // With answers "a" and "b", an existing "a" and a first `replace` of false, "a" lands in
  // replaceAsked and "b" is tried next.
  for (;;) {
    std::optional<QString> a;
    if (!answers.empty()) {
      a = std::move(answers.front());
      answers.pop_front();
    }
    // An empty queue and a scripted nullopt both count as cancelling.
    if (!a) return a;
    if (spec.check) {
      const int checked = spec.check(*a);
      // From the check, mrYes means choose again and mrOk accepts the file; anything else ends the
      // dialog as cancelled.
      if (checked == fw::gui::mrYes) continue;
      if (checked != fw::gui::mrOk) return std::nullopt;
    }
    if (save && spec.confirmOverwrite && QFileInfo::exists(*a)) {
      replaceAsked.push_back(*a);
      bool yes = true;
      if (!replace.empty()) {
        yes = replace.front();
        replace.pop_front();
      }
      if (!yes) continue;
    }
    return a;
  }
}

std::optional<QString> FakeFiles::Open(const fw::gui::FileDialogSpec& spec) {
  return Next(spec, false);
}
std::optional<QString> FakeFiles::Save(const fw::gui::FileDialogSpec& spec) {
  return Next(spec, true);
}
std::optional<fw::gui::FileChoice> FakeFiles::SaveTyped(const fw::gui::FileDialogSpec& spec) {
  int type = spec.filterIndex;
  // Taken before the path is known, so a cancelled dialog uses up a type as well.
  if (!chosenTypes.empty()) {
    type = chosenTypes.front();
    chosenTypes.pop_front();
  }
  const std::optional<QString> path = Next(spec, true);
  if (!path) return std::nullopt;
  return fw::gui::FileChoice{*path, type};
}

int FakeDialogs::Run(QDialog& dialog) {
  shown.push_back(dialog.objectName());
  titles.push_back(dialog.windowTitle());
  if (script.empty()) return otherwise ? otherwise(dialog) : fw::gui::mrCancel;
  auto step = std::move(script.front());
  script.pop_front();
  return step(dialog);
}

int PressOk(QDialog& dialog) {
  // Clears any earlier result, so mrNone comes back when the click does not end the dialog or no
  // Button1 exists.
  dialog.setResult(fw::gui::mrNone);
  if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Button1"))) ok->click();
  return dialog.result();
}

fw::model::StartInStatus FakeProbe::Test(const std::string& folder) {
  fw::model::StartInStatus st = fw::model::TestStartInFolder(folder);
  // The lookup uses the folder as WithTrailingSlash returns it, so entries in readOnly must have
  // that form. The other fields keep what the real test found.
  if (readOnly.count(fw::model::WithTrailingSlash(folder))) st.StartInWritable = false;
  return st;
}

// The pointers lead into this object, which must outlive every user of the result. The engine
// service is left for the caller to set.
fw::gui::Services Fakes::services() {
  fw::gui::Services s;
  s.messages = &messages;
  s.files = &files;
  s.dialogs = &dialogs;
  s.help = &help;
  s.probe = &probe;
  s.desktop = &desktop;
  s.printers = &printers;
  return s;
}

bool FakeDesktop::Open(const QString& target) {
  opened.push_back(target);
  return works;
}

bool FakeDesktop::Start(const QString& program, const QStringList& arguments,
                        const QString& folder) {
  // Starting "calc" with "-x" and "f.txt" in "/tmp" is recorded as "calc|-x,f.txt|/tmp".
  started.push_back(program + QLatin1Char('|') + arguments.join(QLatin1Char(',')) +
                    QLatin1Char('|') + folder);
  return works;
}

}  // namespace fwgui
