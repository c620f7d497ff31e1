#include "glyphor/dialogs/GlyphorStrings.h"

#include <cstdlib>
#include <iterator>

#include "platform/textconv.h"

namespace {
// Every text of Glyphor is its own, so each has both editions' languages.
const OwnString kStrings[] = {
    {IDS_SOCKETS_FAILED, "The network support could not be started.", "네트워크 기능을 시작할 수 없습니다."},
    {IDS_TAB_GENERAL, "General", "일반"},
    {IDS_TAB_PROPERTIES, "Properties", "속성"},
    {IDS_SHAPE_BOX, "Box", "상자"},
    {IDS_SHAPE_FILLED_BOX, "Filled box", "채운 상자"},
    {IDS_COLUMN_PROPERTY, "Property", "속성"},
    {IDS_COLUMN_VALUE, "Value", "값"},
    {IDS_LINE_HORIZONTAL, "Horizontal", "가로"},
    {IDS_LINE_VERTICAL, "Vertical", "세로"},
    {IDS_TITLE_DATA_FIELD, "Data Field Item", "데이터 필드 항목"},
    {IDS_TITLE_PRICE_FIELD, "Price Item", "가격 항목"},
    {IDS_TITLE_WEIGHT_FIELD, "Weight Item", "중량 항목"},
    {IDS_TITLE_DATE_FIELD, "Date Item", "날짜 항목"},
    {IDS_KIND_BARCODE, "Barcode", "바코드"},
    {IDS_KIND_LINE, "Line", "선"},
    {IDS_KIND_BOX, "Box", "상자"},
    {IDS_KIND_GRAPHIC, "Picture", "그림"},
    {IDS_SCALE_COLUMN, "Scale", "저울"},
    {IDS_FORMAT_POSX, "X : %d", "X 좌표 : %d"},
    {IDS_FORMAT_POSY, "Y : %d", "Y 좌표 : %d"},
    {IDS_FORMAT_LABEL_WIDTH, "Width : %d mm", "너비 : %d mm"},
    {IDS_FORMAT_LABEL_HEIGHT, "Height : %d mm", "높이 : %d mm"},
    // The data-field choices, slot 1 first; the list shows each with its field's number.
    {IDS_FIELD_CHOICE_FIRST + 0, "Item name", "품명"},  // field 0
    {IDS_FIELD_CHOICE_FIRST + 1, "Item name 2", "품명 2"},  // field 1
    {IDS_FIELD_CHOICE_FIRST + 2, "PLU number", "PLU 번호"},  // field 2
    {IDS_FIELD_CHOICE_FIRST + 3, "Item code", "상품 코드"},  // field 3
    {IDS_FIELD_CHOICE_FIRST + 4, "Shop name", "상호"},  // field 4
    {IDS_FIELD_CHOICE_FIRST + 5, "Text 1", "문구 1"},  // field 5
    {IDS_FIELD_CHOICE_FIRST + 6, "Text 2", "문구 2"},  // field 6
    {IDS_FIELD_CHOICE_FIRST + 7, "Text 3", "문구 3"},  // field 7
    {IDS_FIELD_CHOICE_FIRST + 8, "Text 4", "문구 4"},  // field 8
    {IDS_FIELD_CHOICE_FIRST + 9, "Text 5", "문구 5"},  // field 9
    {IDS_FIELD_CHOICE_FIRST + 10, "Text 6", "문구 6"},  // field 10
    {IDS_FIELD_CHOICE_FIRST + 11, "Text 7", "문구 7"},  // field 11
    {IDS_FIELD_CHOICE_FIRST + 12, "Text 8", "문구 8"},  // field 12
    {IDS_FIELD_CHOICE_FIRST + 13, "Text 9", "문구 9"},  // field 13
    {IDS_FIELD_CHOICE_FIRST + 14, "Text 10", "문구 10"},  // field 14
    {IDS_FIELD_CHOICE_FIRST + 15, "Ingredients", "성분"},  // field 15
    {IDS_FIELD_CHOICE_FIRST + 16, "Message", "메시지"},  // field 16
    {IDS_FIELD_CHOICE_FIRST + 17, "Packing date", "포장일"},  // field 17
    {IDS_FIELD_CHOICE_FIRST + 18, "Packing time", "포장 시각"},  // field 18
    {IDS_FIELD_CHOICE_FIRST + 19, "Sell-by date", "유효일"},  // field 19
    {IDS_FIELD_CHOICE_FIRST + 20, "Sell-by time", "유효 시각"},  // field 20
    {IDS_FIELD_CHOICE_FIRST + 21, "Date text", "날짜 문구"},  // field 21
    {IDS_FIELD_CHOICE_FIRST + 22, "Quantity", "수량"},  // field 22
    {IDS_FIELD_CHOICE_FIRST + 23, "Number 1", "번호 1"},  // field 23
    {IDS_FIELD_CHOICE_FIRST + 24, "Weight", "중량"},  // field 24
    {IDS_FIELD_CHOICE_FIRST + 25, "Pieces", "개수"},  // field 25
    {IDS_FIELD_CHOICE_FIRST + 26, "Weight 2", "중량 2"},  // field 26
    {IDS_FIELD_CHOICE_FIRST + 27, "Packer", "포장자"},  // field 27
    {IDS_FIELD_CHOICE_FIRST + 28, "Weight 3", "중량 3"},  // field 28
    {IDS_FIELD_CHOICE_FIRST + 29, "Number 2", "번호 2"},  // field 29
    {IDS_FIELD_CHOICE_FIRST + 30, "Number 3", "번호 3"},  // field 30
    {IDS_FIELD_CHOICE_FIRST + 31, "Text 11", "문구 11"},  // field 31
    {IDS_FIELD_CHOICE_FIRST + 32, "Text 12", "문구 12"},  // field 32
    {IDS_FIELD_CHOICE_FIRST + 33, "Text 13", "문구 13"},  // field 33
    {IDS_FIELD_CHOICE_FIRST + 34, "Text 14", "문구 14"},  // field 34
    {IDS_FIELD_CHOICE_FIRST + 35, "Text 15", "문구 15"},  // field 35
    {IDS_FIELD_CHOICE_FIRST + 36, "Unit price", "단가"},  // field 36
    {IDS_FIELD_CHOICE_FIRST + 37, "Total price", "금액"},  // field 37
    {IDS_FIELD_CHOICE_FIRST + 38, "Text 16", "문구 16"},  // field 38
    {IDS_FIELD_CHOICE_FIRST + 39, "Text 17", "문구 17"},  // field 39
    {IDS_FIELD_CHOICE_FIRST + 40, "Text 18", "문구 18"},  // field 40
    {IDS_FIELD_CHOICE_FIRST + 41, "Origin", "원산지"},  // field 41
    {IDS_FIELD_CHOICE_FIRST + 42, "Text 19", "문구 19"},  // field 60
    {IDS_FIELD_CHOICE_FIRST + 43, "Text 20", "문구 20"},  // field 61
    {IDS_FIELD_CHOICE_FIRST + 44, "Text 21", "문구 21"},  // field 62
    {IDS_FIELD_CHOICE_FIRST + 45, "Text 22", "문구 22"},  // field 63
    {IDS_FIELD_CHOICE_FIRST + 46, "Date 3", "날짜 3"},  // field 64
    {IDS_FIELD_CHOICE_FIRST + 47, "Text 23", "문구 23"},  // field 65
    {IDS_FIELD_CHOICE_FIRST + 48, "Date 4", "날짜 4"},  // field 66
    {IDS_FIELD_CHOICE_FIRST + 49, "Text 24", "문구 24"},  // field 67
    {IDS_FIELD_CHOICE_FIRST + 50, "Weight 4", "중량 4"},  // field 68
    {IDS_FIELD_CHOICE_FIRST + 51, "Text 25", "문구 25"},  // field 69
    {IDS_FIELD_CHOICE_FIRST + 52, "Pieces 2", "개수 2"},  // field 70
    {IDS_FIELD_CHOICE_FIRST + 53, "Text 26", "문구 26"},  // field 71
    {IDS_FIELD_CHOICE_FIRST + 54, "Unit weight", "단위 중량"},  // field 72
    {IDS_FIELD_CHOICE_FIRST + 55, "Text 27", "문구 27"},  // field 73
    {IDS_FIELD_CHOICE_FIRST + 56, "Price 3", "가격 3"},  // field 74
    {IDS_TRANSFER_DONE, "The label has been written.", "라벨을 저울에 기록했습니다."},
    {IDS_TRANSFER_CLOSE, "Close", "닫기"},
    {IDS_TRANSFER_SENDING, "Writing the label ...", "라벨을 기록하는 중 ..."},
    {IDS_TRANSFER_STOPPING, "Stopping ...", "중지하는 중 ..."},
    {IDS_SAVE_CAPTION, "Label Editor", "라벨 편집기"},
    {IDS_SAVE_CHANGES, "The label has changed. Save it?", "라벨이 변경되었습니다. 저장하시겠습니까?"},
    {IDS_NO_UPLOAD, "Labels cannot be read back from a scale.", "저울에서 라벨을 읽어 올 수는 없습니다."},
    {IDS_FONT_SPARE_1, "Printer", "프린터"},
    {IDS_FONT_SPARE_2, "Screen", "화면"},
    {IDS_PICTURE_REFUSED, "This picture cannot be used. A label picture is at most 216 x 216 dots.",
     "이 그림은 쓸 수 없습니다. 라벨 그림은 216 x 216 도트까지입니다."},
    {IDS_PICTURE_BAD_NUMBER, "Enter a picture number from 1 to 5.", "그림 번호는 1에서 5 사이로 입력하십시오."},
    {IDS_PICTURE_NONE, "Open a picture first.", "먼저 그림을 여십시오."},
    {IDS_DITHER_NONE, "None", "없음"},
    {IDS_DITHER_FLOYD, "Floyd-Steinberg", "플로이드-스타인버그"},
    {IDS_DITHER_BAYER4, "Ordered 4 x 4", "규칙 디더링 4 x 4"},
    {IDS_DITHER_BAYER8, "Ordered 8 x 8", "규칙 디더링 8 x 8"},
    {IDS_DITHER_ATKINSON, "Atkinson", "앳킨슨"},
    {IDS_DITHER_JARVIS, "Jarvis, Judice and Ninke", "자비스-주디스-닌케"},
    {IDS_DITHER_STUCKI, "Stucki", "스터키"},
    {IDS_PICTURE_REPLACE, "%s already holds this picture number. Replace it?",
     "%s에 이미 이 번호의 그림이 있습니다. 바꾸시겠습니까?"},
    {IDS_LABEL_WIDTH_RANGE, "The label width must be from 30 to 60 mm.", "라벨 너비는 30에서 60 mm 사이여야 합니다."},
    {IDS_LABEL_EXISTS, "A label of this name exists already. Choose another name.",
     "같은 이름의 라벨이 이미 있습니다. 다른 이름을 고르십시오."},
    {IDS_TITLE_LABEL_PROPERTIES, "Label Properties", "라벨 속성"},
    {IDS_TITLE_NEW_LABEL, "New Label", "새 라벨"},
    {IDS_DEFAULT_LABEL_NAME, "Label", "라벨"},
    {IDS_WRITE_FAILED, "The label file could not be written.", "라벨 파일을 쓸 수 없습니다."},
    {IDS_NOT_READY, "The label folder or the printer font file was not found. Check [PATH] LABEL and FONT in the settings.",
     "라벨 폴더나 프린터 글꼴 파일이 없습니다. 설정의 [PATH] LABEL과 FONT를 확인하십시오."},
    {IDS_READ_FAILED, "The label file could not be read.", "라벨 파일을 읽을 수 없습니다."},
    {IDS_ASK_SAVE, "Save the label?", "라벨을 저장하시겠습니까?"},
    {IDS_SAVED, "The label was saved.", "라벨을 저장했습니다."},
    {IDS_KEY_SERVICE_CAPTION, "Keyboard", "키보드"},
    {IDS_LAST_LABEL_MISSING, "The label used last was not found.", "마지막에 쓰던 라벨을 찾을 수 없습니다."},
    {IDS_LAST_LABEL_CAPTION, "Last Label", "마지막 라벨"},
    {IDS_INFO_CAPTION_1, "Label", "라벨"},
    {IDS_INFO_CAPTION_2, "Width", "너비"},
    {IDS_INFO_CAPTION_3, "Height", "높이"},
    {IDS_INFO_CAPTION_4, "Position", "위치"},
    {IDS_INFO_TAB, "Info", "정보"},
    {IDS_ASK_SHRINK, "The label becomes smaller; items may lie outside it. Go on?",
     "라벨이 작아져서 라벨 밖으로 나가는 항목이 있을 수 있습니다. 계속하시겠습니까?"},
    {IDS_TRANSFER_STOPPED, "Stopped", "중지됨"},
    {IDS_STATE_COLUMN, "St", "상태"},
    {IDS_LABEL_NAME_BAD,
     "A label name is the name of its file: 1 to 15 bytes (a Korean letter takes 2), not \".\" or \"..\", "
     "without \"*\", \"?\", \"/\", \"\\\" or control characters.",
     "라벨 이름은 라벨 파일의 이름입니다. 1바이트에서 15바이트까지(한글은 한 글자에 2바이트)이며 \".\"이나 "
     "\"..\"일 수 없고 \"*\", \"?\", \"/\", \"\\\" 또는 제어 문자를 쓸 수 없습니다."},
    {IDS_PICTURE_WRITE_FAILED, "The picture could not be written to %s.", "그림을 %s에 쓸 수 없습니다."},
    {IDS_RANGE_INT, "Please enter an integer between %d and %d.", "%d에서 %d 사이의 정수를 입력하십시오."},
    {IDS_TRANSFER_STOP, "Stop", "중지"},
    {IDS_TRANSFER_STATUS, "Status", "상태"},
    {IDS_LABEL_NUMBER_REFUSED, "A scale keeps labels 0 to 113; label number %d cannot be written. Nothing was sent.",
     "저울은 0번에서 113번까지의 라벨을 저장합니다. 라벨 번호 %d은(는) 기록할 수 없어 아무것도 보내지 않았습니다."},
    {IDS_PICTURE_NUMBER_REFUSED, "A scale keeps pictures 1 to 5; picture number %d cannot be written. Nothing was sent.",
     "저울은 1번에서 5번까지의 그림을 저장합니다. 그림 번호 %d은(는) 기록할 수 없어 아무것도 보내지 않았습니다."},
    {IDS_TRANSFER_FAILED,
     "Scale %s refused the label (Error#%d). The transfer was stopped on every scale; these hold only part of "
     "the label: %s.",
     "저울 %s이(가) 라벨을 거부했습니다 (오류 #%d). 모든 저울에서 전송을 중지했습니다. 라벨의 일부만 가진 저울: "
     "%s."},
    {IDS_TRANSFER_NO_ANSWER, "These scales did not answer and hold only part of the label: %s.",
     "응답하지 않아 라벨의 일부만 가진 저울: %s."},
    {IDS_TRANSFER_REFUSED_NONE, "Scale %s refused the label (code %d) and holds none of it.",
     "저울 %s이(가) 라벨을 거부했습니다 (코드 %d). 라벨을 전혀 받지 않았습니다."},
    {IDS_TRANSFER_REFUSED_PART, "Scale %s refused the label (code %d) and holds only part of it.",
     "저울 %s이(가) 라벨을 거부했습니다 (코드 %d). 라벨의 일부만 가지고 있습니다."},
    {IDS_TRANSFER_UNREACHABLE, "These scales could not be reached: %s.", "연결할 수 없는 저울: %s."},
    {IDS_TRANSFER_DAMAGED, "These scales answered with damaged data: %s.", "손상된 데이터로 응답한 저울: %s."},
    {IDS_TRANSFER_CLOSED, "These scales closed the link at each request: %s.", "요청마다 연결을 끊은 저울: %s."},
    {IDS_DLG_X, "X", "X 좌표"},
    {IDS_DLG_Y, "Y", "Y 좌표"},
    {IDS_DLG_HEIGHT, "Height", "높이"},
    {IDS_DLG_WIDTH, "Width", "너비"},
    {IDS_DLG_GUARD, "Guard", "가드 바"},
    {IDS_DLG_TYPE, "Type", "종류"},
    {IDS_DLG_BAR_WIDTH, "Bar width", "바 굵기"},
    {IDS_DLG_DATA, "Data", "데이터"},
    {IDS_DLG_TEXT, "Text", "문자열"},
    {IDS_DLG_DIRECTION, "Direction", "방향"},
    {IDS_DLG_THICKNESS, "Thickness", "두께"},
    {IDS_DLG_FILL, "Fill", "채우기"},
    {IDS_TITLE_BARCODE_ITEM, "Barcode Item", "바코드 항목"},
    {IDS_TITLE_TEXT_ITEM, "Text Item", "문자 항목"},
    {IDS_TITLE_LINE_ITEM, "Line Item", "선 항목"},
    {IDS_TITLE_BOX_ITEM, "Box Item", "상자 항목"},
    {IDS_DLG_NAME, "Name", "이름"},
    {IDS_DLG_NUMBER, "Number", "번호"},
    {IDS_DLG_WIDTH_MM, "Width (mm)", "너비 (mm)"},
    {IDS_DLG_HEIGHT_MM, "Height (mm)", "높이 (mm)"},
    {IDS_TITLE_LABEL_PICTURE, "Label Picture", "라벨 그림"},
    {IDS_DLG_OPEN, "Open...", "열기..."},
    {IDS_DLG_THRESHOLD, "Threshold", "문턱값"},
    {IDS_DLG_DITHERING, "Dithering", "디더링"},
    {IDS_DLG_PICTURE_NUMBER, "Picture number", "그림 번호"},
    {IDS_TITLE_PICTURE_ITEM, "Picture Item", "그림 항목"},
    {IDS_DLG_PICTURE_FILE, "Picture file", "그림 파일"},
    {IDS_DLG_NEW_PICTURE, "New picture...", "새 그림..."},
    {IDS_TITLE_PRINTER_FONT, "Printer Font", "프린터 글꼴"},
    {IDS_DLG_FONT, "Font", "글꼴"},
    {IDS_DLG_HANGUL_FONT, "Hangul font", "한글 글꼴"},
    {IDS_DLG_MAGNIFY_X, "Magnify X", "가로 배율"},
    {IDS_DLG_MAGNIFY_Y, "Magnify Y", "세로 배율"},
    {IDS_DLG_OUTPUT, "Output", "출력"},
    {IDS_FILE_NO_PROGRAM_FOLDER, "No program folder has been given.", "프로그램 폴더가 주어지지 않았습니다."},
    {IDS_FILE_LABEL_TOO_LARGE, "The label is too large: its items need more than 4,096 bytes.",
     "라벨이 너무 큽니다: 항목에 4,096바이트보다 많이 필요합니다."},
    {IDS_FILE_NOT_WRITTEN, "The label file %s could not be written.", "라벨 파일 %s을(를) 쓸 수 없습니다."},
    {IDS_FILE_NO_LABEL_FILE, "There is no label file %s.", "라벨 파일 %s이(가) 없습니다."},
    {IDS_FILE_TOO_LARGE, "The file %s is too large to be a label file.",
     "%s 파일은 라벨 파일이라기에는 너무 큽니다."},
    {IDS_FILE_NOT_READ, "The label file %s could not be read.", "라벨 파일 %s을(를) 읽을 수 없습니다."},
    {IDS_FILE_TOO_SHORT, "The file %s is too short to be a label file.",
     "%s 파일은 라벨 파일이라기에는 너무 짧습니다."},
    {IDS_FILE_NOT_A_LABEL, "The file %s is not a label file.", "%s 파일은 라벨 파일이 아닙니다."},
    {IDS_FILE_BAD_VERSION, "The label file %s has a version this program cannot read.",
     "라벨 파일 %s은(는) 이 프로그램이 읽을 수 없는 버전입니다."},
    {IDS_FILE_WORK_NOT_WRITTEN, "The picture work file %s could not be written.",
     "그림 작업 파일 %s을(를) 쓸 수 없습니다."},
};
}  // namespace

const StringTable& GlyphorStringTable()
{
    static const StringTable table{nullptr, 0, kStrings, std::size(kStrings)};
    return table;
}

std::string GlyphorText(unsigned id)
{
    const char* text = GlyphorStringTable().Find(id);
    return text != nullptr ? text : "";
}

std::string LabelFileProblemText(const CLabelFiles::Result& result)
{
    using Problem = CLabelFiles::Problem;
    unsigned id = 0;
    switch (result.problem) {
    case Problem::None: return std::string();
    case Problem::NoProgramFolder: id = IDS_FILE_NO_PROGRAM_FOLDER; break;
    case Problem::LabelTooLarge: id = IDS_FILE_LABEL_TOO_LARGE; break;
    case Problem::NotWritten: id = IDS_FILE_NOT_WRITTEN; break;
    case Problem::NoLabelFile: id = IDS_FILE_NO_LABEL_FILE; break;
    case Problem::FileTooLarge: id = IDS_FILE_TOO_LARGE; break;
    case Problem::NotRead: id = IDS_FILE_NOT_READ; break;
    case Problem::TooShort: id = IDS_FILE_TOO_SHORT; break;
    case Problem::NotALabel: id = IDS_FILE_NOT_A_LABEL; break;
    case Problem::BadVersion: id = IDS_FILE_BAD_VERSION; break;
    case Problem::WorkFileNotWritten: id = IDS_FILE_WORK_NOT_WRITTEN; break;
    }
    std::string text = GlyphorText(id);
    // The name may be code page 949 bytes or bytes of no code page at all.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, PathForDisplay(result.path));
    return text;
}

std::string FieldChoiceShown(const std::string& choice)
{
    const std::size_t colon = choice.find(':');
    if (colon == std::string::npos)
        return std::string();
    const int field = std::atoi(choice.c_str() + colon + 1);
    // Slots 1 to 42 hold fields 0 to 41, slots 43 to 57 fields 60 to 74.
    int slot = 0;
    if (field >= 0 && field <= 41)
        slot = field + 1;
    else if (field >= 60 && field <= 74)
        slot = 43 + (field - 60);
    const std::string name = slot > 0 ? GlyphorText(IDS_FIELD_CHOICE_FIRST + static_cast<unsigned>(slot) - 1)
                                      : FromCp949(choice.substr(0, colon)).utf8_string();
    return name + ":" + std::to_string(field);
}
