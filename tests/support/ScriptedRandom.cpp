#include "support/ScriptedRandom.h"

namespace tandolo::test {

float ScriptedRandom::NextRandom() {
    ++draws;
    if (!values_.empty()) {
        last_ = values_.front();
        values_.pop_front();
    }
    return last_;
}

} // namespace tandolo::test
