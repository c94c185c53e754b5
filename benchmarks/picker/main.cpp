// How soon the photo picker shows a folder's first photos: the time from
// opening the folder until the first thumbnail is there, and until every
// photo the window shows at first has its thumbnail. One line per round.
//
//     tandolo-picker-bench FOLDER [ROUNDS]
#include "maker/picker/PhotoPicker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// The rows of photos the view shows without scrolling.
std::vector<int> ShownRows(const tandolo::PhotoPicker& picker) {
    std::vector<int> rows;
    const QListView* view = picker.View();
    for (int row = 0; row < picker.Thumbnails()->rowCount(); ++row) {
        if (!picker.Thumbnails()->IsFolder(row) &&
            view->viewport()->rect().intersects(
                view->visualRect(picker.Thumbnails()->index(row)))) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tandolo-picker-bench FOLDER [ROUNDS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("TANDOLO_FOTOLESER")) {
        qputenv("TANDOLO_FOTOLESER", TANDOLO_BENCH_READER);
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    for (int round = 0; round < rounds; ++round) {
        tandolo::PhotoPicker picker;
        picker.resize(1024, 600);
        picker.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        picker.SetFolder(folder);
        const tandolo::PhotoThumbnails& thumbnails = *picker.Thumbnails();
        qint64 first = -1;
        qint64 screen = -1;
        std::vector<int> shown;
        // Waits for events as the picker's own event loop would: a loop that
        // spins takes a core from the readers.
        QTimer guard;
        guard.start(60000);
        while (timer.elapsed() < 60000 && screen < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            shown = ShownRows(picker);
            if (shown.empty()) {
                continue;
            }
            if (first < 0 && thumbnails.HasThumbnail(shown.front())) {
                first = timer.elapsed();
            }
            if (std::all_of(shown.begin(), shown.end(),
                            [&](int row) { return thumbnails.HasThumbnail(row); })) {
                screen = timer.elapsed();
            }
        }
        std::printf("round %d: %d photos, first thumbnail %lld ms, all %zu shown %lld ms\n",
                    round + 1, thumbnails.PhotoCount(), static_cast<long long>(first), shown.size(),
                    static_cast<long long>(screen));
        std::fflush(stdout);
    }
    return 0;
}
