#pragma once

#include "bell/SoundBackend.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct ca_context;

namespace tandolo {

struct CanberraFunctions;

// The bell event sound through libcanberra's PulseAudio driver, which also
// reaches PipeWire's PulseAudio service. The library is loaded on first use
// rather than at start-up; where it or its driver is missing, every call
// fails and says so.
class CanberraBackend final : public SoundBackend {
public:
    CanberraBackend() = default;
    ~CanberraBackend() override;

    CanberraBackend(const CanberraBackend&) = delete;
    CanberraBackend& operator=(const CanberraBackend&) = delete;

    bool Prepare(const std::string& theme) override;
    bool Play(const std::string& theme) override;
    void WhenEnded(std::function<void()> ended) override { ended_ = std::move(ended); }
    std::string Problem() const override { return problem_; }

private:
    bool Open();
    void Close();
    bool Failed(const char* what, int error);
    static void SoundEnded(ca_context* context, std::uint32_t id, int error, void* backend);

    const CanberraFunctions* functions_ = nullptr;
    ca_context* context_ = nullptr;
    // The theme whose bell the server holds under the event's name.
    std::string cachedTheme_;
    std::string problem_;
    std::function<void()> ended_;
    std::atomic<std::uint32_t> lastPlayed_{0};
};

} // namespace tandolo
