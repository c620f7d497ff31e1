/*
 * A dialog that walks the user from a folder to a workbook, a sheet and the header for each of the
 * import's columns. A folder picked in the tree reaches ShowFolder, which lists only files
 * recognised as workbooks. SelectFile has the owner read the chosen workbook's sheets,
 * FillColumnLists loads a sheet's headers into every column list, and LoadSavedChoices then
 * restores the picks stored under [IMPORT] in the settings file. OnOk writes the picks back to the
 * same keys and keeps them for Choices, and the OK, cancel and escape paths go through Close,
 * which stops the tree's folder watching.
 */
#include "FileImportDlg.h"

#include <algorithm>
#include <functional>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "FolderTree.h"
#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "PluListDlg.h"
#include "platform/dialogkeys.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/textconv.h"
#include "platform/ui.h"
#include "platform/workbook.h"

using namespace itemora;

namespace {

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// By the order of the column table.
const char* const kColumnLabels[kFolderColumns] = {"품번",     "상품코드", "상품명 1", "상품명 2", "단가",
                                                   "유효기간", "부문코드", "용기",     "성분번호"};

}  // namespace

CFileImportDlg::CFileImportDlg(CPluListDlg* owner, const std::string& programDir)
    : wxDialog(owner, IDD_FILE_IMPORT, U("엑셀 파일 가져오기"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_owner(owner),
      m_programDir(programDir)
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(U(kDialogFontFace))));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panes = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    m_tree = new CFolderTree(this, IDC_FOLDER_TREE);
    m_tree->SetMinSize(ConvertDialogToPixels(wxSize(130, 110)));
    left->Add(m_tree, 1, wxEXPAND | wxBOTTOM, 6);
    m_fileList = new wxListBox(this, IDC_FOLDER_FILES, wxDefaultPosition, ConvertDialogToPixels(wxSize(130, 60)));
    left->Add(m_fileList, 0, wxEXPAND);
    panes->Add(left, 1, wxEXPAND | wxRIGHT, 10);

    auto* right = new wxFlexGridSizer(2, wxSize(8, 4));
    right->AddGrowableCol(1);
    right->Add(new wxStaticText(this, wxID_ANY, U("파일명")), 0, wxALIGN_CENTER_VERTICAL);
    m_fileName = new wxStaticText(this, IDC_MAP_FILE_NAME, wxEmptyString);
    right->Add(m_fileName, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, U("시트")), 0, wxALIGN_CENTER_VERTICAL);
    const wxSize listSize = ConvertDialogToPixels(wxSize(90, -1));
    m_sheetList = new wxChoice(this, IDC_MAP_SHEET, wxDefaultPosition, wxSize(listSize.x, -1));
    right->Add(m_sheetList, 1, wxEXPAND);
    for (int k = 0; k < kFolderColumns; ++k) {
        right->Add(new wxStaticText(this, wxID_ANY, U(kColumnLabels[k])), 0, wxALIGN_CENTER_VERTICAL);
        m_lists[k] = new wxChoice(this, kFolderColumnTable[k].listId, wxDefaultPosition, wxSize(listSize.x, -1));
        right->Add(m_lists[k], 1, wxEXPAND);
    }
    panes->Add(right, 0);
    top->Add(panes, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_MAP_DEFAULT, "Default Setting"), 0);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, U("확인"));
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, U("취소")), 0);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    ok->SetDefault();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectDefaults(); }, IDC_MAP_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    EnterActsAsOk(this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { SelectFile(m_fileList->GetSelection()); }, IDC_FOLDER_FILES);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectSheet(m_sheetList->GetSelection()); }, IDC_MAP_SHEET);
    // The tree sends the picked folder's path in the event string, converted here to UTF-8.
    Bind(EVT_FOLDER_NOTIFY, [this](wxCommandEvent& e) { ShowFolder(e.GetString().utf8_string()); }, UM_FOLDER_PICKED);
    // The folder shown changed under us: its list follows, keeping the chosen file's place.
    Bind(EVT_FOLDER_CHANGED, [this](wxCommandEvent& e) {
        // Changes to folders other than the one listed are ignored, as are any that arrive before
        // a folder has been shown.
        if (m_folder.empty() || e.GetString().utf8_string() != m_folder)
            return;
        const wxString chosen = m_fileList->GetStringSelection();
        // Restoring only reselects the entry; the workbook already read, its sheets and its column
        // lists are left as they were.
        ShowFolder(m_folder);
        if (!chosen.empty())
            m_fileList->SetStringSelection(chosen);
    });
    SetEscapeId(wxID_CANCEL);

    // Order matters: the tree is filled before it is told to notify and to select the program
    // folder, and it is measured only after that selection has opened the levels down to it.
    m_tree->Init();
    m_tree->SetNotify(true, UM_FOLDER_PICKED);
    m_tree->SelectPath(ResolvePath(m_programDir));
    FitTreeToItems();
}

// The tree opens deep in the folders, each level further right: it widens to show the names of
// the open folders whole, up to half the screen (a sideways scroll shows the rest).
void CFileImportDlg::FitTreeToItems()
{
    int need = 0;
    // A std::function lets the lambda call itself; only expanded items have their children
    // visited, since collapsed ones show none.
    const std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
        wxRect rect;
        if (m_tree->GetBoundingRect(item, rect, true))
            need = std::max(need, m_tree->CalcUnscrolledPosition(rect.GetBottomRight()).x);
        if (!m_tree->IsExpanded(item))
            return;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk();
             child = m_tree->GetNextChild(item, cookie))
            walk(child);
    };
    walk(m_tree->GetRootItem());
    // Room for the vertical scroll bar plus a small margin.
    need += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_tree) + 8;
    const int most = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this) / 2;
    const wxSize least = m_tree->GetMinSize();
    if (need > least.x) {
        // The width only grows and never drops below the present minimum: with need 900, a
        // 1280-pixel screen (most 640) and a minimum of 260, the tree gets 640.
        m_tree->SetMinSize(wxSize(std::min(need, std::max(most, least.x)), least.y));
        Fit();
    }
}

CFileImportDlg::~CFileImportDlg() { m_tree->StopWatching(); }

// The settings file that both LoadSavedChoices and OnOk use, under the program folder.
std::string CFileImportDlg::SettingsPath() const { return ResolvePath(m_programDir + "\\Config\\Morvane.ini"); }

void CFileImportDlg::ShowFolder(const std::string& folder)
{
    m_folder = folder;
    // The folder is remembered and watched even when it cannot be opened below, so the change
    // handler can refill it later.
    m_tree->WatchListed(folder);
    m_fileList->Clear();
    m_files.clear();
    // Silences wxWidgets' error log while the folder is probed and opened.
    wxLogNull quiet;
    wxDir dir;
    if (!wxDir::Exists(wxString::FromUTF8(folder)) || !dir.Open(wxString::FromUTF8(folder)))
        return;
    std::vector<std::string> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name.utf8_string());
    // Sorted by bytes, so the list order does not depend on the order in which the directory
    // returns its entries.
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    // Workbooks by their content: a name says nothing about what a file holds, and the
    // folder's .plu files are PLU records, which this import (it reads sheets) cannot read.
    for (const std::string& file : names) {
        const std::string path = prefix + file;
        if (!workbook::IsWorkbookFile(path))
            continue;
        m_fileList->Append(wxString::FromUTF8(file));
        // m_files stays parallel to the list box, index for index, which SelectFile relies on.
        m_files.emplace_back(file, path);
    }
}

void CFileImportDlg::SelectFile(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_files.size())
        return;
    // Everything from the previous workbook is cleared first, so a failed read leaves empty lists
    // rather than stale ones, while the new path and name stay shown.
    m_workbookPath = m_files[static_cast<std::size_t>(index)].second;
    m_fileName->SetLabel(wxString::FromUTF8(m_files[static_cast<std::size_t>(index)].first));
    m_info = ExcelSheetInfo();
    m_headers.clear();
    m_sheetList->Clear();
    for (wxChoice* list : m_lists)
        list->Clear();
    ExcelSheetInfo info;
    // A negative result from the owner means the read failed; this returns without a message of
    // its own.
    if (m_owner == nullptr || m_owner->ReadWorkbookSheets(m_workbookPath, info) < 0)
        return;
    if (info.names.empty()) {
        AfxMessageBox(ItemoraText(IDS_INVALID_PLU_FORMAT), MB_OK);
        return;
    }
    // This import offers the headers A1 to I1.
    for (auto& headers : info.headers)
        headers.resize(kFolderHeaderColumns);
    // After the resize above, each sheet's header row has exactly kFolderHeaderColumns entries,
    // with shorter rows padded by empty headers and longer ones cut.
    m_info = std::move(info);
    for (const std::string& sheet : m_info.names)
        m_sheetList->Append(wxString::FromUTF8(sheet));
    m_sheetList->SetSelection(0);
    // Saved choices are applied after the lists are filled, since they select among m_headers.
    FillColumnLists(0);
    LoadSavedChoices();
}

void CFileImportDlg::SelectSheet(int sheet)
{
    if (sheet < 0 || static_cast<std::size_t>(sheet) >= m_info.names.size())
        return;
    FillColumnLists(sheet);
    LoadSavedChoices();
}

void CFileImportDlg::FillColumnLists(int sheet)
{
    // No range check here: the callers pass only an index already checked against the sheet names.
    m_headers = m_info.headers[static_cast<std::size_t>(sheet)];
    wxArrayString entries;
    entries.push_back(U(ItemoraText(IDS_NONE).c_str()));
    for (const std::string& header : m_headers)
        entries.push_back(FromCp949(header));
    for (wxChoice* list : m_lists) {
        list->Set(entries);
        list->SetSelection(0);
    }
}

void CFileImportDlg::LoadSavedChoices()
{
    const std::string ini = SettingsPath();
    for (int k = 0; k < kFolderColumns; ++k) {
        const FolderColumn& column = kFolderColumnTable[k];
        char saved[256] = {};
        // A missing key reads as its own name, which finds the header of that name.
        GetPrivateProfileString("IMPORT", column.key, column.key, saved, sizeof saved, ini.c_str());
        // The offset of one skips the leading "NONE" entry.
        m_lists[k]->SetSelection(SavedHeader(m_headers, saved, column.field) + 1);
    }
}

void CFileImportDlg::SelectDefaults()
{
    // Each column's default is the header containing its default text, shifted by one past "NONE".
    for (int k = 0; k < kFolderColumns; ++k)
        m_lists[k]->SetSelection(HeaderContaining(m_headers, kFolderColumnTable[k].defaultText) + 1);
}

void CFileImportDlg::OnOk()
{
    const int sheet = m_sheetList->GetSelection();
    if (sheet < 0 || static_cast<std::size_t>(sheet) >= m_info.names.size()) {
        // Without a sheet, the dialog stays open after the message.
        AfxMessageBox(ItemoraText(IDS_NO_SHEET), MB_OK);
        return;
    }
    m_sheet = m_info.names[static_cast<std::size_t>(sheet)];
    const std::string ini = SettingsPath();
    for (int k = 0; k < kFolderColumns; ++k) {
        const int selection = m_lists[k]->GetSelection();
        std::string text = ItemoraText(IDS_NONE);
        m_chosen[static_cast<std::size_t>(k)].reset();
        // Unchosen columns save the "NONE" text and leave their choice empty; chosen ones save the
        // header's code page 949 bytes as read from the workbook.
        if (selection >= 1 && static_cast<std::size_t>(selection) <= m_headers.size()) {
            text = m_headers[static_cast<std::size_t>(selection - 1)];
            m_chosen[static_cast<std::size_t>(k)] = text;
        }
        WritePrivateProfileString("IMPORT", kFolderColumnTable[k].key, text.c_str(), ini.c_str());
    }
    Close(wxID_OK);
}

void CFileImportDlg::Close(int code)
{
    // Nothing is watched once the dialog is done, shown or not.
    m_tree->StopWatching();
    if (IsModal())
        EndModal(code);
    else
        Hide();
}
