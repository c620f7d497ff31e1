#include "Resources.h"

#include <vector>

#include <wx/accel.h>

#include "common/ResString.h"

namespace pelmora {

namespace {

const MenuItemDef kFile[] = {
    {ID_FILE_PLU_SAVE, "PLU 저장"},
    {ID_FILE_PLU_UPLOAD, "PLU 업로드"},
    {ID_FILE_PLU_DOWNLOAD, "PLU 다운로드"},
    {0, ""},
    {ID_FILE_EXPORT_EXCEL, "엑셀로 내보내기"},
    {ID_FILE_IMPORT_EXCEL, "엑셀로 가져오기"},
    {0, ""},
    {ID_APP_EXIT, "종료(&x)"},
};
const MenuItemDef kGeneral[] = {
    {ID_GENERAL_EDIT_PLU, "PLU 편집"},
    {ID_GENERAL_EDIT_INGREDIENT, "성분정보 편집"},
};
const MenuItemDef kEdit[] = {
    {ID_EDIT_CUT, "잘라내기(&t)\tCtrl+X"},
    {ID_EDIT_COPY, "복사(&C)\tCtrl+C"},
    {ID_EDIT_PASTE, "붙여 넣기(&P)\tCtrl+V"},
    {0, ""},
    {ID_EDIT_ROW_ADD, "열 추가"},
    {ID_EDIT_ROW_DELETE, "열 삭제"},
    {ID_EDIT_ROW_CLEAR, "열 지우기"},
    {0, ""},
    {ID_EDIT_CHECK_ALL, "PLU 전체 선택"},
    {ID_EDIT_UNCHECK_ALL, "전체 선택 해제"},
};
const MenuItemDef kHelp[] = {
    {ID_APP_ABOUT, "Pelmora에 대하여..."},
};

}  // namespace

const MenuDef kMenus[] = {
    {"파일(&F)", kFile, std::size(kFile)},
    {"일반(&G)", kGeneral, std::size(kGeneral)},
    {"편집(&E)", kEdit, std::size(kEdit)},
    {"도움말(&H)", kHelp, std::size(kHelp)},
};
const std::size_t kMenuCount = std::size(kMenus);

const ToolDef kTools[] = {
    {ID_EDIT_UNCHECK_ALL, "전체 선택 해제"},
    {ID_FILE_PLU_SAVE, "PLU 저장"},
    {ID_FILE_PLU_UPLOAD, "PLU 업로드"},
    {ID_FILE_PLU_DOWNLOAD, "PLU 다운로드"},
    {0, ""},
    {ID_EDIT_CUT, "잘라내기"},
    {ID_EDIT_COPY, "복사"},
    {ID_EDIT_PASTE, "붙여 넣기"},
    {0, ""},
    {ID_TOOL_UNUSED, ""},
    {0, ""},
    {ID_APP_ABOUT, "Pelmora에 대하여"},
};
const std::size_t kToolCount = std::size(kTools);

const AccelDef kAccels[] = {
    {wxACCEL_CTRL, 'N', ID_FILE_NEW},          {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
    {wxACCEL_CTRL, 'S', ID_FILE_SAVE},         {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},
    {wxACCEL_CTRL, 'X', ID_EDIT_CUT},          {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
    {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},        {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
    {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},  {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
    {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE}, {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
    {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
};
const std::size_t kAccelCount = std::size(kAccels);

const char kAboutCaption[] = "About Pelmora";
const char kAboutVersion[] = "Pelmora Version 1.0";
const char kAboutRoms[] = "지원 가능 롬: 0316, 0376 (40mm)";

}  // namespace pelmora

namespace {
const ResString kStrings[] = {
    {pelmora::IDS_OLE_INIT_FAILED,
     "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {pelmora::IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {pelmora::IDS_APP_TITLE, "Pelmora"},
    {pelmora::IDS_READY, "Ready"},
    {pelmora::IDS_INDICATOR_REC, "REC"},
    {pelmora::IDS_INDICATOR_NUM, "NUM"},
    {pelmora::IDS_INDICATOR_SCRL, "SCRL"},
};
// Texts of our own, in both languages.
const OwnString kOwn[] = {
    {pelmora::IDS_CONTAINER_RANGE, "The container code can be 0 to 255.",
     "용기 코드는 0부터 255까지 입력할 수 있습니다."},
    {pelmora::IDS_ASK_SAVE_PLU, "The PLU list has changed. Save it to Pelmora.txt?",
     "PLU 목록이 변경되었습니다. Pelmora.txt에 저장하시겠습니까?"},
    {pelmora::IDS_SAVE_FAILED, "Pelmora.txt could not be written. The PLU list is still open.",
     "Pelmora.txt를 저장하지 못했습니다. PLU 목록은 그대로 열려 있습니다."},
    {pelmora::IDS_UPLOAD_FAILED,
     "The upload failed: not every PLU could be read from the scale. The list is as it was before the upload.",
     "업로드에 실패했습니다. 저울에서 PLU를 모두 읽지 못했습니다. 표는 업로드 전 그대로입니다."},
    {pelmora::IDS_UPLOAD_NOTHING, "The scale holds no PLU to read. The list is as it was before the upload.",
     "저울에서 읽은 PLU가 없습니다. 표는 업로드 전 그대로입니다."},
    {pelmora::IDS_DOWNLOAD_FAILED, "Download failed: not every row reached the scale.",
     "다운로드에 실패했습니다. 모든 행이 저울에 전송되지 않았습니다."},
    {pelmora::IDS_DOWNLOAD_NOTHING,
     "Nothing was sent: no checked row holds a number the scale takes (PLU 1 to 1000, ingredient 1 to 200).",
     "전송한 것이 없습니다. 체크된 행 중 저울이 받는 번호(PLU 1~1000, 성분 1~200)를 가진 행이 없습니다."},
    {pelmora::IDS_ASK_DROP_INGREDIENTS,
     "No file keeps the ingredient list: what it holds is lost when Pelmora closes. Close anyway?",
     "성분 목록은 파일에 저장되지 않습니다. Pelmora를 닫으면 입력한 내용이 사라집니다. 그래도 닫으시겠습니까?"},
    {pelmora::IDS_IMPORT_CUT, "%d texts were longer than the scale holds and were cut to its width.",
     "%d개의 텍스트가 저울이 담을 수 있는 길이보다 길어 잘렸습니다."},
    {pelmora::IDS_IMPORT_REFUSED_AT, "First in sheet row %d (PLU %s). Nothing was imported.",
     "첫 번째 위치: 시트 %d행 (PLU %s). 가져온 것이 없습니다."},
    {pelmora::IDS_SAVE_CUT_NAMES,
     "Pelmora.txt keeps at most 27 bytes of a name: %d name(s) were saved cut, the first in row %d (PLU %s). "
     "The list and the scale keep them whole.",
     "Pelmora.txt에는 이름을 27바이트까지만 저장합니다. 이름 %d개를 잘라 저장했습니다(첫 번째: %d행, PLU %s). "
     "목록과 저울에는 이름 전체가 그대로 남아 있습니다."},
    {pelmora::IDS_SAVE_CUT_NAMES_REPLACED,
     "Pelmora.txt keeps at most 27 bytes of a name: %d name(s) were saved cut to 27 bytes, the first in row %d "
     "(PLU %s).",
     "Pelmora.txt에는 이름을 27바이트까지만 저장합니다. 이름 %d개를 27바이트로 잘라 저장했습니다(첫 번째: %d행, "
     "PLU %s)."},
    {pelmora::IDS_ASK_REPLACE_INGREDIENTS,
     "No file keeps the ingredient list: the import replaces what it holds. Import anyway?",
     "성분 목록은 파일에 저장되지 않습니다. 가져오기를 하면 지금 내용이 바뀝니다. 그래도 가져오시겠습니까?"},
    {pelmora::IDS_SALES_DROPPED, "Sale frames dropped: %lu", "버려진 판매 프레임: %lu"},
    {pelmora::IDS_UPLOAD_NO_ANSWER, "PLU-UPLOAD [%04d] no answer from the scale",
     "PLU-UPLOAD [%04d] 저울의 응답이 없습니다"},
    {pelmora::IDS_UPLOAD_REJECTED, "PLU-UPLOAD [%04d] the scale refused the read",
     "PLU-UPLOAD [%04d] 저울이 읽기를 거부했습니다"},
    {pelmora::IDS_UPLOAD_GARBLED, "PLU-UPLOAD [%04d] the scale's answer was garbled",
     "PLU-UPLOAD [%04d] 저울의 응답이 깨졌습니다"},
    {pelmora::IDS_UPLOAD_SHORT, "PLU-UPLOAD [%04d] the scale's answer broke off short",
     "PLU-UPLOAD [%04d] 저울의 응답이 도중에 끊겼습니다"},
    {pelmora::IDS_UPLOAD_PORT_CLOSED, "PLU-UPLOAD [%04d] stopped: the port was closed",
     "PLU-UPLOAD [%04d] 중단: 포트가 닫혔습니다"},
    {pelmora::IDS_UPLOAD_WRITE_FAILED, "PLU-UPLOAD [%04d] stopped: the port could not be written",
     "PLU-UPLOAD [%04d] 중단: 포트에 쓸 수 없습니다"},
    {pelmora::IDS_DOWNLOAD_WRITE_FAILED, "Download failed: the port could not be written",
     "다운로드 실패: 포트에 쓸 수 없습니다"},
    {pelmora::IDS_PORT_CLOSED, "COM%d: disconnected", "COM%d: 연결 끊김"},
    {pelmora::IDS_PORT_NOT_OPEN, "The port is not open", "포트가 열려 있지 않습니다"},
    {pelmora::IDS_PORT_OPEN_FAILED, "COM%d: the port could not be opened (%s)", "COM%d: 포트를 열 수 없습니다 (%s)"},
    {pelmora::IDS_FILE_WRITE_FAILED, "%s: write failed", "%s: 저장하지 못했습니다"},
    {pelmora::IDS_NO_WORKBOOK, "No workbook was chosen.", "통합 문서를 선택하지 않았습니다."},
    {pelmora::IDS_CONFIG_WRITE_FAILED, "The settings file (Pelmora.cfg) could not be written.",
     "설정 파일(Pelmora.cfg)을 쓸 수 없습니다."},
    // The setup dialogs' field labels.
    {pelmora::IDS_LABEL_REGISTERED_ID, "Registered ID", "등록 ID"},
    {pelmora::IDS_LABEL_MAC, "MAC Address", "MAC 주소"},
    {pelmora::IDS_LABEL_IP, "IP Address", "IP 주소"},
    {pelmora::IDS_LABEL_GATEWAY, "Gateway", "게이트웨이"},
    {pelmora::IDS_LABEL_SUBNET, "Subnet Mask", "서브넷 마스크"},
    {pelmora::IDS_LABEL_MODE, "Mode", "모드"},
    {pelmora::IDS_LABEL_REMOTE_IP, "Remote IP", "원격 IP"},
    {pelmora::IDS_LABEL_CONTROL_PORT, "Control Port", "제어 포트"},
    {pelmora::IDS_LABEL_BAUD, "Baud Rate", "통신 속도"},
    {pelmora::IDS_LABEL_LOCATION, "Location", "위치"},
    {pelmora::IDS_LABEL_PORT, "Port", "포트"},
    {pelmora::IDS_LABEL_SPEED, "Speed", "속도"},
    {pelmora::IDS_LABEL_LOCAL_IP, "Local IP", "로컬 IP"},
    {pelmora::IDS_LABEL_LOCAL_PORT, "Local Port", "로컬 포트"},
};
}  // namespace

const StringTable& ModuleStringTable()
{
    static const StringTable table{kStrings, std::size(kStrings), kOwn, std::size(kOwn)};
    return table;
}

namespace pelmora {

std::string PelmoraText(unsigned id) { return LoadResString(id); }

}  // namespace pelmora
