#include "core/focus_presenter.h"

#include <mutex>

#include "core/focus_data.h"
#include "core/worker_loop.h"
#include "support/test_hooks.h"

namespace {
FocusValueLabels g_labels = {0, 0, 0, 0, nullptr};

void ShowCaption(ControlId label, const TextUnit* text) {
    if (g_labels.setCaption != nullptr) g_labels.setCaption(label, text);
}

// Who takes the waiting records: the presenter, turn by turn, or for the
// moment of a press the UI thread. One taker at a time, so that no record is
// shown twice or passed over; only these flags are under the lock, so that
// nothing that can fail (a line's copy) runs while another thread waits for
// the lock.
std::mutex g_takerLock;
bool g_pressTakes = false;         // the UI thread takes them: the presenter holds back
bool g_presenterHasOneInHand = false;

bool PresenterTakesOne() {
    std::lock_guard<std::mutex> hold(g_takerLock);
    if (g_pressTakes) return false;
    g_presenterHasOneInHand = true;
    return true;
}

void PresenterLetsGo() {
    std::lock_guard<std::mutex> hold(g_takerLock);
    g_presenterHasOneInHand = false;
}

bool PresenterHasNoneInHand() {
    std::lock_guard<std::mutex> hold(g_takerLock);
    return !g_presenterHasOneInHand;
}

void PressTakes(bool takes) {
    std::lock_guard<std::mutex> hold(g_takerLock);
    g_pressTakes = takes;
}

// The oldest waiting record to the labels and the log; it leaves the queue last.
void PresentFirstWaitingRecord() {
    const FocusRecord record = PendingQueue->First();  // stays queued while it is shown

    ShowCaption(g_labels.handle, FormatHandle(record.handle).c_str());
    ShowCaption(g_labels.className, record.className.c_str());
    ShowCaption(g_labels.title, record.title.c_str());
    ShowCaption(g_labels.programPath, record.programPath.c_str());

    // A full log pushes its oldest line out in the same step: never more than 20.
    ActivityLog->AppendLine(FormatLogLine(record));
    PendingQueue->RemoveFirst();
}
}  // namespace

void SetFocusLabels(const FocusValueLabels& labels) { g_labels = labels; }

void FocusPresenterTurn() {
    // Every record waiting when the turn begins is shown, oldest first: with
    // the tracker woken by the system's events, changes can come far faster
    // than one a turn, and the labels and the log must keep up. Those queued
    // meanwhile wait for the next turn, so a turn always ends.
    for (std::size_t waiting = PendingQueue->Count(); waiting > 0; --waiting) {
        if (TestHoldsPresenterBack(waiting) || !PresenterTakesOne()) return;
        const bool left = PendingQueue->Count() > 0;  // a press may have taken them since the turn began
        if (left) PresentFirstWaitingRecord();
        PresenterLetsGo();
        if (!left) return;
    }
}

bool PresentWaitingRecordsNow(int boundMs) {
    PressTakes(true);
    // The presenter takes no new record now; one it has in hand is logged
    // before those that wait behind it.
    const bool taken = platform::WaitServingSentMessages(PresenterHasNoneInHand, boundMs);
    if (taken) {
        for (std::size_t waiting = PendingQueue->Count(); waiting > 0; --waiting) PresentFirstWaitingRecord();
    }
    PressTakes(false);
    return taken;
}

void FocusPresenter() {
    WorkerLoop loop;  // nothing shared is touched before it admits this thread
    if (!loop.Continue()) return;
    // Woken by each record the tracker queues, so that a change shows at once
    // rather than at the next turn.
    RunWorkerTurns(loop, FocusPresenterTurn, kPresenterTurnOffsetMs, PendingQueue->ArrivalEvent());
}
