// The two workers' whole life, in one place: the window's created handler
// starts them, the command releases their thread handles (they go on
// running), and the exit routine brings them to rest before the shared
// objects are released.
#pragma once

#include <windows.h>

#include "core/focus_presenter.h"

// The tracker, then the presenter, which fills the labels given.
void StartWorkers(const FocusValueLabels& labels);

// Closes each worker's thread handle once; the workers go on running.
void ReleaseWorkerHandles();

// Asks both workers to leave their loops and waits, within a bound, until
// they have; true when both are at rest and touch nothing shared any more.
bool BringWorkersToRest();

// Creates a thread; true when it was created. With keep, the handle goes to
// the variable; otherwise it is closed at once.
bool StartWorker(LPTHREAD_START_ROUTINE routine, void* parameter, HANDLE& handle, bool keep,
                 bool suspended, SIZE_T stackSize);

// Closes a thread handle when the thread's exit code can be read; does not
// stop or wait for the thread. True when both calls succeed.
bool ReleaseThreadHandle(HANDLE thread);
