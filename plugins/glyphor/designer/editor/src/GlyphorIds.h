// Window ids and numbers of the label editor.
#pragma once

enum GlyphorWindowId : int {
    IDD_LABEL_EDIT = 101,
    IDD_TOOL_PANEL = 131,
    IDD_LABEL_LIST = 132,
    IDC_INFO_TAB = 1002,
    IDC_FIRST_LEFT_TOOL = 2003,   // 2003 to 2017: the left column
    IDC_TOOL_DELETE = 2017,
    IDC_TOOL_SELECT = 2022,       // 2022 to 2026, 2031, 2032, 2034, 2035: the right column
    IDC_TOOL_BARCODE = 2023,
    IDC_TOOL_GRAPHIC = 2024,
    IDC_TOOL_FIELD_TEXT = 2025,
    IDC_TOOL_FIELD_9 = 2026,
    IDC_STRIP = 2027,
    IDC_SEPARATOR = 2028,
    IDC_VSCROLL = 2029,
    IDC_HSCROLL = 2030,
    IDC_TOOL_FIELD_10 = 2031,
    IDC_TOOL_FIELD_11 = 2032,
    IDC_TOOL_FIXED_TEXT = 2033,
    IDC_TOOL_BOX = 2034,
    IDC_TOOL_LINE = 2035,
    IDC_CANVAS = 2037,
    IDC_INPLACE_EDIT = 2054,
    IDC_INFO_CAPTION_FIRST = 2084,  // 2084 to 2087
    IDC_INFO_READOUT_FIRST = 2088,  // 2088 X, 2089 Y, 2090 W, 2091 H
};

// What the canvas's tool mode holds besides the hit-test codes of a drag.
enum ToolMode : int {
    TOOL_SEND_TO_BACK = 1,
    TOOL_BRING_TO_FRONT = 2,
    TOOL_GROUP = 3,
    TOOL_UNGROUP = 4,
    TOOL_TEXT_ATTRIBUTES = 5,
    TOOL_DELETE = 16,
    TOOL_SELECT = 50,
    TOOL_NEW_BARCODE = 51,
    TOOL_NEW_GRAPHIC = 52,
    TOOL_NEW_FIELD_TEXT = 53,
    TOOL_NEW_FIXED_TEXT = 54,
    TOOL_NEW_BOX = 55,
    TOOL_NEW_LINE = 56,
    TOOL_NOTHING = 57,
    TOOL_STRIKE_THROUGH = 58,
    TOOL_NEW_FIELD_9 = 59,
    TOOL_NEW_FIELD_10 = 60,
    TOOL_NEW_FIELD_11 = 61,
};

// The message the keyboard service delivers to the editor.
constexpr unsigned kKeyEventMessage = 0x8064;
// The in-place editor's "done" message to its notify window.
constexpr unsigned kInplaceDoneMessage = 1025;

// One tool button: where the dialog puts it and the mode it sets.
struct ToolButtonDef {
    int id;
    int column;  // 0 left, 1 right, -1 not placed
    int y;
    int mode;
};

inline constexpr ToolButtonDef kToolButtons[] = {
    {2003, 0, 7, 1},    {2004, 0, 31, 2},   {2005, 0, 55, 3},    {2006, 0, 79, 4},   {2007, 0, 103, 5},
    {2008, 0, 127, 6},  {2009, 0, 151, 7},  {2010, 0, 175, 8},   {2011, 0, 199, 58}, {2012, 0, 223, 9},
    {2013, 0, 247, 10}, {2014, 0, 271, 11}, {2015, 0, 295, 12},  {2016, 0, 319, 13}, {2017, 0, 343, 16},
    {2022, 1, 7, 50},   {2023, 1, 31, 51},  {2024, 1, 55, 52},   {2025, 1, 79, 53},  {2026, 1, 103, 59},
    {2031, 1, 127, 60}, {2032, 1, 151, 61}, {2034, 1, 175, 55},  {2035, 1, 199, 56},
};
inline constexpr int kToolButtonCount = sizeof kToolButtons / sizeof kToolButtons[0];
