// The clipboard operation: the text in the system's ANSI code page as CF_TEXT,
// in a moveable zero-initialised block, then that code page's locale and the
// text itself as CF_UNICODETEXT. Programs that paste Unicode (mail, chat,
// Word) read CF_UNICODETEXT and get every title exactly; old programs read
// CF_TEXT. Each form is put by the program itself: made by the system from
// another, it would be read in the code page of whatever input language is
// current at that moment.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop_platform.h"
#include "platform/win32_api.h"
#include "support/test_hooks.h"
#include "toolkit/end_claim.h"
#include "toolkit/text_locale.h"
#include "toolkit/toolkit.h"
#include "toolkit/ui_thread.h"

namespace {

constexpr int kOpenAttempts = 50;  // with the pause below: about one second in all
constexpr int kOpenPauseMs = 20;

// An open clipboard, closed once.
class OpenClipboardSession {
public:
    explicit OpenClipboardSession(HWND owner) : open_(win32::OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardSession() {
        if (open_) win32::CloseClipboard();
    }
    OpenClipboardSession(const OpenClipboardSession&) = delete;
    OpenClipboardSession& operator=(const OpenClipboardSession&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};

// A global memory block, freed unless handed to the clipboard.
class GlobalBlock {
public:
    explicit GlobalBlock(SIZE_T bytes) : block_(win32::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {}
    ~GlobalBlock() {
        if (block_ != nullptr) win32::GlobalFree(block_);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL get() const { return block_; }
    void HandOver() { block_ = nullptr; }  // the system owns it now

private:
    HGLOBAL block_;
};

// The block as the clipboard's format, the ordinal-th put (from 1); true
// once the clipboard holds it, and the system owns the block.
bool HandToClipboard(UINT format, int ordinal, GlobalBlock& block) {
    if (TestFailsClipboardFormat(ordinal) || win32::SetClipboardData(format, block.get()) == nullptr) return false;
    block.HandOver();
    return true;
}

// Hands bytes to the clipboard in a block of their own; true once it holds them.
bool PutBlock(UINT format, int ordinal, const void* bytes, SIZE_T size) {
    GlobalBlock block(size);
    if (block.get() == nullptr) return false;
    void* memory = win32::GlobalLock(block.get());
    if (memory == nullptr) return false;
    std::memcpy(memory, bytes, size);
    win32::GlobalUnlock(block.get());
    return HandToClipboard(format, ordinal, block);
}

// The ANSI code page a locale's texts are in; 0 when the system cannot say.
std::uint32_t AnsiCodePageOf(std::uint32_t locale) {
    char digits[8] = {};
    if (win32::GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits) <= 0) return 0;
    return static_cast<std::uint32_t>(std::atoi(digits));
}

// The text as the system's own conversion makes it in the ANSI code page:
// a character the code page cannot hold becomes its best fit or the default
// character, whole, never half of a double-byte one.
bool PutAnsiForm(const char16_t* text, int ordinal) {
    const int bytes = win32::WideCharToMultiByte(CP_ACP, 0, win32::Wide(text), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    GlobalBlock block(static_cast<SIZE_T>(bytes));
    if (block.get() == nullptr) return false;
    auto* ansi = static_cast<char*>(win32::GlobalLock(block.get()));
    if (ansi == nullptr) return false;
    const int converted =
        win32::WideCharToMultiByte(CP_ACP, 0, win32::Wide(text), -1, ansi, bytes, nullptr, nullptr);
    win32::GlobalUnlock(block.get());
    return converted == bytes && HandToClipboard(CF_TEXT, ordinal, block);
}

// The three forms, on the open, emptied clipboard.
bool PutAllForms(const char16_t* text) {
    if (!PutAnsiForm(text, 1)) return false;
    const LCID locale = ChooseTextLocale(win32::GetACP(), win32::GetUserDefaultLCID(), win32::GetSystemDefaultLCID(),
                                         AnsiCodePageOf);
    if (!PutBlock(CF_LOCALE, 2, &locale, sizeof locale)) return false;
    const SIZE_T units = std::char_traits<char16_t>::length(text) + 1;
    return PutBlock(CF_UNICODETEXT, 3, text, units * sizeof(char16_t));
}

}  // namespace

ClipboardResult PutTextOnClipboard(const char16_t* text) {
    if (text == nullptr) text = u"";
    // Opened with a window of ours: with no owner, SetClipboardData fails
    // after EmptyClipboard. Another program may hold it for a moment.
    HWND owner = toolkit_internal::HiddenWindow();
    for (int attempt = 1;; ++attempt) {
        if (EndClaimed()) return ClipboardResult::Refused;
        OpenClipboardSession clipboard(owner);
        if (clipboard.IsOpen()) {
            // The last moment to look: an end claimed by now (a worker's
            // fatal error) leaves the user's clipboard as it was.
            if (EndClaimed()) return ClipboardResult::Refused;
            if (win32::EmptyClipboard() && PutAllForms(text)) return ClipboardResult::Copied;
            // Half a copy would pass for the whole in one program and be
            // missing in another: none at all, as the notice then says.
            win32::EmptyClipboard();
            return ClipboardResult::Failed;
        }
        if (attempt == kOpenAttempts) return ClipboardResult::Busy;
        platform::WaitServingSentMessages(nullptr, kOpenPauseMs);  // a worker may be waiting on this thread
    }
}
