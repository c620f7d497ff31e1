// The older front end of the workbook import: a folder picked in a tree, a workbook among
// the folder's files, a sheet, and the header of the column each of nine fields takes. The
// choices are kept in [IMPORT] of the settings and offered again next time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>

#include "itemora/model/PluExcel.h"

class wxChoice;
class wxListBox;
class wxStaticText;
class CFolderTree;
class CPluListDlg;

enum : int {
    IDD_FILE_IMPORT = 17014,
    IDC_FOLDER_FILES = 17028,
    IDC_FOLDER_TREE = 17029,
    // The tree reports a double-clicked folder with this.
    UM_FOLDER_PICKED = 1029,
};

class CFileImportDlg : public wxDialog {
public:
    // owner reads the workbooks' sheets; programDir holds Config\Morvane.ini.
    CFileImportDlg(CPluListDlg* owner, const std::string& programDir);
    ~CFileImportDlg() override;

    // Lists the workbooks of a folder (what a double-click in the tree does).
    void ShowFolder(const std::string& folder);
    // A workbook of the list becomes the chosen one and its sheets are read.
    void SelectFile(int index);
    void SelectSheet(int sheet);
    void LoadSavedChoices();
    void SelectDefaults();

    const std::string& WorkbookPath() const { return m_workbookPath; }
    const std::string& SheetName() const { return m_sheet; }
    itemora::ColumnChoices Choices() const { return itemora::FolderChoices(m_sheet, m_chosen); }

private:
    std::string SettingsPath() const;
    void FillColumnLists(int sheet);
    void FitTreeToItems();
    void OnOk();
    void Close(int code);

    CPluListDlg* m_owner = nullptr;
    std::string m_programDir;
    std::string m_folder;
    // The files shown: name, full path.
    std::vector<std::pair<std::string, std::string>> m_files;
    std::string m_workbookPath;
    itemora::ExcelSheetInfo m_info;
    // Code page 949, as the workbook's cells read.
    std::vector<std::string> m_headers;
    std::string m_sheet;
    std::array<std::optional<std::string>, itemora::kFolderColumns> m_chosen;

    CFolderTree* m_tree = nullptr;
    wxListBox* m_fileList = nullptr;
    wxStaticText* m_fileName = nullptr;
    wxChoice* m_sheetList = nullptr;
    std::array<wxChoice*, itemora::kFolderColumns> m_lists{};
};
