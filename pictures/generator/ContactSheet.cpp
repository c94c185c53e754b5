#include "ContactSheet.h"

#include "PictureSet.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace tandolo::pictures {

namespace {

constexpr int kScale = 4;
constexpr int kCell = 80 * kScale;
constexpr int kGap = 16;
constexpr int kLabel = 28;
constexpr int kColumns = 7;

} // namespace

QImage drawContactSheet(const QString& picturesDir, const QString& iconsDir) {
    QStringList names{QStringLiteral("Picture0.bmp")};
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        names << QStringLiteral("Picture%1.bmp").arg(QChar::fromLatin1(letter));
    }
    const auto rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
    const int iconRow = 256 + kLabel + kGap;
    QImage sheet(kGap + kColumns * (kCell + kGap), kGap + rows * (kCell + kLabel + kGap) + iconRow,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));

    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        const QImage picture(QDir(picturesDir).filePath(names[i]));
        if (picture.isNull()) {
            throw std::runtime_error("cannot read " + names[i].toStdString());
        }
        const int x = kGap + (i % kColumns) * (kCell + kGap);
        const int y = kGap + (i / kColumns) * (kCell + kLabel + kGap);
        painter.drawImage(QRect(x, y, kCell, kCell), picture);
        painter.drawText(QRect(x, y + kCell, kCell, kLabel), Qt::AlignCenter, names[i]);
    }

    int x = kGap;
    const int y = kGap + rows * (kCell + kLabel + kGap);
    for (const int size : iconPngSizes()) {
        const QString name = QStringLiteral("tandolo-%1.png").arg(size);
        const QImage icon(QDir(iconsDir).filePath(name));
        painter.drawImage(QPoint(x, y + 256 - size), icon);
        painter.drawText(QRect(x - 20, y + 256, size + 40, kLabel), Qt::AlignCenter,
                         QString::number(size));
        x += std::max(size, 40) + kGap;
    }
    return sheet;
}

} // namespace tandolo::pictures
