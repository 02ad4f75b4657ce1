/*
 * Reads memory, handle and GUI object counts of another process into Counters, each either a known
 * value or unavailable with a reason. ReadProcessCounters asks GetProcessMemoryInfo,
 * GetProcessHandleCount and GetGuiResources in turn, and takes a zero where a live process must
 * have a nonzero count as no answer. For handles it then falls back to CountHandles, which walks
 * the system-wide handle list and counts the entries of one process id.
 */
#include "process_counters.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>


namespace {

// NtQuerySystemInformation(SystemExtendedHandleInformation): every handle of
// every process. Wine 8 answers it from its server's handle tables, while its
// GetProcessHandleCount answers 0.
constexpr ULONG kSystemExtendedHandleInformation = 64;
// The status the query gives when the buffer is too small; the retry loop below runs only while it
// comes back.
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// One entry of the system handle list; only processId is read, and the other fields give each
// entry the size the system writes.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};

// Head of the returned buffer: count entries follow it, declared with one element and indexed past
// it.
struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry handles[1];
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

Counter CountHandles(DWORD processId) {
    Counter counter;
    auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        counter.reason = "no NtQuerySystemInformation";
        return counter;
    }
    // Starts at 1 MiB; on a length mismatch it doubles the larger of its own size and the size
    // asked for, so 1 MiB with 3 MiB needed becomes 6 MiB, leaving room for handles opened between
    // two calls.
    std::vector<char> buffer(1 << 20);
    LONG status = kStatusInfoLengthMismatch;
    for (int attempt = 0; attempt < 6 && status == kStatusInfoLengthMismatch; ++attempt) {
        ULONG needed = 0;
        status = query(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) buffer.resize(std::max<std::size_t>(needed, buffer.size()) * 2);
    }
    // Any failure, including a mismatch still left after six tries, gives an unavailable counter.
    if (status != 0) {
        counter.reason = "the system handle list was refused";
        return counter;
    }
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    int count = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i) count += table->handles[i].processId == processId ? 1 : 0;
    counter.available = true;
    counter.value = count;
    return counter;
}

Counter Known(double value) {
    Counter counter;
    counter.available = true;
    counter.value = value;
    return counter;
}

Counter Unknown(const std::string& reason) {
    Counter counter;
    counter.reason = reason;
    return counter;
}

}  // namespace

std::string Counter::Text() const {
    // A known value prints as a whole number, so 1536.4 prints as 1536.
    if (!available) return "n/a (" + reason + ")";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

ProcessCounters ReadProcessCounters(HANDLE process, DWORD processId) {
    ProcessCounters counters;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        // Sizes come in bytes and are kept in KiB, so 10485760 bytes gives 10240.
        counters.workingSetKiB = Known(memory.WorkingSetSize / 1024.0);
        // A running process always has private memory: 0 means the field is not filled.
        counters.privateBytesKiB = memory.PrivateUsage != 0
                                       ? Known(memory.PrivateUsage / 1024.0)
                                       : Unknown("Wine 8 leaves PrivateUsage at 0");
        counters.residentPrivateKiB = Known(memory.PagefileUsage / 1024.0);
    } else {
        // One failed call makes all three memory counters unavailable, with the same reason.
        counters.workingSetKiB = counters.privateBytesKiB = counters.residentPrivateKiB =
            Unknown("GetProcessMemoryInfo failed");
    }
    // A process with a window always holds handles and objects: 0 is no answer.
    DWORD handleCount = 0;
    // A failed call or a zero count both fall back to walking the system handle list.
    if (GetProcessHandleCount(process, &handleCount) && handleCount != 0) {
        counters.handles = Known(handleCount);
    } else {
        counters.handles = CountHandles(processId);
    }
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    // Zero is never reported as a count: it becomes an unavailable counter.
    counters.gdiObjects = gdi != 0 ? Known(gdi) : Unknown("GetGuiResources answers 0 under Wine 8");
    counters.userObjects = user != 0 ? Known(user) : Unknown("GetGuiResources answers 0 under Wine 8");
    return counters;
}
