// The barcode encoders: pure functions from data text to element widths.
//
// An encoder writes its symbol as a text of element widths in modules,
// bar first and then alternating bar and space. '1'..'4' are the engine's
// element widths m_module1..m_module4; for the two-width symbologies '1'
// (and '2' for a space) is the narrow element and '3' (and '4' for a space)
// the wide one. Digits '5'..'9' are spaces of that many m_module1 (the gap
// before an EAN/UPC add-on). POSTNET writes one bit a bar instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace barcode {

enum Type : int {
    EAN13 = 0, EAN13P2, EAN13P5, EAN8, EAN8P2, EAN8P5, UPCA, UPCAP2, UPCAP5,
    UPCE0, UPCE0P2, UPCE0P5, UPCE1,
    CODE128A, CODE128B, CODE128C, CODE128X, CODE93, CODE93FULL, CODE11, CODE39, CODE39FULL,
    I2OF5, S2OF5, M2OF5, IATA2OF5, CODABAR, MSI, PLESSEY, POSTNET,
    kTypeCount
};

const char* TypeName(int type);

struct Encoded {
    std::string elements;  // element widths, bar first
    std::string bits;      // POSTNET only: '1' tall, '0' short
    std::string data;      // the data with the check characters appended to it
    std::string shown;     // human-readable text before hidden characters are cut
    // EAN/UPC layout marks as element counts: symbol start, end of the start
    // guard, end of the left half, end of the centre guard, end of the right
    // half, symbol end, add-on start, add-on end.
    int marks[8] = {};
    bool hasMarks = false;
};

// Check character of EAN/UPC: weights 3, 1, 3, ... from the rightmost digit.
char EanCheckDigit(std::string_view digits);

// EAN/UPC encoders. `main` holds the digits (with the check digit when
// addCheck is 0); addOn is empty or 2 or 5 digits. False when refused.
bool EncodeEan13(std::string_view main, std::string_view addOn, std::uint8_t addCheck, Encoded& out);
bool EncodeEan8(std::string_view main, std::string_view addOn, std::uint8_t addCheck, Encoded& out);
bool EncodeUpcA(std::string_view main, std::string_view addOn, std::uint8_t addCheck, Encoded& out);
bool EncodeUpcE(std::string_view main, std::string_view addOn, int numberSystem, std::uint8_t addCheck,
                Encoded& out);
// The 11-digit UPC-A number of a six-digit UPC-E body; empty when not digits.
std::string ExpandUpcE(std::string_view six, int numberSystem);
// The add-on elements (start pattern onwards) appended to `out`.
bool AppendEanAddOn(std::string_view addOn, std::string& elements);

bool EncodeCode128(std::string_view data, int type, std::uint8_t addCheck, Encoded& out);
// Symbol values of a Code 128 text (start value first, no check, no stop).
bool Code128Values(std::string_view data, int type, std::string& values);
bool EncodeCode93(std::string_view data, bool fullAscii, std::uint8_t addCheck, Encoded& out);
bool EncodeCode11(std::string_view data, std::uint8_t addCheck, Encoded& out);
bool EncodeCode39(std::string_view data, bool fullAscii, std::uint8_t addCheck, Encoded& out);
bool EncodeTwoOfFive(std::string_view data, int type, std::uint8_t addCheck, Encoded& out);
bool EncodeCodabar(std::string_view data, std::uint8_t addCheck, Encoded& out);
bool EncodeMsi(std::string_view data, std::uint8_t addCheck, Encoded& out);
bool EncodePlessey(std::string_view data, std::uint8_t addCheck, Encoded& out);
bool EncodePostnet(std::string_view data, std::uint8_t addCheck, Encoded& out);

// Full-ASCII escapes shared by Code 93 and Code 39: "^" and a character of
// code 64..95 is NUL..US, "^0" is "^", "^5" is DEL. Resolves the escapes of
// `data` into plain ASCII; false on a malformed escape or a character
// outside space..'~'.
bool ResolveAsciiEscapes(std::string_view data, std::string& ascii);

// Dispatches by type for types 13..29 (EAN/UPC go through DrawBarcode's
// length checks and add-on split first).
bool EncodeLinear(int type, std::string_view data, std::uint8_t addCheck, Encoded& out);

}  // namespace barcode
