#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kFlipWindowClass = "QorinSPY.BenchFlip";




LRESULT CALLBACK FlipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

double EpochMs() {
    // The program's clock: the precise one where the system has it.
    using PreciseClock = VOID WINAPI(LPFILETIME);
    static auto* const precise = reinterpret_cast<PreciseClock*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now;
    if (precise != nullptr) {
        precise(&now);
    } else {
        GetSystemTimeAsFileTime(&now);
    }
    const ULONGLONG units = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(units - 116444736000000000ULL) / 10000.0;
}

double MonotonicMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}



void PumpUntil(double monotonicMs) {
    while (MonotonicMs() < monotonicMs) {
        PumpMessages();
        Sleep(1);
    }
}


















bool CopyAndEnd(ProgramUnderTest& program, std::vector<ClipboardLine>& lines) {
    HWND box = PressAndWaitForBox(program, kConfirmationTitle);
    if (box == nullptr) {
        Note("the box 复制完成 did not come");
        return false;
    }
    std::string text;
    const bool read = ReadClipboardText(text) && ParseClipboardText(text, lines);
    DismissBox(box);
    program.WaitForExit(5000);
    if (!read) Note("the copied text could not be read or parsed");
    return read;
}



FlipWindows::FlipWindows(int count) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExA(instance, kFlipWindowClass, &windowClass)) {
        windowClass = WNDCLASSEXA{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FlipWindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kFlipWindowClass;
        RegisterClassExA(&windowClass);
    }
    for (int i = 0; i < count; ++i) {
        const std::string title = "bench window " + std::to_string(i + 1);
        HWND window = CreateWindowExA(0, kFlipWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                      10 + (i % 20) * 12, 10 + (i % 20) * 12, 240, 120, nullptr, nullptr, instance,
                                      nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        windows_.push_back(window);
    }
    PumpMessages();
}

FlipWindows::~FlipWindows() {
    for (HWND window : windows_) DestroyWindow(window);
}

bool FlipWindows::Activate(int i) const {
    SetForegroundWindow(At(i));
    return GetForegroundWindow() == At(i);
}



Summary Summarise(std::vector<double> values) {
    Summary summary;
    summary.count = static_cast<int>(values.size());
    if (values.empty()) return summary;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double p) {
        const std::size_t i = static_cast<std::size_t>(std::ceil(p * values.size()));
        return values[std::min(values.size(), std::max<std::size_t>(i, 1)) - 1];
    };
    summary.p50 = rank(0.50);
    summary.p90 = rank(0.90);
    summary.p99 = rank(0.99);
    summary.max = values.back();
    double sum = 0;
    for (double v : values) sum += v;
    summary.mean = sum / values.size();
    return summary;
}

void Result(const std::string& key, double value) {
    std::printf("R %s %.3f\n", key.c_str(), value);
    std::fflush(stdout);
}

void ResultText(const std::string& key, const std::string& text) {
    std::printf("R %s %s\n", key.c_str(), text.c_str());
    std::fflush(stdout);
}

void ResultSummary(const std::string& key, const Summary& summary) {
    Result(key + ".p50", summary.p50);
    Result(key + ".p90", summary.p90);
    Result(key + ".p99", summary.p99);
    Result(key + ".max", summary.max);
    Result(key + ".mean", summary.mean);
    Result(key + ".n", summary.count);
}

void Note(const std::string& text) {
    std::fprintf(stderr, "  %s\n", text.c_str());
    std::fflush(stderr);
}
