// A spin box whose number can only be stepped (arrows, arrow keys, wheel), never typed.
#pragma once

#include <QLineEdit>
#include <QSpinBox>

class SteppedSpinBox : public QSpinBox {
 public:
  explicit SteppedSpinBox(QWidget* parent = nullptr) : QSpinBox(parent) {
    // Stepping still writes the text; only the user's typing is refused.
    lineEdit()->setReadOnly(true);
  }
};
