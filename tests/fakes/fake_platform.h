// A scripted stand-in for the platform seam, for the host build. Tests set the scene through Fake() and read
// back what the code asked for. Single-threaded use only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop_platform.h"
#include "support/owned_memory.h"

// The tests write their texts as UTF-8 literals; the program keeps UTF-16.
// A lone surrogate survives both ways (as its three-byte form), so that a
// test can tell every unit apart.
Text ToText(const std::string& utf8);
std::string ToUtf8(const char16_t* units, std::size_t count);
inline std::string ToUtf8(const Text& text) { return ToUtf8(text.data(), text.size()); }
inline std::string ToUtf8(const std::u16string& text) { return ToUtf8(text.data(), text.size()); }
inline std::u16string ToU16(const std::string& utf8) {
    const Text text = ToText(utf8);
    return std::u16string(text.begin(), text.end());
}
inline std::string ToUtf8(const char16_t* text) {
    return text == nullptr ? std::string() : ToUtf8(text, std::char_traits<char16_t>::length(text));
}

// Test messages show a Text as one quoted UTF-8 string (found by gtest
// through the allocator's namespace) instead of a list of numbers; control
// characters appear as \xNN.
inline void PrintTo(const Text& text, std::ostream* out) {
    *out << '"';
    for (const char c : ToUtf8(text)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && c != '"' && c != '\\' && byte != 0x7F) {
            *out << c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
            *out << escaped;
        }
    }
    *out << '"';
}

struct FakeWindow {
    std::u16string title;
    std::u16string className;
    std::uint32_t processId = 100;
    bool hasOwnerThread = true;
    bool writesNothing = false;  // title and class probes leave the buffer untouched
    platform::WindowHandle parent = 0;  // 0: a top-level window; its children come in the order of their handles
};

struct FakeProcess {
    std::u16string modulePath;         // what the module query gives; empty = 0 returned
    bool opensForQueryAndRead = true;  // OpenProcess(0x0410)
    bool opensForLimitedQuery = true;  // OpenProcess(0x1000)
    std::u16string imagePath;          // what the limited query gives; empty = failure
};

struct FakePlatform {
    // The scene.
    platform::WindowHandle foreground = 0;
    std::map<platform::WindowHandle, FakeWindow> windows;
    std::map<std::uint32_t, FakeProcess> processes;
    // The system clock: fileTime as the precise routine gives it, unless the
    // system has none (Windows 7); the other gives coarseFileTime, the time
    // of its last tick.
    std::int64_t fileTime = 0;
    bool preciseClockMissing = false;
    std::int64_t coarseFileTime = 0;
    std::uint32_t ownProcessId = 42;  // the program's own windows belong to it

    // Paced wait: results the message wait returns in turn (then 0 for ever).
    // A signalled wake event (the second handle) ends a wait first, and is reset.
    std::vector<std::uint32_t> waitResults;
    std::function<void(int)> beforeWait;  // runs at the start of each wait, given its index
    bool timerCreationFails = false;
    bool timerArmingFails = false;

    // Focus events: the hook's callback while it is set.
    bool hookFails = false;
    platform::FocusEventHandler focusEventCallback = nullptr;
    int hooksSet = 0;
    int unhooks = 0;
    int waitsEndedByWake = 0;

    // Virtual memory: the next this many VirtualAlloc calls fail.
    int allocationFailures = 0;
    // The byte fresh blocks are filled with. The system's come zeroed; another
    // value shows code that relies on that for its zero terminator.
    unsigned char blockFill = 0;

    // Runs inside each title probe, before it answers: what the system may
    // deliver while a title read waits on a sent message.
    std::function<void()> duringTitleProbe;

    // What the code asked for.
    int titleProbes = 0;
    int classProbes = 0;
    int pathProbes = 0;
    std::vector<std::uint32_t> openedAccess;
    int handlesOpen = 0;  // process and timer handles not yet closed
    int timersCreated = 0;
    int eventsOpen = 0;  // events not yet closed (not in handlesOpen)
    int eventsSet = 0;
    std::vector<std::uint32_t> waitHandleCounts;
    std::vector<std::int64_t> dueTimes;
    std::vector<std::uint32_t> wakeMasks;
    int waits = 0;
    int waitsOnUnarmedTimer = 0;  // a real one would never end
    int dispatches = 0;
    std::vector<std::uint32_t> sleeps;
    int allocations = 0;
    std::vector<std::int64_t> allocationSizes;
    int frees = 0;
};

FakePlatform& Fake();
void ResetFake();

// The system delivering a focus event to the hooking thread; false when no
// hook is set. Without arguments, what a real change raises: the foreground
// event naming the window that holds the foreground.
bool RaiseFocusEvent();
// Any event naming any window, as any program can raise one.
bool RaiseFocusEvent(std::uint32_t event, platform::WindowHandle window);
