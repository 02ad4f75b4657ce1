#include "ui/join_lines.h"

#include <cstring>
#include <string>

#include "support/text_builder.h"

namespace {
constexpr std::int32_t kJoinCapacity = 5120;
constexpr std::int32_t kJoinGrowthStep = 5120;
}  // namespace

Text JoinLines(const LineLog& lines, const TextUnit* separator) {
    TextBuilder* builder = TextBuilder::Create();
    builder->Init(kJoinCapacity, kJoinGrowthStep);
    // The log as it stood at one moment: the presenter goes on meanwhile.
    const LogSnapshot snapshot = lines.Snapshot();
    const std::size_t count = snapshot.Count();
    for (std::size_t position = 1; position <= count; ++position) {
        const Text& line = snapshot.LineAt(position);
        if (line.empty()) continue;
        builder->AppendText(line.c_str(), separator);
    }
    const ByteSequence bytes = builder->TakeBytes();
    // The content's UTF-16 units, up to the first zero unit.
    Text text(bytes.size() / sizeof(TextUnit), u'\0');
    if (!text.empty()) std::memcpy(&text[0], bytes.data(), text.size() * sizeof(TextUnit));
    text.resize(std::char_traits<TextUnit>::length(text.c_str()));
    builder->Release();
    builder->Destroy();
    return text;
}
