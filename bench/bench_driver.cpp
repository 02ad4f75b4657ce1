// The benchmark's driver: runs one measurement of QorinSPY.exe, or of the
// references beside it, named by its first argument, and prints result lines
// ("R key value"), CSV lines ("CSV ...") and marks ("MARK ...") on stdout.
// scripts/bench.sh runs it once per measurement and prints the table.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "measurements.h"
#include "measuring.h"

namespace {

// Keeps Wine's desktop up between the measurements, so that every program
// start finds it running, and costs nothing meanwhile: a hidden window and
// a message wait, until the script stops Wine.
int Hold() {
    HWND window = CreateWindowExA(0, "STATIC", "bench hold", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_driver hold | spin | parts | latency FLIPS | burst ROUNDS | growth CHANGES CHANGES |\n"
                 "       soak MINUTES | startup RUNS | ends RUNS | idle program|poll_only|floor|bare SECONDS |\n"
                 "       capture HOLDS | load program|poll_only|bare real|spurious SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string what = argv[1];
    const auto number = [&](int i) { return argc > i ? std::atof(argv[i]) : 0.0; };
    if (what == "hold") return Hold();
    if (what == "spin") Spin();  // a CPU-bound process for the capture on a busy machine
    if (what == "parts") return MeasureParts();
    if (what == "latency" && number(2) > 0) return MeasureLatency(static_cast<int>(number(2)));
    if (what == "burst" && number(2) > 0) return MeasureBurst(static_cast<int>(number(2)));
    if (what == "growth" && number(2) > 0 && number(3) > number(2)) {
        return MeasureGrowth(static_cast<int>(number(2)), static_cast<int>(number(3)));
    }
    if (what == "soak" && number(2) > 0) return MeasureSoak(number(2));
    if (what == "startup" && number(2) > 0) return MeasureStartup(static_cast<int>(number(2)));
    if (what == "ends" && number(2) > 0) return MeasureEnds(static_cast<int>(number(2)));
    if (what == "idle" && argc > 3 && number(3) > 0) return MeasureIdle(argv[2], static_cast<int>(number(3)));
    if (what == "capture" && number(2) > 0) return MeasureCapture(static_cast<int>(number(2)));
    if (what == "load" && argc > 4 && number(4) > 0) return MeasureLoad(argv[2], argv[3], static_cast<int>(number(4)));
    return Usage();
}
