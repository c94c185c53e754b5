#pragma once

#include <string>

namespace tandolo {

// A shared library opened when a feature first needs it rather than linked,
// so that the program starts and runs without it (the bell's sound theme,
// the names' voice, HEIF photos, M4A memos). Never closed: such libraries
// keep threads and handlers of their own.
class SharedLibrary {
public:
    // Opens the library by its file name (its soname).
    explicit SharedLibrary(const char* fileName);

    bool Opened() const { return handle_ != nullptr; }
    // Why it did not open, as the system says it.
    const std::string& Problem() const { return problem_; }

    // Sets the function to the library's one of that name; false, and the
    // function null, where the library lacks it or did not open.
    template <typename Function> bool Resolve(const char* name, Function& function) const {
        void* symbol = Symbol(name);
        function = reinterpret_cast<Function>(symbol);
        return symbol != nullptr;
    }

private:
    void* Symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string problem_;
};

} // namespace tandolo
