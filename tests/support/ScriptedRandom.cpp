#include "support/ScriptedRandom.h"

namespace tandolo::testing {

float ScriptedRandom::NextRandom() {
    ++draws;
    if (!values_.empty()) {
        last_ = values_.front();
        values_.pop_front();
    }
    return last_;
}

} // namespace tandolo::testing
