// The key filter of the result windows' number edits: a text is refused as soon as it
// holds a character that is no key of a real number ("." taken whatever the locale).
#pragma once

#include <QValidator>

namespace fw::results_gui {

class RealKeyValidator final : public QValidator {
 public:
  explicit RealKeyValidator(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int& pos) const override;
};

}  // namespace fw::results_gui
