#pragma once

#include "maker/cards/CardsPdf.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPageSize>
#include <QString>

namespace tandolo {

// The cards of a folder written as a PDF off the window's thread, one
// place's picture after the other, with how far it got.
class CardPrinting final : public QObject {
    Q_OBJECT

public:
    explicit CardPrinting(QObject* parent = nullptr);
    // Waits for a PDF being written: a few seconds at most.
    ~CardPrinting() override;

    // Starts writing the PDF of the folder's cards; returns at once. Does
    // nothing while one is being written.
    void Start(const QString& pdfPath, const QString& folder, const QString& shippedFolder,
               const QPageSize& paper);
    bool Running() const { return watcher_.isRunning(); }

signals:
    void Progress(int done, int total);
    void Finished(const tandolo::CardsOutcome& outcome);

private:
    QFutureWatcher<CardsOutcome> watcher_;
};

} // namespace tandolo
