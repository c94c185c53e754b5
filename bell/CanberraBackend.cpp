#include "bell/CanberraBackend.h"

#include "platform/SharedLibrary.h"

#include <canberra.h>
#include <utility>

namespace tandolo {

namespace {

constexpr const char* LibraryName = "libcanberra.so.0";
// The desktop's bell; sound themes fall back from it to their "bell" sound.
constexpr const char* BellEvent = "bell-window-system";

} // namespace

// The few library functions used, resolved once and kept for the whole run.
struct CanberraFunctions {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_set_driver) setDriver = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_cache) cache = nullptr;
    decltype(&ca_context_play_full) playFull = nullptr;
    decltype(&ca_proplist_create) createProps = nullptr;
    decltype(&ca_proplist_sets) setProp = nullptr;
    decltype(&ca_proplist_destroy) destroyProps = nullptr;
    decltype(&ca_strerror) describe = nullptr;
    std::string problem;

    CanberraFunctions() {
        // Never unloaded: the sound server library it pulls in keeps threads
        // and handlers of its own.
        const SharedLibrary library(LibraryName);
        if (!library.Opened()) {
            problem = library.Problem();
            return;
        }
        if (!(library.Resolve("ca_context_create", create) &&
              library.Resolve("ca_context_destroy", destroy) &&
              library.Resolve("ca_context_set_driver", setDriver) &&
              library.Resolve("ca_context_change_props", changeProps) &&
              library.Resolve("ca_context_open", open) &&
              library.Resolve("ca_context_cache", cache) &&
              library.Resolve("ca_context_play_full", playFull) &&
              library.Resolve("ca_proplist_create", createProps) &&
              library.Resolve("ca_proplist_sets", setProp) &&
              library.Resolve("ca_proplist_destroy", destroyProps) &&
              library.Resolve("ca_strerror", describe))) {
            problem = std::string(LibraryName) + " lacks a function";
        }
    }

    bool Usable() const { return problem.empty(); }
};

CanberraBackend::~CanberraBackend() {
    Close();
}

bool CanberraBackend::Failed(const char* what, int error) {
    problem_ = std::string("libcanberra: ") + what + ": " + functions_->describe(error);
    // A missing sound leaves the connection usable; anything else may have
    // broken it, so the next call connects afresh.
    if (error != CA_ERROR_NOTFOUND) {
        Close();
    }
    return false;
}

bool CanberraBackend::Open() {
    if (context_ != nullptr) {
        return true;
    }
    if (functions_ == nullptr) {
        static const CanberraFunctions loaded;
        functions_ = &loaded;
    }
    if (!functions_->Usable()) {
        problem_ = functions_->problem;
        return false;
    }
    int error = functions_->create(&context_);
    if (error != CA_SUCCESS) {
        context_ = nullptr;
        return Failed("create", error);
    }
    // Only through the sound server: a sound card opened directly would be
    // taken from the desktop.
    error = functions_->setDriver(context_, "pulse");
    if (error == CA_SUCCESS) {
        error = functions_->changeProps(
            context_, CA_PROP_APPLICATION_NAME, "Tandolo", CA_PROP_APPLICATION_ID,
            "org.tandolo.tandolo", CA_PROP_APPLICATION_ICON_NAME, "org.tandolo.tandolo", nullptr);
    }
    if (error == CA_SUCCESS) {
        error = functions_->open(context_);
    }
    return error == CA_SUCCESS || Failed("open", error);
}

void CanberraBackend::Close() {
    if (context_ != nullptr) {
        functions_->destroy(context_);
        context_ = nullptr;
        cachedTheme_.clear();
    }
}

bool CanberraBackend::Prepare(const std::string& theme) {
    if (!Open()) {
        return false;
    }
    // Uploads the sample to the server, so playing it needs no file and no decoding.
    const int error = functions_->cache(context_, CA_PROP_EVENT_ID, BellEvent,
                                        CA_PROP_CANBERRA_XDG_THEME_NAME, theme.c_str(), nullptr);
    if (error != CA_SUCCESS) {
        return Failed("cache", error);
    }
    cachedTheme_ = theme;
    return true;
}

bool CanberraBackend::Play(const std::string& theme) {
    // The server keeps one sample per event name, so a theme chosen since it
    // was loaded means loading it anew; where that fails, playing still tries.
    if (theme != cachedTheme_) {
        Prepare(theme);
    }
    if (!Open()) {
        return false;
    }
    ca_proplist* props = nullptr;
    int error = functions_->createProps(&props);
    if (error != CA_SUCCESS) {
        return Failed("play", error);
    }
    for (const auto& [key, value] : {std::pair{CA_PROP_EVENT_ID, BellEvent},
                                     std::pair{CA_PROP_CANBERRA_XDG_THEME_NAME, theme.c_str()},
                                     std::pair{CA_PROP_CANBERRA_CACHE_CONTROL, "permanent"},
                                     std::pair{CA_PROP_EVENT_DESCRIPTION, "Zug zu Ende"}}) {
        if (error == CA_SUCCESS) {
            error = functions_->setProp(props, key, value);
        }
    }
    // Numbered, so that the end of a sound played before is not taken for
    // the end of this one.
    const std::uint32_t id = ++lastPlayed_;
    if (error == CA_SUCCESS) {
        error = functions_->playFull(context_, id, props, &CanberraBackend::SoundEnded, this);
    }
    functions_->destroyProps(props);
    return error == CA_SUCCESS || Failed("play", error);
}

// On libcanberra's own thread, also while the context is destroyed.
void CanberraBackend::SoundEnded(ca_context*, std::uint32_t id, int, void* backend) {
    auto* self = static_cast<CanberraBackend*>(backend);
    if (id == self->lastPlayed_ && self->ended_) {
        self->ended_();
    }
}

} // namespace tandolo
