// Shows the game window with the program's own bell and plays an unequal
// pair and a found pair on it with synthetic clicks, for platforms that no
// outside tool can click on (a Wayland compositor without input devices).
// Prints the platform, then "moment SECONDS" on the steady clock for each
// sound the turns should make and "ring SECONDS" for each time the game rang
// the bell, then "done", and ends like the program does.
//   tandolo_sound_turns PICTURE_FOLDER
#include "bell/DesktopBell.h"
#include "window/Form1.h"
#include "window/PictureField.h"

#include <QApplication>
#include <QtTest>
#include <chrono>
#include <cstdio>

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes when the game rings, then rings the program's bell.
class TracingBell final : public tandolo::Bell {
public:
    explicit TracingBell(tandolo::Bell& bell) : bell_(bell) {}

    void Prepare() override { bell_.Prepare(); }
    void Ring() override {
        std::printf("ring %.3f\n", Now());
        std::fflush(stdout);
        bell_.Ring();
    }
    bool Sounding() const override { return bell_.Sounding(); }

private:
    tandolo::Bell& bell_;
};

void Click(tandolo::Form1& window, int n) {
    QTest::mouseClick(window.Picture(n), Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tandolo_sound_turns PICTURE_FOLDER\n");
        return 2;
    }
    const std::unique_ptr<tandolo::EventSound> bell = tandolo::MakeDesktopBell();
    TracingBell tracing(*bell);
    tandolo::Form1 window(QString::fromLocal8Bit(argv[1]), tracing);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000)) {
        std::fprintf(stderr, "the window was not exposed\n");
        return 1;
    }
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    QTest::qWait(1000);

    const auto& board = window.GameLogic().State().Board;
    int unequal = 2;
    while (board[static_cast<std::size_t>(unequal)] == board[1]) {
        ++unequal;
    }
    int first = 0;
    int second = 0;
    for (int a = 2; a <= 32 && second == 0; ++a) {
        for (int b = a + 1; b <= 32 && second == 0; ++b) {
            if (a != unequal && b != unequal &&
                board[static_cast<std::size_t>(a)] == board[static_cast<std::size_t>(b)]) {
                first = a;
                second = b;
            }
        }
    }

    // The unequal pair is covered again, with the sound, two seconds later.
    Click(window, 1);
    Click(window, unequal);
    std::printf("moment %.3f\n", Now() + 2.0);
    std::fflush(stdout);
    QTest::qWait(3000);
    // The found pair stays in view for two seconds; the sound comes after.
    Click(window, first);
    const double clicked = Now();
    Click(window, second);
    std::printf("moment %.3f\n", clicked + 2.0);
    std::fflush(stdout);
    QTest::qWait(1500);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
