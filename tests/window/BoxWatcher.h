#pragma once

#include "support/OpenMessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace tandolo::test {

// Calls the step with every box that comes up, once each, while the event
// loop runs; a run that does not end in time is ended with status 99.
class BoxWatcher final : public QObject {
public:
    explicit BoxWatcher(std::function<void(QMessageBox&)> step) : step_(std::move(step)) {
        connect(&poll_, &QTimer::timeout, this, &BoxWatcher::Poll);
        poll_.start(10);
        QTimer::singleShot(10'000, this, [] { QCoreApplication::exit(99); });
    }

    std::vector<QString> titles;

private:
    void Poll() {
        QMessageBox* box = OpenMessageBox();
        if (box == nullptr || box == seen_) {
            return;
        }
        seen_ = box;
        titles.push_back(box->windowTitle());
        step_(*box);
    }

    std::function<void(QMessageBox&)> step_;
    QTimer poll_;
    QPointer<QMessageBox> seen_;
};

} // namespace tandolo::test
