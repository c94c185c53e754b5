#include "maker/CommandLine.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    if (argc > 1) {
        // The command line needs no display, so no GUI application here.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tandolo-bilder"));
        return tandolo::RunCommandLine(QCoreApplication::arguments());
    }
    // Without arguments the window opens; until it exists, say how to call.
    QCoreApplication app(argc, argv);
    return tandolo::RunCommandLine({QStringLiteral("tandolo-bilder"), QStringLiteral("--help")});
}
