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
std::atomic<void (*)()> asked{nullptr};

} // namespace

WholeDecoding::WholeDecoding() {
    if (void (*ask)() = asked.load()) {
        // Once is enough: the turn lasts as long as the reader.
        static std::once_flag once;
        std::call_once(once, ask);
        return;
    }
    Turn().lock();
    ++holders;
}

WholeDecoding::~WholeDecoding() {
    if (asked.load() != nullptr) {
        return;
    }
    --holders;
    Turn().unlock();
}

void WholeDecoding::AskTurnsThrough(void (*ask)()) {
    asked = ask;
}

int WholeDecoding::InProgress() {
    return holders.load();
}

} // namespace tandolo
