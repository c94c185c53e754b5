#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace tandolo::test {

// Makes a directory the current one for the object's life.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QString& dir);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    QString previous_;
};

// Collects what is written to standard error (descriptor 2) until Text().
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Stops capturing and gives what was written.
    std::string Text();

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

// A picture in a colour of its own, with a white block and black corner
// pixels, so that a shift, a cut or a scale shows in its pixels.
QImage TestPicture(const QColor& colour, QSize size = {80, 80});

// The colour of motif m (0 is the back) in one of several picture sets.
QColor SetColour(int motif, int set);
QString PictureFileName(int motif);

// Writes the picture as a 4-bit bitmap file (it has at most 16 colours).
void WriteBitmap(const QString& path, const QImage& picture);
void WriteBytes(const QString& path, const std::vector<std::byte>& bytes);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Picture0.bmp and Picturea.bmp .. Picturez.bmp in the colours of one set.
void WritePictureSet(const QString& dir, int set);

// Fills freed heap blocks with the pattern, so that a decoder that leaves
// pixels unwritten shows it instead of a lucky zero.
void ScribbleFreedHeap(unsigned char pattern);

// Number of lines in a text.
int LineCount(const std::string& text);

} // namespace tandolo::test
