// Itemora's string table: its own texts in both languages, picked by the program's language.
#include <gtest/gtest.h>

#include "ItemoraStrings.h"
#include "ItemoraIds.h"
#include "StringTableCheck.h"

namespace {

TEST(ItemoraTexts, EveryTextOfOurOwnHasBothLanguages)
{
    tablecheck::ExpectBothLanguages(ItemoraStringTable());
}

TEST(ItemoraTexts, TheProgramsLanguagePicksTheText)
{
    tablecheck::ExpectTextsInTheirLanguages(
        {
            {UiLanguage::Korean, IDS_NOTHING_MAPPED, "PLU 항목에 지정된 시트의 열이 없습니다. 아무것도 가져오지 않았습니다."},
            {UiLanguage::English, IDS_NOTHING_MAPPED, "No column of the sheet is assigned to a PLU field. Nothing was imported."},
            {UiLanguage::Korean, IDS_CANNOT_WRITE, "파일을 쓸 수 없습니다."},
            {UiLanguage::Korean, IDS_NOT_TEXT, "텍스트 파일이 아니거나 텍스트 파일이라기에는 너무 큽니다. 아무것도 가져오지 않았습니다."},
            {UiLanguage::Korean, IDS_UPLOAD_NO_ANSWER, "PLU를 받지 못했습니다: 저울 %s이(가) 응답하지 않았습니다. 목록은 그대로입니다."},
            {UiLanguage::English, IDS_UPLOAD_NO_ANSWER, "The upload failed: scale %s did not answer. The list is as it was."},
            // The system's own texts stand as they are in either edition.
            {UiLanguage::English, IDS_TRANSFER_DONE, "전송완료"},
            {UiLanguage::Korean, IDS_CHECK_PLU_NO, "Check plu no"},
        },
        [](unsigned id) { return ItemoraText(id); });
}

}  // namespace
