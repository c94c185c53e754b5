#include "support/OpenMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace tandolo::test {

QMessageBox* OpenMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace tandolo::test
