#include "maker/photos/WholeDecoding.h"

#include <atomic>
#include <mutex>

namespace tandolo {

namespace {

std::mutex& Turn() {
    static std::mutex turn;
    return turn;
}

std::atomic<int> holders{0};

} // namespace

WholeDecoding::WholeDecoding() {
    Turn().lock();
    ++holders;
}

WholeDecoding::~WholeDecoding() {
    --holders;
    Turn().unlock();
}

int WholeDecoding::InProgress() {
    return holders.load();
}

} // namespace tandolo
