// The command frame and the NMS and graph commands (see commands.h).
#include "fenwix/commands/commands.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "fenwix/dialogs/command_checks.h"
#include "fenwix/dialogs/dialog_messages.h"
#include "fenwix/dialogs/nms_setup_form.h"

namespace fw::dialogs {
namespace {

constexpr FieldSpec kDescribeField{FieldKind::Text, "DescribeEdit", "Description", 0, KeyFilter::None, 80};

// The text must be UTF-8, since QString::fromStdString decodes it so. Callers get no answer back,
// so the box can only tell them something, not ask.
void Inform(CommandHost& host, const std::string& text, gui::MsgIcon icon,
            gui::MsgButtons buttons = gui::MsgButtons::Ok, int helpContext = 0) {
  host.Seams().messages->Show(QString::fromStdString(text), icon, buttons, helpContext);
}

}  // namespace

TDescribeForm::TDescribeForm(const DialogContext& context, const QString& caption, QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TDescribeForm"), caption, kDescribeHelpContext, parent) {
  auto* label = new QLabel(QStringLiteral("Descriptive title for results:"), this);
  label->setObjectName(QStringLiteral("DescribeLabel"));
  Body()->addWidget(label);
  DescribeEdit = MakeFieldEdit(kDescribeField, this);
  DescribeEdit->setMinimumWidth(480);
  Body()->addWidget(DescribeEdit);
  // Binding comes before the cursor is placed, because the end position is taken from the text the
  // edit holds at that moment.
  BindFields({kDescribeField});
  DescribeEdit->deselect();
  DescribeEdit->setCursorPosition(DescribeEdit->text().size());
  DescribeEdit->setFocus(Qt::OtherFocusReason);
}

// The form lives only for this call. Closing it in any way other than OK gives false, which
// callers take as a cancelled command.
bool GetDescription(const DialogContext& context, gui::DialogFactory& dialogs, const QString& caption,
                    QWidget* parent) {
  TDescribeForm form(context, caption, parent);
  return dialogs.Run(form) == gui::mrOk;
}

bool CommandHost::GetDescription(const QString& caption) {
  return dialogs::GetDescription(Dialogs(), *Seams().dialogs, caption, DialogParent());
}

// A false result means the user has already been told why, so a caller can simply return. The help
// context is the caller's, so the box leads to the help of the command that needs the matrix.
bool OpenSecondMatrix(CommandHost& host, int helpContext) {
  if (host.IsOpen(gui::ChildKind::Second)) return true;
  Inform(host, msg::kSecondMatrixRequired, gui::MsgIcon::Information,
         gui::MsgButtons::Ok, helpContext);
  return false;
}

// Only r.match decides the result; messages do not. With no error, two warnings and match true,
// the user sees two boxes and the command goes on.
bool StandsMatch(CommandHost& host) {
  const gui::TChildParams& main = host.Child(gui::ChildKind::Main);
  const gui::TChildParams& second = host.Child(gui::ChildKind::Second);
  const StandsMatchResult r = CompareRowNames(main.RowNames, second.RowNames, main.RowEntity, host.RowLabelsFromSecond());
  if (r.error) Inform(host, *r.error, gui::MsgIcon::Error);
  for (const std::string& w : r.warnings) Inform(host, w, gui::MsgIcon::Warning);
  return r.match;
}

// The Row file is tested first, and the Col file only while its window is open. The first file
// that fails ends the loop, so at most one message appears: with three axes in Row and two in Col,
// the message is about Col and the result is false.
bool Graph3Axes(CommandHost& host) {
  std::vector<std::string> files{host.Child(gui::ChildKind::Row).FileName};
  if (host.IsOpen(gui::ChildKind::Col)) files.push_back(host.Child(gui::ChildKind::Col).FileName);
  for (const std::string& f : files) {
    switch (HasThreeAxes(f)) {
      case AxesCheck::Three:
        break;
      case AxesCheck::Unreadable:
        Inform(host, msg::FileAccessError(f), gui::MsgIcon::Error);
        return false;
      case AxesCheck::Fewer:
        Inform(host, ThreeAxesMessage(f), gui::MsgIcon::Information);
        return false;
    }
  }
  return true;
}

void NMSClick(CommandHost& host) {
  gui::DialogFactory& dialogs = *host.Seams().dialogs;
  // A reference and not a copy, so the tests after the setup form read the host's current options.
  model::AnalysisOptions& o = host.Options();
  {
    NmsSetupContext c;
    c.dialog = host.Dialogs();
    c.coordinatesHistory = &host.CoordinatesHistory();
    c.colEntity = host.Child(gui::ChildKind::Main).ColEntity;
    c.chooseCoordinatesFile = [&host] { return host.CoordinatesFileName(); };
    TNMSSetupForm setup(c, host.DialogParent());
    if (dialogs.Run(setup) != gui::mrOk) return;
  }
  // The random number step runs only when both values are 0. With Coordinates 0 and NMSAutopilot 1
  // it is skipped and the command goes on to the description.
  if (o.NmsOptions.Coordinates == 0 && o.NmsOptions.NMSAutopilot == 0 &&
      !RunRandomNumberStep(RandomAnalysis::Nms, host.Dialogs(), dialogs, host.DialogParent()))
    return;
  if (!host.GetDescription(QStringLiteral("NMS"))) return;
  // All questions are answered by now. The first window whose check fails ends the command before
  // the run is requested.
  for (gui::ChildKind window : {gui::ChildKind::Result, gui::ChildKind::Row, gui::ChildKind::Col})
    if (!host.ModifiedOK(window)) return;
  // Set after the last early return, so a cancelled command leaves the variance distance as it
  // was.
  host.SetVarianceDistance(o.NmsOptions.NmsDistance);
  model::RunRequest request;
  request.name = "SCALER";
  request.expectGraphFiles = true;
  host.DoFunction(request);
}

void Graph3DOrdinationClick(CommandHost& host) {
  if (host.RunBusy()) return;
  if (!host.EditedOK(gui::ChildKind::Main) || !host.EditedOK(gui::ChildKind::Second)) return;
  if (!Graph3Axes(host)) return;
  if (!host.CopyWorkMatrices()) return;
  host.ShowGraphWindow(GraphWindowKind::Ordination3D);
}

void NMSStressClick(CommandHost& host) {
  if (host.RunBusy()) return;
  host.ShowGraphWindow(GraphWindowKind::Stress);
}

}  // namespace fw::dialogs
