// Any bytes as a CSV catalogue: the reader must not crash, read in pieces (as
// a file is) it must give what it gives for the whole text, and whatever it
// accepts must come back unchanged through an export and a second import, in
// both forms.

#include "CatalogueCsv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const CsvImport first = importCatalogueCsv(text);
    // The same bytes in pieces of a size the first byte chooses.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 17;
    CsvImporter importer;
    for (std::size_t at = 0; at < size && importer.feed(text.substr(at, piece)); at += piece) {
    }
    const CsvImport pieces = importer.finish();
    if (pieces.form != first.form || pieces.errors.size() != first.errors.size() ||
        pieces.records.size() != first.records.size())
        std::abort();
    for (std::size_t i = 0; i < first.errors.size(); ++i) {
        if (pieces.errors[i].line != first.errors[i].line ||
            pieces.errors[i].message != first.errors[i].message)
            std::abort();
    }
    if (!first.records.empty() && std::memcmp(pieces.records.data(), first.records.data(),
                                              first.records.size() * sizeof(TMatiere)) != 0)
        std::abort();
    if (!first.errors.empty()) {
        if (!first.records.empty())
            std::abort();
        for (const CsvLineMessage &e : first.errors) {
            if (e.line < 1 || e.message.empty())
                std::abort();
        }
        return 0;
    }
    if (first.records.size() > 255)
        std::abort();
    for (CsvForm form : {CsvForm::Plain, CsvForm::French}) {
        const CsvExport csv = exportCatalogueCsv(first.records, form);
        if (!csv.warnings.empty())
            std::abort();
        const CsvImport second = importCatalogueCsv(csv.text);
        if (!second.errors.empty() || second.records.size() != first.records.size())
            std::abort();
        if (!first.records.empty() && std::memcmp(second.records.data(), first.records.data(),
                                                  first.records.size() * sizeof(TMatiere)) != 0)
            std::abort();
    }
    return 0;
}
