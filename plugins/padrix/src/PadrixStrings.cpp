/*
 * Keeps Padrix's texts in two tables, the plain resource strings and its own texts with an English
 * and a Korean edition, and joins them into one StringTable built on first use. PadrixText and
 * ModuleStringTable both read that same table, so Padrix's code and the common helpers'
 * LoadResString find the same text for an id.
 */
#include "PadrixStrings.h"

#include <iterator>

#include "PadrixIds.h"
#include "common/ResString.h"

namespace {
// One text per id; the ids from 61000 on are in kOwn instead.
const ResString kStrings[] = {
    {IDS_SOCKET_FAILED, "Windows 소켓 초기화에 실패하였습니다."},
    {IDS_DONE, "완료"},
    {IDS_CANCEL, "취소"},
    {IDS_COMM_ERROR, "Communication Error Occured.\n\rCheck Scale and Communication Line"},
    {IDS_ONE_SCALE_ONLY, "IP 리스트를 확인하세요. \r\n한개의 IP만 선택되어야합니다!!"},
    {IDS_STATUS, "Status"},
    {IDS_WAIT, "Wait ... %d .."},
    {IDS_DOWNLOADING, "다운로드 진행중"},
    {IDS_DOWNLOAD_COMPLETE, "다운로드 완료"},
    {IDS_UPLOAD_COMPLETE, "업로드 완료"},
    {IDS_SAVE_CHANGES, "단축키가 변경되었습니다. 저장하시겠습니까?"},
};
// Texts of our own, in both editions' languages.
const OwnString kOwn[] = {
    {IDS_NO_SHEET, "The workbook has no sheet.", "통합 문서에 시트가 없습니다."},
    {IDS_SCALE_REFUSED, "Scale %s refused the key table (code %d).", "저울 %s이(가) 단축키 표를 거부했습니다 (코드 %d)."},
    {IDS_SCALES_DAMAGED, "These scales answered with damaged data: %s.", "손상된 데이터로 응답한 저울: %s."},
    {IDS_SCALES_UNREACHABLE, "These scales could not be reached: %s.", "연결할 수 없는 저울: %s."},
    {IDS_SCALES_NO_ANSWER, "These scales did not answer: %s.", "응답하지 않은 저울: %s."},
    {IDS_SCALES_CLOSED, "These scales closed the link at each request: %s.", "요청마다 연결을 끊은 저울: %s."},
};
}  // namespace

const StringTable& PadrixStringTable()
{
    // Built once, on the first call from either entry point, so it is ready however early a caller
    // asks.
    static const StringTable table{kStrings, std::size(kStrings), kOwn, std::size(kOwn)};
    return table;
}

std::string PadrixText(unsigned id)
{
    const char* text = PadrixStringTable().Find(id);
    // An id in neither table gives a null from Find. It becomes an empty string here, because
    // building a std::string from a null pointer is undefined.
    return text != nullptr ? text : "";
}

// LoadResString of the common helpers reads this table inside Padrix.
const StringTable& ModuleStringTable() { return PadrixStringTable(); }
