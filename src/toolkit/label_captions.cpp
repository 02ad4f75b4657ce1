// Captions set on other threads. Each label has one slot holding its latest
// waiting text; a notification posted to the hidden window, which carries
// nothing, has the UI thread apply what waits. A forged or repeated
// notification finds nothing new, and when a post fails the text stays in its
// slot: nothing travels in a message and nothing leaks. The UI thread also
// looks at the slots after each message it handles, so another program that
// floods its queue can neither hold the captions back nor make them be lost.
#include <atomic>
#include <mutex>

#include "platform/win32_api.h"
#include "support/owned_memory.h"
#include "toolkit/toolkit_internal.h"

namespace {

constexpr int kMaxSlots = 16;

struct CaptionSlot {
    ControlId label = 0;  // 0: unused
    bool waiting = false;
    Text text;
};

// Taken by the UI thread too: nothing under it allocates, texts are swapped.
std::mutex g_slotsLock;
CaptionSlot g_slots[kMaxSlots];
std::atomic<bool> g_notificationPosted{false};
std::atomic<bool> g_captionsWaiting{false};  // some slot waits: cheap to look at per message

CaptionSlot* SlotFor(ControlId label) {
    CaptionSlot* unused = nullptr;
    for (CaptionSlot& slot : g_slots) {
        if (slot.label == label) return &slot;
        if (slot.label == 0 && unused == nullptr) unused = &slot;
    }
    if (unused != nullptr) unused->label = label;
    return unused;
}

}  // namespace

void SetLabelCaption(ControlId label, const char* text) {
    if (toolkit_internal::EndUnderway() || label == 0) return;
    if (toolkit_internal::OnUiThread()) {
        toolkit_internal::ApplyLabelCaption(label, text);
        return;
    }
    Text caption = TextOf(text);  // copied here, outside the lock
    {
        std::lock_guard<std::mutex> hold(g_slotsLock);
        CaptionSlot* slot = SlotFor(label);
        if (slot == nullptr) return;
        slot->text.swap(caption);
        slot->waiting = true;
        g_captionsWaiting = true;  // before the post: a failed post means messages the UI thread will handle
    }  // the text it replaced is freed with caption, after the lock
    HWND hidden = toolkit_internal::HiddenWindow();
    if (hidden != nullptr && !g_notificationPosted.exchange(true) &&
        !win32::PostMessageA(hidden, kMessageCaptionsWaiting, 0, 0)) {
        g_notificationPosted = false;  // the next caption asks again; the loop's look finds this one
    }
}

namespace toolkit_internal {

void ApplyWaitingCaptions() {
    g_notificationPosted = false;  // a caption stored from here on posts again
    ApplyCaptionsLeftWaiting();
}

void ApplyCaptionsLeftWaiting() {
    if (!g_captionsWaiting.load() || !g_captionsWaiting.exchange(false)) return;
    for (CaptionSlot& slot : g_slots) {
        ControlId label = 0;
        Text text;
        {
            std::lock_guard<std::mutex> hold(g_slotsLock);
            if (!slot.waiting) continue;
            label = slot.label;
            text.swap(slot.text);
            slot.waiting = false;
        }
        if (!EndUnderway()) ApplyLabelCaption(label, text.c_str());
    }
}

}  // namespace toolkit_internal
