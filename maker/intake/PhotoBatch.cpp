#include "maker/intake/PhotoBatch.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

namespace tandolo {

namespace {

// Each conversion holds one decoded photo: a few megabytes where it is
// decoded at a reduced size; photos decoded whole take turns (WholeDecoding).
constexpr int MaxPhotosAtOnce = 2;

} // namespace

PhotoBatch::PhotoBatch(PhotoConverter convert, QObject* parent)
    : QObject(parent), convert_(std::move(convert)) {
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, MaxPhotosAtOnce));
    connect(&watcher_, &QFutureWatcher<ConvertedPhoto>::resultReadyAt, this,
            [this](int index) { emit PhotoConverted(index, watcher_.resultAt(index)); });
    connect(&watcher_, &QFutureWatcher<ConvertedPhoto>::finished, this, [this] {
        running_ = false;
        emit Finished();
    });
}

PhotoBatch::~PhotoBatch() {
    Cancel();
}

void PhotoBatch::Start(const QStringList& photos) {
    running_ = true;
    watcher_.setFuture(Convert(photos));
}

QFuture<ConvertedPhoto> PhotoBatch::Convert(const QStringList& photos) {
    PhotoConverter convert = convert_;
    return QtConcurrent::mapped(&pool_, photos,
                                [convert](const QString& photo) { return convert(photo); });
}

void PhotoBatch::Cancel() {
    watcher_.cancel();
    watcher_.waitForFinished();
}

} // namespace tandolo
