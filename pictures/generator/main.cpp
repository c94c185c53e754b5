// Draws the picture set and the program icon, or a contact sheet of them.
//
//   tandolo-picture-generator pictures DIR
//   tandolo-picture-generator icons DIR
//   tandolo-picture-generator contact-sheet PICTURES_DIR ICONS_DIR OUT.png

#include "pictures/generator/ContactSheet.h"
#include "pictures/generator/PictureSet.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>
#include <exception>
#include <string>

namespace {

using tandolo::NamedFile;

void WriteAll(const QString& dirName, const std::vector<NamedFile>& files) {
    if (!QDir().mkpath(dirName)) {
        throw std::runtime_error("cannot create " + dirName.toStdString());
    }
    const QDir dir(dirName);
    for (const NamedFile& file : files) {
        // Written aside and renamed, so a failed run never leaves half a file.
        QSaveFile out(dir.filePath(file.fileName));
        const auto size = static_cast<qint64>(file.bytes.size());
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(file.bytes.data()), size) != size ||
            !out.commit()) {
            throw std::runtime_error("cannot write " + out.fileName().toStdString());
        }
    }
}

int Usage() {
    std::fputs("usage: tandolo-picture-generator pictures DIR\n"
               "       tandolo-picture-generator icons DIR\n"
               "       tandolo-picture-generator contact-sheet PICTURES_DIR ICONS_DIR OUT.png\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "pictures" && argc == 3) {
            WriteAll(QString::fromLocal8Bit(argv[2]), tandolo::PictureFiles());
        } else if (mode == "icons" && argc == 3) {
            WriteAll(QString::fromLocal8Bit(argv[2]), tandolo::IconFiles());
        } else if (mode == "contact-sheet" && argc == 5) {
            // Text needs fonts, and fonts need a GUI application; no screen is needed.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            QGuiApplication app(argc, argv);
            const QImage sheet = tandolo::DrawContactSheet(QString::fromLocal8Bit(argv[2]),
                                                           QString::fromLocal8Bit(argv[3]));
            if (!sheet.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
                throw std::runtime_error(std::string("cannot write ") + argv[4]);
            }
        } else {
            return Usage();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tandolo-picture-generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
