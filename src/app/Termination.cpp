#include "app/Termination.h"

#include <QApplication>
#include <QDialog>

namespace oskavel {

namespace {
bool ending = false;
}  // namespace

void Termination::request() {
  ending = true;
  // Leaves every loop now running; one started from here on returns at once, so an
  // alert that would follow the one just ended does not hold the shutdown either.
  QCoreApplication::exit(0);
  // A dialog whose loop is the platform's own (a GTK file chooser) ends when it is
  // closed; the others answer their cancel-like choice.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
      dialog->reject();
    }
  }
}

bool Termination::requested() {
  return ending;
}

}  // namespace oskavel
