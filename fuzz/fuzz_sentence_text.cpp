// Arbitrary text through both sentence conversions: no crash; the lines of
// textToMemo each end with "." and are never a lone "."; memoToText only adds
// points between the lines it joins.

#include "SentenceText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> lines = textToMemo(text);
    for (const std::string &line : lines) {
        if (line.empty() || line.back() != '.' || line == ".")
            std::abort();
    }
    if (text.empty() && !lines.empty())
        std::abort();
    // The last character always reaches a line: a text that does not end with a
    // point ends with that character and an added point.
    if (!text.empty() && text.back() != '.') {
        if (lines.empty() || lines.back().size() < 2 ||
            lines.back()[lines.back().size() - 2] != text.back())
            std::abort();
    }
    (void)memoToText(lines);

    // The fuzz input read as the lines of a field, split at line feeds.
    std::vector<std::string> fieldLines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            fieldLines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::size_t total = 0;
    for (const std::string &l : fieldLines)
        total += l.size();
    const std::string stored = memoToText(fieldLines);
    if (stored.size() < total || stored.size() > total + fieldLines.size())
        std::abort();
    (void)textToMemo(stored);
    return 0;
}
