// What the masked edit accepts and shows, without its window: a text of
// limited length, a number with a fixed count of decimals within a range, a
// whole number within a range, a six-digit date or a six-digit time. Values
// have a raw form (typed) and a display form (shown while not typing).
#pragma once

#include <string>

enum MaskedEditKind : int {
    MEK_TEXT = 1,
    MEK_DECIMAL_2 = 2,
    MEK_DECIMAL_3 = 3,
    MEK_DECIMAL_4 = 4,
    MEK_WHOLE = 5,
    MEK_DATE = 6,
    MEK_TIME = 7,
};

class MaskedEditFormat {
public:
    int kind = MEK_TEXT;
    int maxLength = 0;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    char decimalChar = '.';

    // Sets the date mask; a mask without its YY, MM and DD places is refused (false)
    // and the mask in force stays.
    bool SetMask(const std::string& mask);
    const std::string& Mask() const { return m_mask; }

    bool IsNumeric() const { return kind >= MEK_DECIMAL_2 && kind <= MEK_TIME; }
    bool IsDateOrTime() const { return kind == MEK_DATE || kind == MEK_TIME; }

    // A text in its raw (toRaw) or display form; empty when it does not fit the kind.
    std::string FormatText(const std::string& text, bool toRaw) const;
    // What the edit shows for a text: empty values become zeros, dates and times go
    // through their masks. In-place editors show the display form while enabled.
    std::string DisplayText(const std::string& text, bool toRaw, bool inPlace, bool enabled) const;
    // The raw form of a shown text as a number (0 when empty).
    long RawValue(const std::string& shown) const;
    // The value as the owner reads it: the text itself, "%06d" for dates and times, else "%ld".
    std::string ValueText(const std::string& shown) const;

    // The text being typed, its caret and selection.
    struct Typing {
        std::string text;
        int caret = 0;
        int selStart = 0, selEnd = 0;
        bool editing = false;
        bool HasSelection() const { return selStart != selEnd; }
    };
    // One typed character ('\b' for backspace); false when it is refused.
    bool Type(Typing& t, char c) const;
    // The Delete key; false when it does nothing special (the edit then acts as usual).
    bool Delete(Typing& t) const;
    // Focus gained (or a click while not typing): the raw form, typing from the start.
    void Begin(Typing& t) const;
    // Focus lost while typing: dates and times made six digits, then the display form.
    void End(Typing& t) const;

private:
    bool InRange(double v) const { return v >= minimum && v <= maximum; }
    std::string m_mask = "YY-MM-DD";
};
