// Memory, handle and object counts of another process, as far as Wine 8
// gives them (for the tests and the benchmark). A count Wine cannot give is kept as "not available" with the
// reason, never as 0.
#pragma once

#include <windows.h>

#include <string>

struct Counter {
    bool available = false;
    double value = 0;
    std::string reason;  // why it is not available
    std::string Text() const;  // the value, or "n/a (reason)"
};

struct ProcessCounters {
    Counter workingSetKiB;
    Counter privateBytesKiB;      // commit charge: PROCESS_MEMORY_COUNTERS_EX.PrivateUsage
    Counter residentPrivateKiB;   // PagefileUsage, which Wine fills with the resident anonymous memory
    Counter handles;              // kernel handles
    Counter gdiObjects;
    Counter userObjects;
};

ProcessCounters ReadProcessCounters(HANDLE process, DWORD processId);
