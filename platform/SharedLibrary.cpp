/*
 * Opens the library at once with local symbols, keeping dlerror's text, or else the file name, as
 * the problem; symbol lookups give null whenever the open failed.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace tandolo {

SharedLibrary::SharedLibrary(const char* fileName)
    : handle_(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        const char* error = dlerror();
        problem_ = error != nullptr ? error : fileName;
    }
}

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

} // namespace tandolo
