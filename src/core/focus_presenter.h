// The worker that shows queued records: at each turn every record waiting
// goes, oldest first, to the four value labels and, as a line, into the
// ActivityLog (at most 20 lines); each record leaves the queue last. A press
// of the button takes what still waits in its own turn, so that the copy
// holds every change seen before it.
#pragma once

#include "support/owned_memory.h"
#include "toolkit/toolkit.h"

void FocusPresenter();      // the thread's body; loops until the program ends
void FocusPresenterTurn();  // one turn, without the wait: the records waiting as it begins

// For the copy, on the UI thread: every record waiting now is shown and
// logged here and at once, oldest first, as the presenter would show it,
// while the presenter holds back; it goes on afterwards. A record the
// presenter has in hand is logged first, awaited within boundMs (answering
// messages sent to this thread meanwhile); when it is not done by then,
// nothing is taken and false is returned.
bool PresentWaitingRecordsNow(int boundMs);

// The four value labels the presenter fills, in the order it fills them, and
// how a label is given its caption from the presenter's thread. The presenter
// does not know the window: the window gives them, once, before it starts
// the workers.
struct FocusValueLabels {
    ControlId handle;
    ControlId className;
    ControlId title;
    ControlId programPath;
    void (*setCaption)(ControlId label, const TextUnit* text);  // null: nothing is shown
};
void SetFocusLabels(const FocusValueLabels& labels);
