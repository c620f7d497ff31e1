// Control, dialog and string numbers of Padrix's windows.
#pragma once

enum : int {
    IDD_PRESET_KEY = 17000,
    IDD_PLU_SELECT = 132,

    // Editor dialog
    IDC_TITLE = 1005,
    IDC_STATUS = 1067,
    IDC_DEFAULT = 1069,
    IDC_CLEAR = 1070,
    IDC_SHIFT = 1071,
    IDC_FUNCTION = 1072,
    IDC_SPEED = 1073,
    IDC_EDIT_GROUP = 6028,
    IDC_MODE_GROUP = 6029,
    IDC_PANEL_FRAME = 6032,
    IDC_SCALE_LIST = 6043,
    // First of 9 column titles, 54 labels and 54 key buttons; position p has label
    // IDC_KEY_LABEL + p - 1 and button IDC_KEY_BUTTON + p - 1.
    IDC_COLUMN_TITLE = 1100,
    IDC_KEY_LABEL = 1200,
    IDC_KEY_BUTTON = 1300,

    // PLU select dialog
    IDC_SELECT_KEY = 1159,
    IDC_SELECT_PLU = 1065,
};

enum : unsigned {
    IDS_SOCKET_FAILED = 101,
    IDS_DONE = 102,
    IDS_CANCEL = 103,
    IDS_COMM_ERROR = 104,
    IDS_ONE_SCALE_ONLY = 105,
    IDS_STATUS = 106,
    IDS_WAIT = 108,
    IDS_DOWNLOADING = 111,
    IDS_DOWNLOAD_COMPLETE = 112,
    IDS_UPLOAD_COMPLETE = 113,
    IDS_SAVE_CHANGES = 120,
    IDS_NO_SHEET = 61000,  // ours
    IDS_SCALE_REFUSED = 61001,       // "%s" the scale, "%d" its code
    IDS_SCALES_DAMAGED = 61002,      // "%s" the scales
    IDS_SCALES_UNREACHABLE = 61003,  // "%s" the scales
    IDS_SCALES_NO_ANSWER = 61004,    // "%s" the scales
    IDS_SCALES_CLOSED = 61005,       // ours: "%s" the scales
};

// Transfer modes.
enum : int {
    TRANSFER_IDLE = 0,
    TRANSFER_UPLOADING = 1,
    TRANSFER_UPLOADED = 2,
};

inline constexpr char kDialogFontFace[] = "굴림";
inline constexpr int kDialogFontPoints = 10;
