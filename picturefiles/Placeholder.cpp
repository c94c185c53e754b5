#include "picturefiles/Placeholder.h"

#include <QPainter>

namespace tandolo {

QImage PlaceholderPicture(const std::string& fileName) {
    QImage image(80, 80, QImage::Format_RGB32);
    QPainter painter(&image);
    // "Picture" + one letter + ".bmp"; anything else counts as the back.
    const bool motif = fileName.size() == 12 && fileName[7] >= 'a' && fileName[7] <= 'z';
    if (!motif) {
        image.fill(QColor(200, 200, 200));
        painter.setPen(QPen(QColor(90, 90, 90), 3));
        // Starting 80 pixels left of the tile lets the diagonals also cover the lower-left corner.
        for (int d = -80; d < 80; d += 12) {
            painter.drawLine(d, 0, d + 80, 80);
        }
        return image;
    }
    const int index = fileName[7] - 'a';
    // Each letter steps the hue by 7/26 of the circle, so neighbouring letters get far-apart hues:
    // index 1 gives 2520 / 26 = 96 degrees, index 2 gives 193.
    image.fill(QColor::fromHsv((index * 360 * 7 / 26) % 360, 140, 245));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(1, 1, 77, 77);
    QFont font = painter.font();
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 80, 80), Qt::AlignCenter,
                     QString(QChar(QLatin1Char(static_cast<char>('A' + index)))));
    return image;
}

} // namespace tandolo
