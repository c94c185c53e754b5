#pragma once

class QMessageBox;

namespace tandolo::test {

// The message box on the screen, if one is. The game's boxes are not modal
// to Qt, so QApplication::activeModalWidget() does not find them.
QMessageBox* OpenMessageBox();

} // namespace tandolo::test
