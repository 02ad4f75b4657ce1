#include "core/focus_presenter.h"

#include "core/focus_data.h"
#include "core/worker_loop.h"
#include "support/test_hooks.h"

namespace {
FocusValueLabels g_labels = {0, 0, 0, 0, nullptr};

void ShowCaption(ControlId label, const TextUnit* text) {
    if (g_labels.setCaption != nullptr) g_labels.setCaption(label, text);
}
}  // namespace

void SetFocusLabels(const FocusValueLabels& labels) { g_labels = labels; }

void FocusPresenterTurn() {
    // Every record waiting when the turn begins is shown, oldest first: with
    // the tracker woken by the system's events, changes can come far faster
    // than one a turn, and the labels and the log must keep up. Those queued
    // meanwhile wait for the next turn, so a turn always ends.
    for (std::size_t waiting = PendingQueue->Count(); waiting > 0; --waiting) {
        if (TestHoldsPresenterBack(waiting)) return;
        const FocusRecord record = PendingQueue->First();  // stays queued while it is shown

        ShowCaption(g_labels.handle, FormatHandle(record.handle).c_str());
        ShowCaption(g_labels.className, record.className.c_str());
        ShowCaption(g_labels.title, record.title.c_str());
        ShowCaption(g_labels.programPath, record.programPath.c_str());

        // A full log pushes its oldest line out in the same step: never more than 20.
        ActivityLog->AppendLine(FormatLogLine(record));
        PendingQueue->RemoveFirst();
    }
}

void FocusPresenter() {
    WorkerLoop loop;  // nothing shared is touched before it admits this thread
    if (!loop.Continue()) return;
    // Woken by each record the tracker queues, so that a change shows at once
    // rather than at the next turn.
    RunWorkerTurns(loop, FocusPresenterTurn, kPresenterTurnOffsetMs, PendingQueue->ArrivalEvent());
}
