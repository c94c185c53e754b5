#pragma once

#include "maker/picture/PhotoConversion.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <functional>

namespace tandolo {

using PhotoConverter = std::function<ConvertedPhoto(const QString& photoPath)>;

// Converts a batch of photos off the GUI thread and reports each result on
// the thread that owns the batch, in the order they finish. At most two
// photos are decoded at once, so a batch of phone photos stays small.
class PhotoBatch final : public QObject {
    Q_OBJECT

public:
    explicit PhotoBatch(PhotoConverter convert, QObject* parent = nullptr);
    // Waits for the photos being converted; the ones not started are dropped.
    ~PhotoBatch() override;

    void Start(const QStringList& photos);
    // Converts the photos in the batch's threads as Start does, without the
    // signals: each result is at the photo's index in the list given.
    QFuture<ConvertedPhoto> Convert(const QStringList& photos);
    const PhotoConverter& Converter() const { return convert_; }
    // From Start until Finished has been emitted, results delivered or not.
    bool Running() const { return running_; }
    // Drops the photos not started yet and waits for the others; their
    // results and Finished may still come.
    void Cancel();

signals:
    // index: position of the photo in the list given to Start.
    void PhotoConverted(int index, const tandolo::ConvertedPhoto& result);
    void Finished();

private:
    PhotoConverter convert_;
    QThreadPool pool_;
    QFutureWatcher<ConvertedPhoto> watcher_;
    bool running_ = false;
};

} // namespace tandolo
