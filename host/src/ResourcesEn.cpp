// Resources of the English edition.
#include "Resources.h"

#include "common/ResString.h"

namespace {

// The entries of ResourcesShared.inc are spliced in between the edition's own strings.
// ModuleStringTable takes the count by sizeof, so adding a line needs no count to change.
const ResString kStrings[] = {
    {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
#include "ResourcesShared.inc"
    {IDS_RESTART_NOTICE, "These changes applied after restart Program"},
    {IDS_READY, "Ready"},
};

// Entries with ID_MENU_SEPARATOR and empty text become separators; the text after "\t" names the
// shortcut key.
const MenuItemDef kFile[] = {
    {ID_FILE_NEW_PLUGIN, "New(&N)\tCtrl+N", false},
    {ID_FILE_OPEN_PLUGIN, "Open(&O)...\tCtrl+O", false},
    {ID_FILE_SAVE_PLUGIN, "Save(&S)\tCtrl+S", false},
    {ID_FILE_SAVE_AS_PLUGIN, "Save As(&A)...", false},
    {ID_MENU_SEPARATOR, "", false},
    {ID_FILE_IMPORT_EXCEL, "Import From Excel", false},
    {ID_FILE_EXPORT_EXCEL, "Export To Excel", false},
    {ID_MENU_SEPARATOR, "", false},
    {ID_APP_EXIT, "Exit(&X)", false},
};
// Each Tool item is a check item, so the menu can tick the editor now in use.
const MenuItemDef kTool[] = {
    {ID_TOOL_PLU, "PLU", true},
    {ID_TOOL_PADRIX, "Padrix", true},
    {ID_TOOL_LABEL, "Label", true},
    {ID_TOOL_INGREDIENT, "Ingredient", true},
    {ID_TOOL_ORIGIN, "Origin", true},
    {ID_TOOL_PARAMETERS, "Parameters", true},
};
const MenuItemDef kComm[] = {
    {ID_COMM_UPLOAD, "Upload", false},
    {ID_COMM_DOWNLOAD, "Download", false},
};
const MenuItemDef kView[] = {
    {ID_VIEW_TOOLBAR, "Tool Bar(&T)", true},
    {ID_VIEW_STATUS_BAR, "Status Bar(&S)", true},
};
const MenuItemDef kHelp[] = {
    {ID_APP_ABOUT, "About(&A)...", false},
};
// The menus appear in this order on the menu bar, and each count comes from its array's size.
const MenuDef kMenus[] = {
    {"File(&F)", kFile, sizeof kFile / sizeof kFile[0]},
    {"Tool(&T)", kTool, sizeof kTool / sizeof kTool[0]},
    {"Communication(&C)", kComm, sizeof kComm / sizeof kComm[0]},
    {"View(&V)", kView, sizeof kView / sizeof kView[0]},
    {"Help(&H)", kHelp, sizeof kHelp / sizeof kHelp[0]},
};

}  // namespace

const StringTable& ModuleStringTable()
{
    // Built once on the first call, this table joins the edition's strings with kHostOwnStrings,
    // which both editions share.
    static const StringTable table{kStrings, sizeof kStrings / sizeof kStrings[0], kHostOwnStrings, kHostOwnStringCount};
    return table;
}

const EditionResources& Edition()
{
    // In order: not Korean, the menus, the dialog font, then the About box caption, group title,
    // body text and button text.
    static const EditionResources r{false, kMenus, sizeof kMenus / sizeof kMenus[0], "MS Sans Serif",
                                    "Morvane", "Version Info.",
                                    "Morvane 1.12\r\n   Support Scale : \r\n   - RO17", "OK"};
    return r;
}
