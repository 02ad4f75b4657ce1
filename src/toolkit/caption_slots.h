// Captions set on other threads wait here for the UI thread: one slot per
// label holding its latest text (a later text replaces an earlier one), and
// whether the UI thread has been told. A notification carries nothing: a
// forged or repeated one finds nothing new, and a text whose notification
// was lost stays in its slot until the UI thread looks. Any thread; nothing
// under the lock allocates or frees (texts are swapped). No system calls, so
// it builds and is tested on the host too, with several threads at once.
#pragma once

#include "toolkit/toolkit.h"

// Keeps a copy of text as the label's latest caption (null: empty). True
// when the caller must tell the UI thread: no notification is outstanding.
bool StoreCaption(ControlId label, const char16_t* text);

void NotificationLost();      // it could not be sent: the next store asks again
void NotificationReceived();  // the UI thread looks now: stores from here on ask again

// UI thread: hands each waiting caption to apply, oldest slot first, and
// empties its slot. Cheap when nothing waits.
void TakeWaitingCaptions(void (*apply)(ControlId label, const char16_t* text));
