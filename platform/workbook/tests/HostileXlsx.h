// Hostile .xlsx files made at run time: small archives whose parts inflate to runs of markup or
// text of hundreds of megabytes, tables of great count or great length, and bombs of shared
// strings. A part is given as pieces, each repeated; a repeated piece is deflated once, as a
// block that refers to nothing before it, and its bytes are copied, so that a part of 3 GB is
// made in milliseconds.
#pragma once

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/workbook.h"

namespace hostilexlsx {

struct Piece {
    std::string text;
    std::uint64_t repeat = 1;
};
using Part = std::pair<std::string, std::vector<Piece>>;

// Raw deflate of text as blocks that end on a byte and need nothing before them.
inline std::string DeflateBlocks(const std::string& text, int flush)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, flush);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_OK && rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

inline void Le(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A zip archive of the parts, deflated, and then of the stored ones (name and bytes); every part
// must inflate to less than 4 GiB.
inline std::string Zip(const std::vector<Part>& parts,
                       const std::vector<std::pair<std::string, std::string>>& stored = {})
{
    std::string out, directory;
    std::size_t entries = 0;
    const auto add = [&](const std::string& name, const std::string& data, std::uint64_t size, uLong crc, int method) {
        if (size >= 0xFFFFFFFFu || data.size() >= 0xFFFFFFFFu)
            throw std::runtime_error("part too large for this archive");
        const std::uint64_t offset = out.size();
        std::string header;
        Le(header, 20, 2);  // version needed
        Le(header, 0, 2);   // flags
        Le(header, method, 2);
        Le(header, 0, 4);  // time and date
        Le(header, crc, 4);
        Le(header, data.size(), 4);
        Le(header, size, 4);
        Le(header, name.size(), 2);
        Le(header, 0, 2);  // extra
        out.append("PK\x03\x04", 4).append(header).append(name).append(data);
        directory += std::string("PK\x01\x02", 4);
        Le(directory, 20, 2);  // made by
        directory += header;
        Le(directory, 0, 2);  // comment
        Le(directory, 0, 2);  // disk
        Le(directory, 0, 2);  // internal attributes
        Le(directory, 0, 4);  // external attributes
        Le(directory, offset, 4);
        directory += name;
        ++entries;
    };
    for (const auto& [name, pieces] : parts) {
        std::string data;
        std::uint64_t size = 0;
        uLong crc = crc32(0, nullptr, 0);
        for (const Piece& given : pieces) {
            // A short piece repeated many times is first joined into a chunk of about 64 KB.
            std::vector<Piece> chunks;
            if (given.repeat > 1 && given.text.size() < 65536) {
                const std::uint64_t per = std::min<std::uint64_t>(given.repeat, 65536 / given.text.size());
                std::string chunk;
                for (std::uint64_t i = 0; i < per; ++i)
                    chunk += given.text;
                chunks.push_back({chunk, given.repeat / per});
                std::string rest;
                for (std::uint64_t i = 0; i < given.repeat % per; ++i)
                    rest += given.text;
                chunks.push_back({rest, 1});
            } else {
                chunks.push_back(given);
            }
            for (const Piece& piece : chunks) {
                const std::string block = DeflateBlocks(piece.text, Z_FULL_FLUSH);
                const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef*>(piece.text.data()),
                                             static_cast<uInt>(piece.text.size()));
                for (std::uint64_t i = 0; i < piece.repeat; ++i) {
                    data += block;
                    crc = crc32_combine(crc, pieceCrc, static_cast<z_off_t>(piece.text.size()));
                }
                size += piece.text.size() * piece.repeat;
            }
        }
        data += DeflateBlocks("", Z_FINISH);
        add(name, data, size, crc, 8);
    }
    for (const auto& [name, data] : stored)
        add(name, data, data.size(), crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()),
                                           static_cast<uInt>(data.size())), 0);
    const std::uint64_t at = out.size();
    out += directory;
    out += std::string("PK\x05\x06", 4);
    Le(out, 0, 4);
    Le(out, entries, 2);
    Le(out, entries, 2);
    Le(out, directory.size(), 4);
    Le(out, at, 4);
    Le(out, 0, 2);
    return out;
}

// The same archive with every entry compressed by bzip2, as a repacking tool makes it.
inline std::string Bzip2Repacked(const std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_t* original = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* in = zip_open_from_source(original, ZIP_RDONLY, &error);
    zip_source_keep(source);
    zip_t* out = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (in == nullptr || out == nullptr)
        throw std::runtime_error("cannot repack");
    for (zip_int64_t i = 0; i < zip_get_num_entries(in, 0); ++i) {
        zip_source_t* entry = zip_source_zip(out, in, static_cast<zip_uint64_t>(i), 0, 0, -1);
        const zip_int64_t at = zip_file_add(out, zip_get_name(in, static_cast<zip_uint64_t>(i), 0), entry, 0);
        if (at < 0 || zip_set_file_compression(out, static_cast<zip_uint64_t>(at), ZIP_CM_BZIP2, 1) != 0)
            throw std::runtime_error("cannot repack an entry");
    }
    if (zip_close(out) != 0)
        throw std::runtime_error("cannot write the repacked archive");
    zip_discard(in);
    zip_stat_t stat;
    std::string repacked;
    if (zip_source_stat(source, &stat) == 0 && zip_source_open(source) == 0) {
        repacked.resize(stat.size);
        repacked.resize(static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_source_read(source, repacked.data(), stat.size))));
        zip_source_close(source);
    }
    zip_source_free(source);
    zip_error_fini(&error);
    return repacked;
}

inline const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

inline constexpr std::uint64_t kMiB = 1u << 20;

// One megabyte of a byte, or of a pattern of bytes.
inline std::string Mib(char c) { return std::string(kMiB, c); }
inline std::string Mib(const std::string& pattern)
{
    std::string out;
    while (out.size() < kMiB)
        out += pattern;
    return out;
}

// The pieces of a part whose middle is made of other pieces.
inline std::vector<Piece> Around(const std::string& before, std::vector<Piece> middle, const std::string& after)
{
    middle.insert(middle.begin(), Piece{before});
    middle.push_back(Piece{after});
    return middle;
}

// A sound workbook of one sheet "PLU" (A1 the shared text "a", B1 the number 7), with any of its
// parts replaced.
struct Book {
    std::vector<Piece> packageRels = {Piece{std::string("<Relationships xmlns=\"") + kPackageRel +
                                            "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"}};
    std::vector<Piece> workbook = {Piece{std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                                         "\"><sheets><sheet name=\"PLU\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"}};
    std::vector<Piece> workbookRels = {
        Piece{std::string("<Relationships xmlns=\"") + kPackageRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rIdS\" Type=\"" + kRel +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" Type=\"" + kRel +
              "/styles\" Target=\"styles.xml\"/></Relationships>"}};
    std::vector<Piece> sheet = {Piece{std::string("<worksheet xmlns=\"") + kMain +
                                      "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                      "<c r=\"B1\"><v>7</v></c></row></sheetData></worksheet>"}};
    std::vector<Piece> shared = {Piece{std::string("<sst xmlns=\"") + kMain + "\"><si><t>a</t></si></sst>"}};
    std::vector<Piece> styles = {Piece{std::string("<styleSheet xmlns=\"") + kMain + "\"/>"}};
    std::vector<std::pair<std::string, std::string>> stored;  // entries no reader of cells reads

    std::string Bytes() const
    {
        return Zip({{"[Content_Types].xml", {Piece{"<Types/>"}}},
                    {"_rels/.rels", packageRels},
                    {"xl/workbook.xml", workbook},
                    {"xl/_rels/workbook.xml.rels", workbookRels},
                    {"xl/worksheets/sheet1.xml", sheet},
                    {"xl/sharedStrings.xml", shared},
                    {"xl/styles.xml", styles}},
                   stored);
    }
};

// Bytes that do not compress, as a picture's: the same for a given length.
inline std::string Incompressible(std::size_t length)
{
    std::string out(length, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return out;
}


inline std::string SheetOpen() { return std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>"; }
inline const char* kSheetClose = "</sheetData></worksheet>";

// The hostile workbooks and what a sound reader does with each: refuses it, or reads A1 and B1
// as "a" and 7 (or what the case says).
struct Case {
    std::string what;
    std::string bytes;
    bool refused;
    std::string a1 = "a", b1 = "7";  // what a sound reading gives (code page 949)
};

// The longest text a cell holds, 32,767 characters of four bytes each beyond the first plane,
// as the one shared string that every cell of A1:AB2001 names.
inline constexpr int kLongestTextCharacters = 32767;
inline Book SharedTextInEveryCell()
{
    Book b;
    std::string longest;
    for (int i = 0; i < kLongestTextCharacters; ++i)
        longest += "\xF0\x9D\x92\x9C";  // U+1D49C, a script capital A
    b.shared = {Piece{std::string("<sst xmlns=\"") + kMain + "\"><si><t>" + longest + "</t></si></sst>"}};
    std::string row = "<row>";
    for (int c = 0; c < 28; ++c)
        row += "<c t=\"s\"><v>0</v></c>";
    b.sheet = Around(SheetOpen(), {{row + "</row>", 2001}}, kSheetClose);
    return b;
}

inline std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const auto add = [&](const std::string& what, const Book& book, bool refused) {
        cases.push_back({what, book.Bytes(), refused});
    };
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<!--", {{Mib('a'), 64}}, std::string("-->") + kSheetClose);
        add("a 64 MB comment in the sheet", b, true);
    }
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<!--", {{Mib("- "), 3072}}, std::string("-->") + kSheetClose);
        add("a 3 GB comment of dashes and blanks in the sheet", b, true);
    }
    {
        Book b;
        b.shared = Around(std::string("<sst xmlns=\"") + kMain + "\"><si><t>a</t></si><!--", {{Mib('>'), 3072}},
                          "--></sst>");
        add("a 3 GB comment in the shared strings", b, true);
    }
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<row r=\"1\" x=\"", {{Mib('>'), 400}}, std::string("\"/>") + kSheetClose);
        add("a 400 MB attribute in the sheet", b, true);
    }
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>", {{Mib('x'), 64}},
                         std::string("</t></is></c></row>") + kSheetClose);
        add("a 64 MB text in a cell", b, true);
    }
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<?pi ", {{Mib('?'), 64}}, std::string("?>") + kSheetClose);
        add("a 64 MB processing instruction", b, true);
    }
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[", {{Mib(']'), 64}},
                         std::string("]]></t></is></c></row>") + kSheetClose);
        add("a 64 MB CDATA section", b, true);
    }
    {
        Book b;
        b.sheet = Around(SheetOpen() + "<", {{Mib('r'), 64}}, std::string("/>") + kSheetClose);
        add("a 64 MB element name", b, true);
    }
    {
        // 1,200 sheets of 400 KB names.
        Book b;
        std::string sheet = "<sheet name=\"" + std::string(400 * 1024, 'n') + "\" sheetId=\"1\" r:id=\"rId1\"/>";
        b.workbook = Around(std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>",
                            {{sheet, 1200}}, "</sheets></workbook>");
        add("1,200 sheets with 400 KB names", b, true);
    }
    {
        // 1,200 relations of 400 KB targets, of the sheets' own id.
        Book b;
        const std::string rel = std::string("<Relationship Id=\"rId1\" Type=\"") + kRel + "/worksheet\" Target=\"" +
                                std::string(400 * 1024, 't') + "\"/>";
        b.workbookRels = Around(std::string("<Relationships xmlns=\"") + kPackageRel + "\">", {{rel, 1200}},
                                "</Relationships>");
        add("1,200 relations with 400 KB targets", b, true);
    }
    {
        // The same relations of a type the reader does not follow: passed over, not kept.
        Book b;
        const std::string rel = std::string("<Relationship Id=\"rIdX\" Type=\"") + kRel + "/theme\" Target=\"" +
                                std::string(400 * 1024, 't') + "\"/>";
        b.workbookRels = Around(std::string("<Relationships xmlns=\"") + kPackageRel + "\">" +
                                    "<Relationship Id=\"rId1\" Type=\"" + kRel +
                                    "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rIdS\" Type=\"" +
                                    kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>",
                                {{rel, 1200}}, "</Relationships>");
        add("1,200 theme relations with 400 KB targets", b, true);
    }
    {
        // 12 million number formats.
        Book b;
        b.styles = Around(std::string("<styleSheet xmlns=\"") + kMain + "\"><numFmts>",
                          {{"<numFmt numFmtId=\"164\" formatCode=\"0.00\"/>", 12000000}}, "</numFmts></styleSheet>");
        add("12 million number formats", b, true);
    }
    {
        // 16 million shared strings.
        Book b;
        b.shared = Around(std::string("<sst xmlns=\"") + kMain + "\"><si><t>a</t></si>", {{"<si><t>b</t></si>", 16000000}},
                          "</sst>");
        // Counted and passed over: only the strings a cell read names are kept.
        add("16 million shared strings", b, false);
    }
    {
        // Sound: '>' inside quotes, comments, processing instructions and CDATA sections, and
        // the longest text a cell holds, every character a character reference.
        Book b;
        std::string longest;
        for (int i = 0; i < 32767; ++i)
            longest += "&#x10FFFF;";
        b.sheet = {Piece{SheetOpen() + "<!-- a > b - > -><\"' --><?note a > b ? > ?\?>"
                         "<row r=\"1\" x=\"a>b'\" y='c>\"d'><c r=\"A1\" t=\"s\"><v>0</v></c>"
                         "<c r=\"B1\"><v><![CDATA[7]]></v></c><c r=\"C1\" t=\"inlineStr\"><is><t>" + longest +
                         "</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t><![CDATA[x]>y]]]></t></is></c></row>" +
                         kSheetClose}};
        add("'>' inside quotes, comments and sections", b, false);
    }
    {
        // Sound: cells that name one shared string share it, so its length is paid once.
        Case c{"a 131,068-byte shared string in 56,028 cells", SharedTextInEveryCell().Bytes(), false};
        c.a1 = c.b1 = std::string(kLongestTextCharacters, '?');
        cases.push_back(std::move(c));
    }
    {
        // Sound, for comparison: a sheet of 2,000 rows of 28 cells.
        Book b;
        std::string rows;
        for (int r = 1; r <= 2000; ++r) {
            rows += "<row r=\"" + std::to_string(r) + "\">";
            for (int c = 0; c < 28; ++c)
                rows += "<c t=\"inlineStr\"><is><t>" + std::to_string(r * 100 + c) + "</t></is></c>";
            rows += "</row>";
        }
        rows.replace(rows.find("<c t=\"inlineStr\"><is><t>100</t></is></c><c t=\"inlineStr\"><is><t>101</t></is></c>"),
                     std::string("<c t=\"inlineStr\"><is><t>100</t></is></c><c t=\"inlineStr\"><is><t>101</t></is></c>")
                         .size(),
                     "<c t=\"s\"><v>0</v></c><c><v>7</v></c>");
        b.sheet = {Piece{SheetOpen() + rows + kSheetClose}};
        add("a sound sheet of 2,000 rows of 28 cells", b, false);
    }
    return cases;
}

// A book padded by a stored picture of 48 MB that no one reads, whose styles, shared strings
// and sheet each inflate to 511 MB of markup that compresses as far as deflate goes: a file of
// some 52 MB that once made the reader parse 1.5 GB.
inline Book PaddedBook()
{
    constexpr std::uint64_t kPart = 511;
    Book b;
    b.styles = Around(std::string("<styleSheet xmlns=\"") + kMain + "\">", {{"<x/>", kPart * kMiB / 4}},
                      "</styleSheet>");
    b.shared = Around(std::string("<sst xmlns=\"") + kMain + "\"><si><t>a</t></si>", {{"<x/>", kPart * kMiB / 4}},
                      "</sst>");
    b.sheet = Around(SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c>",
                     {{"<c r=\"C1\"><v>7</v></c>", kPart * kMiB / 23}}, std::string("</row>") + kSheetClose);
    b.stored = {{"xl/media/image1.png", Incompressible(48 * kMiB)}};
    return b;
}

// Pieces of about megabytes that inflate about ratio times what they are compressed from, from
// first to last: comments of random letters, and between them as much filler (deflated as far
// as it goes) as makes the ratio.
inline std::vector<Piece> AtRatio(std::uint64_t megabytes, double ratio, const std::string& filler)
{
    std::string noise = Incompressible(64 * 1024);
    for (char& c : noise)
        c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    noise = "<!--" + noise + "-->";
    std::string chunk;
    while (chunk.size() + filler.size() <= 65536)
        chunk += filler;
    const double noiseIn = static_cast<double>(noise.size()), chunkIn = static_cast<double>(chunk.size());
    const double noiseOut = static_cast<double>(DeflateBlocks(noise, Z_FULL_FLUSH).size());
    const double chunkOut = static_cast<double>(DeflateBlocks(chunk, Z_FULL_FLUSH).size());
    // (noiseIn + n chunkIn) = ratio (noiseOut + n chunkOut)
    const auto chunks = static_cast<std::uint64_t>((ratio * noiseOut - noiseIn) / (chunkIn - ratio * chunkOut));
    std::vector<Piece> pieces;
    for (std::uint64_t made = 0; made < megabytes * kMiB; made += noise.size() + chunks * chunk.size()) {
        pieces.push_back({noise, 1});
        pieces.push_back({chunk, chunks});
    }
    return pieces;
}

// A sheet whose row 1 holds A1 (the shared text "a") and B1 (7) and then as many more of the
// filler (the cell C1, 7, by default) as make megabytes: the whole part is row 1, which every
// reader of row 1 reads to its end.
inline std::vector<Piece> RowOne(std::uint64_t megabytes, const std::string& filler = "<c r=\"C1\"><v>7</v></c>")
{
    return Around(SheetOpen() + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c>",
                  {{filler, megabytes * kMiB / filler.size()}}, std::string("</row>") + kSheetClose);
}

// A book whose sheets S1, S2, ... all name the one sheet part.
inline Book SheetsNamingOnePart(int sheets)
{
    std::string names, relations;
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        names += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n + "\" Type=\"" + std::string(kRel) +
                     "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    }
    Book b;
    b.workbook = {Piece{std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>" + names +
                        "</sheets></workbook>"}};
    b.workbookRels = {Piece{std::string("<Relationships xmlns=\"") + kPackageRel + "\">" + relations +
                            "<Relationship Id=\"rIdS\" Type=\"" + kRel +
                            "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" Type=\"" + kRel +
                            "/styles\" Target=\"styles.xml\"/></Relationships>"}};
    return b;
}

// Hostile workbooks whose cost is in the whole book rather than in one part: each is opened,
// row 1 of every sheet read as the editors list sheets, and then A1:AB2001 of the first.
inline std::vector<Case> BookCases()
{
    std::vector<Case> cases;
    const auto add = [&](const std::string& what, const Book& book, bool refused) {
        cases.push_back({what, book.Bytes(), refused});
    };
    {
        Book b = SheetsNamingOnePart(20);
        b.sheet = RowOne(500);
        add("20 sheets naming one 500 MB part", b, true);
    }
    {
        // Every part near what it may hold at once: 4,000 sheets, all naming a sheet of 500 MB
        // that is row 1; a million shared strings with 60 MB of text; 65,000 number formats and
        // a million cell styles.
        Book b = SheetsNamingOnePart(4000);
        b.sheet = RowOne(500);
        b.shared = {Piece{std::string("<sst xmlns=\"") + kMain + "\"><si><t>a</t></si>"},
                    Piece{"<si><t>" + std::string(128 * 1024 - 1, 'x') + "</t></si>", 480},
                    Piece{"<si><t>b</t></si>", 1000000}, Piece{"</sst>"}};
        b.styles = {Piece{std::string("<styleSheet xmlns=\"") + kMain + "\"><numFmts>"},
                    Piece{"<numFmt numFmtId=\"164\" formatCode=\"0.00\"/>", 65000}, Piece{"</numFmts><cellXfs>"},
                    Piece{"<xf numFmtId=\"0\"/>", 1000000}, Piece{"</cellXfs></styleSheet>"}};
        add("every part near its bound at once", b, true);
    }
    return cases;
}

// As Itemora lists a book's sheets (row 1 of each, until one cannot be read) and then imports
// A1:AB2001 of the first; a book that did not open is false.
inline bool ListAndImport(const std::unique_ptr<workbook::Workbook>& book, std::string& error)
{
    if (!book)
        return false;
    for (std::size_t i = 0; i < book->SheetNames().size(); ++i) {
        workbook::CellGrid header;
        if (!book->ReadRange(i, 0, 0, 0, 27, header, error))
            return false;
    }
    workbook::CellGrid cells;
    return book->ReadRange(0, 0, 0, 2000, 27, cells, error);
}

inline bool ListAndImport(const std::string& bytes, std::string& error)
{
    return ListAndImport(workbook::OpenXlsxBytes(bytes.data(), bytes.size(), error), error);
}

}  // namespace hostilexlsx
