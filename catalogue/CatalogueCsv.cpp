/*
 * Writes catalogue records as CSV text and reads such text back row by row, as pieces of it
 * arrive. On the way in, CsvImporter gathers bytes until a row's end is held, RowReader cuts the
 * row into fields, and RowParser turns them into a record or into messages with their line. Faults
 * pile up over the rows, and a single one empties the records at the end: an import gives all or
 * nothing. On the way out no record is refused; the export warns of what the import would turn
 * down. Call feed as often as needed, then finish once.
 */
#include "CatalogueCsv.h"

#include "CatalogueTable.h"
#include "Cp1252.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr std::size_t ColumnCount = std::size(CsvColumnNames);
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Line breaks as the reader counts them: CRLF, LF and a lone CR each count one.
int countLineBreaks(std::string_view text)
{
    // A CR before an LF is passed over and counted at the LF: "a\r\nb" gives 1, "a\r\rb" gives 2.
    // RowReader counts the same way, so export warnings and import messages name the same lines.
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++count;
    }
    return count;
}

std::string textField(const ShortText &text)
{
    return escapeFormula(shortTextToUtf8(text));
}

// #RRGGBB; a top byte that is not 0 comes first, in a form import refuses.
std::string colourText(std::uint32_t colour)
{
    const unsigned red = redOf(colour), green = greenOf(colour), blue = blueOf(colour);
    const unsigned top = colour >> 24;
    // The top byte makes nine characters where RowParser::colour takes seven, so such a value is
    // shown in full but cannot come back as another colour.
    char buffer[16];
    if (top == 0)
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red, green, blue);
    else
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", top, red, green, blue);
    return buffer;
}

std::string guillemets(std::string_view value)
{
    return "« " + printableText(value, 40) + " »";
}

// The catalogue's texts hold no control character but the tab: a line break, a
// NUL or an escape has no place in a name or a sentence, and would drive a
// terminal or cut a text short. Bytes or UTF-8 alike: these are all ASCII.
bool isRefusedControl(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && c != '\t') || b == 0x7F;
}

// "U+001B", the first refused control character of `text`; empty when none.
std::string firstRefusedControl(std::string_view text)
{
    for (const char c : text) {
        if (isRefusedControl(c)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return code;
        }
    }
    return {};
}

// Below zero, -0 included: a density the catalogue refuses. A NaN sign counts for nothing.
bool isNegative(double density)
{
    // The sign bit is read because -0.0 < 0 is false. A NaN can carry that bit too, hence the
    // second test.
    return std::signbit(density) && !std::isnan(density);
}

// --- Reading the CSV text ----------------------------------------------------

} // namespace

// One row as read, before its fields are checked (CsvImporter names it).
struct RawRow
{
    int line = 0;
    std::vector<std::string> fields;
    std::string error; // a quoting fault: the fields are incomplete
};

namespace {

// Splits a CSV text into rows of fields, as RFC 4180 says; line breaks inside
// quoted fields are kept byte for byte.
class RowReader
{
public:
    // Reads `text` from `pos`, where line `line` begins.
    RowReader(std::string_view text, char separator, std::size_t pos = 0, int line = 1)
        : m_text(text), m_separator(separator), m_pos(pos), m_line(line)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    std::size_t pos() const { return m_pos; }
    int line() const { return m_line; }

    // One turn of the loop reads one field. A separator opens another field even when nothing
    // follows: "a;" at the end of a French text gives "a" and an empty field. Call it only while
    // atEnd() is false, since at the end it would still give a row, with one empty field.
    RawRow next()
    {
        RawRow row;
        row.line = m_line;
        for (;;) {
            std::string field;
            if (!atEnd() && m_text[m_pos] == '"') {
                ++m_pos;
                if (!readQuoted(field)) {
                    row.error = "guillemets non refermés";
                    return row;
                }
                // atEnd() must come first, because lineBreak() reads m_text[m_pos] unchecked. Past
                // this test there is a byte to compare with the separator.
                if (atEnd() || lineBreak()) {
                    row.fields.push_back(std::move(field));
                    return row;
                }
                if (m_text[m_pos] != m_separator) {
                    row.error = "caractère après des guillemets fermants";
                    // The rest of the line is dropped without regard to its quotes, so that the
                    // next row can still be read and its own faults told.
                    skipLine();
                    return row;
                }
                ++m_pos;
                row.fields.push_back(std::move(field));
                continue;
            }
            while (!atEnd()) {
                const char c = m_text[m_pos];
                if (c == m_separator || c == '\r' || c == '\n')
                    break;
                if (c == '"') {
                    row.error = "guillemet dans un champ qui ne commence pas par un guillemet";
                    skipLine();
                    return row;
                }
                field += c;
                ++m_pos;
            }
            row.fields.push_back(std::move(field));
            if (atEnd() || lineBreak())
                return row;
            ++m_pos; // the separator
        }
    }

private:
    // After the opening quote, up to and past the closing one.
    bool readQuoted(std::string &field)
    {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                // Two quotes in a row stand for one, so "a""b" reads as a"b; any other quote
                // closes the field.
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                    field += '"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            field += c;
            ++m_pos;
            // m_pos is already on the next byte here. A CR before an LF is left to the LF, so a
            // CRLF inside quotes moves the line by one.
            if (c == '\n' || (c == '\r' && (atEnd() || m_text[m_pos] != '\n')))
                ++m_line;
        }
        return false;
    }

    bool lineBreak()
    {
        if (m_text[m_pos] == '\r') {
            ++m_pos;
            if (!atEnd() && m_text[m_pos] == '\n')
                ++m_pos;
        } else if (m_text[m_pos] == '\n') {
            ++m_pos;
        } else {
            return false;
        }
        ++m_line;
        return true;
    }

    void skipLine()
    {
        while (!atEnd() && !lineBreak())
            ++m_pos;
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_pos;
    int m_line;
};

// The header row tells the form: a ";" outside quotes in it means the French one.
CsvForm detectForm(std::string_view text)
{
    // A doubled quote flips the state twice and leaves it as it was. A header without a ";" falls
    // to the plain form, even one without any separator.
    bool inQuotes = false;
    for (char c : text) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == '\r' || c == '\n'))
            break;
        else if (!inQuotes && c == ';')
            return CsvForm::French;
    }
    return CsvForm::Plain;
}

// Header names compare without blanks at either end and without ASCII case.
std::string headerKey(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = name.find_last_not_of(" \t");
    std::string key(name.substr(first, last - first + 1));
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::string expectedHeader(CsvForm form)
{
    std::string header;
    for (std::size_t i = 0; i < ColumnCount; ++i) {
        if (i != 0)
            header += csvSeparator(form);
        header += CsvColumnNames[i];
    }
    return header;
}

bool isEmptyRow(const RawRow &row)
{
    // A row with a quoting fault can have no fields at all; it would pass for an empty row and its
    // fault would be lost.
    if (!row.error.empty())
        return false;
    for (const std::string &f : row.fields) {
        if (!f.empty())
            return false;
    }
    return true;
}

// Reads one row's fields into a material; each fault found adds a message.
class RowParser
{
public:
    RowParser(const RawRow &row, CsvForm form, std::vector<CsvLineMessage> &errors)
        : m_row(row), m_form(form), m_errors(errors)
    {
    }

    std::optional<TMatiere> parse()
    {
        const std::vector<std::string> &f = m_row.fields;
        TMatiere m;
        std::memset(&m, 0, sizeof m); // the bytes after each text are 0 in the file
        setText(m.Reference, f[0], CsvColumnNames[0]);
        m.Couleur = colour(f[1]);
        m.Transparent = boolean(f[2], CsvColumnNames[2]);
        m.AEnHaut = boolean(f[3], CsvColumnNames[3]);
        m.PartA = percentage(f[4], "Part A");
        m.PartB = percentage(f[5], "Part B");
        m.Densite = density(f[6]);
        setText(m.Description, f[7], CsvColumnNames[7]);
        setText(m.Applications, f[8], CsvColumnNames[8]);
        // Looked at only now, so that one pass tells the faults of the other fields too. The zeros
        // that the field readers return on a fault are dropped here with the whole record.
        if (m_failed)
            return std::nullopt;
        return m;
    }

private:
    void fail(std::string message)
    {
        m_failed = true;
        m_errors.push_back({m_row.line, std::move(message)});
    }

    void setText(ShortText &text, const std::string &field, const char *column)
    {
        // The order matters: the text is unescaped first, so that what escaping added does not
        // count in the length, and controls are refused before the conversion, so that they get
        // their own message.
        const std::string utf8 = unescapeFormula(field);
        if (const std::string control = firstRefusedControl(utf8); !control.empty()) {
            fail(std::string(column) + " : le caractère de contrôle " + control +
                 " n'est pas admis");
            return;
        }
        const Cp1252Conversion bytes = utf8ToCp1252Exact(utf8);
        if (!bytes.ok) {
            if (!bytes.badIsUtf8) {
                fail(std::string(column) + " : texte qui n'est pas en UTF-8 valide");
                return;
            }
            const std::string_view character =
                std::string_view(utf8).substr(bytes.badAt, bytes.badLength);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint(character)));
            fail(std::string(column) + " : le caractère « " + printableText(character) + " » (" +
                 code + ") n'existe pas dans le jeu de caractères du catalogue (code page 1252)");
            return;
        }
        // The length is that of the converted bytes, one per character in code page 1252: 200 "é"
        // take 400 bytes in UTF-8 but 200 here. The bound also keeps memcpy inside Chars.
        if (bytes.bytes.size() > sizeof text.Chars) {
            fail(std::string(column) + " : " + std::to_string(bytes.bytes.size()) +
                 " caractères, 255 au plus");
            return;
        }
        std::memcpy(text.Chars, bytes.bytes.data(), bytes.bytes.size());
        text.Length = static_cast<std::uint8_t>(bytes.bytes.size());
    }

    static char32_t codePoint(std::string_view utf8)
    {
        const auto lead = static_cast<unsigned char>(utf8[0]);
        const int length = static_cast<int>(utf8.size());
        // The lead byte of an n-byte character (n from 2) keeps its low 7 - n bits, and each
        // following byte adds six. For "→", E2 86 92 in hexadecimal: E2 & 0F = 2, then 2 << 6 | 06
        // = 86, then 86 << 6 | 12 = 2192. The caller must give one whole valid character.
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int i = 1; i < length; ++i)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        return c;
    }

    std::uint32_t colour(const std::string &field)
    {
        // The size is tested first, so field[0] exists. The loop then proves the six digits, which
        // is why the result of from_chars below is not checked.
        bool good = field.size() == 7 && field[0] == '#';
        for (std::size_t i = 1; good && i < field.size(); ++i)
            good = std::isxdigit(static_cast<unsigned char>(field[i])) != 0;
        if (!good) {
            fail(std::string(CsvColumnNames[1]) + " " + guillemets(field) +
                 " : #RRGGBB est attendu");
            return 0;
        }
        unsigned rgb = 0;
        std::from_chars(field.data() + 1, field.data() + field.size(), rgb, 16);
        // The wanted part is the low byte of each argument: #1A2B3C passes 1A, 1A2B and 1A2B3C,
        // for 1A, 2B and 3C.
        return packColour(rgb >> 16, rgb >> 8, rgb);
    }

    std::uint8_t boolean(const std::string &field, const char *column)
    {
        if (field != "0" && field != "1") {
            fail(std::string(column) + " " + guillemets(field) + " : 0 ou 1 est attendu");
            return 0;
        }
        return field == "1" ? 1 : 0;
    }

    std::int8_t percentage(const std::string &field, const char *column)
    {
        int value = 0;
        const char *end = field.data() + field.size();
        const auto [ptr, error] = std::from_chars(field.data(), end, value);
        // Read as an int, so that 200 is seen as 200 and refused, where the cast alone would make
        // it -56. The ptr test refuses what follows the number, as in "50%". from_chars takes
        // neither a blank nor a "+" before it.
        if (field.empty() || error != std::errc() || ptr != end || value < -128 || value > 127) {
            fail(std::string(column) + " " + guillemets(field) +
                 " : un nombre entier de -128 à 127 est attendu");
            return 0;
        }
        return static_cast<std::int8_t>(value);
    }

    double density(const std::string &field)
    {
        std::string text = field;
        const bool french = m_form == CsvForm::French;
        // In the French form a point is refused before commas become points, or "1.05" would be
        // taken as well as "1,05". Two commas, as in "1,2,3", become "1.2.3", and from_chars stops
        // at the second point, short of the end.
        bool good = !french || text.find('.') == std::string::npos;
        if (french) {
            for (char &c : text) {
                if (c == ',')
                    c = '.';
            }
        }
        double value = 0;
        if (good) {
            const char *end = text.data() + text.size();
            const auto [ptr, error] = std::from_chars(text.data(), end, value);
            // from_chars reads "inf" and "nan" as numbers, hence isfinite. It ignores the locale,
            // so the decimal point it expects is "." whatever the user's settings.
            good = !text.empty() && error == std::errc() && ptr == end && std::isfinite(value);
        }
        if (!good) {
            fail(std::string(CsvColumnNames[6]) + " " + guillemets(field) +
                 (french ? " : un nombre fini, à virgule décimale, est attendu"
                         : " : un nombre fini, à point décimal, est attendu"));
            return 0;
        }
        // Zero stays: a new material starts at 0.
        if (isNegative(value)) {
            fail(std::string(CsvColumnNames[6]) + " " + guillemets(field) +
                 " : une densité ne peut pas être négative");
            return 0;
        }
        return value;
    }

    const RawRow &m_row;
    CsvForm m_form;
    std::vector<CsvLineMessage> &m_errors;
    bool m_failed = false;
};

} // namespace

std::string formatLineMessage(const CsvLineMessage &m)
{
    return "ligne " + std::to_string(m.line) + " : " + m.message;
}

std::string printableText(std::string_view utf8, std::size_t maxChars)
{
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const bool startsChar = (b & 0xC0) != 0x80;
        // The limit is tested where a character begins, not at each byte: a cut cannot split a
        // character, and a text of exactly maxChars characters gets no "…". A limit of 0 means no
        // cut.
        if (startsChar && maxChars != 0 && chars == maxChars) {
            out += "…";
            return out;
        }
        if (startsChar)
            ++chars;
        if (b < 0x20 || b == 0x7F) {
            out += Replacement;
        } else if (b == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // C2 80 to C2 9F encode the controls U+0080 to U+009F. One mark replaces both bytes;
            // left in, the second would be a stray continuation byte.
            out += Replacement;
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

CsvExport exportCatalogueCsv(std::span<const TMatiere> records, CsvForm form)
{
    const char separator = csvSeparator(form);
    const char *const lineEnd = form == CsvForm::French ? "\r\n" : "\n";
    CsvExport result;
    std::string &out = result.text;
    if (form == CsvForm::French)
        out += Bom;
    out += expectedHeader(form);
    out += lineEnd;

    int line = 2;
    std::size_t index = 0;
    for (const TMatiere &m : records) {
        ++index;
        if (index == static_cast<std::size_t>(MaxMatieres) + 1)
            result.warnings.push_back(
                {line, "plus de 255 matières : l'import refusera ce fichier, le catalogue n'en "
                       "contient pas davantage"});
        const std::string colour = colourText(m.Couleur);
        if (m.Couleur >> 24 != 0)
            result.warnings.push_back({line, std::string(CsvColumnNames[1]) + " " +
                                                 guillemets(colour) +
                                                 " : l'octet de poids fort n'est pas 0, l'import "
                                                 "refusera cette ligne"});
        const std::string density = densityText(m.Densite, form);
        // Tested before the sign, so that minus infinity gets one warning, not two.
        if (!std::isfinite(m.Densite))
            result.warnings.push_back({line, std::string(CsvColumnNames[6]) + " " +
                                                 guillemets(density) +
                                                 " : ce n'est pas un nombre fini, l'import "
                                                 "refusera cette ligne"});
        else if (isNegative(m.Densite))
            result.warnings.push_back({line, std::string(CsvColumnNames[6]) + " " +
                                                 guillemets(density) +
                                                 " : densité négative, l'import refusera cette "
                                                 "ligne"});
        const std::pair<const ShortText *, const char *> texts[] = {
            {&m.Reference, CsvColumnNames[0]},
            {&m.Description, CsvColumnNames[7]},
            {&m.Applications, CsvColumnNames[8]}};
        for (const auto &[text, column] : texts) {
            const std::string control =
                firstRefusedControl(std::string_view(text->Chars, text->Length));
            if (!control.empty())
                result.warnings.push_back({line, std::string(column) + " : caractère de contrôle " +
                                                     control + ", l'import refusera cette ligne"});
        }

        // The order is a contract: RowParser::parse takes its fields by position, f[0] to f[8],
        // and the header follows CsvColumnNames. A flag other than 0 is written as "1", because
        // the import takes only "0" and "1".
        const std::string fields[ColumnCount] = {
            textField(m.Reference),
            colour,
            m.Transparent != 0 ? "1" : "0",
            m.AEnHaut != 0 ? "1" : "0",
            std::to_string(m.PartA),
            std::to_string(m.PartB),
            density,
            textField(m.Description),
            textField(m.Applications),
        };
        for (std::size_t i = 0; i < ColumnCount; ++i) {
            if (i != 0)
                out += separator;
            appendCsvField(out, fields[i], separator);
            line += countLineBreaks(fields[i]);
        }
        out += lineEnd;
        ++line;
    }
    return result;
}

// The text is read row by row as its pieces come. A row is read once the
// text holds its end: an unquoted line break (followed by a byte, since a CR
// may be the start of a CRLF). The quotes are followed as they come, so each
// byte is looked at once; a stray quote (an error RowReader reports) may only
// delay the reading of the rows after it to the end of the text.
bool CsvImporter::feed(std::string_view piece)
{
    // Reading stops for good after a fault in the header, a row too many or finish(). Further
    // pieces are then dropped, and false tells the caller to send no more.
    if (m_done)
        return false;
    m_text.append(piece);
    readRows(false);
    // What was read is dropped, so that the text held is one row and a piece.
    if (m_pos > 65536) {
        // Both positions move back with the text. m_scan is not behind m_pos, since each row read
        // sets them to the same place and the scan goes on from there. Waiting for a long stretch
        // avoids moving the rest of the text after every piece.
        m_text.erase(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
    }
    return !m_done;
}

CsvImport CsvImporter::finish()
{
    if (!m_done)
        readRows(true);
    m_done = true;
    if (!m_result.errors.empty())
        m_result.records.clear();
    // The result is handed over and reset, so a second finish() gives no records and no errors.
    CsvImport result = std::move(m_result);
    m_result = {};
    return result;
}

bool CsvImporter::rowEndHeld()
{
    // m_scan keeps its place between calls. When the break is the last byte held, the scan stays
    // on it and the answer is false; the next call takes up the same break. Were "a\r" read at
    // once, the "\n" opening the next piece would count as a second line.
    for (; m_scan < m_text.size(); ++m_scan) {
        const char c = m_text[m_scan];
        if (c == '"')
            m_quoted = !m_quoted;
        else if (!m_quoted && (c == '\n' || c == '\r'))
            return m_scan + 1 < m_text.size();
    }
    return false;
}

void CsvImporter::readRows(bool final)
{
    // A piece can end inside the mark. While the text held is only a beginning of it, an empty
    // text included, nothing is decided; in the final call such a beginning is read as content.
    if (!m_started) {
        // The byte-order mark, whole or not yet.
        if (!final && m_text.size() < Bom.size() && Bom.starts_with(m_text))
            return;
        if (std::string_view(m_text).starts_with(Bom))
            m_pos = m_scan = Bom.size();
        m_started = true;
    }
    while (!m_done) {
        if (!final && !rowEndHeld())
            return;
        const std::string_view text(m_text);
        if (!m_headerRead) {
            // The header's end is held here, or the text is complete, so the form is decided on a
            // whole header. It then sets the separator for the rows after it.
            m_result.form = detectForm(text.substr(m_pos));
            RowReader reader(text, csvSeparator(m_result.form), m_pos, m_line);
            if (reader.atEnd()) {
                m_result.errors.push_back(
                    {1, "en-tête manquant : " + expectedHeader(m_result.form)});
                m_done = true;
                return;
            }
            const RawRow header = reader.next();
            // A row read up to the last byte held is given up and read again with the next piece;
            // no position has moved yet. This happens when a piece ends with the row's CRLF.
            if (!final && reader.pos() == text.size())
                return; // its end may be in the next piece
            // Both positions restart at the next row, which begins outside quotes, whatever a
            // stray quote did to m_quoted.
            m_pos = m_scan = reader.pos();
            m_line = reader.line();
            m_quoted = false;
            m_headerRead = true;
            if (!header.error.empty()) {
                m_result.errors.push_back({header.line, header.error});
                m_done = true;
                return;
            }
            bool headerMatches = header.fields.size() == ColumnCount;
            for (std::size_t i = 0; headerMatches && i < ColumnCount; ++i)
                headerMatches = headerKey(header.fields[i]) == headerKey(CsvColumnNames[i]);
            if (!headerMatches) {
                m_result.errors.push_back(
                    {header.line, "en-tête attendu : " + expectedHeader(m_result.form) +
                                      " (séparateur « , » ou « ; », ces colonnes dans cet ordre)"});
                m_done = true;
                return;
            }
            continue;
        }
        RowReader reader(text, csvSeparator(m_result.form), m_pos, m_line);
        if (reader.atEnd())
            return;
        const RawRow row = reader.next();
        if (!final && reader.pos() == text.size())
            return; // its end may be in the next piece
        m_pos = m_scan = reader.pos();
        m_line = reader.line();
        m_quoted = false;
        readRow(row);
    }
}

void CsvImporter::readRow(const RawRow &row)
{
    // Skipped before the count, so blank lines and rows of separators alone do not use up the
    // limit. Rows with faults do count.
    if (isEmptyRow(row))
        return;
    ++m_rows;
    // The import is refused whatever follows: the rest is not read.
    if (m_rows == static_cast<std::size_t>(MaxMatieres) + 1) {
        m_result.errors.push_back(
            {row.line, "plus de 255 matières : le catalogue n'en contient pas davantage"});
        m_done = true;
        return;
    }
    // From here on a fault ends the row, not the import, so that later rows still get their own
    // messages.
    if (!row.error.empty()) {
        m_result.errors.push_back({row.line, row.error});
        return;
    }
    // RowParser reads f[0] to f[8] unchecked, so the number of fields must be right before it
    // runs.
    if (row.fields.size() != ColumnCount) {
        const bool missing = row.fields.size() < ColumnCount;
        m_result.errors.push_back(
            {row.line, std::string(missing ? "colonne manquante" : "colonne en trop") + " (" +
                           std::to_string(row.fields.size()) + " au lieu de " +
                           std::to_string(ColumnCount) + ")"});
        return;
    }
    if (std::optional<TMatiere> m = RowParser(row, m_result.form, m_result.errors).parse())
        m_result.records.push_back(*m);
}

CsvImport importCatalogueCsv(std::string_view text)
{
    CsvImporter importer;
    // feed reads the rows whose end is certain, and the last one waits for finish(). The errors
    // come with the result, so the return value of feed is not needed.
    importer.feed(text);
    return importer.finish();
}
