// The delimited and fixed-width readers and the definition file reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "itemora/textimport/TextImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t pick = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (pick % 3) {
    case 0: {
        // Positions from the next bytes, up to and beyond the fields a line has.
        std::array<int, textimport::kImportedFields> positions{};
        for (int k = 0; k < textimport::kImportedFields; ++k)
            positions[static_cast<std::size_t>(k)] = static_cast<int>(bytes.size() > static_cast<std::size_t>(k) ? static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(k)]) % 48 : 0);
        const char delimiter = (pick & 4) ? ',' : '\t';
        for (const std::string& line : textimport::SplitTextLines(bytes)) {
            (void)textimport::CountFields(line, delimiter);
            (void)textimport::DelimitedRow(line, delimiter, positions);
        }
        break;
    }
    case 1: {
        std::vector<textimport::FieldDefinition> defs = textimport::DefaultDefinitions();
        for (std::size_t k = 0; k < defs.size() && 2 * k + 1 < bytes.size(); ++k) {
            defs[k].start = static_cast<std::int8_t>(bytes[2 * k]) * 3;
            defs[k].length = static_cast<std::int8_t>(bytes[2 * k + 1]) * 3;
        }
        for (const std::string& line : textimport::SplitDataLines(bytes))
            (void)textimport::FixedWidthRow(line, defs);
        break;
    }
    default: {
        std::vector<textimport::FieldDefinition> defs = textimport::DefaultDefinitions();
        textimport::ReadDefinitions(data + 1, size - 1, defs);
        for (const std::string& line : textimport::SplitDataLines(bytes))
            (void)textimport::FixedWidthRow(line, defs);
        (void)textimport::WriteDefinitions(defs);
        break;
    }
    }
    return 0;
}
