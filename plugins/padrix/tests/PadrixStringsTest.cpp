// Padrix's string table: its own texts in both languages, picked by the program's language.
#include <gtest/gtest.h>

#include "PadrixStrings.h"
#include "PadrixIds.h"
#include "StringTableCheck.h"

namespace {

TEST(PadrixTexts, EveryTextOfOurOwnHasBothLanguages)
{
    tablecheck::ExpectBothLanguages(PadrixStringTable());
}

TEST(PadrixTexts, TheProgramsLanguagePicksTheText)
{
    tablecheck::ExpectTextsInTheirLanguages(
        {
            {UiLanguage::Korean, IDS_NO_SHEET, "통합 문서에 시트가 없습니다."},
            {UiLanguage::English, IDS_NO_SHEET, "The workbook has no sheet."},
            // The system's own texts stand as they are in either edition.
            {UiLanguage::English, IDS_DONE, "완료"},
        },
        [](unsigned id) { return PadrixText(id); });
}

}  // namespace
