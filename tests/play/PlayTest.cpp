// Plays turns on the real window, offscreen, with a picture set the test
// writes itself: one solid colour per picture, so a field's pixels tell which
// picture it shows.

#include "window/Form1.h"
#include "window/PictureField.h"
#include "window/TickTimer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <vector>

namespace tandolo {
namespace {

using Clock = std::chrono::steady_clock;

QRgb BackColour() {
    return qRgb(128, 128, 128);
}

QRgb MotifColour(int motif) {
    return QColor::fromHsv((motif * 360 / 27) % 360, 255, 200 + motif % 2 * 50).rgb();
}

QString MotifFile(int motif) {
    return QStringLiteral("Picture%1.bmp").arg(QChar(u'a' + motif - 1));
}

bool WritePicture(const QString& path, QRgb colour) {
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

QRgb Opaque(QRgb colour) {
    return colour | 0xFF000000U;
}

// What one paint of a watched widget found: when it came, whether it came
// inside the click handler, the field's picture at that moment, and the
// window's backing store as painted so far.
struct PaintRecord {
    QObject* widget;
    Clock::time_point when;
    bool insideClick;
    QRgb fieldPicture;
    QImage screen;
};

class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QWidget* window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QRgb picture = 0;
            if (auto* field = qobject_cast<PictureField*>(watched);
                field != nullptr && !field->Picture().isNull()) {
                picture = Opaque(field->Picture().pixel(40, 40));
            }
            // The backing store is what the screen shows; grabbing it paints
            // nothing anew.
            const QImage screen = window_->screen()->grabWindow(window_->winId()).toImage();
            records.push_back({watched, Clock::now(), insideClick, picture, screen});
        }
        return false;
    }

    bool insideClick = false;
    std::vector<PaintRecord> records;

private:
    QWidget* window_;
};

} // namespace

class PlayTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void foundPairIsOnTheScreenThroughoutThePause();
    void unequalPairIsCoveredWhenTimer1Ticks();

private:
    QRgb ScreenColourOf(const QImage& screen, int n) const;
    std::pair<std::int16_t, std::int16_t> PairWith(std::int16_t first) const;
    std::int16_t Motif(std::int16_t n) const;
    void Click(std::int16_t n);

    QString previousDirectory_;
    std::unique_ptr<QTemporaryDir> pictures_;
    std::unique_ptr<Form1> form_;
};

void PlayTest::init() {
    pictures_ = std::make_unique<QTemporaryDir>();
    QVERIFY(pictures_->isValid());
    QVERIFY(WritePicture(pictures_->filePath(QStringLiteral("Picture0.bmp")), BackColour()));
    for (int motif = 1; motif <= 26; ++motif) {
        QVERIFY(WritePicture(pictures_->filePath(MotifFile(motif)), MotifColour(motif)));
    }
    previousDirectory_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(pictures_->path()));
    // The pictures come from the current directory; there is no shipped set.
    form_ = std::make_unique<Form1>(pictures_->filePath(QStringLiteral("none")));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void PlayTest::cleanup() {
    form_.reset();
    QDir::setCurrent(previousDirectory_);
    pictures_.reset();
}

QRgb PlayTest::ScreenColourOf(const QImage& screen, int n) const {
    const QPoint centre = form_->Picture(n)->geometry().center();
    return Opaque(screen.pixel(centre));
}

std::int16_t PlayTest::Motif(std::int16_t n) const {
    return form_->GameLogic().State().Board[static_cast<std::size_t>(n)];
}

// The partner of `first` and a field with another motif.
std::pair<std::int16_t, std::int16_t> PlayTest::PairWith(std::int16_t first) const {
    std::int16_t partner = 0;
    std::int16_t other = 0;
    for (std::int16_t k = 1; k <= 32; ++k) {
        if (k == first) {
            continue;
        }
        if (Motif(k) == Motif(first)) {
            partner = k;
        } else if (other == 0) {
            other = k;
        }
    }
    return {partner, other};
}

void PlayTest::Click(std::int16_t n) {
    QTest::mouseClick(form_->Picture(n), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
}

// Both pictures of a found pair and both counters have to be painted before
// the pause blocks the event loop: a paint that waits for the loop would only
// come after the pair is hidden.
void PlayTest::foundPairIsOnTheScreenThroughoutThePause() {
    const std::int16_t first = 1;
    const auto [second, unused] = PairWith(first);
    QVERIFY(second != 0);
    const QRgb colour = Opaque(MotifColour(Motif(first)));

    Click(first);
    const QImage afterFirst = form_->screen()->grabWindow(form_->winId()).toImage();
    QCOMPARE(ScreenColourOf(afterFirst, first), colour);

    PaintRecorder recorder(form_.get());
    form_->Picture(second)->installEventFilter(&recorder);
    form_->Controls().label1->installEventFilter(&recorder);
    form_->Controls().label2->installEventFilter(&recorder);
    recorder.insideClick = true;
    const auto clickStart = Clock::now();
    Click(second);
    const auto clickEnd = Clock::now();
    recorder.insideClick = false;

    using Seconds = std::chrono::duration<double>;
    QVERIFY2(Seconds(clickEnd - clickStart).count() >= 1.9, "the click did not pause");
    QCOMPARE(form_->GameLogic().State().Hits, std::int16_t{1});
    QVERIFY(!form_->Picture(first)->isVisible());
    QVERIFY(!form_->Picture(second)->isVisible());

    // The second field's paint came inside the click, before the pause, and
    // showed the motif.
    const auto secondPaint =
        std::find_if(recorder.records.begin(), recorder.records.end(), [&](const PaintRecord& r) {
            return r.widget == form_->Picture(second) && r.fieldPicture == colour;
        });
    QVERIFY2(secondPaint != recorder.records.end(), "the second field was never painted");
    QVERIFY(secondPaint->insideClick);
    QVERIFY2(Seconds(clickEnd - secondPaint->when).count() >= 1.5,
             "the second field was painted only after the pause");

    // The last paint before the pause found both pictures and both counters
    // on the screen.
    QVERIFY(!recorder.records.empty());
    const PaintRecord& last = recorder.records.back();
    QVERIFY2(Seconds(clickEnd - last.when).count() >= 1.5, "a paint came after the pause began");
    QCOMPARE(ScreenColourOf(last.screen, first), colour);
    QCOMPARE(ScreenColourOf(last.screen, second), colour);
    QCOMPARE(form_->Controls().label1->text(), QStringLiteral("Versuche: 1"));
    QCOMPARE(form_->Controls().label2->text(), QStringLiteral("Treffer: 1"));
    const bool labelsPainted =
        std::count_if(recorder.records.begin(), recorder.records.end(), [&](const PaintRecord& r) {
            return r.widget == form_->Controls().label1 || r.widget == form_->Controls().label2;
        }) >= 2;
    QVERIFY2(labelsPainted, "the counters were not painted before the pause");
}

// An unequal pair stays open until Timer1 ticks, then both fields show the
// back picture again and the timer stops.
void PlayTest::unequalPairIsCoveredWhenTimer1Ticks() {
    const std::int16_t first = 1;
    const auto [partner, other] = PairWith(first);
    QVERIFY(partner != 0 && other != 0);

    Click(first);
    Click(other);
    QCOMPARE(form_->GameLogic().State().Phase, std::int16_t{2});
    QVERIFY(form_->Controls().timer1->Running());
    const auto screenColour = [&](int n) {
        return ScreenColourOf(form_->screen()->grabWindow(form_->winId()).toImage(), n);
    };
    QCOMPARE(screenColour(other), Opaque(MotifColour(Motif(other))));

    QTRY_COMPARE_WITH_TIMEOUT(form_->GameLogic().State().Phase, std::int16_t{0}, 10000);
    QVERIFY(!form_->Controls().timer1->Running());
    QCOMPARE(screenColour(first), Opaque(BackColour()));
    QCOMPARE(screenColour(other), Opaque(BackColour()));
    QCOMPARE(form_->Controls().label1->text(), QStringLiteral("Versuche: 1"));
}

} // namespace tandolo

QTEST_MAIN(tandolo::PlayTest)
#include "PlayTest.moc"
