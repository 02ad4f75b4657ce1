/*
 * Collects UTF-16 texts in one block of committed pages and copies them out as bytes. Create gets
 * a default block through Init; AppendText asks EnsureRoom for space, which swaps the block for a
 * larger one and moves the content over, and TakeBytes copies the counted bytes out. A block that
 * AllocateBlock cannot get is handed to FatalOutOfMemory.
 */
#include "support/text_builder.h"

#include <string>

#include "platform/desktop_platform.h"
#include "platform/fatal_error.h"

namespace {
constexpr int kAllocationAttempts = 100;
}

void* AllocateBlock(std::int64_t size) {
    // The attempts follow one another with no pause between them.
    for (int attempt = 0; attempt < kAllocationAttempts; ++attempt) {
        void* block = platform::VirtualAlloc(nullptr, static_cast<std::size_t>(size),
                                             platform::kMemCommit, platform::kPageReadWrite);
        if (block != nullptr) return block;
    }
    return nullptr;
}

void FreeBlock(void* block) { platform::VirtualFree(block, 0, platform::kMemRelease); }

TextBuilder* TextBuilder::Create() {
    TextBuilder* builder = NewObject<TextBuilder>();
    builder->Init();
    return builder;
}

char* TextBuilder::NewBlock(std::int64_t size) {
    // Asking again after 100 failed attempts would hang with no way out.
    void* block = AllocateBlock(size);
    if (block == nullptr) FatalOutOfMemory(static_cast<std::size_t>(size));
    return static_cast<char*>(block);
}

void TextBuilder::Destroy() {
    Release();
    DeleteObject(this);
}

// Only length_ bytes are copied, so the zero unit after the content is left out, and an empty
// builder gives an empty sequence.
ByteSequence TextBuilder::TakeBytes() const {
    ByteSequence bytes(static_cast<std::size_t>(length_));
    if (length_ > 0) platform::MoveBytes(bytes.data(), contentStart_, static_cast<std::size_t>(length_));
    return bytes;
}

void TextBuilder::Init(std::optional<std::int32_t> capacity, std::optional<std::int32_t> growthStep) {
    const std::int32_t size = capacity.value_or(kDefaultCapacity);
    if (block_ != nullptr) Release();
    block_ = NewBlock(size);
    contentStart_ = block_;
    capacity_ = size;
    length_ = 0;
    // The growth step is set again here, so a step kept through Release is replaced as well.
    growthStep_ = growthStep.value_or(kDefaultGrowthStep);
}

void TextBuilder::Release() {
    if (block_ == nullptr) return;
    FreeBlock(block_);
    block_ = nullptr;
    contentStart_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

void TextBuilder::EnsureRoom(std::int64_t count) {
    // Example: capacity 1024, length 1000, count 24: 1024 is not above 1024, so the block grows
    // one step to 2048 and the content moves once; each further pass moves it again.
    while (!(capacity_ > length_ + count)) {  // equality grows too
        capacity_ += growthStep_;
        char* grown = NewBlock(capacity_);
        if (length_ > 0) platform::MoveBytes(grown, contentStart_, static_cast<std::size_t>(length_));
        FreeBlock(block_);
        block_ = grown;
        contentStart_ = grown;
    }
}

namespace {
// The bytes of a text up to its zero unit; null counts as empty.
std::int64_t BytesOf(const TextUnit* text) {
    return text != nullptr ? static_cast<std::int64_t>(std::char_traits<TextUnit>::length(text) * sizeof(TextUnit))
                           : 0;
}
}  // namespace

void TextBuilder::AppendText(const TextUnit* text, const TextUnit* suffix) {
    const std::int64_t textLength = BytesOf(text);
    const std::int64_t suffixLength = BytesOf(suffix);
    // The unit added to the count keeps both zero bytes written below inside the block.
    EnsureRoom(textLength + suffixLength + static_cast<std::int64_t>(sizeof(TextUnit)));  // room for the zero unit
    if (textLength > 0) {
        platform::MoveBytes(contentStart_ + length_, text, static_cast<std::size_t>(textLength));
        length_ += textLength;
    }
    if (suffixLength > 0) {
        platform::MoveBytes(contentStart_ + length_, suffix, static_cast<std::size_t>(suffixLength));
        length_ += suffixLength;
    }
    contentStart_[length_] = '\0';  // the zero unit
    // Second byte of the zero unit; it fits because EnsureRoom left capacity above the length plus
    // the bytes added plus one unit.
    contentStart_[length_ + 1] = '\0';
}
