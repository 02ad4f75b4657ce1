// Where a change's time goes, piece by piece, measured under the same Wine
// as the program: the clocks the driver reads, the tracker's probes on a
// window of another process, the real period of a 50 ms waitable-timer wait
// (one timer re-armed for each wait, as the program's workers keep it, beside
// a timer made and closed for each wait), and the
// path of a caption posted from a worker to a label on the UI thread.
#include <windows.h>
#include <psapi.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "measurements.h"

namespace {

constexpr int kProbeRuns = 200;
constexpr int kWaitRuns = 60;
constexpr LONGLONG kPace = -50 * 10000LL;  // 50 ms, relative, as the program's waits
constexpr DWORD kWakeMask = 0xFF;
constexpr UINT kCaptionMessage = WM_APP + 1;

// Times fn kProbeRuns times; microseconds.
template <typename Fn>
Summary TimeMicros(Fn fn) {
    std::vector<double> times;
    for (int i = 0; i < kProbeRuns; ++i) {
        const double start = MonotonicMs();
        fn();
        times.push_back((MonotonicMs() - start) * 1000.0);
    }
    return Summarise(times);
}

void MeasureClocks(HWND target) {
    // The smallest step the program's clock makes.
    double smallest = 1e9;
    double last = EpochMs();
    for (int i = 0; i < 200000 && smallest > 0.0001; ++i) {
        const double now = EpochMs();
        if (now != last && now - last < smallest) smallest = now - last;
        last = now;
    }
    Result("clock.epoch_step_ms", smallest);

    // The driver's label poll: one read of another process's label, then Sleep(1).
    std::vector<double> periods;
    double previous = MonotonicMs();
    for (int i = 0; i < 300; ++i) {
        WindowText(target);
        Sleep(1);
        const double now = MonotonicMs();
        periods.push_back(now - previous);
        previous = now;
    }
    ResultSummary("clock.poll_period_ms", Summarise(periods));
}

void MeasureProbes(HWND target) {
    wchar_t buffer[1024];
    DWORD processId = 0;
    GetWindowThreadProcessId(target, &processId);
    ResultSummary("probe.foreground_us", TimeMicros([] { GetForegroundWindow(); }));
    ResultSummary("probe.title_us", TimeMicros([&] { GetWindowTextW(target, buffer, 255); }));
    ResultSummary("probe.class_us", TimeMicros([&] { GetClassNameW(target, buffer, 255); }));
    ResultSummary("probe.thread_process_id_us", TimeMicros([&] {
                      DWORD id = 0;
                      GetWindowThreadProcessId(target, &id);
                  }));
    ResultSummary("probe.open_process_us", TimeMicros([&] {
                      ScopedHandle process(OpenProcess(0x0410, FALSE, processId));
                  }));
    ResultSummary("probe.module_path_us", TimeMicros([&] {
                      ScopedHandle process(OpenProcess(0x0410, FALSE, processId));
                      GetModuleFileNameExW(process.get(), nullptr, buffer, 1024);
                  }));
    ResultSummary("probe.image_name_us", TimeMicros([&] {
                      ScopedHandle process(OpenProcess(0x1000, FALSE, processId));
                      DWORD size = 1024;
                      QueryFullProcessImageNameW(process.get(), 0, buffer, &size);
                  }));
    // The whole of a tracker turn that sees a change, in the program's order.
    ResultSummary("probe.change_turn_us", TimeMicros([&] {
                      HWND window = GetForegroundWindow();
                      if (window == nullptr) window = target;
                      GetWindowTextW(target, buffer, 255);
                      GetClassNameW(target, buffer, 255);
                      DWORD id = 0;
                      GetWindowThreadProcessId(target, &id);
                      ScopedHandle process(OpenProcess(0x0410, FALSE, id));
                      GetModuleFileNameExW(process.get(), nullptr, buffer, 1024);
                  }));

    // Does the limited query name the same file as the module path?
    wchar_t modulePath[1024] = L"";
    wchar_t imageName[1024] = L"";
    {
        ScopedHandle process(OpenProcess(0x0410, FALSE, processId));
        GetModuleFileNameExW(process.get(), nullptr, modulePath, 1024);
    }
    {
        ScopedHandle process(OpenProcess(0x1000, FALSE, processId));
        DWORD size = 1024;
        QueryFullProcessImageNameW(process.get(), 0, imageName, &size);
    }
    Result("probe.image_name_same_path", lstrcmpiW(modulePath, imageName) == 0 ? 1 : 0);
}

// One 50 ms wait with a timer made and closed for it: the reference beside
// the workers' one re-armed timer.
void WaitWithNewTimer() {
    ScopedHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
    LARGE_INTEGER due;
    due.QuadPart = kPace;
    SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE);
    HANDLE handles[1] = {timer.get()};
    while (MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, kWakeMask) != WAIT_OBJECT_0) PumpMessages();
}

void MeasureWaits() {
    std::vector<double> periods;
    double previous = MonotonicMs();
    for (int i = 0; i < kWaitRuns; ++i) {
        WaitWithNewTimer();
        const double now = MonotonicMs();
        periods.push_back(now - previous);
        previous = now;
    }
    ResultSummary("wait.new_timer_ms", Summarise(periods));

    ScopedHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
    HANDLE handles[1] = {timer.get()};
    periods.clear();
    previous = MonotonicMs();
    for (int i = 0; i < kWaitRuns; ++i) {
        LARGE_INTEGER due;
        due.QuadPart = kPace;
        SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE);
        while (MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, kWakeMask) != WAIT_OBJECT_0) PumpMessages();
        const double now = MonotonicMs();
        periods.push_back(now - previous);
        previous = now;
    }
    ResultSummary("wait.rearmed_timer_ms", Summarise(periods));
}

// --- The caption's path: a worker posts, the UI thread sets the label's text. ---

struct CaptionPath {
    HWND hidden = nullptr;
    HWND label = nullptr;
    std::vector<double> delays;
};
CaptionPath* g_captionPath = nullptr;

LRESULT CALLBACK HiddenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCaptionMessage) {
        auto* posted = reinterpret_cast<std::pair<double, std::string>*>(lParam);
        SetWindowTextA(g_captionPath->label, posted->second.c_str());
        InvalidateRect(g_captionPath->label, nullptr, FALSE);
        g_captionPath->delays.push_back(MonotonicMs() - posted->first);
        delete posted;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI CaptionPoster(void*) {
    for (int i = 0; i < 100; ++i) {
        WaitWithNewTimer();
        auto* posted = new std::pair<double, std::string>(MonotonicMs(), std::to_string(i * 7919));
        if (!PostMessageA(g_captionPath->hidden, kCaptionMessage, 0, reinterpret_cast<LPARAM>(posted))) {
            delete posted;
        }
    }
    PostMessageA(g_captionPath->hidden, WM_APP + 2, 0, 0);
    return 0;
}

void MeasureCaptionPath() {
    CaptionPath path;
    g_captionPath = &path;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HiddenProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "QorinSPY.BenchHidden";
    RegisterClassExA(&windowClass);
    path.hidden = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
    FlipWindows owner(1);
    path.label = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, owner.At(0), nullptr,
                                 instance, nullptr);
    ScopedHandle poster(CreateThread(nullptr, 0, CaptionPoster, nullptr, 0, nullptr));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_APP + 2) DispatchMessageA(&message);
    WaitForSingleObject(poster.get(), 5000);
    ResultSummary("caption.post_to_label_ms", Summarise(path.delays));
    DestroyWindow(path.hidden);
    g_captionPath = nullptr;
}

// Which memory, handle and object counts Wine gives for another process.
void MeasureCounters(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    const BOOL haveMemory =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    Result("api.memory_info_ok", haveMemory ? 1 : 0);
    Result("api.working_set_kib", memory.WorkingSetSize / 1024.0);
    Result("api.private_usage_kib", memory.PrivateUsage / 1024.0);
    Result("api.pagefile_usage_kib", memory.PagefileUsage / 1024.0);
    DWORD handles = 0;
    const BOOL haveHandles = GetProcessHandleCount(process, &handles);
    Result("api.handle_count_ok", haveHandles ? 1 : 0);
    Result("api.handle_count", handles);
    Result("api.gdi_objects", GetGuiResources(process, GR_GDIOBJECTS));
    Result("api.user_objects", GetGuiResources(process, GR_USEROBJECTS));
    Result("api.own_gdi_objects", GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
}

}  // namespace

int MeasureParts() {
    ChildProcess reference;
    if (!reference.Start("\"" + ExeDirectory() + "bench_bare_window.exe\"")) {
        Note("cannot start the bare window");
        return 1;
    }
    HWND target = nullptr;
    if (!WaitUntil([&] { return (target = FindProcessWindow(reference.Id(), nullptr, nullptr)) != nullptr; }, 20000, 1)) {
        Note("the bare window did not show");
        return 1;
    }
    MeasureClocks(target);
    MeasureProbes(target);
    MeasureWaits();
    MeasureCaptionPath();
    MeasureCounters(reference.Handle());
    PostMessageA(target, WM_CLOSE, 0, 0);
    reference.WaitForExit(5000);
    return 0;
}
