#pragma once

// Description and applications are stored as one text of sentences, each ended
// by a point, and shown one sentence per line. The two conversions are not
// inverse to each other. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

// Splits a stored text into display lines, one per sentence, each ending with ".".
std::vector<std::string> textToMemo(std::string_view text);

// Joins the displayed lines of a field back into one stored text (not yet cut
// to 255 characters).
std::string memoToText(const std::vector<std::string> &lines);
