#include "glyphor/dialogs/GlyphorStrings.h"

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
