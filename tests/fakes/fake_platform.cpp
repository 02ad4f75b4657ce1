/*
 * Implements the platform seam for host tests on one global FakePlatform. Each platform call reads
 * the scene a test set up through Fake(), and most also record what was asked, so a test scripts
 * the answers first and then reads the counters and vectors back. Process, timer and event handles
 * are FakeHandle tags allocated on the heap by OpenProcess, CreateWaitableTimerA and CreateEventA.
 * CloseHandle frees them and keeps handlesOpen and eventsOpen balanced. The focus hook stores its
 * callback so that RaiseFocusEvent can play the system's part, and ResetFake replaces the whole
 * state between tests.
 */
#include "fake_platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/fatal_error.h"
#include "toolkit/fatal_error_box.h"

namespace {

// The one scene and record behind Fake(); every faked call below reads or writes it, so tests must
// not share it across threads.
FakePlatform g_fake;

// Process and timer handles are pointers to a tag.
struct FakeHandle {
    // Set only by CreateWaitableTimerA; no other code reads it.
    bool isTimer;
    // Which FakeProcess a process handle's queries look up; zero for timers and events.
    std::uint32_t processId;
    // Set by a successful SetWaitableTimer; a single-handle wait on a tag still false here fails
    // at once.
    bool armed;
    bool isEvent = false;
    // Set by SetEvent, cleared when a wait reports the event, so each SetEvent ends at most one
    // wait.
    bool signalled = false;
};

// Writes like the Win32 text queries: at most capacity - 1 units and a zero,
// cut by units whatever they are (a surrogate pair too).
int WriteLikeWin32(const std::u16string& text, char16_t* buffer, int capacity) {
    // A zero or negative capacity leaves the buffer untouched, because there is no room even for
    // the terminator.
    if (capacity <= 0) return 0;
    // Example: the text "abcdef" with capacity 4 gives n = 3, so "abc" and a zero are written and
    // 3 is returned. A surrogate pair can be split here, as the system does.
    const int n = static_cast<int>(text.size()) < capacity - 1 ? static_cast<int>(text.size()) : capacity - 1;
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

}  // namespace

Text ToText(const std::string& utf8) {
    Text text;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte alone. Continuation bytes are not
        // validated, so a stray 0x80..0xBF lead counts as a two-byte form.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Stops at the end of the string, so a truncated sequence keeps only the bits it has. The
        // outer index still advances by the full length, which ends the loop.
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        i += static_cast<std::size_t>(length);
        // Example: U+1F642 (F0 9F 99 82) becomes 0xF642 after the subtraction, giving the high
        // unit 0xD800 + 0x3D = 0xD83D and the low unit 0xDC00 + 0x242 = 0xDE42.
        if (point >= 0x10000) {
            point -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (point >> 10));
            text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            // A three-byte form of a lone surrogate lands here as that single unit, which is how
            // it survives the round trip.
            text += static_cast<char16_t>(point);
        }
    }
    return text;
}

std::string ToUtf8(const char16_t* units, std::size_t count) {
    std::string utf8;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t point = units[i];
        // Only a high unit directly followed by a low unit is joined. A lone or reversed surrogate
        // falls through as its own value and is written in three bytes.
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The pre-increment consumes the low unit, so the loop's own increment moves past the
            // pair.
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (point < 0x80) {
            utf8 += static_cast<char>(point);
        } else if (point < 0x800) {
            utf8 += static_cast<char>(0xC0 | (point >> 6));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (point >> 12));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (point >> 18));
            utf8 += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return utf8;
}

FakePlatform& Fake() { return g_fake; }
// Assigning a fresh FakePlatform clears the scene, the scripted failures, the callbacks and every
// counter at once.
void ResetFake() { g_fake = FakePlatform(); }

// Plays what a real foreground change raises: the foreground event naming whatever window the
// scene's foreground currently is.
bool RaiseFocusEvent() { return RaiseFocusEvent(platform::kEventSystemForeground, g_fake.foreground); }

bool RaiseFocusEvent(std::uint32_t event, platform::WindowHandle window) {
    // With no hook set, the event has nowhere to go; the false return lets a test assert that the
    // hook was removed.
    if (g_fake.focusEventCallback == nullptr) return false;
    g_fake.focusEventCallback(event, window);
    return true;
}

namespace platform {

WindowHandle GetForegroundWindow() { return g_fake.foreground; }

int GetWindowTextW(WindowHandle window, char16_t* buffer, int capacity) {
    ++g_fake.titleProbes;
    // Runs before the lookup, so a callback that changes the windows map or the foreground affects
    // this very answer, as a reentrant message could.
    if (g_fake.duringTitleProbe) g_fake.duringTitleProbe();
    auto it = g_fake.windows.find(window);
    // Unknown windows and writesNothing windows return 0 without touching the buffer, so callers
    // that read a stale buffer show up.
    if (it == g_fake.windows.end() || it->second.writesNothing) return 0;
    return WriteLikeWin32(it->second.title, buffer, capacity);
}

int GetClassNameW(WindowHandle window, char16_t* buffer, int capacity) {
    ++g_fake.classProbes;
    auto it = g_fake.windows.find(window);
    if (it == g_fake.windows.end() || it->second.writesNothing) return 0;
    return WriteLikeWin32(it->second.className, buffer, capacity);
}

std::uint32_t GetWindowThreadProcessId(WindowHandle window, std::uint32_t* processId) {
    ++g_fake.pathProbes;
    auto it = g_fake.windows.find(window);
    // With no owner thread, *processId is left as the caller set it and 0 is returned.
    if (it == g_fake.windows.end() || !it->second.hasOwnerThread) return 0;
    *processId = it->second.processId;
    // Any nonzero value signals success here; no caller-visible thread exists behind it.
    return 7;
}

WindowHandle FindWindowExW(WindowHandle parent, WindowHandle childAfter, const char16_t* className,
                           const char16_t* windowName) {
    if (parent == 0 || className != nullptr || windowName != nullptr) return 0;  // not faked
    // The windows map is ordered by handle, so upper_bound finds the first window after
    // childAfter. Passing each returned child back in walks the children in handle order and ends
    // with 0.
    auto it = childAfter == 0 ? g_fake.windows.begin() : g_fake.windows.upper_bound(childAfter);
    for (; it != g_fake.windows.end(); ++it) {
        if (it->second.parent == parent) return it->first;
    }
    return 0;
}

std::uint32_t GetCurrentProcessId() { return g_fake.ownProcessId; }

Handle OpenProcess(std::uint32_t access, bool, std::uint32_t processId) {
    // Every request is logged, even one that then fails, so a test can see which access masks were
    // tried and in what order.
    g_fake.openedAccess.push_back(access);
    auto it = g_fake.processes.find(processId);
    if (it == g_fake.processes.end()) return nullptr;
    // 0x1000 is the limited-query access described in FakeProcess; any other mask is judged by
    // opensForQueryAndRead.
    const bool allowed = access == 0x1000 ? it->second.opensForLimitedQuery : it->second.opensForQueryAndRead;
    if (!allowed) return nullptr;
    ++g_fake.handlesOpen;
    return new FakeHandle{false, processId, false};
}

std::uint32_t GetModuleFileNameExW(Handle process, Handle, char16_t* buffer, std::uint32_t capacity) {
    if (process == nullptr) return 0;
    // Reads the path of the process recorded in the handle at call time, so a test may change
    // modulePath between opening and querying.
    const std::u16string& path = g_fake.processes[static_cast<FakeHandle*>(process)->processId].modulePath;
    if (path.empty()) return 0;
    return static_cast<std::uint32_t>(WriteLikeWin32(path, buffer, static_cast<int>(capacity)));
}

bool QueryFullProcessImageNameW(Handle process, std::uint32_t, char16_t* buffer, std::uint32_t* size) {
    if (process == nullptr) return false;
    const std::u16string& path = g_fake.processes[static_cast<FakeHandle*>(process)->processId].imagePath;
    // Like the system, this fails rather than truncating when the path plus its terminator exceeds
    // *size. On success *size becomes the units written, without the zero.
    if (path.empty() || path.size() + 1 > *size) return false;
    *size = static_cast<std::uint32_t>(WriteLikeWin32(path, buffer, static_cast<int>(*size)));
    return true;
}

bool CloseHandle(Handle handle) {
    if (handle == nullptr) return false;
    FakeHandle* fake = static_cast<FakeHandle*>(handle);
    // Events are counted apart from process and timer handles, so the tag picks which counter to
    // decrement.
    --(fake->isEvent ? g_fake.eventsOpen : g_fake.handlesOpen);
    delete fake;
    return true;
}

std::int64_t GetSystemTimeAsFileTime() { return g_fake.coarseFileTime; }

bool GetSystemTimePreciseAsFileTime(std::int64_t* fileTime) {
    if (g_fake.preciseClockMissing) return false;
    *fileTime = g_fake.fileTime;
    return true;
}

Handle CreateWaitableTimerA(void*, bool, const char*) {
    // Checked before any counting, so a failed creation leaves timersCreated and handlesOpen
    // unchanged.
    if (g_fake.timerCreationFails) return nullptr;
    ++g_fake.timersCreated;
    ++g_fake.handlesOpen;
    return new FakeHandle{true, 0, false};
}

bool SetWaitableTimer(Handle timer, std::int64_t dueTime, std::int32_t) {
    // The due time is logged before the scripted failure, so a test can see what was asked even
    // when arming fails.
    g_fake.dueTimes.push_back(dueTime);
    if (g_fake.timerArmingFails) return false;
    static_cast<FakeHandle*>(timer)->armed = true;
    return true;
}

Handle CreateEventA(void*, bool, bool, const char*) {
    ++g_fake.eventsOpen;
    return new FakeHandle{false, 0, false, true};
}

bool SetEvent(Handle event) {
    ++g_fake.eventsSet;
    static_cast<FakeHandle*>(event)->signalled = true;
    return true;
}

bool HookFocusEvents(FocusEventHandler onEvent) {
    if (g_fake.hookFails) return false;
    ++g_fake.hooksSet;
    g_fake.focusEventCallback = onEvent;
    return true;
}

void UnhookFocusEvents() {
    ++g_fake.unhooks;
    g_fake.focusEventCallback = nullptr;
}

// Logs the wake mask and handle count of every call, including the ones that fail.
std::uint32_t MsgWaitForMultipleObjects(std::uint32_t count, const Handle* handles, bool, std::uint32_t,
                                        std::uint32_t wakeMask) {
    g_fake.wakeMasks.push_back(wakeMask);
    g_fake.waitHandleCounts.push_back(count);
    // Only a single-handle wait checks the armed flag; with two handles the first one's flag is
    // not examined.
    if (count == 1 && !static_cast<FakeHandle*>(handles[0])->armed) {
        ++g_fake.waitsOnUnarmedTimer;
        return kWaitFailed;  // ends the test's wait; a real one would go on for ever
    }
    // Runs after the unarmed check and receives the index of this wait, counted from 0, so a test
    // can act at a chosen turn, for example by setting the wake event.
    if (g_fake.beforeWait) g_fake.beforeWait(g_fake.waits);
    // Two handles means the second is the wake event; its signal wins over any scripted result and
    // is consumed.
    if (count == 2 && static_cast<FakeHandle*>(handles[1])->signalled) {
        static_cast<FakeHandle*>(handles[1])->signalled = false;  // auto-reset
        ++g_fake.waits;
        ++g_fake.waitsEndedByWake;
        return kWaitObject0 + 1;
    }
    const std::size_t turn = static_cast<std::size_t>(g_fake.waits++);
    // Example: with waitResults {kWaitFailed}, the first wait fails and every later one returns
    // kWaitObject0.
    return turn < g_fake.waitResults.size() ? g_fake.waitResults[turn] : kWaitObject0;
}

void* VirtualAlloc(void*, std::size_t size, std::uint32_t, std::uint32_t) {
    ++g_fake.allocations;
    g_fake.allocationSizes.push_back(static_cast<std::int64_t>(size));
    // Each scripted failure is used up by one call, so allocationFailures = 2 fails exactly the
    // next two allocations.
    if (g_fake.allocationFailures > 0) {
        --g_fake.allocationFailures;
        return nullptr;
    }
    // A zero size still allocates one byte, so a zero-size request yields a non-null block as long
    // as malloc succeeds.
    void* block = std::malloc(size == 0 ? 1 : size);
    // Fills only the requested size, never the extra byte of a zero-size block.
    if (block != nullptr) std::memset(block, g_fake.blockFill, size);
    return block;
}

bool VirtualFree(void* address, std::size_t, std::uint32_t) {
    ++g_fake.frees;
    std::free(address);
    return true;
}

void MoveBytes(void* destination, const void* source, std::size_t bytes) {
    std::memmove(destination, source, bytes);
}

// Records the requested length without sleeping, so paced code runs at full speed under test.
void Sleep(std::uint32_t ms) { g_fake.sleeps.push_back(ms); }

void DispatchPendingMessages() { ++g_fake.dispatches; }

// Real time, so that tests with real threads can wait on them.
bool WaitServingSentMessages(bool (*done)(), int boundMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        if (done != nullptr && done()) return true;
        // At the deadline, the result is true only when no condition was given, which turns a null
        // done into a plain bounded sleep.
        if (std::chrono::steady_clock::now() >= deadline) return done == nullptr;
        // Polls every millisecond, so done may be called many times and must be cheap and
        // thread-safe.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace platform



namespace {
// A fatal error in a host test ends the process the way the real one does,
// with -1, after saying what the box would have said; death tests read it.
[[noreturn]] void PrintFatalErrorAndEnd(int number, const char16_t* message) {
    // The formatter receives the capacity in units, not bytes, hence the division.
    char16_t text[2048];
    FormatFatalErrorText(text, sizeof text / sizeof text[0], number, message);
    std::fputs(ToUtf8(text).c_str(), stderr);
    // _Exit skips stream flushing, atexit handlers and static destructors, so stderr is flushed by
    // hand first.
    std::fflush(stderr);
    std::_Exit(255);
}
// The comma expression installs the handler during static initialisation, before any test runs;
// the bool exists only to carry that call.
const bool g_fatalErrorsPrinted = (SetFatalErrorHandler(PrintFatalErrorAndEnd), true);
}  // namespace
