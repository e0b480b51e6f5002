// Writes a catalogue file from its readable source, data/matiere.csv.
//
// To regenerate the starter catalogue, from the top of the repository (any
// configured build folder will do):
//
//   cmake --build build --target starter_catalogue
//
// which runs: make_catalogue data/matiere.csv data/matiere.ref
// The source holds one material a line, fields separated by ";" (header line
// first, "#" lines are comments). Description and applications go through the
// same conversion as the material page's save, so they are stored in sentence
// form; a text that would not fit in 255 characters is an error, not a cut.

#include "CatalogueFile.h"
#include "Cp1252.h"
#include "Matiere.h"
#include "SentenceText.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

int toInt(const std::string &text, int low, int high, const char *what)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw std::runtime_error(std::string("bad ") + what + ": \"" + text + "\"");
    return value;
}

double toDensity(const std::string &text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0 && value < 10))
        throw std::runtime_error("bad density: \"" + text + "\"");
    return value;
}

std::uint32_t toColour(const std::string &text)
{
    unsigned rgb = 0;
    if (text.size() != 7 || text[0] != '#' ||
        std::from_chars(text.data() + 1, text.data() + 7, rgb, 16).ptr != text.data() + 7)
        throw std::runtime_error("bad colour: \"" + text + "\"");
    const unsigned red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return red | (green << 8) | (blue << 16);
}

void setText(ShortText &field, const std::string &utf8, const char *what)
{
    if (utf8ToCp1252(utf8).size() > 255)
        throw std::runtime_error(std::string(what) + " longer than 255 characters: " + utf8);
    setShortText(field, utf8);
}

// Stored as the page stores what it shows: one sentence a line, joined again.
std::string storedSentences(const std::string &text)
{
    return memoToText(textToMemo(text));
}

TMatiere parseMaterial(const std::string &line)
{
    const std::vector<std::string> f = splitFields(line);
    if (f.size() != 9)
        throw std::runtime_error("9 fields expected, " + std::to_string(f.size()) + " found");
    TMatiere m = newMatiere();
    setText(m.Reference, f[0], "name");
    m.Couleur = toColour(f[1]);
    m.Transparent = static_cast<std::uint8_t>(toInt(f[2], 0, 1, "transparency"));
    if (f[3] != "A" && f[3] != "B")
        throw std::runtime_error("upper bowl must be A or B: \"" + f[3] + "\"");
    m.AEnHaut = f[3] == "A" ? 1 : 0;
    m.PartA = static_cast<std::int8_t>(toInt(f[4], 0, 100, "part A"));
    m.PartB = static_cast<std::int8_t>(toInt(f[5], 0, 100, "part B"));
    m.Densite = toDensity(f[6]);
    setText(m.Description, storedSentences(f[7]), "description");
    setText(m.Applications, storedSentences(f[8]), "applications");
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_catalogue SOURCE.csv OUTPUT.ref\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "make_catalogue: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<TMatiere> records;
    std::string line;
    int number = 0;
    bool header = true;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (header) {
            header = false;
            continue;
        }
        try {
            records.push_back(parseMaterial(line));
        } catch (const std::exception &e) {
            std::cerr << argv[1] << ":" << number << ": " << e.what() << "\n";
            return 1;
        }
    }
    if (records.size() > 255) {
        std::cerr << "make_catalogue: at most 255 materials\n";
        return 1;
    }
    try {
        writeCatalogueFile(records, argv[2]);
    } catch (const FileError &e) {
        std::cerr << "make_catalogue: " << argv[2] << ": " << e.what() << "\n";
        return 1;
    }
    std::cout << records.size() << " materials written to " << argv[2] << "\n";
    return 0;
}
