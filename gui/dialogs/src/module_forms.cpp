// The add-in module dialogs (see module_forms.h).
#include "fenwix/dialogs/module_forms.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "fenwix/kit/seams.h"
#include "fenwix/model/addin_modules.h"
#include "fenwix/model/paths.h"

namespace fw::dialogs {

namespace {
// Two dialogs that add and remove add-in modules. The add dialog only works out a path: Browse
// sets path_ and shows its file name, then ExtraChecks reconciles path_ with the typed text and
// tests it, leaving the result in path_ and the module list untouched. The remove dialog holds a
// reference to the caller's list, shows one row per module in list order and passes the selected
// row numbers to the model in StoreExtra.
constexpr const char* kNothingSelected = "Nothing selected.  Select one or more items in list.";
}

TAddModuleForm::TAddModuleForm(const DialogContext& context, gui::FileChooser* files,
                               const model::HistoryList& modules, const std::string& programFolder,
                               QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TAddModuleForm"), QStringLiteral("Add Module"),
                   model::kModuleFormsHelpContext, parent),
      files_(files),
      startFolder_(model::ModuleBrowseFolder(modules, programFolder)) {
  // A program installed without the "Add-In Modules" folder browses its own folder.
  std::error_code ec;
  // The error_code overload returns false for a missing or unreadable folder instead of throwing,
  // so both cases end in programFolder.
  if (!std::filesystem::is_directory(startFolder_, ec)) startFolder_ = programFolder;
  auto* row = new QHBoxLayout();
  ModuleNameEdit = new QLineEdit(this);
  ModuleNameEdit->setObjectName(QStringLiteral("ModuleNameEdit"));
  ModuleNameEdit->setMinimumWidth(220);
  BrowseBtn = new QPushButton(QStringLiteral("Browse"), this);
  BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  row->addWidget(ModuleNameEdit, 1);
  row->addWidget(BrowseBtn);
  Body()->addLayout(row);
  AddInMemo = new QPlainTextEdit(this);
  AddInMemo->setObjectName(QStringLiteral("AddInMemo"));
  AddInMemo->setReadOnly(true);
  AddInMemo->setMinimumHeight(120);
  // Hidden until BrowseBtnClick finds a description file, so a module without one shows no empty
  // box.
  AddInMemo->hide();
  Body()->addWidget(AddInMemo);
  connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
  // The path is typed first: the dialog opens with the keyboard in its field, and the
  // field comes first in the tab order, before Browse and the buttons.
  setTabOrder(ModuleNameEdit, BrowseBtn);
  setTabOrder(BrowseBtn, Button1);
  ModuleNameEdit->setFocus(Qt::OtherFocusReason);
}

void TAddModuleForm::BrowseBtnClick() {
  // The chooser may be null; Browse then does nothing and a path can still be typed.
  if (!files_) return;
  gui::FileDialogSpec spec;
  spec.title = QStringLiteral("Module File");
  // Libraries are shared objects here; a program is any file without that suffix.
  spec.filter = QStringLiteral("Library (*.so)|*.so|Program (*)|*");
  spec.folder = QString::fromStdString(startFolder_);
  spec.helpContext = model::kModuleFileHelpContext;
  const auto chosen = files_->Open(spec);
  // A cancelled chooser leaves the earlier path_, name and description as they were.
  if (!chosen || chosen->isEmpty()) return;
  path_ = chosen->toStdString();
  ModuleNameEdit->setText(QString::fromStdString(model::FileNamePart(path_)));
  // Cleared before the new description is looked for, because a module without such a file would
  // otherwise keep the previous module's text.
  AddInMemo->hide();
  AddInMemo->clear();
  QFile text(QString::fromStdString(model::ModuleDescriptionFile(path_)));
  if (text.open(QIODevice::ReadOnly)) {
    AddInMemo->setPlainText(QString::fromLocal8Bit(text.readAll()));
    AddInMemo->show();
  }
  adjustSize();
}

// The edit shows the chosen file's name; a text typed over it names the module instead.
bool TAddModuleForm::ExtraChecks() {
  const std::string typed = ModuleNameEdit->text().toStdString();
  // Text equal to the file name of path_ means the browsed file still stands, with its folder.
  // After browsing to /a/x.so, the text x.so keeps /a/x.so, while y.so is resolved again from
  // startFolder_.
  if (path_.empty() || typed != model::FileNamePart(path_))
    path_ = model::TypedModulePath(typed, startFolder_);
  // An empty string means the path is acceptable; any other text is shown as the error and focus
  // goes back to the name.
  const std::string problem = model::ModuleProblem(path_);
  if (problem.empty()) return true;
  ShowError(QString::fromStdString(problem));
  Refuse(ModuleNameEdit);
  return false;
}

TRemoveModuleForm::TRemoveModuleForm(const DialogContext& context, model::HistoryList& modules,
                                     QWidget* parent)
    : TSetupDialog(context, QStringLiteral("TRemoveModuleForm"), QStringLiteral("Remove Module"),
                   model::kModuleFormsHelpContext, parent),
      modules_(modules) {
  auto* row = new QHBoxLayout();
  auto* labels = new QVBoxLayout();
  labels->addWidget(MakeLabel("Label1", QStringLiteral("Mark modules to"), this));
  labels->addWidget(MakeLabel("Label2", QStringLiteral("remove from Tools"), this));
  labels->addWidget(MakeLabel("Label3", QStringLiteral("menu list"), this));
  labels->addStretch();
  row->addLayout(labels);
  ModuleListBox = new QListWidget(this);
  ModuleListBox->setObjectName(QStringLiteral("ModuleListBox"));
  ModuleListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Row i stands for entry i of modules_. StoreExtra relies on this, so the list box must not be
  // sorted or filtered.
  for (const std::string& m : modules_)
    ModuleListBox->addItem(QString::fromStdString(model::ModuleDisplayName(m)));
  row->addWidget(ModuleListBox, 1);
  Body()->addLayout(row);
}

bool TRemoveModuleForm::ExtraChecks() {
  if (!ModuleListBox->selectedItems().isEmpty()) return true;
  return RefuseOrCancel(QString::fromLatin1(kNothingSelected), ModuleListBox);
}

void TRemoveModuleForm::StoreExtra() {
  std::vector<int> chosen;
  // Walking the rows by number gives ascending indexes whatever the order of clicking: rows 2 and
  // 0 selected give {0, 2}.
  for (int i = 0; i < ModuleListBox->count(); ++i)
    if (ModuleListBox->item(i)->isSelected()) chosen.push_back(i);
  model::RemoveModules(modules_, chosen);
}

}  // namespace fw::dialogs
