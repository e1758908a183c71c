// Return, Space and Escape in every dialog and message box of the program, as a user presses
// them. The walk takes every line of the program's list of dialogs (fenwix/kit/dialog_keys.h),
// makes the real dialog inside the program (the main window and its graph windows around it),
// shows it, and for each of its buttons moves the focus there as a user does (Tab from where
// the dialog puts the focus, and the button's access key), then presses Return and Space: the
// outcome must be the button's own, as a click of it gives. Escape must give the outcome of the
// button the list names for it (the dialog closed as cancelled where it names none), and Return
// away from the buttons that of the button the list names (nothing where it names none). The
// message boxes are walked kind by kind the same way. The list itself is held to the sources:
// every dialog class there, and every dialog of Qt's that they use, is in it.
#include "fenwix/kit/dialog_keys.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "dialog_makers.h"
#include "fenwix/kit/qt_services.h"
#include "fw_test.h"
#include "main_window.h"

namespace {

using namespace fw::gui;
namespace fs = std::filesystem;

using dialog_makers::Made;
using dialog_makers::Maker;
using dialog_makers::Makers;
using dialog_makers::World;

// ---- A trial: a fresh dialog, shown, one action, what came of it -------------------------

// The push buttons of the dialog a user can reach with Tab, in the order they were made.
std::vector<QPushButton*> Buttons(const QDialog& d) {
  std::vector<QPushButton*> out;
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->window() == &d && b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
      out.push_back(b);
  return out;
}

std::string Label(const QPushButton* b) {
  return ((b->objectName().isEmpty() ? QString() : b->objectName() + QLatin1Char(' ')) +
          QLatin1Char('"') + b->text() + QLatin1Char('"'))
      .toStdString();
}

// A control whose face changes by itself: a view of the disk, which fills as the disk
// answers, and what stands in a view (its cell editors, its scroll bars).
bool FromDisk(const QAbstractItemModel* model) {
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
    model = proxy->sourceModel();
  return qobject_cast<const QFileSystemModel*>(model);
}

bool Transient(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    const auto* view = qobject_cast<const QAbstractItemView*>(p);
    if (view && (p != w || FromDisk(view->model()))) return true;
  }
  return false;
}

// Everything a user sees of the dialog's controls: checks, texts, choices, selections, pages,
// which of them show and take input.
std::string Face(const QDialog& d) {
  std::ostringstream out;
  for (const QWidget* w : d.findChildren<QWidget*>()) {
    if (w->window() != &d || Transient(w)) continue;
    out << w->isVisibleTo(&d) << w->isEnabled();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
      if (b->isCheckable()) out << 'c' << b->isChecked();
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
      out << 'e' << e->text().toStdString();
    } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
      out << 's' << s->text().toStdString();
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
      out << 'x' << c->currentIndex();
    } else if (const auto* v = qobject_cast<const QAbstractItemView*>(w)) {
      if (v->selectionModel())
        for (const QModelIndex& i : v->selectionModel()->selectedIndexes())
          out << 'v' << i.row() << ':' << i.column();
    } else if (const auto* t = qobject_cast<const QTabWidget*>(w)) {
      out << 't' << t->currentIndex();
    } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
      out << 'l' << l->text().toStdString();
    }
    out << ';';
  }
  return out.str();
}

struct Outcome {
  bool shown = true;
  int result = 0;
  std::vector<int> help;
  std::vector<QString> messages, dialogs, opened, nested;
  std::size_t files = 0;
  std::string face, state, fault;

  bool operator==(const Outcome&) const = default;
  std::string Describe() const {
    std::ostringstream out;
    if (!fault.empty()) return "FAULT: " + fault;
    out << (shown ? "open" : "closed") << ", result " << result;
    for (int h : help) out << ", help " << h;
    for (const QString& m : messages) out << ", message \"" << m.left(40).toStdString() << '"';
    for (const QString& m : dialogs) out << ", dialog " << m.toStdString();
    for (const QString& m : nested) out << ", window " << m.toStdString();
    for (const QString& m : opened) out << ", opened " << m.toStdString();
    if (files) out << ", " << files << " file dialogs";
    if (!state.empty()) out << ", state " << state;
    out << ", controls " << std::hash<std::string>()(face) % 100000;
    return out.str();
  }
};

// Closes each modal window that the dialog opens over itself without the program's seams
// (Qt's own font and colour dialogs, a box of Qt's), noting its class.
class NestedWindows : public QObject {
 public:
  explicit NestedWindows(QDialog& own) : own_(own) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* top = QApplication::activeModalWidget();
      if (!top || top == &own_ || !top->isVisible()) return;
      seen.push_back(top->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(top))
        d->reject();
      else
        top->close();
    });
    timer_.start();
  }
  std::vector<QString> seen;

 private:
  QDialog& own_;
  QTimer timer_;
};

bool ShowActive(QDialog& d) {
  d.show();
  QDeadlineTimer hang(fwtest::kHangLimitMs);
  bool active = QApplication::activeWindow() == &d;
  while (!active && d.isVisible() && !hang.hasExpired()) {
    d.activateWindow();
    active = QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }, 1000);
  }
  return active;
}

QWidget* Focus(QDialog& d) {
  QWidget* f = QApplication::focusWidget();
  return f && f->window() == &d ? f : &d;
}

void Key(QDialog& d, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(Focus(d), key, mods);
}

// Moves the focus to `target` with Tab, as a user does from where the dialog put it.
bool TabTo(QDialog& d, const QWidget* target) {
  const auto steps = d.findChildren<QWidget*>().size() + 2;
  for (qsizetype i = 0; i < steps && QApplication::focusWidget() != target; ++i)
    Key(d, Qt::Key_Tab);
  return QApplication::focusWidget() == target;
}

// The access key of a caption ("&Discard": D), or 0.
Qt::Key AccessKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return static_cast<Qt::Key>(caption[i + 1].toUpper().unicode());
  }
  return Qt::Key(0);
}

// One action on a fresh dialog of `maker`, shown and active with the focus where the dialog
// puts it; the action returns a fault to report, or nothing.
using Action = std::function<std::string(QDialog&)>;

Outcome Trial(World& x, const Maker& maker, const Action& act) {
  Made made = maker(x);
  QDialog& d = *made.dialog;
  Outcome o;
  x.w.f.messages.shown.clear();
  if (!ShowActive(d)) {
    o.fault = d.isVisible() ? "the dialog did not become the active window"
                            : "the dialog closed as it opened";
    for (const QString& m : x.w.f.messages.shown) o.fault += ": " + m.toStdString();
    return o;
  }
  x.help.contexts.clear();
  x.w.f.messages.shown.clear();
  x.w.f.dialogs.shown.clear();
  x.w.f.desktop.opened.clear();
  x.w.f.files.asked.clear();
  x.w.f.dialogs.otherwise = [](QDialog&) { return int(mrCancel); };
  {
    NestedWindows nested(d);
    o.fault = act(d);
    // An access key's press shows the button down for a moment before it clicks.
    const bool up = QTest::qWaitFor(
        [&d] {
          for (const QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isDown()) return false;
          return true;
        },
        fwtest::kHangLimitMs);
    if (!up) o.fault = "a button stays down";
    QApplication::processEvents();
    o.nested = nested.seen;
  }
  o.shown = d.isVisible();
  o.result = d.result();
  o.help = x.help.contexts;
  o.messages = x.w.f.messages.shown;
  o.dialogs = x.w.f.dialogs.shown;
  o.opened = x.w.f.desktop.opened;
  o.files = x.w.f.files.asked.size();
  o.face = Face(d);
  if (made.state) o.state = made.state();
  d.hide();
  return o;
}

// Where the focus goes before the last step: nowhere (where the dialog puts it), to a button
// by Tab, or by Tab to the first control that is no button and does not take Return for
// itself (a multi-line text). Each gives a fault when it cannot go there.
using Path = std::function<std::string(QDialog&)>;

Path Stay() {
  return [](QDialog&) { return std::string(); };
}

Path TabToButton(std::size_t index) {
  return [index](QDialog& d) -> std::string {
    const auto buttons = Buttons(d);
    if (index >= buttons.size()) return "the button is gone";
    if (!TabTo(d, buttons[index])) return "Tab does not reach " + Label(buttons[index]);
    return {};
  };
}

Path TabToControl() {
  return [](QDialog& d) -> std::string {
    const auto steps = d.findChildren<QWidget*>().size() + 2;
    for (qsizetype i = 0; i < steps; ++i) {
      QWidget* f = QApplication::focusWidget();
      const bool textual = qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f);
      if (f && f->window() == &d && !qobject_cast<QPushButton*>(f) && !textual) return {};
      Key(d, Qt::Key_Tab);
    }
    return "none";
  };
}

// The last step.
using Step = std::function<void(QDialog&)>;

Step Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  return [key, mods](QDialog& d) { Key(d, key, mods); };
}

Step ClickOn(std::size_t index) {
  return [index](QDialog& d) {
    const auto buttons = Buttons(d);
    if (index < buttons.size()) QTest::mouseClick(buttons[index], Qt::LeftButton);
  };
}

Step Reject() {
  return [](QDialog& d) { d.reject(); };
}

Step Nothing() {
  return [](QDialog&) {};
}

Action Then(Path path, Step step) {
  return [path, step](QDialog& d) {
    std::string fault = path(d);
    if (fault.empty()) step(d);
    return fault;
  };
}

// The button a line names, among the dialog's buttons; none where the line names none, or a
// button that the dialog hides or disables (Return and Escape leave those alone).
std::optional<std::size_t> Named(World& x, const Maker& maker, const char* name) {
  if (!name) return std::nullopt;
  Made made = maker(x);
  const QPushButton* named = DialogButton(*made.dialog, name);
  ShowActive(*made.dialog);
  if (!named)
    ADD_FAILURE() << "the list names \"" << name << "\", which is no button of the dialog";
  const auto buttons = Buttons(*made.dialog);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] == named) return i;
  return std::nullopt;
}

void PrintTo(const Outcome& o, std::ostream* out) { *out << o.Describe(); }

// ---- The walks ---------------------------------------------------------------------------

TEST(DialogKeys, EveryButtonOfEveryDialogTakesReturnSpaceAndItsAccessKeyAsAClick) {
  World x;
  std::set<std::string> walked;
  for (const DialogKind& kind : DialogKinds()) {
    // Bases are never shown; the message boxes are walked kind by kind below.
    if (kind.keys == KeysBy::Base || std::string(kind.name) == "QMessageBox") continue;
    SCOPED_TRACE(kind.name);
    const auto maker = Makers().find(kind.name);
    if (maker == Makers().end()) {
      ADD_FAILURE() << kind.name << " is listed, but this walk does not make it";
      continue;
    }
    walked.insert(kind.name);
    {
      Made made = maker->second(x);
      EXPECT_EQ(DialogClassName(*made.dialog).toStdString(), kind.name);
      EXPECT_EQ(DialogKindOf(*made.dialog), &kind);
    }
    std::vector<std::string> labels;
    std::vector<QString> captions;
    {
      Made made = maker->second(x);
      ShowActive(*made.dialog);
      for (const QPushButton* b : Buttons(*made.dialog)) {
        labels.push_back(Label(b));
        captions.push_back(b->text());
      }
    }
    // Each button's keys against its click: Return and Space with the focus moved to it by
    // Tab (the click after the same Tabs), its access key from where the dialog puts the focus
    // (the click from there too).
    std::vector<Outcome> clicks;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(labels[i]);
      const Outcome click = Trial(x, maker->second, Then(TabToButton(i), ClickOn(i)));
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        const Outcome pressed = Trial(x, maker->second, Then(TabToButton(i), Press(key)));
        EXPECT_EQ(pressed.fault, "");
        EXPECT_EQ(pressed, click) << (key == Qt::Key_Return ? "Return" : "Space") << " gives "
                                  << pressed.Describe() << "; a click gives " << click.Describe();
      }
      clicks.push_back(Trial(x, maker->second, Then(Stay(), ClickOn(i))));
      if (const Qt::Key access = AccessKey(captions[i]); access != 0) {
        const Outcome pressed =
            Trial(x, maker->second, Then(Stay(), Press(access, Qt::AltModifier)));
        EXPECT_EQ(pressed, clicks.back()) << "its access key gives " << pressed.Describe()
                                          << "; a click gives " << clicks.back().Describe();
      }
    }
    // Escape: the outcome of the button the list names, else the dialog closed as cancelled.
    const std::optional<std::size_t> escape = Named(x, maker->second, kind.escape);
    const Outcome escaped = Trial(x, maker->second, Then(Stay(), Press(Qt::Key_Escape)));
    const Outcome wanted =
        escape ? clicks[*escape] : Trial(x, maker->second, Then(Stay(), Reject()));
    EXPECT_EQ(escaped, wanted) << "Escape gives " << escaped.Describe() << "; wanted "
                               << wanted.Describe();
    if (!escape) {
      EXPECT_FALSE(escaped.shown) << "Escape leaves the dialog open";
    }
    // Return away from the buttons: the button the list names, else nothing (Qt's own dialogs
    // keep Qt's own).
    if (kind.keys == KeysBy::Qt) continue;
    const Outcome away = Trial(x, maker->second, Then(TabToControl(), Press(Qt::Key_Return)));
    if (away.fault == "none") continue;
    const std::optional<std::size_t> enter = Named(x, maker->second, kind.enter);
    const Outcome expected =
        Trial(x, maker->second, Then(TabToControl(), enter ? ClickOn(*enter) : Nothing()));
    EXPECT_EQ(away, expected) << "Return away from the buttons gives " << away.Describe()
                              << "; wanted " << expected.Describe();
  }
  for (const auto& [name, maker] : Makers())
    EXPECT_TRUE(walked.count(name)) << name << " is made here but is not in the list";
}

// The keys in every kind of message box, through the program's message service.
TEST(DialogKeys, EveryMessageKindTakesReturnSpaceAndEscapeAsItsButtons) {
  fwgui::App();
  const DialogKeys keys(nullptr);
  fwgui::FakeHelp help;
  QtMessageService service(&help);
  using Act = std::function<void(QMessageBox&)>;
  // Shows a box of `kind` and runs the next of `acts` each time a box of it is active.
  const auto answer = [&service](MsgButtons kind, std::vector<Act> acts) {
    std::size_t next = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (next == acts.size() || !box || QApplication::activeWindow() != box) return;
      poll.stop();  // the act may end this box's loop, and the next box starts a loop of its own
      acts[next++](*box);
      poll.start();
    });
    poll.start();
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [] {
      ADD_FAILURE() << "the box was not answered";
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    hang.start(fwtest::kHangLimitMs);
    return service.Show("Save the file?", MsgIcon::Confirmation, kind, 4711);
  };
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return [key, mods](QMessageBox&) { QTest::keyClick(QApplication::focusWidget(), key, mods); };
  };
  for (const MessageKind& kind : MessageKinds()) {
    SCOPED_TRACE(static_cast<int>(kind.buttons));
    std::vector<int> answers;
    for (const int a : kind.answers)
      if (a != mrNone) answers.push_back(a);
    // Each button by its standard kind, the answers' first and Help last.
    std::vector<QMessageBox::StandardButton> standard;
    for (const int a : answers)
      standard.push_back(a == mrOk    ? QMessageBox::Ok
                         : a == mrYes ? QMessageBox::Yes
                         : a == mrNo  ? QMessageBox::No
                                      : QMessageBox::Cancel);
    if (kind.help) standard.push_back(QMessageBox::Help);
    const std::size_t count = standard.size();
    QStringList captions;
    answer(kind.buttons, {[&](QMessageBox& box) {
             for (const auto s : standard)
               captions << (box.button(s) ? box.button(s)->text() : QString());
             EXPECT_EQ(box.buttons().size(), qsizetype(count));
             box.close();
           }});
    for (std::size_t i = 0; i < count; ++i) {
      const bool isHelp = i >= answers.size();
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key(0)}) {
        const Qt::Key access = AccessKey(captions[int(i)]);
        if (key == Qt::Key(0) && access == 0) continue;
        SCOPED_TRACE(captions[int(i)].toStdString() + (key == Qt::Key_Return  ? ", Return"
                                                       : key == Qt::Key_Space ? ", Space"
                                                                              : ", access key"));
        help.contexts.clear();
        std::string fault;
        const Act reach = [&, i, key, access](QMessageBox& box) {
          if (!box.button(standard[i])) return;
          QAbstractButton* target = box.button(standard[i]);
          if (key == Qt::Key(0)) {
            QTest::keyClick(QApplication::focusWidget(), access, Qt::AltModifier);
            return;
          }
          for (int tab = 0; tab < 8 && QApplication::focusWidget() != target; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          if (QApplication::focusWidget() != target) fault = "Tab does not reach the button";
          QTest::keyClick(QApplication::focusWidget(), key);
        };
        // An access key shows its button down for a moment before it clicks.
        const Act reachAndWait = [&, reach](QMessageBox& box) {
          QPointer<QAbstractButton> target = box.button(standard[i]);
          reach(box);
          if (!QTest::qWaitFor([&target] { return !target || !target->isDown(); },
                               fwtest::kHangLimitMs))
            fault = "the button stays down";
        };
        // Help shows the page and the box stays, to be answered by Escape.
        std::vector<Act> acts{reachAndWait};
        if (isHelp) acts.push_back(press(Qt::Key_Escape));
        const int got = answer(kind.buttons, acts);
        EXPECT_EQ(fault, "");
        EXPECT_EQ(got, isHelp ? kind.escape : answers[i]);
        EXPECT_EQ(help.contexts, isHelp ? std::vector<int>{4711} : std::vector<int>{});
      }
    }
    EXPECT_EQ(answer(kind.buttons, {press(Qt::Key_Escape)}), kind.escape) << "Escape";
  }
}

// ---- The list against the sources --------------------------------------------------------

// The sources of the program (not its tests), as text, by path.
std::map<std::string, std::string> ProgramSources() {
  std::map<std::string, std::string> out;
  const fs::path root = fwtest::sourceDir();
  for (const char* top : {"gui", "tools", "model", "platform", "imaging", "formats", "meter"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string path = e.path().lexically_relative(root).string();
      if (!e.is_regular_file() || path.find("/tests/") != std::string::npos) continue;
      const std::string ext = e.path().extension().string();
      if (ext == ".h" || ext == ".cpp") out[path] = fwtest::readFile(e.path());
    }
  }
  return out;
}

// Classes and their bases as the text declares them ("class [EXPORT] Name [final] : bases {").
std::multimap<std::string, std::string> DeclaredBases(const std::string& text) {
  static const std::regex head(R"(^class\s+(?:Q_\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?:([\s\S]*)$)");
  static const std::regex base(R"((?:public|protected|private)?\s*(?:\w+::)*(\w+)\s*$)");
  std::multimap<std::string, std::string> out;
  for (std::size_t at = text.find("class "); at != std::string::npos;
       at = text.find("class ", at + 6)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
      continue;
    const std::size_t end = text.find_first_of(";{", at);
    if (end == std::string::npos || text[end] != '{') continue;
    const std::string declaration = text.substr(at, end - at);
    std::smatch m;
    if (!std::regex_match(declaration, m, head)) continue;
    std::stringstream bases(m[2].str());
    for (std::string one; std::getline(bases, one, ',');) {
      std::smatch b;
      if (std::regex_search(one, b, base)) out.emplace(m[1], b[1]);
    }
  }
  return out;
}

// Whether `word` stands in `text` as a name of its own.
bool Names(const std::string& text, const std::string& word) {
  const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    if ((at == 0 || !part(text[at - 1])) &&
        (at + word.size() == text.size() || !part(text[at + word.size()])))
      return true;
  return false;
}

// Every class derived, at any depth, from one of `roots`.
std::set<std::string> Derived(const std::multimap<std::string, std::string>& bases,
                              const std::set<std::string>& roots) {
  std::set<std::string> out(roots);
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [cls, base] : bases)
      if (out.count(base) && out.insert(cls).second) grew = true;
  }
  for (const std::string& r : roots) out.erase(r);
  return out;
}

// Qt's dialog classes, from Qt's own headers.
std::set<std::string> QtDialogClasses() {
  std::multimap<std::string, std::string> bases;
  const fs::path headers = QLibraryInfo::path(QLibraryInfo::HeadersPath).toStdString();
  for (const char* module : {"QtWidgets", "QtPrintSupport"})
    for (const auto& e : fs::directory_iterator(headers / module))
      if (e.path().extension() == ".h") bases.merge(DeclaredBases(fwtest::readFile(e.path())));
  return Derived(bases, {"QDialog"});
}

TEST(DialogKeys, TheListHoldsEveryDialogOfTheSourcesAndQtsDialogsTheyUse) {
  std::set<std::string> listed;
  for (const DialogKind& k : DialogKinds())
    EXPECT_TRUE(listed.insert(k.name).second) << k.name << " is listed twice";
  const std::set<std::string> qt = QtDialogClasses();
  ASSERT_TRUE(qt.count("QMessageBox") && qt.count("QPrintDialog")) << "Qt's headers not read";
  std::multimap<std::string, std::string> bases;
  const auto sources = ProgramSources();
  for (const auto& [path, text] : sources) bases.merge(DeclaredBases(text));
  std::set<std::string> roots(qt);
  roots.insert("QDialog");
  const std::set<std::string> ours = Derived(bases, roots);
  EXPECT_TRUE(ours.count("TModifiedForm") && ours.count("TNMSSetupForm"));
  for (const std::string& cls : ours)
    EXPECT_TRUE(listed.count(cls)) << cls << " is a dialog of the sources that the list leaves out";
  // Qt's dialogs named anywhere in the program.
  for (const auto& [path, text] : sources)
    for (const std::string& cls : qt) {
      if (!Names(text, cls)) continue;
      EXPECT_TRUE(listed.count(cls)) << cls << " (" << path << ") is left out of the list";
    }
  // Each line names a dialog of the sources or one of Qt's.
  for (const std::string& name : listed)
    EXPECT_TRUE(ours.count(name) || qt.count(name)) << name << " is listed but is no dialog";
  // Message boxes are made in one place, from the list of their kinds.
  for (const auto& [path, text] : sources)
    if (Names(text, "QMessageBox::") || text.find("<QMessageBox>") != std::string::npos) {
      EXPECT_EQ(path, "gui/kit/src/qt_services.cpp") << "a message box made outside the service";
    }
  const std::string seams = sources.at("gui/kit/include/fenwix/kit/seams.h");
  std::smatch members;
  ASSERT_TRUE(
      std::regex_search(seams, members, std::regex(R"(enum class MsgButtons \{([^}]*)\})")));
  // Each kind's buttons are those its name spells, in that order ("YesNoHelp").
  std::vector<std::string> names;
  std::stringstream list(members[1].str());
  for (std::string name; std::getline(list, name, ',');) {
    name.erase(std::remove_if(name.begin(), name.end(), ::isspace), name.end());
    names.push_back(name);
  }
  ASSERT_EQ(MessageKinds().size(), names.size());
  for (const MessageKind& kind : MessageKinds()) {
    std::string spelled;
    for (const int a : kind.answers)
      spelled += a == mrOk       ? "Ok"
                 : a == mrCancel ? "Cancel"
                 : a == mrYes    ? "Yes"
                 : a == mrNo     ? "No"
                                 : "";
    if (kind.help) spelled += "Help";
    EXPECT_EQ(spelled, names[static_cast<std::size_t>(kind.buttons)]);
  }
}

}  // namespace
