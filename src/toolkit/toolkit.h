// Our windowing toolkit: a thin layer over Win32 with just what the program
// needs. It builds the one window from a layout, runs the UI thread's message
// loop, hands captions set on other threads to the UI thread, keeps the exit
// routines and ends the program. Portable types only, so that the host build
// can fake the few operations the workers call. Every text is UTF-16
// (char16_t, the system's WCHAR): the window and its boxes read right
// whatever the system's code page.
//
// Words: a label's text is its caption (SetLabelCaption); the window's title
// stands in its title bar; a message box has a title and a text.
//
// Anything on the desktop can find our windows and post or send them any
// message. No message carries a pointer or an order: what other threads hand
// to the UI thread waits inside the toolkit, and a message only says "look".
#pragma once

#include <cstdint>

using ControlId = int;

enum class ControlKind { Label, Button };

struct ControlLayout {
    ControlId id;
    ControlKind kind;
    int left, top, width, height;  // client coordinates, pixels
    const char16_t* text;          // at start
    std::uint32_t style;           // native style of a button; labels have fixed settings
};

struct WindowLayout {
    const char16_t* className;
    const char16_t* title;  // in the title bar
    int width, height;      // outer size, frame included; centred on the primary screen
    std::uint32_t style;    // native style at creation
    const char16_t* iconGroup;  // icon group resource of the executable
    const ControlLayout* controls;
    int controlCount;
    void (*created)();           // raised once the controls exist, before the first show
    void (*clicked)(ControlId);  // a button was clicked; never while a click is handled
};

// --- Callable from any thread ---

// Gives a label its text (null = empty). From another thread the text waits
// in the label's slot (the latest wins) until the UI thread applies it; the
// caller never waits. Once the window is gone, or the end of the program is
// under way, it is dropped. (The window hands it to the presenter.)
void SetLabelCaption(ControlId label, const char16_t* text);

// True once an end of the program has been claimed (built on the host too).
bool ProgramEnding();

// --- Used by start-up, the window and the command (Windows only) ---

void InitialiseToolkit();  // the calling thread becomes the UI thread

// Builds and shows the window; when it cannot be built, the fatal runtime
// error "载入启动窗口失败" (does not return).
void LoadWindow(const WindowLayout& layout);

// Dispatches the UI thread's messages until the toolkit's own quit, which it
// posts once the window is gone; returns at once when no window is loaded.
void RunMessageLoop();

std::uintptr_t NativeWindowHandle();  // HWND of the loaded window; 0 = none

// A modal message box; the answer as MessageBoxW gives it (0: no box). None
// once an end of the program has been claimed: that end goes on.
int ShowModalBox(std::uintptr_t owner, const char16_t* text, const char16_t* title, std::uint32_t style);

// A notice in the window itself, in place of a button's text: it makes no
// window, so it takes no activation and leaves nothing for the tracker to
// record. It stays until cleared, which gives the button its layout's text
// back. Another program reads it as the button's text.
void ShowNotice(ControlId button, const char16_t* text);
void ClearNotice(ControlId button);

void RegisterExitRoutine(void (*routine)());

// Ends the program with exitCode: the exit routines run on the UI thread,
// then the toolkit is released and the process ends. The first end wins, from
// whichever thread: a later request waits for it, and after a fatal runtime
// error no other end runs at all. From another thread the request goes to the
// UI thread and the caller waits.
[[noreturn]] void EndProgram(int exitCode);

// For an exit routine that could not bring every worker to rest: the bound
// system libraries then stay loaded until the process itself ends.
void KeepPlatformBindingsToProcessEnd();

enum class ClipboardResult {
    Copied,   // the text is on the clipboard in all three formats
    Busy,     // another program held the clipboard: it is as it was
    Failed,   // a format could not be put: the clipboard is emptied, none of the text is on it
    Refused,  // an end of the program has been claimed: the clipboard is as it was
};

// Puts text on the clipboard as it is (CF_UNICODETEXT), and for programs that
// paste only ANSI text in the system's code page (CF_TEXT, each character
// that code page cannot hold as the system's own conversion makes it) with
// a locale of that code page (CF_LOCALE); opened with the toolkit's window.
// A clipboard held by another program is asked again for about a second.
// All three formats or none: never a part of the copy.
ClipboardResult PutTextOnClipboard(const char16_t* text);
