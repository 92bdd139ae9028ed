// Norvane: the search window as the program's main window. The multi-precision
// library has set up its configuration before main runs.
#include <QApplication>

#include "app/uquadrupel.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The application title: names the program in the task bar and captions error boxes.
  QApplication::setApplicationName(QStringLiteral("Norvane"));

  Tfquadrupel fquadrupel;
  fquadrupel.show();
  return QApplication::exec();
}
