// Pelmora's command identifiers and texts (Korean, UTF-8 in the sources).
#pragma once

#include <cstddef>
#include <string>

#include <wx/defs.h>

#include "platform/commandid.h"

namespace pelmora {

// The program's own commands; the framework's take the toolkit's stock ids where it has one.
enum PelmoraCommand : int {
    ID_GENERAL_EDIT_PLU = ToolkitId(32773),
    ID_EDIT_ROW_ADD = ToolkitId(32776),
    ID_EDIT_ROW_DELETE = ToolkitId(32777),
    ID_EDIT_ROW_CLEAR = ToolkitId(32778),
    ID_EDIT_UNCHECK_ALL = ToolkitId(32779),
    ID_EDIT_CHECK_ALL = ToolkitId(32780),
    ID_FILE_PLU_UPLOAD = ToolkitId(32783),
    ID_FILE_PLU_DOWNLOAD = ToolkitId(32784),
    ID_FILE_PLU_SAVE = ToolkitId(32785),
    ID_TOOL_UNUSED = ToolkitId(32787),  // a button without a handler
    ID_FILE_IMPORT_EXCEL = ToolkitId(32790),
    ID_GENERAL_EDIT_INGREDIENT = ToolkitId(32791),
    ID_FILE_EXPORT_EXCEL = ToolkitId(32792),
    ID_EDIT_CUT = wxID_CUT,      // 57635
    ID_EDIT_COPY = wxID_COPY,    // 57634
    ID_EDIT_PASTE = wxID_PASTE,  // 57637
    ID_EDIT_UNDO = wxID_UNDO,    // 57643
    ID_FILE_NEW = wxID_NEW,      // 57600
    ID_FILE_OPEN = wxID_OPEN,    // 57601
    ID_FILE_SAVE = wxID_SAVE,    // 57603
    ID_FILE_SAVE_AS = wxID_SAVEAS,  // 57604
    ID_FILE_PRINT = wxID_PRINT,  // 57607
    ID_APP_ABOUT = wxID_ABOUT,   // 57664
    // Not the toolkit's stock Exit, which would bring a Ctrl+Q of its own.
    ID_APP_EXIT = 0x7F02,        // 57665
    ID_FILE_MRU_FILE1 = 0x7F03,  // 57616
    ID_NEXT_PANE = 0x7F04,       // 57680
    ID_PREV_PANE = 0x7F05,       // 57681
};

// Dialogs, controls and string resources.
enum : int {
    IDD_ABOUTBOX = 100,
    IDD_DOWNLOAD_PROGRESS = 147,
    IDC_DOWNLOAD_PROGRESS = 1038,
    IDC_DOWNLOAD_COUNT = 1039,
    IDC_DOWNLOAD_TEXT = 1040,
    IDC_ABOUT_ROMS = 1041,
    IDC_FIND = 1004,
    IDC_GROUP_ID = 1011,
    IDC_ITEM_CODE = 1012,
};
enum : unsigned {
    IDS_OLE_INIT_FAILED = 100,
    IDS_SOCKETS_INIT_FAILED = 104,
    IDS_APP_TITLE = 57344,
    IDS_READY = 57345,
    IDS_INDICATOR_NUM = 59138,
    IDS_INDICATOR_SCRL = 59139,
    IDS_INDICATOR_REC = 59141,
    // Pelmora's own texts, English and Korean.
    IDS_CONTAINER_RANGE = 200,
    IDS_ASK_SAVE_PLU = 201,
    IDS_SAVE_FAILED = 202,
    IDS_UPLOAD_FAILED = 203,
    IDS_UPLOAD_NOTHING = 204,
    IDS_DOWNLOAD_FAILED = 205,
    IDS_DOWNLOAD_NOTHING = 206,
    IDS_IMPORT_CUT = 207,
    IDS_ASK_DROP_INGREDIENTS = 208,
    IDS_IMPORT_REFUSED_AT = 209,  // "%d": the sheet row, "%s": its PLU number
    IDS_SAVE_CUT_NAMES = 210,     // "%d", "%d", "%s": the names cut, the first one's row number and PLU
    IDS_ASK_REPLACE_INGREDIENTS = 211,
    IDS_SAVE_CUT_NAMES_REPLACED = 212,  // the same, saved as the list is about to be replaced
    IDS_SALES_DROPPED = 3001,
    IDS_UPLOAD_NO_ANSWER = 3002,
    IDS_UPLOAD_REJECTED = 3003,
    IDS_UPLOAD_GARBLED = 3004,
    IDS_UPLOAD_SHORT = 3005,
    IDS_UPLOAD_PORT_CLOSED = 3006,
    IDS_UPLOAD_WRITE_FAILED = 3007,
    IDS_DOWNLOAD_WRITE_FAILED = 3008,
    IDS_PORT_CLOSED = 3011,
    IDS_PORT_NOT_OPEN = 3012,
    IDS_PORT_OPEN_FAILED = 3014,  // "%d": the port's number, "%s": the port's own failure text
    IDS_FILE_WRITE_FAILED = 3013,  // "%s": the file
    IDS_NO_WORKBOOK = 3015,
    IDS_LABEL_REGISTERED_ID = 3020,
    IDS_LABEL_MAC = 3021,
    IDS_LABEL_IP = 3022,
    IDS_LABEL_GATEWAY = 3023,
    IDS_LABEL_SUBNET = 3024,
    IDS_LABEL_MODE = 3025,
    IDS_LABEL_REMOTE_IP = 3026,
    IDS_LABEL_CONTROL_PORT = 3027,
    IDS_LABEL_BAUD = 3028,
    IDS_LABEL_LOCATION = 3029,
    IDS_LABEL_PORT = 3030,
    IDS_LABEL_SPEED = 3031,
    IDS_LABEL_LOCAL_IP = 3032,
    IDS_LABEL_LOCAL_PORT = 3033,
    IDS_CONFIG_WRITE_FAILED = 3034,
};

// The text of id: one of our own in the running program's language, else the system's text.
std::string PelmoraText(unsigned id);

struct MenuItemDef {
    int id;            // 0 for a separator
    const char* text;  // UTF-8
};
struct MenuDef {
    const char* title;
    const MenuItemDef* items;
    std::size_t count;
};
extern const MenuDef kMenus[];
extern const std::size_t kMenuCount;

// The toolbar in order: a command and its tip; id 0 is a separator.
struct ToolDef {
    int id;
    const char* tip;
};
extern const ToolDef kTools[];
extern const std::size_t kToolCount;

// The accelerators: modifier flags of the toolkit, a key, a command.
struct AccelDef {
    int flags;
    int key;
    int id;
};
extern const AccelDef kAccels[];
extern const std::size_t kAccelCount;

extern const char kAboutCaption[];
extern const char kAboutVersion[];
extern const char kAboutRoms[];

}  // namespace pelmora
