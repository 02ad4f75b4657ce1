// The data through which the workers and the UI thread meet: the focus record,
// the tracker's CurrentFocus, the PendingQueue of records not yet shown, the
// ActivityLog of the last lines shown, and the one line format of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "platform/desktop_platform.h"
#include "support/owned_memory.h"

// One observation of the foreground window.
struct FocusRecord {
    std::uint32_t handle = 0;  // 32-bit window handle; 0 = no window held the foreground
    Text className;
    Text title;
    Text programPath;
    std::int64_t time = 0;  // milliseconds since 1970-01-01 UTC
};

constexpr int ActivityLogLimit = 20;

// Whether the next node of the queue, or the next line of the log, cannot be
// had: never in the product; in the test build, when a test makes it fail
// (test_hooks.h). Asked where the memory is allocated, so that a test sees
// whether a lock is held there.
bool RecordNodeAllocationFails();
bool LogLineAllocationFails();

// Memory for the queue's nodes and the log's lines: the program's fatal
// allocator, which the test build can make fail at this very place.
template <typename T, bool (*Fails)()>
struct SharedDataAllocator : FatalAllocator<T> {
    SharedDataAllocator() = default;
    template <typename U>
    SharedDataAllocator(const SharedDataAllocator<U, Fails>&) {}
    template <typename U>
    struct rebind {
        using other = SharedDataAllocator<U, Fails>;
    };
    T* allocate(std::size_t count) {
        if (Fails()) FatalOutOfMemory(count * sizeof(T));
        return FatalAllocator<T>::allocate(count);
    }
};

// First-in first-out records, oldest first. The tracker appends while the
// presenter, the one reader, reads and removes the front: one lock makes each
// operation whole. Nothing under the lock allocates or frees, so nothing that
// can fail runs while another thread may wait for it: a record is copied
// into its own node before it is linked in, the first one is copied out of
// its node (which only the reader removes), and a removed node is freed
// after the lock.
class RecordQueue {
public:
    RecordQueue();
    void AppendCopy(const FocusRecord& record);  // deep copy, made before it is visible
    // Signalled (auto-reset) by each append, so that the reader can wake for
    // a record instead of finding it at its next turn; null when it could not
    // be made, and then the reader finds it at its next turn.
    platform::Handle ArrivalEvent() const { return arrival_.get(); }
    std::size_t Count() const;
    FocusRecord First() const;  // a copy of the oldest record; only when Count() > 0
    void RemoveFirst();         // an empty queue stays unchanged

private:
    using Records = std::list<FocusRecord, SharedDataAllocator<FocusRecord, RecordNodeAllocationFails>>;
    mutable std::mutex lock_;
    Records records_;
    platform::OwnedHandle arrival_;
};

// A line of the log. Never changed once made, so the log and a snapshot of
// it can share it; the last one to let go frees it.
using LogLine = std::shared_ptr<const Text>;

// The log's lines as they stood at one moment, oldest first.
class LogSnapshot {
public:
    std::size_t Count() const { return count_; }
    // 1 = the oldest line. A position outside 1..Count() is a fatal error.
    const Text& LineAt(std::size_t position) const;

private:
    friend class LineLog;
    LogLine lines_[ActivityLogLimit];
    std::size_t count_ = 0;
};

// The history: at most ActivityLogLimit lines, oldest first; appending to a
// full log pushes its oldest line out in the same step, so no reader ever sees
// one line too many. Each operation is whole; the UI thread takes the same
// lock for its snapshot, so nothing under it allocates or can fail: copies are
// made before the lock is taken, and lines leave it only after.
class LineLog {
public:
    void AppendLine(const Text& line);
    std::size_t Count() const;
    void RemoveFirst();                       // an empty log stays unchanged
    Text LineAt(std::size_t position) const;  // 1 = the oldest line
    LogSnapshot Snapshot() const;

private:
    mutable std::mutex lock_;
    LogLine lines_[ActivityLogLimit];  // a ring: the oldest at first_
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The three shared objects, alive from CreateFocusData to ReleaseFocusData.
extern FocusRecord* CurrentFocus;
extern RecordQueue* PendingQueue;
extern LineLog* ActivityLog;

void CreateFocusData();
void ReleaseFocusData();

// time|handle|className|title|programPath, texts unit for unit, handle signed 32-bit.
Text FormatLogLine(const FocusRecord& record);

// The handle as the labels and the line show it: the 32-bit value read as signed.
Text FormatHandle(std::uint32_t handle);
