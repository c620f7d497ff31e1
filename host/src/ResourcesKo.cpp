// Resources of the Korean edition.
#include "Resources.h"

#include "common/ResString.h"

namespace {

// The shared include lies between the Korean entries. Its ids must stay unique across the whole
// table, and the count follows the array's size.
const ResString kStrings[] = {
    {IDS_SOCKETS_INIT_FAILED, "Windows 소켓 초기화에 실패하였습니다."},
#include "ResourcesShared.inc"
    {IDS_RESTART_NOTICE, "이 세팅은 본 프로그램을 재기동하여야 적용됩니다."},
    {IDS_READY, "준비"},
};

// Separator entries carry ID_MENU_SEPARATOR and an empty text; the command ids match the English
// table, so handlers work in both editions.
const MenuItemDef kFile[] = {
    {ID_FILE_NEW_PLUGIN, "새 파일(&N)\tCtrl+N", false},
    {ID_FILE_OPEN_PLUGIN, "열기(&O)...\tCtrl+O", false},
    {ID_FILE_SAVE_PLUGIN, "저장(&S)\tCtrl+S", false},
    {ID_FILE_SAVE_AS_PLUGIN, "다른 이름으로 저장(&A)...", false},
    {ID_MENU_SEPARATOR, "", false},
    {ID_FILE_IMPORT_EXCEL, "엑셀 파일 가져 오기", false},
    {ID_FILE_EXPORT_EXCEL, "엑셀 파일로 내보내기", false},
    {ID_MENU_SEPARATOR, "", false},
    {ID_APP_EXIT, "종료(&X)", false},
};
// The check flag on each Tool item lets the menu show which editor is in use.
const MenuItemDef kTool[] = {
    {ID_TOOL_PLU, "PLU", true},
    {ID_TOOL_PADRIX, "단축키", true},
    {ID_TOOL_LABEL, "라벨", true},
    {ID_TOOL_INGREDIENT, "성분", true},
    {ID_TOOL_ORIGIN, "원산지", true},
    {ID_TOOL_PARAMETERS, "기본정보", true},
};
const MenuItemDef kComm[] = {
    {ID_COMM_UPLOAD, "업로드", false},
    {ID_COMM_DOWNLOAD, "다운로드", false},
};
const MenuItemDef kView[] = {
    {ID_VIEW_TOOLBAR, "툴바(&T)", true},
    {ID_VIEW_STATUS_BAR, "상태바(&S)", true},
};
const MenuItemDef kHelp[] = {
    {ID_APP_ABOUT, "버전정보 (&A)...", false},
};
// The menu bar takes this order; the "&" letters give the Alt shortcuts.
const MenuDef kMenus[] = {
    {"파일(&F)", kFile, sizeof kFile / sizeof kFile[0]},
    {"툴(&T)", kTool, sizeof kTool / sizeof kTool[0]},
    {"전송(&C)", kComm, sizeof kComm / sizeof kComm[0]},
    {"보기(&V)", kView, sizeof kView / sizeof kView[0]},
    {"도움말(&H)", kHelp, sizeof kHelp / sizeof kHelp[0]},
};

}  // namespace

const StringTable& ModuleStringTable()
{
    // This static is made on the first call and then reused, pairing these strings with the shared
    // kHostOwnStrings.
    static const StringTable table{kStrings, sizeof kStrings / sizeof kStrings[0], kHostOwnStrings, kHostOwnStringCount};
    return table;
}

const EditionResources& Edition()
{
    // Korean is true, which Tint uses to swap red and blue; the font and the About texts follow in
    // the order of EditionResources.
    static const EditionResources r{true, kMenus, sizeof kMenus / sizeof kMenus[0], "굴림",
                                    "Morvane", "버전 정보",
                                    "Morvane 1.12\r\n   Support Scale : \r\n   - RO17", "확인"};
    return r;
}
