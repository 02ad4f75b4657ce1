// Helpers for the tests that run under Wine, beside the desktop driving they
// share with the benchmark (desktop.h): windows of the test's own, real mouse
// input, CPU time of a thread, and a test exe that relaunches itself.
#pragma once

#include <windows.h>

#include "desktop.h"

#include <functional>
#include <map>
#include <string>

// A plain top-level window of the test, on the calling thread.
class TestWindow {
public:
    explicit TestWindow(const std::string& title);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return window_; }
    bool Activate();  // brings it to the foreground and waits until it is there
    // Shows it where it is, without taking the foreground: a real window on
    // the screen, as a thief's is before it steals the foreground.
    bool ShowWithoutActivating();

private:
    HWND window_ = nullptr;
};

extern const char* const kTestWindowClass;

// A real left click (SendInput) in the middle of a window; true when sent.
bool ClickMiddleOf(HWND window);

// Real mouse input (SendInput), in screen coordinates: a left click at a
// point, and a drag with the left button from one point to another in steps,
// each step sent once the cursor has arrived where the one before put it.
// Under Wine the drag is made on the X display (xdotool) instead, each step
// once the window dragged has handled the one before, and it returns once
// that window has handled the release (wine_test_support.cpp says why).
bool ClickAt(POINT point);
bool RightClickAt(POINT point);
bool MoveCursorTo(POINT to);  // no button down; true once the cursor is there
// The left button pressed at a point, and released there later.
bool PressLeftButtonAt(POINT point);
bool ReleaseLeftButtonAt(POINT point);
bool DragWithLeftButton(POINT from, POINT to, int steps);

// Waits until the window's thread has handled all the input and posted
// messages queued for it when this was called: the system asks a window to
// paint only once its thread's queue holds neither (posted messages alone, as
// in ProgramUnderTest::WaitForPostedMessagesHandled, come before input).
bool WaitForInputHandled(HWND window, DWORD timeoutMs = 5000);

// What a program could leave behind: every file under the user's and the
// machine's data folders and TEMP, and in the current and the exe's folder
// (with its size and last write), and every key and value under the user's
// registry software key (with its data); and what differs between two such
// listings, a line each ("new: ", "changed: ", "gone: ").
using FilesAndSettings = std::map<std::string, std::string>;
FilesAndSettings FilesAndSettingsNow();
std::string Differences(const FilesAndSettings& before, const FilesAndSettings& after);

// CPU time (kernel + user) used so far by a thread, in 100-ns units.
ULONGLONG ThreadCpuTime(HANDLE thread);

// A test exe that needs a second process relaunches itself: a registered
// child routine runs instead of the tests when the exe is started with
// "--child=NAME" (ChildCommandLine gives that line).
using ChildMain = int (*)();
struct ChildRegistration {
    ChildRegistration(const char* name, ChildMain main);
};
std::string ChildCommandLine(const char* name);
