/*
 * Writes the card PDF on a QtConcurrent pool thread and relays its progress and result as signals
 * on the object's own thread. Start hands a lambda to QtConcurrent::run, and the lambda reports
 * through a QPromise. The member watcher observes that future and forwards progressValueChanged as
 * Progress and finished as Finished. The destructor waits on the watcher, so the object does not
 * go away while the PDF is still being written.
 */
#include "maker/window/CardPrinting.h"

#include "maker/cards/CardSources.h"

#include <QPromise>
#include <QtConcurrent>

namespace tandolo {

CardPrinting::CardPrinting(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<CardsOutcome>::progressValueChanged, this,
            [this](int done) { emit Progress(done, watcher_.progressMaximum()); });
    connect(&watcher_, &QFutureWatcher<CardsOutcome>::finished, this, [this] {
        const QFuture<CardsOutcome> future = watcher_.future();
        // A future that ended without a result yields a default-constructed outcome, because
        // result() is never called on an empty future.
        emit Finished(future.resultCount() > 0 ? future.result() : CardsOutcome{});
    });
}

CardPrinting::~CardPrinting() {
    watcher_.waitForFinished();
}

void CardPrinting::Start(const QString& pdfPath, const QString& folder,
                         const QString& shippedFolder, const QPageSize& paper) {
    // A second Start while one is running is ignored; otherwise setFuture would move the watcher
    // onto the new task and lose the first one's signals.
    if (Running()) {
        return;
    }
    watcher_.setFuture(
        QtConcurrent::run([pdfPath, folder, shippedFolder, paper](QPromise<CardsOutcome>& promise) {
            // The range starts at PlaceCount so the bar has a maximum before the writer first
            // reports.
            promise.setProgressRange(0, PlaceCount);
            promise.addResult(WriteCardsPdf(pdfPath, ChooseCardSources(folder, shippedFolder),
                                            paper, [&promise](int done, int total) {
                                                // Each callback resets the range to the writer's own
                                                // total, so progressMaximum in Progress matches what
                                                // the writer counts.
                                                promise.setProgressRange(0, total);
                                                promise.setProgressValue(done);
                                            }));
        }));
}

} // namespace tandolo
