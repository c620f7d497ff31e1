/*
 * Keeps Tunavo's texts in two constant arrays and serves them through one StringTable built on
 * first use. kStrings pairs resource numbers with a single text. Each kOwn entry pairs one of the
 * plugin's own numbers with an English text and a Korean one, and the program's language picks
 * between them. TunavoText looks an id up and gives an empty string when the table lacks it.
 * ModuleStringTable hands the same table to the common helpers.
 */
#include "TunavoStrings.h"

#include <iterator>

#include "TunavoIds.h"
#include "common/ResString.h"

namespace {
// The months and weekdays are given as bare numbers, so they must stay in the runs that start at
// IDS_MONTH_FIRST (102 to 113) and IDS_WEEKDAY_FIRST (114 to 120).
const ResString kStrings[] = {
    {IDS_SOCKETS_FAILED, "Windows sockets initialization failed."},
    {102, "Jan"}, {103, "Feb"}, {104, "Mar"}, {105, "Apr"}, {106, "May"}, {107, "Jun"},
    {108, "Jul"}, {109, "Aug"}, {110, "Sep"}, {111, "Oct"}, {112, "Nov"}, {113, "Dec"},
    {114, "Sun"}, {115, "Mon"}, {116, "Tue"}, {117, "Wen"}, {118, "Thu"}, {119, "Fri"}, {120, "Sat"},
    {IDS_CANCEL, "Cancel"},
    {IDS_SYMBOL, "Symbol"},
    {IDS_DOWNLOADING, "Downloading..."},
    {IDS_DOWNLOAD_COMPLETE, "Download Complete"},
    {IDS_UPLOADING, "Uploading"},
    {IDS_UPLOAD_COMPLETE, "Upload Complete"},
    {IDS_ONE_SCALE_ONLY, "Confirm IP list. \r\nIt must be selected only one !!"},
    {IDS_FINISH, "Finish"},
    {IDS_COMM_ERROR, "Communication Error Occured.\n\rCheck Scale and Communication Line"},
    {IDS_STATUS, "Status"},
};
// Texts of our own, in both editions' languages.
const OwnString kOwn[] = {
    {IDS_SAVE_FAILED, "The parameters could not be saved in the settings file.",
     "기본정보를 설정 파일에 저장하지 못했습니다."},
    {IDS_SAVE_CHANGES, "The parameters have changed. Save them?", "기본정보가 변경되었습니다. 저장하시겠습니까?"},
    {IDS_LINE_TOO_LONG, "Please enter no more than %d bytes (a Hangul character takes two).",
     "%d바이트 이하로 입력하십시오(한글은 한 글자에 2바이트)."},
    {IDS_SCALE_REFUSED, "Scale %s refused the parameters (code %d).", "저울 %s이(가) 기본정보를 거부했습니다 (코드 %d)."},
    {IDS_SCALES_DAMAGED, "These scales answered with damaged data: %s.", "손상된 데이터로 응답한 저울: %s."},
    {IDS_SCALES_UNREACHABLE, "These scales could not be reached: %s.", "연결할 수 없는 저울: %s."},
    {IDS_SCALES_NO_ANSWER, "These scales did not answer: %s.", "응답하지 않은 저울: %s."},
    {IDS_SCALES_CLOSED, "These scales closed the link at each request: %s.", "요청마다 연결을 끊은 저울: %s."},
};
}  // namespace

const StringTable& TunavoStringTable()
{
    // Built once, on the first call, with the counts taken from the arrays themselves, so a new
    // entry needs no other change.
    static const StringTable table{kStrings, std::size(kStrings), kOwn, std::size(kOwn)};
    return table;
}

std::string TunavoText(unsigned id)
{
    // A null from Find means the id is in neither array; it becomes "" so a std::string is never
    // built from a null pointer.
    const char* text = TunavoStringTable().Find(id);
    return text != nullptr ? text : "";
}

// LoadResString of the common helpers reads this table inside Tunavo.
const StringTable& ModuleStringTable() { return TunavoStringTable(); }
