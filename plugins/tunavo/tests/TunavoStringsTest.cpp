// Tunavo's string table: its own texts in both languages, picked by the program's language.
#include <gtest/gtest.h>

#include "TunavoStrings.h"
#include "TunavoIds.h"
#include "StringTableCheck.h"

namespace {

TEST(TunavoTexts, EveryTextOfOurOwnHasBothLanguages)
{
    tablecheck::ExpectBothLanguages(TunavoStringTable());
}

TEST(TunavoTexts, TheProgramsLanguagePicksTheText)
{
    tablecheck::ExpectTextsInTheirLanguages(
        {
            {UiLanguage::Korean, IDS_SAVE_CHANGES, "기본정보가 변경되었습니다. 저장하시겠습니까?"},
            {UiLanguage::English, IDS_SAVE_CHANGES, "The parameters have changed. Save them?"},
            {UiLanguage::Korean, IDS_LINE_TOO_LONG, "%d바이트 이하로 입력하십시오(한글은 한 글자에 2바이트)."},
            // The system's own texts stand as they are in either edition.
            {UiLanguage::Korean, IDS_FINISH, "Finish"},
        },
        [](unsigned id) { return TunavoText(id); });
}

}  // namespace
