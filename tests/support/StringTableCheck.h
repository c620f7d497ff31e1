// Checks a deliverable's string table: every text of our own has both languages.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/strings.h"

namespace tablecheck {

// The printf conversions of a text in order ("%d", "%s", "%04d", ...); "%%" is none.
inline std::vector<std::string> Conversions(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        while (j < text.size() && std::string("-+ #0123456789.lhz").find(text[j]) != std::string::npos)
            ++j;
        if (j < text.size())
            ++j;
        out.push_back(text.substr(i, j - i));
        i = j - 1;
    }
    return out;
}

// Whether the UTF-8 text holds at least one Hangul syllable (U+AC00 to U+D7A3).
inline bool HasHangul(const std::string& text)
{
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if ((b0 & 0xF0) != 0xE0)
            continue;
        const unsigned cp = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3F);
        if (cp >= 0xAC00 && cp <= 0xD7A3)
            return true;
    }
    return false;
}

// Every own text has an English and a Korean text with the same conversions, and no id is
// given twice (an own id that the system's table also holds would hide the system's text).
inline void ExpectBothLanguages(const StringTable& table)
{
    ASSERT_NE(table.ownCount, 0u);
    std::set<unsigned> ids;
    for (std::size_t i = 0; i < table.count; ++i)
        EXPECT_TRUE(ids.insert(table.entries[i].id).second) << "id " << table.entries[i].id << " twice";
    for (std::size_t i = 0; i < table.ownCount; ++i) {
        const OwnString& s = table.own[i];
        SCOPED_TRACE("id " + std::to_string(s.id));
        EXPECT_TRUE(ids.insert(s.id).second) << "id given twice";
        ASSERT_NE(s.english, nullptr);
        ASSERT_NE(s.korean, nullptr);
        EXPECT_FALSE(std::string(s.english).empty());
        EXPECT_TRUE(HasHangul(s.korean)) << s.korean;
        EXPECT_EQ(Conversions(s.english), Conversions(s.korean)) << s.english << " / " << s.korean;
    }
}

struct TextCase {
    UiLanguage language;
    unsigned id;
    const char* text;
};

// Each case's id looked up in its language gives its text; English is the language again after.
inline void ExpectTextsInTheirLanguages(std::initializer_list<TextCase> cases,
                                        const std::function<std::string(unsigned)>& lookup)
{
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    for (const TextCase& c : cases) {
        SetUiLanguage(c.language);
        EXPECT_EQ(lookup(c.id), c.text) << c.id;
    }
}

}  // namespace tablecheck
