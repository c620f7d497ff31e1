// The host's texts of our own, the same in both editions' tables, each in both languages.
#include <iterator>

#include "Resources.h"

const OwnString kHostOwnStrings[] = {
    {IDS_TIP_FIRST + 0, "Open", "열기"},
    {IDS_TIP_FIRST + 1, "Save", "저장"},
    {IDS_TIP_FIRST + 2, "PLU", "PLU 편집"},
    {IDS_TIP_FIRST + 3, "Padrix", "단축키"},
    {IDS_TIP_FIRST + 4, "Label", "라벨"},
    {IDS_TIP_FIRST + 5, "Ingredient", "성분"},
    {IDS_TIP_FIRST + 6, "Origin", "원산지"},
    {IDS_TIP_FIRST + 7, "Parameters", "기본정보"},
    {IDS_TIP_FIRST + 8, "Upload", "업로드"},
    {IDS_TIP_FIRST + 9, "Download", "다운로드"},
    {IDS_TIP_FIRST + 10, "Configuration", "환경 설정"},
};
const std::size_t kHostOwnStringCount = std::size(kHostOwnStrings);
