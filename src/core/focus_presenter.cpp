#include "core/focus_presenter.h"

#include "core/focus_data.h"
#include "core/worker_loop.h"

void FocusPresenterTurn() {
    if (PendingQueue->Count() == 0) return;
    const FocusRecord record = PendingQueue->First();  // stays queued while it is shown

    SetLabelCaption(FocusLabels.handle, FormatHandle(record.handle).c_str());
    SetLabelCaption(FocusLabels.className, record.className.c_str());
    SetLabelCaption(FocusLabels.title, record.title.c_str());
    SetLabelCaption(FocusLabels.programPath, record.programPath.c_str());

    // A full log pushes its oldest line out in the same step: never more than 20.
    ActivityLog->AppendLine(FormatLogLine(record));
    PendingQueue->RemoveFirst();
}

// Woken by each record the tracker queues, so that a change shows at once
// rather than at the next turn, which may just have passed.
void FocusPresenter() { RunWorkerTurns(FocusPresenterTurn, kPresenterTurnOffsetMs, PendingQueue->ArrivalEvent()); }
