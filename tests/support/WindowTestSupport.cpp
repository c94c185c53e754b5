#include "support/WindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace tandolo::test {

CurrentDirectory::CurrentDirectory(const QString& dir) : previous_(QDir::currentPath()) {
    if (!QDir::setCurrent(dir)) {
        throw std::runtime_error("cannot enter " + dir.toStdString());
    }
}

CurrentDirectory::~CurrentDirectory() {
    QDir::setCurrent(previous_);
}

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    if (file_ == nullptr || saved_ < 0 || dup2(fileno(file_), 2) < 0) {
        throw std::runtime_error("cannot capture standard error");
    }
}

StderrCapture::~StderrCapture() {
    Text();
}

std::string StderrCapture::Text() {
    if (file_ == nullptr) {
        return text_;
    }
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::rewind(file_);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        text_.append(buffer, got);
    }
    std::fclose(file_);
    file_ = nullptr;
    return text_;
}

QImage TestPicture(const QColor& colour, QSize size) {
    QImage picture(size, QImage::Format_Indexed8);
    picture.setColorTable({colour.rgb(), qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(0);
    for (int y = 10; y < std::min(30, size.height()); ++y) {
        for (int x = 10; x < std::min(40, size.width()); ++x) {
            picture.setPixel(x, y, 1);
        }
    }
    picture.setPixel(0, 0, 2);
    picture.setPixel(size.width() - 1, size.height() - 1, 2);
    return picture;
}

QColor SetColour(int motif, int set) {
    return QColor::fromHsv((motif * 13 + set * 180) % 360, 220, 120 + 40 * set);
}

QString PictureFileName(int motif) {
    if (motif == 0) {
        return QStringLiteral("Picture0.bmp");
    }
    return QStringLiteral("Picture%1.bmp")
        .arg(QChar(QLatin1Char(static_cast<char>('a' + motif - 1))));
}

void WriteBitmap(const QString& path, const QImage& picture) {
    if (!picture.save(path, "BMP")) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

void WriteBytes(const QString& path, const std::vector<std::byte>& bytes) {
    WriteBytes(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())));
}

void WritePictureSet(const QString& dir, int set) {
    for (int motif = 0; motif <= 26; ++motif) {
        WriteBitmap(QDir(dir).filePath(PictureFileName(motif)), TestPicture(SetColour(motif, set)));
    }
}

void ScribbleFreedHeap(unsigned char pattern) {
    std::vector<void*> blocks;
    for (std::size_t size = 512; size <= 96 * 1024; size += 512) {
        void* block = std::malloc(size);
        if (block != nullptr) {
            std::memset(block, pattern, size);
            blocks.push_back(block);
        }
    }
    for (void* block : blocks) {
        std::free(block);
    }
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace tandolo::test
