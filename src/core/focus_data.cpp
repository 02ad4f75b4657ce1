#include "core/focus_data.h"

#include <charconv>
#include <utility>

#include "platform/fatal_error.h"
#include "support/test_hooks.h"
#include "toolkit/toolkit.h"

FocusRecord* CurrentFocus = nullptr;
RecordQueue* PendingQueue = nullptr;
LineLog* ActivityLog = nullptr;

bool RecordNodeAllocationFails() { return TestFailsRecordCopy(ProgramEnding); }
bool LogLineAllocationFails() { return TestFailsLogLineCopy(); }

RecordQueue::RecordQueue() : arrival_(platform::CreateEventA(nullptr, false, false, nullptr)) {}

void RecordQueue::AppendCopy(const FocusRecord& record) {
    Records node(1, record);  // the node and the deep copy, before the lock
    {
        std::lock_guard<std::mutex> hold(lock_);
        records_.splice(records_.end(), node);
    }
    if (arrival_) platform::SetEvent(arrival_.get());
}

std::size_t RecordQueue::Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return records_.size();
}

FocusRecord RecordQueue::First() const {
    const FocusRecord* first = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        first = &records_.front();
    }
    // Copied outside the lock: appends never move a node, and only this
    // reader removes one.
    return *first;
}

void RecordQueue::RemoveFirst() {
    Records removed;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!records_.empty()) removed.splice(removed.end(), records_, records_.begin());
    }
}  // freed here, after the lock

const Text& LogSnapshot::LineAt(std::size_t position) const {
    if (position < 1) FatalRuntimeErrorNumbered(4, u"数组成员引用下标必须大于等于1");
    if (position > count_) FatalRuntimeErrorNumbered(1, u"数组成员引用下标超出定义范围");
    return *lines_[position - 1];
}

void LineLog::AppendLine(const Text& line) {
    // Made before the lock.
    LogLine copy = std::allocate_shared<Text>(SharedDataAllocator<Text, LogLineAllocationFails>(), line);
    LogLine pushedOut;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const std::size_t capacity = static_cast<std::size_t>(ActivityLogLimit);
        if (count_ == capacity) {
            pushedOut = std::move(lines_[first_]);
            first_ = (first_ + 1) % capacity;
            --count_;
        }
        lines_[(first_ + count_) % capacity] = std::move(copy);
        ++count_;
    }
}  // a pushed-out line is freed here, after the lock

std::size_t LineLog::Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return count_;
}

void LineLog::RemoveFirst() {
    LogLine removed;
    std::lock_guard<std::mutex> hold(lock_);
    if (count_ == 0) return;
    removed = std::move(lines_[first_]);
    first_ = (first_ + 1) % static_cast<std::size_t>(ActivityLogLimit);
    --count_;
}

Text LineLog::LineAt(std::size_t position) const { return Snapshot().LineAt(position); }

LogSnapshot LineLog::Snapshot() const {
    LogSnapshot snapshot;
    std::lock_guard<std::mutex> hold(lock_);
    for (std::size_t i = 0; i < count_; ++i) {
        snapshot.lines_[i] = lines_[(first_ + i) % static_cast<std::size_t>(ActivityLogLimit)];
    }
    snapshot.count_ = count_;
    return snapshot;
}

void CreateFocusData() {
    CurrentFocus = NewObject<FocusRecord>();
    PendingQueue = NewObject<RecordQueue>();
    ActivityLog = NewObject<LineLog>();
}

void ReleaseFocusData() {
    DeleteObject(ActivityLog);
    ActivityLog = nullptr;
    DeleteObject(CurrentFocus);
    CurrentFocus = nullptr;
    DeleteObject(PendingQueue);
    PendingQueue = nullptr;
}
namespace {
// A number in plain signed decimal, as text.
template <typename Number>
Text DecimalText(Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return Text(digits, end);  // ASCII: each byte is its own unit
}
}  // namespace

Text FormatHandle(std::uint32_t handle) { return DecimalText(static_cast<std::int32_t>(handle)); }

Text FormatLogLine(const FocusRecord& record) {
    Text line = DecimalText(record.time);
    line += u'|';
    line += FormatHandle(record.handle);
    line += u'|';
    line += record.className;
    line += u'|';
    line += record.title;
    line += u'|';
    line += record.programPath;
    return line;
}
