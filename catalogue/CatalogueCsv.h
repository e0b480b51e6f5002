#pragma once

// The catalogue as CSV text, both ways, so that it can be reviewed, compared,
// kept under version control and filled from a spreadsheet.
//
// One header row, then one material a row, nine columns: name, colour as
// #RRGGBB, transparent (0/1), part A in the upper bowl (0/1), part A %,
// part B %, density, description, applications. Texts are UTF-8; fields are
// quoted as RFC 4180 says. Two forms:
//   - the plain form: "," between fields, "." as decimal mark, LF line ends;
//   - the French spreadsheet form: ";" between fields, "," as decimal mark,
//     a UTF-8 byte-order mark and CRLF line ends, as a French spreadsheet
//     writes and reads it.
//
// Exporting then importing gives back every byte of the records, except the
// bytes after each text's last character (0) and Boolean bytes other than 0
// and 1 (1), as the catalogue file always writes them.
//
// A text that starts with "=", "+", "-", "@", a tab or a carriage return would
// be run as a formula by a spreadsheet: it is written with one "'" before it,
// which import takes off again (see escapeFormula).

#include "CsvText.h"
#include "Matiere.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A remark tied to a line of the CSV text (1 for the header row).
struct CsvLineMessage
{
    int line = 0;
    std::string message; // French, without the line number
};

// "ligne 12 : <message>", as the command prints it.
std::string formatLineMessage(const CsvLineMessage &m);

struct CsvExport
{
    std::string text;
    // What import would refuse, as the file holds it (a density that is not a
    // finite number or is negative, a colour whose top byte is not 0, a control
    // character other than the tab in a text, more than 255 materials): the row
    // is still written, in a form import refuses, so that a lossy copy can
    // never be imported back by mistake.
    std::vector<CsvLineMessage> warnings;
};

CsvExport exportCatalogueCsv(std::span<const TMatiere> records, CsvForm form = CsvForm::Plain);

struct CsvImport
{
    CsvForm form = CsvForm::Plain;      // told apart by the header row
    std::vector<TMatiere> records;      // meaningful only when errors is empty
    std::vector<CsvLineMessage> errors; // every bad row, in line order
};

// Reads a CSV text in either form. Any error refuses the whole text: the
// caller writes nothing unless errors is empty. Empty rows (no character, or
// only empty fields) hold no material and are skipped. A text holding a
// control character (U+0000 to U+001F but the tab, U+007F) and a negative
// density (-0 included; 0 is allowed) are refused.
CsvImport importCatalogueCsv(std::string_view text);

struct RawRow;

// The same reading, of a text given in pieces as a file is read: it stops as
// soon as the text is refused whatever follows (its header is wrong, or a
// 256th material is read), so that the rest of a large file is never read.
// finish() gives what importCatalogueCsv gives for the pieces read, whole.
class CsvImporter
{
public:
    // Takes the next piece; false once the rest of the text cannot change the
    // result (the caller may stop reading).
    bool feed(std::string_view piece);
    // The end of the text.
    CsvImport finish();

private:
    // True when the text holds the end of the row at m_pos.
    bool rowEndHeld();
    void readRows(bool final);
    void readRow(const RawRow &row);

    CsvImport m_result;
    std::string m_text;     // from the row being read on
    std::size_t m_pos = 0;  // where that row begins
    std::size_t m_scan = 0; // how far its end was sought
    bool m_quoted = false;  // at m_scan
    int m_line = 1;
    std::size_t m_rows = 0; // the rows holding a material, so far
    bool m_started = false; // past the byte-order mark
    bool m_headerRead = false;
    bool m_done = false;
};

// The header row's names, in column order.
inline constexpr const char *CsvColumnNames[9] = {
    "Référence", "Couleur", "Transparent", "A en haut",    "Part A %",
    "Part B %",  "Densité", "Description", "Applications",
};

// A text safe to print on a terminal: control characters (C0, DEL and C1),
// which could drive it, become U+FFFD; with maxChars > 0, a longer text is
// cut there and ends with "…".
std::string printableText(std::string_view utf8, std::size_t maxChars = 0);
