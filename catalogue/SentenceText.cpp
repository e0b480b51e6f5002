#include "SentenceText.h"

namespace {

bool skippedAfterPoint(char c)
{
    return c == ' ' || c == ',' || c == '.';
}

// Closes the line being built with a point; a line that is only a point is dropped.
void flush(std::string &line, std::vector<std::string> &lines)
{
    if (line.empty() || line.back() != '.')
        line += '.';
    if (line != ".")
        lines.push_back(line);
}

} // namespace

// Works on bytes: the characters it looks for are ASCII and never occur inside
// the multi-byte form of another character.
std::vector<std::string> textToMemo(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (text[i] == '.') {
            flush(line, lines);
            // The skipping stops at the last character: it always reaches the line.
            if (i + 1 < n)
                ++i;
            while (i + 1 < n && skippedAfterPoint(text[i]))
                ++i;
            line.clear();
        }
        line += text[i];
        ++i;
    }
    flush(line, lines);
    return lines;
}

std::string memoToText(const std::vector<std::string> &lines)
{
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string &line = lines[k];
        text += line;
        // Only a plain ASCII capital opens a new sentence: "É" does not.
        const bool nextStartsSentence = k + 1 < lines.size() && !lines[k + 1].empty() &&
                                        lines[k + 1][0] >= 'A' && lines[k + 1][0] <= 'Z';
        if (!line.empty() && line.back() != '.' && nextStartsSentence)
            text += '.';
    }
    return text;
}
