#include "toolkit/caption_slots.h"

#include <atomic>
#include <mutex>

#include "support/owned_memory.h"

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
std::atomic<bool> g_notificationOutstanding{false};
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

bool StoreCaption(ControlId label, const char16_t* text) {
    Text caption = TextOf(text);  // copied here, outside the lock
    {
        std::lock_guard<std::mutex> hold(g_slotsLock);
        CaptionSlot* slot = SlotFor(label);
        if (slot == nullptr) return false;
        slot->text.swap(caption);
        slot->waiting = true;
        g_captionsWaiting = true;  // before the notification: a lost one leaves it for the next look
    }  // the text it replaced is freed with caption, after the lock
    return !g_notificationOutstanding.exchange(true);
}

void NotificationLost() { g_notificationOutstanding = false; }
void NotificationReceived() { g_notificationOutstanding = false; }

void TakeWaitingCaptions(void (*apply)(ControlId label, const char16_t* text)) {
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
        apply(label, text.c_str());
    }
}
