// The "Start In Folder" dialog.
#include "fenwix/dialogs/startin_form.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "fenwix/kit/help_key.h"
#include "fenwix/model/shell_messages.h"
#include "fenwix/model/startin.h"

namespace fw::dialogs {

namespace {
constexpr int kStartInHelpContext = 2012;
}

// Picking a drive, clicking in the tree and the starting folder all end as the tree's current
// index. StartInLabel only mirrors that index, and OkClick reads the folder back from the tree,
// not from the label.
TStartInForm::TStartInForm(const std::string& folder, const gui::Services& services,
                           QWidget* parent)
    : QDialog(parent), services_(services) {
  setObjectName(QStringLiteral("StartInForm"));
  setWindowTitle(QString::fromLatin1(model::msg::kStartInCaption));
  // With CustomizeWindowHint only the listed hints apply, so the title bar is asked for without a
  // close button or system menu.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Start In Folder:"), this), 0, 0);
  StartInLabel = new QLabel(QString::fromStdString(folder), this);
  StartInLabel->setObjectName(QStringLiteral("StartInLabel"));
  StartInLabel->setWordWrap(true);
  grid->addWidget(StartInLabel, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Drive:"), this), 1, 0);
  StartInDriveComboBox = new QComboBox(this);
  StartInDriveComboBox->setObjectName(QStringLiteral("StartInDriveComboBox"));
  for (const QFileInfo& d : QDir::drives()) StartInDriveComboBox->addItem(d.absoluteFilePath());
  // The home folder is an extra jump target; on Unix QDir::drives() gives just the root.
  StartInDriveComboBox->addItem(QDir::homePath());
  grid->addWidget(StartInDriveComboBox, 1, 1);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QDir::rootPath());
  StartInDirectoryListBox = new QTreeView(this);
  StartInDirectoryListBox->setObjectName(QStringLiteral("StartInDirectoryListBox"));
  StartInDirectoryListBox->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) StartInDirectoryListBox->hideColumn(c);
  StartInDirectoryListBox->header()->hide();
  StartInDirectoryListBox->setMinimumSize(360, 240);
  grid->addWidget(StartInDirectoryListBox, 2, 0, 1, 2);
  // rowCount() is read afresh for each label, so the three notes land on rows 3, 4 and 5, and the
  // buttons below on row 6.
  for (const char* line : {"Select a folder that you have write privileges to.",
                           "Fenwix needs the folder to write temporary files",
                           "and your personal Fenwix preferences."})
    grid->addWidget(new QLabel(QString::fromLatin1(line), this), grid->rowCount(), 0, 1, 2);

  auto* buttons = new QHBoxLayout();
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button3 = new QPushButton(QStringLiteral("&Help"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3->setObjectName(QStringLiteral("Button3"));
  for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
  grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);

  connect(Button1, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(Button2, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(Button3, &QPushButton::clicked, this,
          [this] { services_.help->ShowContext(kStartInHelpContext); });
  gui::AddHelpKey(Button3);
  // Connected after the list is filled, because adding the first item already changes the current
  // text.
  connect(StartInDriveComboBox, &QComboBox::currentTextChanged, this,
          [this](const QString& root) { SelectFolder(root); });
  // Must follow setModel, which gives the view a new selection model.
  connect(StartInDirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { StartInLabel->setText(SelectedFolder()); });
  SelectFolder(QString::fromStdString(folder));
}

// cleanPath turns a path such as C:/data/../work/ into C:/work before the lookup. A folder the
// model cannot find leaves selection and label as they were.
void TStartInForm::SelectFolder(const QString& folder) {
  const QModelIndex index = model_->index(QDir::cleanPath(folder));
  if (!index.isValid()) return;
  StartInDirectoryListBox->setCurrentIndex(index);
  StartInDirectoryListBox->scrollTo(index);
  // currentChanged stays silent when the index was already current, so the label is set here too.
  StartInLabel->setText(SelectedFolder());
}

QString TStartInForm::SelectedFolder() const {
  const QModelIndex index = StartInDirectoryListBox->currentIndex();
  return index.isValid() ? model_->filePath(index) : QString();
}

// A good folder is stored and closes the dialog; a bad one gives an error whose OK returns to the
// tree and whose other answers cancel the dialog.
void TStartInForm::OkClick() {
  const std::string folder = model::WithTrailingSlash(SelectedFolder().toStdString());
  gui::MessageService& m = *services_.messages;
  const model::StartInStatus st = services_.probe->Test(folder);
  if (st.ok()) {
    chosen_ = folder;
    m.Show(QString::fromStdString(model::msg::StartInValid(folder)), gui::MsgIcon::Information,
           gui::MsgButtons::Ok);
    done(gui::mrOk);
    return;
  }
  // The first failed condition picks the text: a missing folder is reported as missing even if it
  // also counts as not writable, and the lock error is used only when nothing earlier applies.
  const std::string text = !st.StartInExists     ? model::msg::StartInNotValid(folder)
                           : !st.StartInWritable ? model::msg::StartInNoWriteAccess(folder)
                           : st.HeldByProgram    ? model::msg::StartInHeld(folder)
                                              : model::msg::StartInCannotLock(folder, st.LockError);
  if (m.Show(QString::fromStdString(text), gui::MsgIcon::Error, gui::MsgButtons::OkCancel) ==
      gui::mrOk) {
    StartInDirectoryListBox->setFocus();
    return;
  }
  CancelClick();
}

void TStartInForm::CancelClick() {
  if (!exiting_) {
    // Set before the message is shown, so a further cancel while it is open does not show it
    // again.
    exiting_ = true;
    services_.messages->Show(QString::fromLatin1(model::msg::kExiting), gui::MsgIcon::Information,
                             gui::MsgButtons::Ok);
  }
  done(gui::mrCancel);
}

// QDialog calls reject for Escape, which thus gets the same exit message as the Cancel button.
void TStartInForm::reject() { CancelClick(); }

}  // namespace fw::dialogs
