// Any bytes as a CSV catalogue: the reader must not crash, and whatever it
// accepts must come back unchanged through an export and a second import, in
// both forms.

#include "CatalogueCsv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const CsvImport first =
        importCatalogueCsv(std::string_view(reinterpret_cast<const char *>(data), size));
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
