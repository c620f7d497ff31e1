// Dates and times as a spreadsheet program shows them: the serial day number (days since
// 1899-12-30, the time as the fraction) through the codes of a number format. Only what a
// date or time format holds is understood: years, months, days, hours, minutes, seconds and
// their fractions, elapsed time, AM/PM, and literal text; colours, locales and conditions in
// brackets are passed over.
#include "workbookimpl.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/textconv.h"

namespace workbook {

namespace {

// The built-in formats an English (United States) spreadsheet program shows dates and times
// by; the East Asian ones (27 to 36, 50 to 58) are shown there as its short date or its time.
const char* BuiltinCode(long id)
{
    switch (id) {
    case 14:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
        return "m/d/yyyy";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
    case 32: case 33: case 34: case 35:
        return "h:mm:ss";
    case 22:
        return "m/d/yyyy h:mm";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mm:ss.0";
    default:
        return nullptr;
    }
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

enum class Part { Literal, Year, Month, Minute, Day, Hour, Second, Fraction, AmPm, ShortAmPm, Elapsed };

struct Token {
    explicit Token(Part p, int w = 0, char u = 0) : part(p), width(w), unit(u) {}
    Part part;
    int width;         // letters in the run (digits of a fraction)
    char unit;         // Elapsed: 'h', 'm' or 's'
    std::string text;  // Literal
};

bool StartsWithNoCase(const std::string& code, std::size_t at, const char* word)
{
    const std::size_t n = std::strlen(word);
    if (at + n > code.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(code[at + i])) != word[i])
            return false;
    return true;
}

// The bytes of the UTF-8 character at code[at].
std::size_t CharacterBytes(const std::string& code, std::size_t at)
{
    std::size_t n = 1;
    while (at + n < code.size() && (static_cast<unsigned char>(code[at + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// The tokens of the format's first section, which is the one a date shows by.
std::vector<Token> Tokens(const std::string& code)
{
    std::vector<Token> tokens;
    const auto literal = [&](const std::string& text) {
        if (tokens.empty() || tokens.back().part != Part::Literal)
            tokens.emplace_back(Part::Literal);
        tokens.back().text += text;
    };
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == ';') {
            break;
        } else if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            literal(code.substr(i + 1, (end == std::string::npos ? code.size() : end) - i - 1));
            i = end == std::string::npos ? code.size() : end + 1;
        } else if (c == '\\') {
            if (i + 1 < code.size())
                literal(code.substr(i + 1, CharacterBytes(code, i + 1)));
            i += i + 1 < code.size() ? 1 + CharacterBytes(code, i + 1) : 1;
        } else if (c == '_' || c == '*') {
            // Room as wide as the next character, or that character repeated to fill the cell.
            if (c == '_')
                literal(" ");
            i += i + 1 < code.size() ? 1 + CharacterBytes(code, i + 1) : 1;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i);
            const std::string inner = code.substr(i + 1, (end == std::string::npos ? code.size() : end) - i - 1);
            const char unit = inner.empty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(inner[0])));
            if ((unit == 'h' || unit == 'm' || unit == 's') &&
                inner.find_first_not_of(unit == 'h' ? "hH" : unit == 'm' ? "mM" : "sS") == std::string::npos)
                tokens.emplace_back(Part::Elapsed, static_cast<int>(inner.size()), unit);
            i = end == std::string::npos ? code.size() : end + 1;
        } else if (StartsWithNoCase(code, i, "am/pm")) {
            tokens.emplace_back(Part::AmPm);
            i += 5;
        } else if (StartsWithNoCase(code, i, "a/p")) {
            tokens.emplace_back(Part::ShortAmPm);
            i += 3;
        } else if (std::strchr("ymdhse", lower) != nullptr) {
            std::size_t n = 1;
            while (i + n < code.size() && std::tolower(static_cast<unsigned char>(code[i + n])) == lower)
                ++n;
            const Part part = lower == 'y' || lower == 'e' ? Part::Year
                              : lower == 'm'               ? Part::Month
                              : lower == 'd'               ? Part::Day
                              : lower == 'h'               ? Part::Hour
                                                           : Part::Second;
            tokens.emplace_back(part, lower == 'e' ? 4 : static_cast<int>(n));
            i += n;
        } else if (c == '.' && !tokens.empty() &&
                   (tokens.back().part == Part::Second ||
                    (tokens.back().part == Part::Elapsed && tokens.back().unit == 's')) &&
                   i + 1 < code.size() && code[i + 1] == '0') {
            std::size_t n = 0;
            while (i + 1 + n < code.size() && code[i + 1 + n] == '0')
                ++n;
            tokens.emplace_back(Part::Fraction, static_cast<int>(std::min<std::size_t>(n, 3)));
            i += 1 + n;
        } else {
            const std::size_t n = CharacterBytes(code, i);
            literal(code.substr(i, n));
            i += n;
        }
    }
    // "m" and "mm" are minutes after an hour or before a second, months elsewhere.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].part != Part::Month || tokens[k].width > 2)
            continue;
        int before = -1, after = -1;
        for (std::size_t j = k; j-- > 0;)
            if (tokens[j].part != Part::Literal) {
                before = static_cast<int>(j);
                break;
            }
        for (std::size_t j = k + 1; j < tokens.size(); ++j)
            if (tokens[j].part != Part::Literal) {
                after = static_cast<int>(j);
                break;
            }
        const auto is = [&](int at, Part part, char unit) {
            return at >= 0 && (tokens[static_cast<std::size_t>(at)].part == part ||
                               (tokens[static_cast<std::size_t>(at)].part == Part::Elapsed &&
                                tokens[static_cast<std::size_t>(at)].unit == unit));
        };
        if (is(before, Part::Hour, 'h') || is(after, Part::Second, 's'))
            tokens[k].part = Part::Minute;
    }
    return tokens;
}

std::string Number(long long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", std::max(width, 1), value);
    return text;
}

// The sections of a format (for positive numbers, negative ones, zero, texts), parted by the
// semicolons outside quotes, escapes and brackets.
std::vector<std::string> Sections(const std::string& code)
{
    std::vector<std::string> sections(1);
    for (std::size_t i = 0; i < code.size();) {
        std::size_t next = i + 1;
        if (code[i] == ';') {
            sections.emplace_back();
            ++i;
            continue;
        }
        if (code[i] == '"') {
            const std::size_t end = code.find('"', i + 1);
            next = end == std::string::npos ? code.size() : end + 1;
        } else if (code[i] == '[') {
            const std::size_t end = code.find(']', i);
            next = end == std::string::npos ? code.size() : end + 1;
        } else if ((code[i] == '\\' || code[i] == '_' || code[i] == '*') && i + 1 < code.size()) {
            next = i + 1 + CharacterBytes(code, i + 1);
        }
        sections.back() += code.substr(i, next - i);
        i = next;
    }
    return sections;
}

// Whether a section is the one for texts ("@"), which no number is shown by.
bool IsTextSection(const std::string& section)
{
    bool quoted = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        if (section[i] == '"')
            quoted = !quoted;
        else if (!quoted && section[i] == '\\')
            ++i;
        else if (!quoted && section[i] == '@')
            return true;
    }
    return false;
}

// Year, month and day of a count of days since 1970-01-01: by the Gregorian calendar from its
// first day, 1582-10-15, by the Julian one before it, as spreadsheet programs show old dates.
void CivilDate(long long days, long long& year, int& month, int& day)
{
    constexpr long long kGregorianStart = -141427;  // 1582-10-15
    if (days < kGregorianStart) {
        const long long c = days + 2440588 + 32082;  // from the Julian day number
        const long long d = (4 * c + 3) / 1461;
        const long long e = c - 1461 * d / 4;
        const long long m = (5 * e + 2) / 153;
        day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
        month = static_cast<int>(m + 3 - 12 * (m / 10));
        year = d - 4800 + m / 10;
        return;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// The days from 1899-12-30 to 1970-01-01.
constexpr long long kUnixDay = 25569;
// The days from 1899-12-30 to 1904-01-01, where a book that counts from 1904 begins.
constexpr long long kEpoch1904 = 1462;
// The first and the last day a date is shown for: 0001-01-01 and 9999-12-31.
constexpr long long kFirstSerial = -693595;
constexpr long long kLastSerial = 2958465;
// The longest elapsed time shown, in seconds; past it a spreadsheet program shows none.
constexpr long long kLongestElapsed = 4294967295;

// A number as the General format shows it.
std::string General(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15G", value);
    return text;
}

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

}  // namespace

bool IsBuiltinDateFormat(long id) { return BuiltinCode(id) != nullptr; }

std::shared_ptr<const std::string> BuiltinDateFormatCode(long id)
{
    const char* code = BuiltinCode(id);
    return code != nullptr ? std::make_shared<const std::string>(code) : nullptr;
}

std::string FormatDate(double value, const std::string& code, long long epochDay)
{
    const double own = value;
    if (!std::isfinite(value))
        return General(own);
    // A negative number shows by the second section, when there is one for numbers, without its
    // sign; zero by the third.
    const std::vector<std::string> sections = Sections(code);
    std::size_t section = 0;
    if (value < 0 && sections.size() >= 2 && !IsTextSection(sections[1])) {
        section = 1;
        value = -value;
    } else if (value == 0 && sections.size() >= 3 && !IsTextSection(sections[2])) {
        section = 2;
    }
    const std::vector<Token> tokens = Tokens(sections[section]);
    int digits = 0;
    bool twelveHours = false, elapsed = false, clock = false;
    for (const Token& t : tokens) {
        digits = t.part == Part::Fraction ? std::max(digits, t.width) : digits;
        twelveHours = twelveHours || t.part == Part::AmPm || t.part == Part::ShortAmPm;
        elapsed = elapsed || t.part == Part::Elapsed;
        clock = clock || t.part == Part::Hour || t.part == Part::Minute || t.part == Part::Second ||
                t.part == Part::Fraction || t.part == Part::AmPm || t.part == Part::ShortAmPm;
    }
    // Only the days a date can be shown for; an elapsed time of any of them, within its bound.
    const double lowest = static_cast<double>(kFirstSerial - epochDay);
    const double highest = static_cast<double>(kLastSerial + 1 - epochDay);
    if (value < (elapsed ? -highest : lowest) || value >= highest)
        return General(own);
    // The time is rounded to what the format shows of a second; the units above it follow. An
    // elapsed time counts its size and is shown with its sign; a date counts back from its day.
    const long long scale = digits == 0 ? 1 : digits == 1 ? 10 : digits == 2 ? 100 : 1000;
    const double shown = elapsed ? std::fabs(value) : value;
    const long long ticks = elapsed || clock ? std::llround(shown * 86400.0 * static_cast<double>(scale))
                                             : static_cast<long long>(std::floor(value)) * 86400;
    const long long seconds = FloorDiv(ticks, scale);
    const long long fraction = ticks - seconds * scale;
    if (elapsed && seconds > kLongestElapsed)
        return General(own);
    const long long days = FloorDiv(elapsed ? static_cast<long long>(std::floor(value)) * 86400 : seconds, 86400);
    const long long inDay = seconds - FloorDiv(seconds, 86400) * 86400;
    if (days + epochDay < kFirstSerial || days + epochDay > kLastSerial)
        return General(own);
    long long year = 0;
    int month = 1, day = 1;
    CivilDate(days + epochDay - kUnixDay, year, month, day);
    const int hour = static_cast<int>(inDay / 3600), minute = static_cast<int>(inDay / 60 % 60),
              second = static_cast<int>(inDay % 60);
    std::string out = elapsed && value < 0 && ticks != 0 ? "-" : "";
    for (const Token& t : tokens) {
        switch (t.part) {
        case Part::Literal:
            out += t.text;
            break;
        case Part::Year:
            out += t.width <= 2 ? Number(year % 100, 2) : Number(year, 4);
            break;
        case Part::Month:
            out += t.width <= 2   ? Number(month, t.width)
                   : t.width == 3 ? std::string(kMonths[month - 1], 3)
                   : t.width == 4 ? std::string(kMonths[month - 1])
                                  : std::string(kMonths[month - 1], 1);
            break;
        case Part::Day: {
            const char* name = kDays[((days + epochDay) % 7 + 13) % 7];
            out += t.width <= 2 ? Number(day, t.width) : t.width == 3 ? std::string(name, 3) : std::string(name);
            break;
        }
        case Part::Hour:
            out += Number(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(t.width, 2));
            break;
        case Part::Minute:
            out += Number(minute, std::min(t.width, 2));
            break;
        case Part::Second:
            out += Number(second, std::min(t.width, 2));
            break;
        case Part::Fraction: {
            long long unit = scale;
            for (int k = 0; k < t.width; ++k)
                unit /= 10;
            out += "." + Number(fraction / std::max(unit, 1LL), t.width);
            break;
        }
        case Part::AmPm:
            out += hour < 12 ? "AM" : "PM";
            break;
        case Part::ShortAmPm:
            out += hour < 12 ? "a" : "p";
            break;
        case Part::Elapsed:
            out += Number(t.unit == 'h' ? seconds / 3600 : t.unit == 'm' ? seconds / 60 : seconds, t.width);
            break;
        }
    }
    return out;
}

std::string DateText(const Cell& cell)
{
    if (cell.kind != CellKind::Date)
        return std::string();
    // A date without a format of its own is shown as the program's default for dates.
    const bool whole = std::floor(cell.number) == cell.number;
    const std::string utf8 = FormatDate(cell.number, cell.format ? *cell.format : whole ? "m/d/yyyy" : "m/d/yyyy h:mm:ss",
                                        cell.from1904 ? kEpoch1904 : 0);
    return CellString(utf8).Cp949();
}

}  // namespace workbook
