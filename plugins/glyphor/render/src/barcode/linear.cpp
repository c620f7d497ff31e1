// The encoders of the linear symbologies by barcode type, and the names.
#include "Symbology.h"

namespace barcode {

// kNames has exactly kTypeCount entries in type order. Any type outside 0 to kTypeCount − 1 gets
// the empty string.
const char* TypeName(int type)
{
    static const char* const kNames[kTypeCount] = {
        "EAN13", "EAN13P2", "EAN13P5", "EAN8", "EAN8P2", "EAN8P5", "UPCA", "UPCAP2", "UPCAP5", "UPCE0",
        "UPCE0P2", "UPCE0P5", "UPCE1", "CODE128A", "CODE128B", "CODE128C", "CODE128X", "CODE93", "CODE93FULL",
        "CODE11", "CODE39", "CODE39FULL", "I2OF5", "S2OF5", "M2OF5", "IATA2OF5", "CODABAR", "MSI", "PLESSEY",
        "POSTNET"};
    return type >= 0 && type < kTypeCount ? kNames[type] : "";
}

bool EncodeLinear(int type, std::string_view data, std::uint8_t addCheck, Encoded& out)
{
    // The EAN and UPC types have no case here, so they reach the default: out is reset and false
    // is returned.
    switch (type) {
    case CODE128A: case CODE128B: case CODE128C: case CODE128X:
        // The type is passed on, which lets one encoder serve all four Code 128 variants. The same
        // holds for the 2-of-5 family below.
        return EncodeCode128(data, type, addCheck, out);
    case CODE93: return EncodeCode93(data, false, addCheck, out);
    case CODE93FULL: return EncodeCode93(data, true, addCheck, out);
    case CODE11: return EncodeCode11(data, addCheck, out);
    case CODE39: return EncodeCode39(data, false, addCheck, out);
    case CODE39FULL: return EncodeCode39(data, true, addCheck, out);
    case I2OF5: case S2OF5: case M2OF5: case IATA2OF5:
        return EncodeTwoOfFive(data, type, addCheck, out);
    case CODABAR: return EncodeCodabar(data, addCheck, out);
    case MSI: return EncodeMsi(data, addCheck, out);
    case PLESSEY: return EncodePlessey(data, addCheck, out);
    case POSTNET: return EncodePostnet(data, addCheck, out);
    default:
        out = Encoded{};
        return false;
    }
}

}  // namespace barcode
