// The text window.
#include "fenwix/shell/text_form.h"

#include <QCloseEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <vector>

#include "fenwix/dialogs/font_form.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/kept_text.h"
#include "fenwix/model/paths.h"
#include "fenwix/model/window_layout.h"
#include "fenwix/shell/child_window_host.h"

namespace fw::gui {

namespace {

// The panes' container: lays them out whenever it is resized.
class PaneHost final : public QWidget {
 public:
  // The form is only stored here. It outlives this widget because the host is its child.
  PaneHost(QWidget* parent, TTextForm& form) : QWidget(parent), form_(form) {}

 protected:
  // The first resizes can arrive while the window is still being set up; FormResize returns at
  // once until Ready is set.
  void resizeEvent(QResizeEvent*) override { form_.FormResize(); }

 private:
  TTextForm& form_;
};

QPlainTextEdit* MakePane(QWidget* parent, const char* name) {
  auto* pane = new QPlainTextEdit(parent);
  pane->setObjectName(QString::fromLatin1(name));
  pane->setReadOnly(true);
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Any line may be brought to the top, the last included: the start of a report just
  // appended comes to the top however short the report is.
  pane->setCenterOnScroll(true);
  return pane;
}

// Text files are 8-bit: the program's own in the worksheets' set, a byte a character; one
// from elsewhere line by line (fenwix/model/kept_text.h).
QString DecodeText(const QByteArray& bytes, model::TextOrigin origin) {
  // The length is passed explicitly, so a zero byte inside the file does not cut the text short.
  return FromTextFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      origin);
}

}  // namespace

// Qt deletes the window once a close is accepted, so no pointer to it may be used after that. Both
// panes exist from the start; the second stays hidden until FormResize shows it.
TTextForm::TTextForm(ChildWindowHost& main) : QMdiSubWindow(nullptr), main_(main) {
  setObjectName(QStringLiteral("TextForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  host_ = new PaneHost(this, *this);
  RichEdit1 = MakePane(host_, "RichEdit1");
  RichEdit2 = MakePane(host_, "RichEdit2");
  RichEdit2->hide();
  setWidget(host_);
  for (QPlainTextEdit* pane : {RichEdit1, RichEdit2}) {
    pane->installEventFilter(this);
    // Mouse events of a scroll area go to its viewport while key events go to the edit itself, so
    // the filter has to sit on both.
    pane->viewport()->installEventFilter(this);
  }
}

// Reports on release, when the key or click has already moved the caret. The event is then passed
// on, never swallowed.
bool TTextForm::eventFilter(QObject* watched, QEvent* event) {
  const bool pane = watched == RichEdit1 || watched == RichEdit2;
  const bool view = watched == RichEdit1->viewport() || watched == RichEdit2->viewport();
  if ((pane && event->type() == QEvent::KeyRelease) ||
      (view && event->type() == QEvent::MouseButtonRelease))
    main_.EditClick();
  return QMdiSubWindow::eventFilter(watched, event);
}

TTextForm::~TTextForm() = default;

// Works on the main window's current record, so the caller must make the right one current first.
// A Col record takes slot 1, any other kind slot 0.
void TTextForm::PositionWindow() {
  TChildParams* p = &main_.CurrentRecord();
  Panes[p->Kind == ChildKind::Col ? 1 : 0] = p;
  setGeometry(p->Left, p->Top, p->Width, p->Height);
  SetCaption();
}

void TTextForm::SetCaption() {
  const bool result = Panes[0] && Panes[0]->Kind == ChildKind::Result;
  // isVisibleTo(this) tells whether a pane would show once the window does; isVisible would be
  // false for both while the window itself is still hidden.
  setWindowTitle(
      QString::fromStdString(model::TextCaption(result, PaneFiles[0], RichEdit1->isVisibleTo(this),
                                                PaneFiles[1], RichEdit2->isVisibleTo(this))));
}

void TTextForm::SetFont() {
  const QFont font = dialogs::ToQFont(main_.Preferences().ChildFonts[1]);
  for (QPlainTextEdit* pane : {RichEdit1, RichEdit2}) {
    // The modified flag is put back after the font is set, since SavedText and ResultModified take
    // it to mean that the user edited the text.
    const bool modified = pane->document()->isModified();
    pane->setFont(font);
    pane->document()->setModified(modified);
  }
}

// PaneFiles must already hold the path. If the file can't be opened, the pane, its bytes and its
// origin stay as they were.
bool TTextForm::SetupWindow(int pane, model::TextOrigin origin) {
  const auto p = static_cast<std::size_t>(pane);
  QPlainTextEdit* edit = pane == 0 ? RichEdit1 : RichEdit2;
  QFile file(QString::fromStdString(PaneFiles[p]));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  PaneBytes[p].assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  PaneOrigins[p] = origin;
  edit->setPlainText(DecodeText(bytes, origin));
  edit->document()->setModified(false);
  RichEdit1->document()->setModified(false);
  FormResize();
  return true;
}

// An unedited pane gives back the exact bytes last read or written, so saving it can't alter line
// ends or characters. An edited one is rebuilt by KeptText from those bytes and the lines now
// shown.
std::string TTextForm::SavedText(int pane) const {
  const auto p = static_cast<std::size_t>(pane);
  const QTextDocument* doc = (pane == 0 ? RichEdit1 : RichEdit2)->document();
  if (!doc->isModified()) return PaneBytes[p];
  std::vector<std::string> shown;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // Text "a\nb\n" makes the blocks "a", "b" and "", and only "a" and "b" are kept. An empty
    // document has one empty block and yields no lines.
    if (!b.next().isValid() && b.text().isEmpty()) break;  // the last line's own end
    shown.push_back(b.text().toStdString());
  }
  return model::KeptText(PaneBytes[p], shown, PaneOrigins[p]);
}

// Makes the bytes the new base for SavedText. The document's modified flag is not touched here.
void TTextForm::Written(int pane, std::string bytes) {
  PaneBytes[static_cast<std::size_t>(pane)] = std::move(bytes);
}

void TTextForm::ClearPane(int pane) {
  const auto p = static_cast<std::size_t>(pane);
  Panes[p] = nullptr;
  PaneFiles[p].clear();
  PaneBytes[p].clear();
  (pane == 0 ? RichEdit1 : RichEdit2)->clear();
}

void TTextForm::FormResize() {
  if (!Ready) return;
  const int w = host_->width(), h = host_->height();
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const bool result = Panes[0] && Panes[0]->Kind == ChildKind::Result;
  // A Result window skips LayoutPanes and gives its whole area to the first pane, whatever the
  // preferences say.
  const model::PaneLayout l =
      result ? model::PaneLayout{model::GraphPanes::RowOnly}
             : model::LayoutPanes(!PaneFiles[0].empty(), !PaneFiles[1].empty(),
                                  main_.Preferences().GraphFileDisplay,
                                  main_.Preferences().SplitVertically, w, h, scroll);
  switch (l.shown) {
    case model::GraphPanes::RowOnly:
      RichEdit2->hide();
      RichEdit1->setGeometry(0, 0, w, h);
      RichEdit1->show();
      break;
    case model::GraphPanes::ColOnly:
      RichEdit1->hide();
      RichEdit2->setGeometry(0, 0, w, h);
      RichEdit2->show();
      break;
    case model::GraphPanes::Both:
      // With first 300 and second 200, side by side puts the second pane at x 300, 200 wide;
      // stacked puts it at y 300, 200 high.
      if (l.sideBySide) {
        RichEdit1->setGeometry(0, 0, l.first, h);
        RichEdit2->setGeometry(l.first, 0, l.second, h);
      } else {
        RichEdit1->setGeometry(0, 0, w, l.first);
        RichEdit2->setGeometry(0, l.first, w, l.second);
      }
      RichEdit1->show();
      RichEdit2->show();
      break;
    case model::GraphPanes::Unchanged:
      break;
  }
  // The caption depends on which panes are visible, so it is set after the switch.
  SetCaption();
}

bool TTextForm::ResultModified() const {
  return Panes[0] && Panes[0]->Kind == ChildKind::Result && RichEdit1->document()->isModified();
}

bool TTextForm::FormCloseQuery() {
  for (TChildParams* p : Panes) {
    if (!p) continue;
    if (main_.Window(p->Kind) != this) break;
    if (!main_.ModifiedOK(p->Kind)) return false;
  }
  KeepPlace();
  return true;
}

// A minimized or maximized size is not stored, because PositionWindow would later apply it as the
// normal one.
void TTextForm::KeepPlace() {
  if (isMinimized() || isMaximized()) return;
  for (TChildParams* p : Panes) {
    if (!p || main_.Window(p->Kind) != this) continue;
    p->Width = width(), p->Height = height();
    p->Top = y(), p->Left = x();
  }
}

void TTextForm::FormClose() {
  if (closed_) return;
  // Set before the calls below, so a repeated or nested close does not report the records twice.
  closed_ = true;
  // Taken by reference so that the slot itself is cleared, not a copy of the pointer.
  for (TChildParams*& p : Panes) {
    if (!p) continue;
    main_.WindowClosed(p->Kind);
    p = nullptr;
  }
  main_.UpdatePanels();
}

void TTextForm::closeEvent(QCloseEvent* event) {
  if (!closed_ && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  QMdiSubWindow::closeEvent(event);
  // Runs from the event loop after this close has returned. It captures the main window, not this,
  // and is tied to the host widget, because this window may be gone by then.
  QTimer::singleShot(0, main_.HostWidget(), [m = &main_] { m->UpdateMenus(); });
}

}  // namespace fw::gui
