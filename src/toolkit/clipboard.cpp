// The clipboard operation: the text as CF_TEXT, in a moveable zero-initialised
// block, then its locale and its Unicode form. Programs that paste Unicode
// read CF_UNICODETEXT; made by the system from CF_TEXT alone, it would be read
// in the code page of whatever input language is current at that moment,
// which garbles the GBK text of a Chinese system under an English keyboard.
#include <cstdlib>
#include <cstring>

#include "platform/desktop_platform.h"
#include "platform/win32_api.h"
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

// Hands bytes to the clipboard in a block of their own; true once it holds them.
bool PutBlock(UINT format, const void* bytes, SIZE_T size) {
    GlobalBlock block(size);
    if (block.get() == nullptr) return false;
    void* memory = win32::GlobalLock(block.get());
    if (memory == nullptr) return false;
    std::memcpy(memory, bytes, size);
    win32::GlobalUnlock(block.get());
    if (win32::SetClipboardData(format, block.get()) == nullptr) return false;
    block.HandOver();
    return true;
}

// A locale whose ANSI code page is the one the program's texts are in: the
// system's, which sets that code page, unless the user's says the same.
LCID TextLocale() {
    const UINT codePage = win32::GetACP();
    const LCID candidates[] = {win32::GetUserDefaultLCID(), win32::GetSystemDefaultLCID()};
    for (const LCID locale : candidates) {
        char digits[8] = {};
        if (win32::GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits) > 0 &&
            static_cast<UINT>(std::atoi(digits)) == codePage) {
            return locale;
        }
    }
    return candidates[1];
}

// The text and its locale and Unicode form, on the open, emptied clipboard.
bool PutAllForms(const char* text) {
    const int bytes = static_cast<int>(std::strlen(text)) + 1;
    if (!PutBlock(CF_TEXT, text, static_cast<SIZE_T>(bytes))) return false;
    const LCID locale = TextLocale();
    if (!PutBlock(CF_LOCALE, &locale, sizeof locale)) return false;
    const UINT codePage = win32::GetACP();
    const int units = win32::MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0);
    if (units <= 0) return false;
    GlobalBlock block(static_cast<SIZE_T>(units) * sizeof(wchar_t));
    if (block.get() == nullptr) return false;
    auto* wide = static_cast<wchar_t*>(win32::GlobalLock(block.get()));
    if (wide == nullptr) return false;
    const int converted = win32::MultiByteToWideChar(codePage, 0, text, bytes, wide, units);
    win32::GlobalUnlock(block.get());
    if (converted != units || win32::SetClipboardData(CF_UNICODETEXT, block.get()) == nullptr) return false;
    block.HandOver();
    return true;
}

}  // namespace

bool PutTextOnClipboard(const char* text) {
    if (text == nullptr) text = "";
    // Opened with a window of ours: with no owner, SetClipboardData fails
    // after EmptyClipboard. Another program may hold it for a moment.
    HWND owner = toolkit_internal::HiddenWindow();
    for (int attempt = 1;; ++attempt) {
        OpenClipboardSession clipboard(owner);
        if (clipboard.IsOpen()) return win32::EmptyClipboard() && PutAllForms(text);
        if (attempt == kOpenAttempts) return false;
        platform::WaitServingSentMessages(nullptr, kOpenPauseMs);  // a worker may be waiting on this thread
    }
}
