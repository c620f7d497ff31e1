// The workbook layer's texts, in the language of the program that reads the workbook.
#include "platform/strings.h"
#include "workbookimpl.h"

namespace workbook {

namespace {

// One row of the table: the message it answers and its two texts, each with up to two "%s" places
// that MessageText fills.
struct Texts {
    Message message;
    const char* english;
    const char* korean;
};

// Rows are searched in order without stopping, so a message listed twice gets its last row's texts
// and one not listed gets an empty text.
const Texts kTexts[] = {
    {Message::NotFound, "The workbook cannot be found.", "통합 문서를 찾을 수 없습니다."},
    {Message::CannotRead, "The workbook cannot be read.", "통합 문서를 읽을 수 없습니다."},
    {Message::NotAWorkbook, "The file is no workbook (.xlsx or .xls).", "통합 문서(.xlsx 또는 .xls) 파일이 아닙니다."},
    {Message::Damaged, "The workbook is damaged.", "통합 문서가 손상되었습니다."},
    {Message::DamagedPart, "The workbook is damaged: its part \"%s\" cannot be read.",
     "통합 문서가 손상되었습니다: \"%s\" 부분을 읽을 수 없습니다."},
    {Message::DamagedSheet, "The workbook is damaged: its sheet \"%s\" cannot be read.",
     "통합 문서가 손상되었습니다: \"%s\" 시트를 읽을 수 없습니다."},
    {Message::DamagedCell, "The workbook is damaged: its cell %s cannot be read.",
     "통합 문서가 손상되었습니다: %s 셀을 읽을 수 없습니다."},
    {Message::NestedTooDeeply, "The workbook is damaged: its part \"%s\" is nested too deeply.",
     "통합 문서가 손상되었습니다: \"%s\" 부분의 중첩이 너무 깊습니다."},
    {Message::EncryptedPart, "The workbook cannot be read: its part \"%s\" is encrypted.",
     "통합 문서를 읽을 수 없습니다: \"%s\" 부분이 암호화되어 있습니다."},
    {Message::UnreadMethodPart,
     "The workbook cannot be read: its part \"%s\" is compressed with %s, which this program does not read.",
     "통합 문서를 읽을 수 없습니다: \"%s\" 부분이 이 프로그램이 읽지 못하는 %s 방식으로 압축되어 있습니다."},
    {Message::TooLarge, "The workbook is too large to be read.", "통합 문서가 너무 커서 읽을 수 없습니다."},
    {Message::TooLargePart, "The workbook is too large to be read: its part \"%s\" holds too much.",
     "통합 문서가 너무 커서 읽을 수 없습니다: \"%s\" 부분이 너무 큽니다."},
    {Message::Password, "The workbook is protected by a password.", "통합 문서가 암호로 보호되어 있습니다."},
    {Message::OldKind, "The workbook is of an old kind that cannot be read (before Excel 5).",
     "읽을 수 없는 옛 형식(Excel 5 이전)의 통합 문서입니다."},
    {Message::NoSheets, "The workbook has no sheets.", "통합 문서에 시트가 없습니다."},
    {Message::NoSuchSheet, "The workbook has no such sheet.", "통합 문서에 그런 시트가 없습니다."},
    {Message::NotAWorksheet, "The sheet \"%s\" is not a worksheet.", "\"%s\" 시트는 워크시트가 아닙니다."},
    {Message::CannotMake, "Cannot make the workbook.", "통합 문서를 만들 수 없습니다."},
    {Message::CannotReadBack, "Cannot read back the workbook just made.", "만든 통합 문서를 다시 읽을 수 없습니다."},
    {Message::CannotMakeTemporary, "Cannot create a temporary file.", "임시 파일을 만들 수 없습니다."},
    {Message::CellChanged,
     "%s cell holds characters that the scale cannot store; each such character was taken as \"?\".",
     "%s개 셀에 저울이 저장할 수 없는 문자가 있어, 그런 문자는 모두 \"?\"로 바꾸었습니다."},
    {Message::CellsChanged,
     "%s cells hold characters that the scale cannot store; each such character was taken as \"?\".",
     "%s개 셀에 저울이 저장할 수 없는 문자가 있어, 그런 문자는 모두 \"?\"로 바꾸었습니다."},
};

}  // namespace

// Picks the language once, takes the row's text, then fills the first "%s" with what and the next
// one after it with second; a text with no "%s" is returned as it stands.
std::string MessageText(Message message, const std::string& what, const std::string& second)
{
    // Any language but Korean gets the English text.
    const bool korean = CurrentUiLanguage() == UiLanguage::Korean;
    std::string text;
    for (const Texts& t : kTexts)
        if (t.message == message)
            text = korean ? t.korean : t.english;
    // An empty what simply removes the first "%s".
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, what);
    // The second search starts after the inserted what, so a "%s" inside what is never replaced:
    // for UnreadMethodPart with what "a%sb", the search resumes past those four characters and
    // finds the method's place. Without a first "%s", second is never used.
    const std::size_t next = at != std::string::npos ? text.find("%s", at + what.size()) : std::string::npos;
    if (next != std::string::npos)
        text.replace(next, 2, second);
    return text;
}

}  // namespace workbook
