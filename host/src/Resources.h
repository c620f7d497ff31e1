// Resources of one edition of Morvane: menus, message texts, dialog wording.
// The English and the Korean edition each link their own definition.
#pragma once

#include <cstddef>

#include "platform/commandid.h"
#include "platform/strings.h"

// Command identifiers, the same in both editions.
enum HostCommand : int {
    ID_TOOL_LABEL = 2,
    ID_FILE_EXPORT_EXCEL = 30001,
    ID_FILE_SAVE_PLUGIN = 30002,
    ID_FILE_OPEN_PLUGIN = 30003,
    ID_FILE_NEW_PLUGIN = 30004,
    ID_FILE_SAVE_AS_PLUGIN = 30006,
    ID_COMM_UPLOAD = 32002,
    ID_COMM_DOWNLOAD = 32003,
    ID_TOOL_INGREDIENT = 32005,
    ID_TOOL_CONFIG = 32006,
    ID_TOOL_PADRIX = 32008,
    ID_TOOL_PLU = 32010,
    ID_FILE_IMPORT_EXCEL = ToolkitId(32787),
    ID_FILE_IMPORT_VK1000 = ToolkitId(32788),
    ID_COMM_PANEL_SLOT = ToolkitId(32791),
    ID_TOOL_ORIGIN = ToolkitId(32794),
    ID_TOOL_PARAMETERS = ToolkitId(32795),
    ID_APP_ABOUT = 57664,
    // The framework's View commands and Exit; the toolkit wants menu ids below 0x7FFF. Exit
    // is not the toolkit's stock Exit either, which would bring a Ctrl+Q of its own.
    ID_VIEW_TOOLBAR = 0x7F00,
    ID_VIEW_STATUS_BAR = 0x7F01,
    ID_APP_EXIT = 0x7F02,
    ID_MENU_SEPARATOR = 0,
};

// Dialog templates that name the communication panels.
enum : int {
    IDD_SERIAL_PANEL = 130,
    IDD_NET_PANEL = 134,
    IDD_LOGO_PANEL = 138,
};

// String resources.
enum : unsigned {
    IDS_SOCKETS_INIT_FAILED = 104,
    IDS_DOC_TEMPLATE = 128,
    IDS_ALREADY_RUNNING = 129,
    IDS_RESTART_NOTICE = 130,
    IDS_CONNECT = 131,
    IDS_DISCONNECT = 132,
    IDS_CONNECTION_FAIL = 133,
    IDS_SID_FULL = 134,
    IDS_CONNECT_ERROR = 135,
    IDS_CONNECTION_CLOSED = 136,
    IDS_APP_TITLE = 57344,
    IDS_READY = 57345,
    IDS_TIP_FIRST = 61000,  // ours: the tool tips, by picture number
};

struct MenuItemDef {
    int id;            // ID_MENU_SEPARATOR for a separator
    const char* text;  // UTF-8, "&" marks the mnemonic, "\t" the shortcut
    bool check;        // a check item (the View menu)
};

struct MenuDef {
    const char* title;
    const MenuItemDef* items;
    std::size_t count;
};

struct EditionResources {
    bool korean;
    const MenuDef* menus;
    std::size_t menuCount;
    const char* dialogFont;
    const char* aboutCaption;
    const char* aboutGroup;
    const char* aboutText;
    const char* aboutOk;
};

const EditionResources& Edition();

// Texts of our own, which both editions' tables carry.
extern const OwnString kHostOwnStrings[];
extern const std::size_t kHostOwnStringCount;
