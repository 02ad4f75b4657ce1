// Observation points for the test build of the program (QorinSPY_test.exe,
// built with QORINSPY_TEST_BUILD). The product has none: there the hooks are
// empty and it reads no environment, command line or file. Each hook is named
// for the test that needs it; the environment variables are in test_hooks.cpp.
#pragma once

#include <cstddef>

#ifdef QORINSPY_TEST_BUILD
void TestTrace(const char* event);  // appends a line to the file named by QORINSPY_TEST_TRACE
// Traces "font-height=<lfHeight>" of the font (an HFONT) the window's texts
// are drawn with, at the start and at each change of DPI: the display
// scaling test reads it.
void TestTraceFontHeight(const void* font);
bool TestForcesWindowLoadFailure();
bool TestFailsHiddenWindow();  // the toolkit's hidden window cannot be made
bool TestFailsThreadCreation(int ordinal);  // the ordinal-th thread the window starts, from 1
// The presenter's copy of a log line fails (out of memory) once the join has
// begun; the join waits, within a bound, until that failure has claimed the
// end (endClaimed), so that the end is claimed while the press is under way.
bool TestFailsLogLineCopy();
void TestJoinBeginning(bool (*endClaimed)());
// The ordinal-th format the clipboard is given (from 1) fails at the first
// copy; later copies go through.
bool TestFailsClipboardFormat(int ordinal);
// Another monitor, as a drag or a move onto it would meet one: the window's
// first move after it shows takes it onto a monitor of the test's DPI. From
// then on its DPI reads so (TestMonitorDpi filters what the system says),
// and it gets the WM_DPICHANGED the system would send, with a suggested
// rectangle (traced "dpi-suggested=left,top,right,bottom"). window: an HWND.
void TestMoveOntoOtherMonitor(void* window);
int TestMonitorDpi(int systemDpi);
bool TestHidesDpiForWindow();  // as on a system without GetDpiForWindow
// Traces "drag-hold=x,y": where the title-bar drag took hold of the window,
// from its top left, as the program saw the press.
void TestTraceDragHold(int x, int y);
// Another thread asks for the end with the code 77 through endProgram, while
// the exit routine runs or once the message loop has ended (the hook is called
// where it names); the caller goes on once that thread has asked.
void TestWorkerEndDuringExitRoutine(void (*endProgram)(int));
void TestWorkerEndAfterMessageLoop(void (*endProgram)(int));
// The queue's copy of a record cannot be had (out of memory), once an end of
// the program has been claimed: the copy waits, within a bound, for it.
bool TestFailsRecordCopy(bool (*endClaimed)());
// The presenter shows the first n records it finds by itself
// (QORINSPY_TEST_HOLD_PRESENTER=n) and then leaves them waiting in the queue;
// each time more wait than before it traces "records-held-back=<waiting>".
bool TestHoldsPresenterBack(std::size_t waiting);
// A worker that starts late: the ordinal-th thread the window starts holds
// back at its start until the exit routine has released the shared objects,
// and the exit routine waits (within a bound) for it to have run its body.
void TestHoldWorkerStart(int ordinal);
void TestWorkerBodyDone(int ordinal);
void TestLetHeldWorkerRun();
#else
inline void TestTrace(const char*) {}
inline void TestTraceFontHeight(const void*) {}
inline bool TestForcesWindowLoadFailure() { return false; }
inline bool TestFailsHiddenWindow() { return false; }
inline bool TestFailsThreadCreation(int) { return false; }
inline bool TestFailsLogLineCopy() { return false; }
inline void TestJoinBeginning(bool (*)()) {}
inline bool TestFailsClipboardFormat(int) { return false; }
inline void TestMoveOntoOtherMonitor(void*) {}
inline int TestMonitorDpi(int systemDpi) { return systemDpi; }
inline bool TestHidesDpiForWindow() { return false; }
inline void TestTraceDragHold(int, int) {}
inline void TestWorkerEndDuringExitRoutine(void (*)(int)) {}
inline void TestWorkerEndAfterMessageLoop(void (*)(int)) {}
inline bool TestFailsRecordCopy(bool (*)()) { return false; }
inline bool TestHoldsPresenterBack(std::size_t) { return false; }
inline void TestHoldWorkerStart(int) {}
inline void TestWorkerBodyDone(int) {}
inline void TestLetHeldWorkerRun() {}
#endif
