// Checks of the program driven from outside, each one behaviour, shared by
// the Wine tests (which expect them to pass) and the check kit that runs on
// a real Windows (which reports them): one check, written once. No test
// framework. A check says what it saw, with figures, in one line.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "program_driver.h"

enum class Verdict { Pass, Fail, Skip };

struct CheckOutcome {
    Verdict verdict = Verdict::Pass;
    std::string seen;  // what was seen, with figures; for a skip, why
};

// Collects what a check sees: each fact, and each fault that fails it.
class CheckNotes {
public:
    void Saw(const std::string& fact);
    // A fault when right is false; returns right, so a check can stop early.
    bool Expect(bool right, const std::string& fault);
    bool Failed() const { return failed_; }
    CheckOutcome Outcome() const;
    static CheckOutcome Skipped(const std::string& why) { return {Verdict::Skip, why}; }

private:
    std::string seen_;
    bool failed_ = false;
};

// The copy: the program follows windows of this process, among them one
// whose title no ANSI code page holds whole; a press copies the last 20 as
// lines ending in CR LF, oldest first, in the three formats (CF_UNICODETEXT
// exact, CF_TEXT the system's own conversion of it, CF_LOCALE of the ANSI
// code page), confirms, and the program ends with 0 within the bound. The
// program is started here (a ProgramUnderTest of the given exe).
CheckOutcome CheckCopy(const char* exe);

// Each way a user closes the window (WM_CLOSE, the system menu's Close, Esc)
// ends the program with 0 within the bound, and copies nothing: the user's
// own text stays on the clipboard. afterEachEnd, when given, looks
// further at each ended program (the Wine tests read the test build's trace).
CheckOutcome CheckCloseEnds(const char* exe,
                            const std::function<void(const ProgramUnderTest&, const char* way)>& afterEachEnd = nullptr);
