// A Qt program that loses one allocation of its own on purpose. The test run
// must report exactly that one: LeakSanitizer is on, its suppressions do not
// hide our code, and the window itself loses nothing.
#include "picturefiles/PictureLoader.h"
#include "window/Form1.h"

#include <QApplication>

namespace {

char* volatile lastAllocation = nullptr;

[[gnu::noinline]] void LoseAllocationOnPurpose() {
    lastAllocation = new char[LEAKED_BYTES];
    lastAllocation = nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The whole window, shown and closed, so its own allocations are checked too.
    tandolo::Form1 window(tandolo::PictureLoader::DefaultShippedFolder());
    window.show();
    QApplication::processEvents();
    window.close();
    LoseAllocationOnPurpose();
    return 0;
}
