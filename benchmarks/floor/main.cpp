// The least a Qt Widgets window showing the board costs: one widget of the
// game's size with 32 labels, each showing Picture0.bmp read from the current
// folder. The benchmarks compare the game with this.
//
// With the argument --with-controls it also shows the game's other controls
// with their captions (no logic behind them), to tell how much of the game's
// cost is text and controls rather than the game itself.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <cstring>

namespace {

void AddControls(QWidget& window) {
    auto* newGame = new QPushButton(QStringLiteral(">"), &window);
    newGame->setGeometry(8, 368, 89, 57);
    QFont big = newGame->font();
    big.setPointSize(24);
    newGame->setFont(big);
    (new QPushButton(QStringLiteral("für die Eltern"), &window))->setGeometry(608, 400, 97, 25);
    (new QCheckBox(QStringLiteral("offenes Spiel"), &window))->setGeometry(328, 368, 121, 13);
    (new QRadioButton(QStringLiteral("16 Felder"), &window))->setGeometry(160, 368, 73, 17);
    auto* thirtyTwo = new QRadioButton(QStringLiteral("32 Felder"), &window);
    thirtyTwo->setGeometry(240, 368, 65, 17);
    thirtyTwo->setChecked(true);
    (new QLabel(QStringLiteral("Versuche: 0"), &window))->setGeometry(472, 368, 97, 17);
    (new QLabel(QStringLiteral("Treffer: 0"), &window))->setGeometry(608, 368, 97, 17);
    (new QLabel(QStringLiteral("Tandolo Version 1.0.0"), &window))->setGeometry(160, 408, 377, 17);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tandolo floor"));
    window.resize(719, 438);
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 4; ++row) {
            auto* label = new QLabel(&window);
            label->setGeometry(8 + 88 * column, 8 + 88 * row, 84, 84);
            label->setPixmap(QPixmap::fromImage(QImage(QStringLiteral("Picture0.bmp"))));
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "--with-controls") == 0) {
        AddControls(window);
    }
    window.show();
    return QApplication::exec();
}
