/*
 * Lays out all 27 picture files on one sheet, with the back picture first and then the motifs a to
 * z. Each picture is scaled four times into a grid of seven columns, with its file name beneath
 * it. Below the grid, each icon PNG size from IconPngSizes stands on a common baseline with its
 * size as a label. A picture that cannot be read throws a runtime_error, so the sheet is never
 * made with gaps. The sheet is 16 + 7 * (320 + 16) = 2368 pixels wide.
 */
#include "pictures/generator/ContactSheet.h"

#include "pictures/generator/PictureSet.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace tandolo {

namespace {

constexpr int Scale = 4;
constexpr int Cell = 80 * Scale;
constexpr int Gap = 16;
constexpr int Label = 28;
constexpr int Columns = 7;

} // namespace

QImage DrawContactSheet(const QString& PicturesDir, const QString& IconsDir) {
    QStringList names{QStringLiteral("Picture0.bmp")};
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        names << QStringLiteral("Picture%1.bmp").arg(QChar::fromLatin1(letter));
    }
    // 27 names in 7 columns round up to 4 rows.
    const auto rows = static_cast<int>((names.size() + Columns - 1) / Columns);
    // The icon row leaves 256 pixels for the icons, plus a label line and a gap.
    const int iconRow = 256 + Label + Gap;
    QImage sheet(Gap + Columns * (Cell + Gap), Gap + rows * (Cell + Label + Gap) + iconRow,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));

    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        const QImage picture(QDir(PicturesDir).filePath(names[i]));
        if (picture.isNull()) {
            throw std::runtime_error("cannot read " + names[i].toStdString());
        }
        const int x = Gap + (i % Columns) * (Cell + Gap);
        const int y = Gap + (i / Columns) * (Cell + Label + Gap);
        painter.drawImage(QRect(x, y, Cell, Cell), picture);
        painter.drawText(QRect(x, y + Cell, Cell, Label), Qt::AlignCenter, names[i]);
    }

    int x = Gap;
    const int y = Gap + rows * (Cell + Label + Gap);
    for (const int size : IconPngSizes()) {
        const QString name = QStringLiteral("tandolo-%1.png").arg(size);
        const QImage icon(QDir(IconsDir).filePath(name));
        // Icons are bottom-aligned on the row, so smaller ones sit on the same baseline as the
        // largest.
        painter.drawImage(QPoint(x, y + 256 - size), icon);
        // The label box reaches 20 pixels past each side, so the number fits even under a 16-pixel
        // icon.
        painter.drawText(QRect(x - 20, y + 256, size + 40, Label), Qt::AlignCenter,
                         QString::number(size));
        // Each step is at least 40 pixels, so the labels of small icons do not overlap.
        x += std::max(size, 40) + Gap;
    }
    return sheet;
}

} // namespace tandolo
