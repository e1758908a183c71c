// The one-time hint dialogs (Getting Started, the graph hints, the NMS scores note and the
// row-names warning): a caption, a text, "Don't show this message any more" and OK. The
// check box is bound by the caller to its "Suppress...Msg" preference.
#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace fw::gui {

class THintMessageForm final : public QDialog {
  Q_OBJECT

 public:
  THintMessageForm(QWidget* parent, const QString& objectName, const QString& caption,
                   const QString& text, bool withCancel = false);

  QPlainTextEdit* Memo1 = nullptr;
  QCheckBox* DontShowCheckBox = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;  // Cancel, only where the caller asks for it
};

}  // namespace fw::gui
