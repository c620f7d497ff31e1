// Resource numbers of Tunavo: dialog templates, controls and strings.
#pragma once

enum : int {
    IDD_PARAMETER = 3000,
    IDD_DOWNLOAD_ITEM = 3001,
    IDD_INPUT = 3002,
    IDD_TUNAVO_PROGRESS = 3006,

    IDC_HEAD1 = 3001,
    IDC_SHOP1 = 3002,
    IDC_MONTH_LIST = 3003,
    IDC_WEEKDAY_LIST = 3004,
    IDC_SYMBOL_LIST = 3005,
    IDC_SHOP2 = 3007,
    IDC_HEAD2 = 3008,
    IDC_HIDDEN_EDIT = 3009,
    IDC_ITEM_SHOP = 3010,
    IDC_ITEM_TITLE = 3011,
    IDC_ITEM_SYMBOL = 3012,
    IDC_ITEM_MONTH = 3013,
    IDC_ITEM_WEEKDAY = 3014,
    IDC_INPUT_EDIT = 3015,
    IDC_IP_GROUP = 3016,
    IDC_SCALE_LIST = 6043,
};

enum : unsigned {
    IDS_SOCKETS_FAILED = 101,
    IDS_MONTH_FIRST = 102,    // 102 to 113: "Jan" to "Dec"
    IDS_WEEKDAY_FIRST = 114,  // 114 to 120: "Sun" to "Sat"
    IDS_CANCEL = 123,
    IDS_SYMBOL = 124,
    IDS_DOWNLOADING = 125,
    IDS_DOWNLOAD_COMPLETE = 126,
    IDS_UPLOADING = 127,
    IDS_UPLOAD_COMPLETE = 128,
    IDS_ONE_SCALE_ONLY = 129,
    IDS_FINISH = 130,
    IDS_COMM_ERROR = 131,
    IDS_STATUS = 132,
    IDS_SAVE_FAILED = 135,
    IDS_SAVE_CHANGES = 140,
    IDS_LINE_TOO_LONG = 141,
    IDS_SCALE_REFUSED = 61001,       // ours: "%s" the scale, "%d" its code
    IDS_SCALES_DAMAGED = 61002,      // ours: "%s" the scales
    IDS_SCALES_UNREACHABLE = 61003,  // ours: "%s" the scales
    IDS_SCALES_NO_ANSWER = 61004,    // ours: "%s" the scales
    IDS_SCALES_CLOSED = 61005,       // ours: "%s" the scales
};

inline constexpr char kDialogFontFace[] = "MS Sans Serif";
inline constexpr int kDialogFontPoints = 9;
