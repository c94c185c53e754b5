#include "game/BoardHelpers.h"
#include "game/Game.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <thread>

namespace tandolo {
namespace {

using test::FakeWindow;
using test::Partner;
using test::ScriptedRandom;

// A found pair in concealed play, so the pause runs between the counters
// and the beep. Returns how long the clock ran on during the click.
double TimeOfFoundPair(FakeWindow& window, Game& game) {
    const std::int16_t a = 1;
    const std::int16_t a2 = Partner(game.State(), a);
    game.FieldClick(window.FieldAt(a), a);
    const double before = window.elapsedSeconds;
    game.FieldClick(window.FieldAt(a2), a2);
    return window.elapsedSeconds - before;
}

// The lines the pause left between the hit counter and the beep.
std::vector<std::string> PauseCalls(const std::vector<std::string>& calls) {
    const auto hit = std::find(calls.begin(), calls.end(), "SetLabelCaption Label2 Treffer: 1");
    const auto beep = std::find(calls.begin(), calls.end(), "SystemBeep");
    if (hit == calls.end() || beep == calls.end() || beep < hit) {
        return {"(no counter before a beep)"};
    }
    return {hit + 1, beep};
}

struct PauseCase {
    const char* name;
    float start;       // first clock reading
    float stepPerRead; // how far the clock runs on at each reading
    double shortest;   // bounds of the pause's length
    double longest;
};

class Pause : public ::testing::TestWithParam<PauseCase> {};

// The pause lasts two seconds, to within one sleep and the clock's single
// precision, also when midnight falls inside it, and never ends at once.
TEST_P(Pause, LastsTwoSecondsAndSleepsBetweenReadings) {
    const PauseCase& row = GetParam();
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    window.clock = row.start;
    window.clockStep = row.stepPerRead;
    window.recordClock = true;
    window.recordSleep = true;
    // A pause that never ends, or spins on the clock, fails here.
    window.elapsedLimitSeconds = 30.0;
    window.clockReadingLimit = 100000;
    window.TakeCalls();

    const double length = TimeOfFoundPair(window, game);

    EXPECT_GE(length, row.shortest);
    EXPECT_LE(length, row.longest);
    const std::vector<std::string> pause = PauseCalls(window.TakeCalls());
    int readings = 0;
    int sleeps = 0;
    for (const auto& line : pause) {
        if (line == "ClockSeconds") {
            ++readings;
        } else if (line == "SleepMilliseconds 5") {
            ++sleeps;
        } else {
            ADD_FAILURE() << "unexpected call in the pause: " << line;
        }
    }
    // The start reading and the last check aside, every reading follows a
    // sleep: the pause does not spin on the clock.
    EXPECT_GE(sleeps, 1);
    EXPECT_LE(readings, sleeps + 2);
    ASSERT_FALSE(pause.empty());
    EXPECT_EQ(pause.front(), "ClockSeconds");
    EXPECT_EQ(pause.back(), "ClockSeconds");
}

// Near midnight single-precision readings step by 1/128 s.
constexpr double Coarse = 1.0 / 128.0;

INSTANTIATE_TEST_SUITE_P(
    Clock, Pause,
    ::testing::Values(
        PauseCase{"Morning", 1000.0F, 0.0F, 2.0 - 1e-6, 2.005 + 1e-6},
        PauseCase{"AtMidnight", 0.0F, 0.0F, 2.0 - 1e-6, 2.005 + 1e-6},
        PauseCase{"ClockRunsOnAtEachReading", 1000.0F, 0.001F, 2.0 - 1e-6, 2.007 + 1e-6},
        PauseCase{"Evening", 70000.0F, 0.0F, 2.0 - Coarse, 2.005 + Coarse},
        PauseCase{"EndsBeforeMidnight", 86397.9F, 0.0F, 2.0 - Coarse, 2.005 + Coarse},
        PauseCase{"StartsOneAndAHalfSecondsBeforeMidnight", 86398.5F, 0.0F, 2.0 - Coarse,
                  2.005 + Coarse},
        PauseCase{"StartsOneSecondBeforeMidnight", 86399.0F, 0.0F, 2.0 - Coarse, 2.005 + Coarse},
        PauseCase{"StartsInTheLastStepBeforeMidnight", 86399.995F, 0.0F, 2.0 - Coarse,
                  2.005 + Coarse},
        PauseCase{"MidnightWithClockRunningOnAtEachReading", 86399.0F, 0.003F, 2.0 - Coarse,
                  2.008 + Coarse}),
    [](const auto& row) { return std::string(row.param.name); });

// Reads the real time of day and really sleeps.
class RealClockWindow final : public FakeWindow {
public:
    float ClockSeconds() override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t whole = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&whole, &local);
        const auto fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
        const double seconds =
            local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
        ++readings;
        return static_cast<float>(seconds);
    }
    void SleepMilliseconds(std::int32_t milliseconds) override {
        ++sleeps;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    int readings = 0;
    int sleeps = 0;
};

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Usage {
    double wall;
    double processor;
    double Ratio() const { return processor / wall; }
};

template <typename Work> Usage Measure(Work work) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
            ProcessorSeconds() - processorStart};
}

// With a real clock the pause takes its two seconds of wall time but
// hardly any processor time; a loop that only reads the clock, measured
// side by side, keeps the processor busy for its whole length.
TEST(PauseRealTime, WaitsTwoSecondsWithoutKeepingTheProcessorBusy) {
    RealClockWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    const std::int16_t a2 = Partner(game.State(), 1);
    game.FieldClick(window.FieldAt(1), 1);

    const Usage pause = Measure([&] { game.FieldClick(window.FieldAt(a2), a2); });

    const Usage spin = Measure([&] {
        const float start = window.ClockSeconds();
        float now = start;
        while (now >= start && now < start + 0.5F) {
            now = window.ClockSeconds();
        }
    });

    std::cout << "pause: " << pause.wall << " s wall, processor/wall " << pause.Ratio()
              << "; spinning loop: processor/wall " << spin.Ratio() << "\n";
    EXPECT_GE(pause.wall, 1.9);
    EXPECT_LT(pause.wall, 10.0);
    EXPECT_EQ(game.State().Hits, 1);
    EXPECT_GT(window.sleeps, 10);
    EXPECT_LT(pause.Ratio(), 0.2);
    EXPECT_LT(pause.Ratio(), spin.Ratio() / 2);
}

} // namespace
} // namespace tandolo
