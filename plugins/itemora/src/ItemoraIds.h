// Control, dialog and string numbers of Itemora's windows.
#pragma once

enum : int {
    IDD_PLU_LIST = 17001,
    IDD_PLU_RECORD = 17006,
    IDD_EXCEL_MAP = 17012,

    // Editor dialog
    IDC_TITLE = 1005,
    IDC_PLU_LIST = 1014,
    IDC_PANEL_FRAME = 6032,
    IDC_ADD = 6012,
    IDC_SELECT_RANGE = 6016,
    IDC_RANGE_FROM = 17025,
    IDC_RANGE_TO = 17026,
    IDC_DELETE = 6024,
    IDC_WITH_SCALE = 6037,
    IDC_DELETE_DEPARTMENT = 6015,
    IDC_DEPARTMENTS = 6040,
    IDC_SCALE_LIST = 6043,
    IDC_MAX_COUNT = 17015,
    IDC_ROW_COUNT = 17013,
    IDC_MASKED_EDIT = 17008,

    // PLU Edit dialog
    IDC_EDIT_PLU_NO = 1030,
    IDC_EDIT_NAME1 = 1270,
    IDC_EDIT_NAME2 = 1271,
    IDC_EDIT_NAME3 = 1272,
    IDC_EDIT_PRICE = 1034,
    IDC_EDIT_SELL_BY_DAYS = 1046,
    IDC_EDIT_ITEM_CODE = 1039,
    IDC_EDIT_DEPARTMENT = 1033,
    IDC_EDIT_ORIGIN = 1062,
    IDC_EDIT_UNIT_SYMBOL = 1041,
    IDC_EDIT_INGREDIENT = 1036,
    IDC_EDIT_SELL_BY_TIME = 1047,
    IDC_EDIT_OK = 17011,
    IDC_EDIT_CANCEL = 17003,

    // Excel information dialog (the field lists are numbered in ExcelMapDlg.cpp)
    IDC_MAP_FILE_NAME = 1103,
    IDC_MAP_SHEET = 17024,
    IDC_MAP_DEFAULT = 17005,
    IDC_MAP_PLU_NO = 1092,
    IDC_MAP_NAME1 = 1095,
    IDC_MAP_PRICE = 1098,
    IDC_MAP_TARE = 17038,

    // The text imports and the folder-based workbook import: commands that nothing in the
    // program sends; tests reach the imports by them.
    IDM_IMPORT_DELIMITED_TEXT = 17091,
    IDM_IMPORT_FIXED_WIDTH_TEXT = 17092,
    IDM_IMPORT_EXCEL_FROM_FOLDER = 17093,
};

// The font of the editor and PLU Edit dialogs, asked for by name (the system finds its
// nearest face where this one is missing).
inline constexpr char kDialogFontFace[] = "굴림";
inline constexpr int kDialogFontPoints = 10;

// Itemora's string resources.
enum : unsigned {
    IDS_PLU_LIMIT = 1,
    IDS_TRANSFER_DONE = 30,
    IDS_EXCEL_START = 31,
    IDS_ASK_SAVE = 32,
    IDS_ASK_SAVE_CAPTION = 33,
    IDS_PREPARING_DOWNLOAD = 34,
    IDS_DOWNLOAD_COMPLETE = 37,
    IDS_DONE = 38,
    IDS_DOWNLOADING_TO = 39,
    IDS_PREPARING_UPLOAD = 40,
    IDS_UPLOAD_COMPLETE = 41,
    IDS_UPLOADING = 42,
    IDS_DOWNLOADING = 46,
    IDS_NONE = 190,
    IDS_CHECK_PLU_NO = 201,
    IDS_STATUS = 203,
    IDS_NO_PLU = 204,
    IDS_ONE_SCALE_ONLY = 205,
    IDS_NO_SELECT = 189,
    IDS_FILE_NOT_FOUND = 191,
    IDS_START_POINT = 193,
    IDS_END_POINT = 194,
    IDS_CONFIRM_REQUIRED = 196,
    IDS_INVALID_PLU_FORMAT = 197,
    IDS_NO_SHEET = 200,
    // Itemora's own texts, beyond the system's numbers.
    IDS_NOT_TEXT = 61000,
    IDS_CANNOT_WRITE = 61001,
    IDS_NOTHING_MAPPED = 61002,
    IDS_PATH_TOO_LONG = 61003,
    IDS_ENTER_INTEGER = 61004,
    IDS_INTEGER_BETWEEN = 61005,
    IDS_NO_MORE_THAN = 61006,
    IDS_NOT_STORABLE = 61007,
    IDS_PLU_FILE_TOO_SHORT = 61008,   // "%s": the file's size in bytes
    IDS_PLU_FILE_TOO_LONG = 61009,
    IDS_PLU_FILE_BAD_LENGTH = 61010,  // "%s": the file's size in bytes
    IDS_PLU_FILE_TOO_MANY = 61011,    // "%s": the rows
    // An upload's end: "%s" the scale as the list names it, then the numbers.
    IDS_UPLOAD_NO_ANSWER = 61012,
    IDS_UPLOAD_REFUSED = 61013,             // "%d": the scale's code
    IDS_UPLOAD_NO_PLU = 61014,
    IDS_UPLOAD_CUT_NO_ANSWER = 61015,       // "%d": the rows read
    IDS_UPLOAD_CUT_REFUSED = 61016,         // "%d": the scale's code, then the rows read
    IDS_NOTHING_IMPORTED = 61017,
    IDS_UPLOAD_DAMAGED = 61018,
    IDS_UPLOAD_UNREACHABLE = 61019,
    IDS_UPLOAD_CUT_DAMAGED = 61020,         // "%d": the rows read
    IDS_UPLOAD_CUT_UNREACHABLE = 61021,     // "%d": the rows read
    // A download that the watchdog ended: the scales it waited on, by what they did.
    IDS_DOWNLOAD_REFUSED = 61022,           // "%s" the scale, "%d" its code
    IDS_DOWNLOAD_UNREACHABLE = 61023,       // "%s" the scales
    IDS_DOWNLOAD_NO_ANSWER = 61024,         // "%s" the scales
    IDS_DOWNLOAD_DAMAGED = 61025,           // "%s" the scales
    IDS_DOWNLOAD_CLOSED = 61026,            // "%s" the scales
    IDS_UPLOAD_CLOSED = 61027,
    IDS_UPLOAD_CUT_CLOSED = 61028,          // "%d": the rows read
};

// Transfer states of the editor.
enum : int {
    TRANSFER_NONE = 0,
    TRANSFER_UPLOAD_DONE = 8,
    TRANSFER_DOWNLOADING = 11,
    TRANSFER_UPLOADING = 12,
    TRANSFER_DOWNLOAD_DONE = 17,
    TRANSFER_CANCELLED = 19,
};
// An upload reads record indices 0 to 1999.
inline constexpr int kUploadRequests = 2000;

// The most PLUs the editor numbers.
inline constexpr int kMaxPlu = 2000;
