/*
 * Checks TextBuilder against the fake platform, which records every allocation size, free and
 * injected failure. A created builder holds a 1024-byte block, and Init replaces it. AppendText
 * grows the block one step at a time and keeps a zero unit after the UTF-16 content, and TakeBytes
 * copies the content out. An allocation is tried up to one hundred times before the fatal
 * out-of-memory exit.
 */
#include "support/text_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace {

using Sizes = std::vector<std::int64_t>;

class TextBuilderTest : public testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        Fake().blockFill = 0xCD;  // so that a missing zero terminator shows
        builder_ = TextBuilder::Create();
    }
    void TearDown() override {
        // A test that destroys the builder itself sets builder_ to null, so the block is not freed
        // twice.
        if (builder_ != nullptr) builder_->Destroy();
    }

    // The content as the UTF-16 units it holds, in UTF-8.
    std::string Content() const {
        const ByteSequence bytes = builder_->TakeBytes();
        std::u16string units(bytes.size() / 2, u'\0');
        if (!units.empty()) std::memcpy(&units[0], bytes.data(), units.size() * 2);  // an empty sequence may hold no block
        return ToUtf8(units);
    }

    // The zero unit right after the content.
    bool ZeroUnitAfterContent() const {
        // Length counts bytes, so it is added to a byte pointer; the zero unit is two zero bytes,
        // which the 0xCD fill would otherwise show as non-zero.
        const char* end = builder_->ContentStart() + builder_->Length();
        return end[0] == '\0' && end[1] == '\0';
    }

    TextBuilder* builder_ = nullptr;
};

TEST_F(TextBuilderTest, CreateHoldsADefaultBlock) {
    EXPECT_EQ(builder_->Capacity(), 1024);
    EXPECT_EQ(builder_->GrowthStep(), 1024);
    EXPECT_EQ(builder_->Length(), 0);
    EXPECT_EQ(builder_->ContentStart(), builder_->Block());
    EXPECT_EQ(Fake().allocationSizes, (Sizes{1024}));
}

// --- Growth ---

struct GrowthCase {
    const char* name;
    std::size_t textLength;  // UTF-16 units, two bytes each
    std::int64_t expectedCapacity;
    Sizes expectedAllocations;  // the creation block first
};

// Test names show the case by its name.
void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.name; }

class TextBuilderGrowthTest : public TextBuilderTest, public testing::WithParamInterface<GrowthCase> {};

// For GrowsTwice, 6000 units are 12000 bytes plus the zero, 12002, which is beyond 10240, so the
// block steps through 10240 to 15360 rather than jumping straight there.
TEST_P(TextBuilderGrowthTest, GrowsOneStepAtATimeUntilTextAndZeroFitWithRoomToSpare) {
    const GrowthCase& c = GetParam();
    // Init frees the 1024-byte creation block and allocates 5120, which is why every expected list
    // starts with 1024 and 5120.
    builder_->Init(5120, 5120);
    std::string text(c.textLength, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);

    builder_->AppendText(ToText(text).c_str(), u"");

    EXPECT_EQ(builder_->Capacity(), c.expectedCapacity);
    EXPECT_EQ(Fake().allocationSizes, c.expectedAllocations);
    EXPECT_EQ(builder_->Length(), static_cast<std::int64_t>(c.textLength * 2)) << "lengths count bytes";
    EXPECT_TRUE(Content() == text) << "content changed while the block grew";
    EXPECT_TRUE(ZeroUnitAfterContent());
    // Every allocation after the creation one replaces a block, so frees run one behind
    // allocations: GrowsTwice makes four allocations and three frees.
    EXPECT_EQ(Fake().frees, static_cast<int>(c.expectedAllocations.size()) - 1) << "each replaced block is freed";
}

// 2558 units are 5116 bytes: with the zero unit, 5118 of 5120, two to spare.
// 2559 units leave room for the zero and nothing spare: equality grows.
const GrowthCase kGrowthCases[] = {
    {"FitsWithRoomToSpare", 2558, 5120, Sizes{1024, 5120}},
    {"ExactFitStillGrows", 2559, 10240, Sizes{1024, 5120, 10240}},
    {"GrowsTwice", 6000, 15360, Sizes{1024, 5120, 10240, 15360}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextBuilderGrowthTest, testing::ValuesIn(kGrowthCases),
                         [](const testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

// --- Appending and taking ---

TEST_F(TextBuilderTest, AppendsTextThenSuffixAndZeroTerminates) {
    struct Case {
        const char16_t* text;
        const char16_t* suffix;
        std::string expected;
    };
    // Null text and a null suffix both count as empty, and a surrogate pair is carried through as
    // two units.
    const Case cases[] = {
        {u"", u"", ""},           {nullptr, nullptr, ""}, {u"abc", u"\r\n", "abc\r\n"},
        {u"", u"\r\n", "\r\n"}, {u"x", nullptr, "x"},    {u"标题🙂", u"|", "标题🙂|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("appending \"" + (c.text ? ToUtf8(c.text) : "(null)") + "\" + \"" +
                     (c.suffix ? ToUtf8(c.suffix) : "(null)") + "\"");
        builder_->Init(5120, 5120);  // a fresh block, filled with non-zero bytes
        builder_->AppendText(c.text, c.suffix);
        EXPECT_EQ(Content(), c.expected);
        EXPECT_TRUE(ZeroUnitAfterContent());
    }
}

TEST_F(TextBuilderTest, TakeBytesGivesExactlyTheContent) {
    EXPECT_TRUE(builder_->TakeBytes().empty());

    builder_->AppendText(u"abc", u"\r\n");
    // Consecutive appends concatenate, and a null suffix on the second call adds nothing.
    builder_->AppendText(u"de", nullptr);
    EXPECT_EQ(builder_->TakeBytes().size(), 14u) << "seven units, no zero";
    EXPECT_EQ(Content(), "abc\r\nde");
    EXPECT_EQ(builder_->Length(), 14) << "taking leaves the builder unchanged";
}

// --- Blocks held and released ---

TEST_F(TextBuilderTest, InitReleasesTheHeldBlockAndStartsEmpty) {
    builder_->AppendText(u"something", u"");
    builder_->Init(5120, 2048);

    // The nine units of "something" fit the creation block without growing it, so Init's single
    // free is of that block and the list holds just it and the new 5120.
    EXPECT_EQ(Fake().frees, 1);
    EXPECT_EQ(Fake().allocationSizes, (Sizes{1024, 5120}));
    EXPECT_EQ(builder_->Length(), 0);
    EXPECT_EQ(builder_->Capacity(), 5120);
    EXPECT_EQ(builder_->GrowthStep(), 2048);
    EXPECT_EQ(Content(), "");
}

TEST_F(TextBuilderTest, ReleaseThenDestroyFreesTheBlockOnce) {
    builder_->AppendText(u"abc", u"");
    // Release frees the block and zeroes length and capacity but keeps the object, so the later
    // Destroy must not free a block again.
    builder_->Release();
    EXPECT_EQ(Fake().frees, 1);
    EXPECT_EQ(builder_->Block(), nullptr);
    EXPECT_EQ(builder_->Length(), 0);
    EXPECT_EQ(builder_->Capacity(), 0);

    builder_->Destroy();
    builder_ = nullptr;
    EXPECT_EQ(Fake().frees, Fake().allocations);
}

// --- Memory that cannot be had ---

TEST_F(TextBuilderTest, AllocationSucceedsOnTheLastOfOneHundredAttempts) {
    Fake().allocationFailures = 99;
    builder_->Init(5120, 5120);

    // One allocation is the creation block; then come 99 failed attempts and the hundredth, which
    // succeeds.
    EXPECT_EQ(Fake().allocations, 1 + 100);
    EXPECT_EQ(builder_->Capacity(), 5120);
    builder_->AppendText(u"still usable", u"");
    EXPECT_EQ(Content(), "still usable");
}

TEST_F(TextBuilderTest, OneHundredFailedAttemptsAreFatal) {
    EXPECT_EXIT(
        {
            Fake().allocationFailures = 100;
            builder_->Init(5120, 5120);
        },
        testing::ExitedWithCode(255), testing::HasSubstr("分配 5120 字节内存失败!"));

    // 512 units are 1024 bytes, which with the zero unit no longer fit a 1024-byte block, so the
    // next size is 1024 + 4096 = 5120, and that is the size the fatal message names.
    EXPECT_EXIT(
        {
            builder_->Init(1024, 4096);
            Fake().allocationFailures = 100;
            builder_->AppendText(Text(512, u'g').c_str(), u"");  // 1024 bytes: needs the step to 5120
        },
        testing::ExitedWithCode(255), testing::HasSubstr("分配 5120 字节内存失败!"));
}

}  // namespace
