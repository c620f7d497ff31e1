/*
 * Holds Itemora's texts by resource number and serves them through one StringTable that is built
 * once. kStrings pairs each number with a single text. kOwn pairs each number from 61000 up with
 * an English text and a Korean one, and both texts carry the same printf conversions in the same
 * order. ItemoraStringTable wraps both arrays, ItemoraText looks one up by number, and
 * ModuleStringTable hands the same table to the common helpers.
 */
#include "ItemoraStrings.h"

#include <iterator>

#include "ItemoraIds.h"
#include "common/ResString.h"

namespace {
// The entries are not in order of number: 189 follows 204, and 205 comes last. Texts with
// conversions need matching arguments from callers, for example IDS_DOWNLOADING_TO takes a string
// and then an int.
const ResString kStrings[] = {
    {IDS_PLU_LIMIT, "입력 할 수 있는 PLU의 최대 개수를 입력 하셨습니다."},
    {IDS_TRANSFER_DONE, "전송완료"},
    // Said when the spreadsheet program could not be started. Workbooks are now read and written
    // here, with nothing to start, so it is never shown; kept with the texts it belongs to.
    {IDS_EXCEL_START, "엑셀을 시작하는데 문제가 있습니다."},
    {IDS_ASK_SAVE, "데이터가 변경 되었습니다. 저장 하시겠습니까?"},
    {IDS_ASK_SAVE_CAPTION, "확인..."},
    {IDS_PREPARING_DOWNLOAD, "PLU 전송 준비중"},
    {IDS_DOWNLOAD_COMPLETE, "다운로드 완료"},
    {IDS_DONE, "완료"},
    {IDS_DOWNLOADING_TO, "[IP:%s] PLU %d 다운로드 진행중"},
    {IDS_PREPARING_UPLOAD, "PLU를 받아올 준비를 하고 있습니다."},
    {IDS_UPLOAD_COMPLETE, "PLU 받기 완료"},
    {IDS_UPLOADING, "PLU %d 업로드 진행중"},
    {IDS_DOWNLOADING, "PLU %d 다운로드 진행중"},
    {IDS_NONE, "NONE"},
    {IDS_CHECK_PLU_NO, "Check plu no"},
    {IDS_STATUS, "Status"},
    {IDS_NO_PLU, "PLU가 없습니다!!!"},
    {IDS_NO_SELECT, "No Select"},
    {IDS_FILE_NOT_FOUND, "File not found"},
    {IDS_START_POINT, "Start Point : %d"},
    {IDS_END_POINT, "End Point : %d"},
    {IDS_CONFIRM_REQUIRED, "Confirm Dept, PLU No, Comm.Name[1]"},
    {IDS_INVALID_PLU_FORMAT, "Invliad PLU Format!"},
    {IDS_NO_SHEET, "No sheet was selected."},
    {IDS_ONE_SCALE_ONLY, "IP 리스트를 확인하세요. \r\n한개의 IP만 선택되어야합니다!!"},
};
// Texts of our own, in both editions' languages.
const OwnString kOwn[] = {
    {IDS_NOT_TEXT, "This file is not a text file, or too large to be one. Nothing was imported.",
     "텍스트 파일이 아니거나 텍스트 파일이라기에는 너무 큽니다. 아무것도 가져오지 않았습니다."},
    {IDS_CANNOT_WRITE, "The file could not be written.", "파일을 쓸 수 없습니다."},
    {IDS_NOTHING_MAPPED, "No column of the sheet is assigned to a PLU field. Nothing was imported.",
     "PLU 항목에 지정된 시트의 열이 없습니다. 아무것도 가져오지 않았습니다."},
    {IDS_PATH_TOO_LONG, "The path is too long: %s", "경로가 너무 깁니다: %s"},
    {IDS_ENTER_INTEGER, "Please enter an integer.", "정수를 입력하십시오."},
    {IDS_INTEGER_BETWEEN, "Please enter an integer between %d and %d.", "%d에서 %d 사이의 정수를 입력하십시오."},
    {IDS_NO_MORE_THAN, "Enter no more than %d characters.", "%d자 이하로 입력하십시오."},
    {IDS_NOT_STORABLE, "This text has characters that a PLU name cannot hold.",
     "PLU 상품명에 넣을 수 없는 문자가 있습니다."},
    {IDS_PLU_FILE_TOO_SHORT, "The file is shorter than a PLU file header (%s bytes)",
     "PLU 파일의 머리보다 짧은 파일입니다 (%s바이트)"},
    {IDS_PLU_FILE_TOO_LONG, "The file holds more records than a PLU file can count",
     "PLU 파일이 셀 수 있는 것보다 많은 레코드가 들어 있습니다"},
    {IDS_PLU_FILE_BAD_LENGTH, "The file ends inside a record (%s bytes is not a header and whole records of 160 bytes)",
     "파일이 레코드 중간에서 끝납니다 (%s바이트는 머리와 160바이트짜리 레코드들로 나누어떨어지지 않습니다)"},
    {IDS_PLU_FILE_TOO_MANY, "Too many PLUs for one PLU file (%s)", "한 PLU 파일에 넣기에는 PLU가 너무 많습니다 (%s)"},
    {IDS_UPLOAD_NO_ANSWER, "The upload failed: scale %s did not answer. The list is as it was.",
     "PLU를 받지 못했습니다: 저울 %s이(가) 응답하지 않았습니다. 목록은 그대로입니다."},
    {IDS_UPLOAD_REFUSED, "The upload failed: scale %s refused the request (code %d). The list is as it was.",
     "PLU를 받지 못했습니다: 저울 %s이(가) 요청을 거부했습니다 (코드 %d). 목록은 그대로입니다."},
    {IDS_UPLOAD_DAMAGED, "The upload failed: scale %s answered with damaged data. The list is as it was.",
     "PLU를 받지 못했습니다: 저울 %s이(가) 손상된 데이터로 응답했습니다. 목록은 그대로입니다."},
    {IDS_UPLOAD_UNREACHABLE, "The upload failed: scale %s could not be reached. The list is as it was.",
     "PLU를 받지 못했습니다: 저울 %s에 연결할 수 없습니다. 목록은 그대로입니다."},
    {IDS_UPLOAD_NO_PLU, "The scale holds no PLU. The list is as it was.",
     "저울에 PLU가 없습니다. 목록은 그대로입니다."},
    {IDS_UPLOAD_CUT_NO_ANSWER,
     "The upload is incomplete: scale %s did not answer. The list holds only the %d PLUs read.",
     "PLU 받기가 끝나지 않았습니다: 저울 %s이(가) 응답하지 않았습니다. 목록에는 받은 PLU %d개만 있습니다."},
    {IDS_UPLOAD_CUT_REFUSED,
     "The upload is incomplete: scale %s refused a request (code %d). The list holds only the %d PLUs read.",
     "PLU 받기가 끝나지 않았습니다: 저울 %s이(가) 요청을 거부했습니다 (코드 %d). 목록에는 받은 PLU %d개만 있습니다."},
    {IDS_UPLOAD_CUT_DAMAGED,
     "The upload is incomplete: scale %s answered with damaged data. The list holds only the %d PLUs read.",
     "PLU 받기가 끝나지 않았습니다: 저울 %s이(가) 손상된 데이터로 응답했습니다. 목록에는 받은 PLU %d개만 있습니다."},
    {IDS_UPLOAD_CUT_UNREACHABLE,
     "The upload is incomplete: scale %s could not be reached. The list holds only the %d PLUs read.",
     "PLU 받기가 끝나지 않았습니다: 저울 %s에 연결할 수 없습니다. 목록에는 받은 PLU %d개만 있습니다."},
    {IDS_DOWNLOAD_REFUSED, "Scale %s refused the record (code %d).", "저울 %s이(가) 레코드를 거부했습니다 (코드 %d)."},
    {IDS_DOWNLOAD_UNREACHABLE, "These scales could not be reached: %s.", "연결할 수 없는 저울: %s."},
    {IDS_DOWNLOAD_NO_ANSWER, "These scales did not answer: %s.", "응답하지 않은 저울: %s."},
    {IDS_DOWNLOAD_DAMAGED, "These scales answered with damaged data: %s.", "손상된 데이터로 응답한 저울: %s."},
    {IDS_DOWNLOAD_CLOSED, "These scales closed the link at each request: %s.", "요청마다 연결을 끊은 저울: %s."},
    {IDS_UPLOAD_CLOSED, "The upload failed: scale %s closed the link at each request. The list is as it was.",
     "PLU를 받지 못했습니다: 저울 %s이(가) 요청마다 연결을 끊었습니다. 목록은 그대로입니다."},
    {IDS_UPLOAD_CUT_CLOSED,
     "The upload is incomplete: scale %s closed the link at each request. The list holds only the %d PLUs read.",
     "PLU 받기가 끝나지 않았습니다: 저울 %s이(가) 요청마다 연결을 끊었습니다. 목록에는 받은 PLU %d개만 있습니다."},
    {IDS_NOTHING_IMPORTED, "The file holds no PLU. Nothing was imported; the list is as it was.",
     "파일에 PLU가 없습니다. 아무것도 가져오지 않았으며 목록은 그대로입니다."},
};
}  // namespace

const StringTable& ItemoraStringTable()
{
    // A function-local static is built on the first call, and that initialisation is thread-safe
    // in C++11 and later. std::size counts each array, so adding an entry needs no count to be
    // edited.
    static const StringTable table{kStrings, std::size(kStrings), kOwn, std::size(kOwn)};
    return table;
}

std::string ItemoraText(unsigned id)
{
    // A number with no entry yields null from Find. That becomes an empty string, because a
    // std::string cannot be built from a null pointer.
    const char* text = ItemoraStringTable().Find(id);
    return text != nullptr ? text : "";
}

// LoadResString of the common helpers reads this table inside Itemora.
const StringTable& ModuleStringTable() { return ItemoraStringTable(); }
