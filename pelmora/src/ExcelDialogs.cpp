#include "ExcelDialogs.h"

#include <algorithm>
#include <string>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "Resources.h"
#include "Views.h"
#include "common/progress/WorkbookRead.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace pelmora {

namespace {

const int kPluListIds[kPluSlots] = {1091, 1094, 1095, 1096, 1097, 1093, 1098, 1099, 1100};
const char* const kPluLabels[kPluSlots] = {"PLU 번호",   "이름 1",    "이름 2", "단가",     "유효일",
                                           "아이템코드", "부문 코드", "용기",   "성분 번호"};
const int kIngredientListIds[kIngredientSlots] = {1035, 1036, 1038, 1039, 1040};
const char* const kIngredientLabels[kIngredientSlots] = {"번호", "성분 1", "성분 2", "성분 3", "성분 4"};

// The system's colours in their own byte order, blue first: 0x391400 is a dark blue.
const wxColour kDarkBack(0x00, 0x14, 0x39);
const wxColour kLightText(0xFA, 0xFA, 0xFA);

}  // namespace

void ExportExcel(Cplu_edit* grid)
{
    if (!grid->CommitOpenEdits())
        return;
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "xlsx";
    request.filter = "Excel (*.xlsx)|*.xlsx||";
    std::string path;
    // A name without an extension gets .xlsx, and the dialog asks before a file is replaced.
    if (!RunFileDialog(request, path))
        return;
    const ExchangeGrid which = grid->GetEditMode() == 0 ? ExchangeGrid::Plu : ExchangeGrid::Ingredient;
    wxBusyCursor wait;
    std::string error;
    if (!ExportGrid(path, which, grid->SlotTexts(which), error))
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

CExcelImportDlg::CExcelImportDlg(wxWindow* parent, Cplu_edit* grid, ExchangeGrid which, int id, const wxString& title,
                                 const wxFont& font, const int* listIds, const char* const* labels, int ignoreId)
    : wxDialog(parent, id, title), m_grid(grid), m_which(which)
{
    SetFont(font);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    m_file = new wxStaticText(this, IDC_IMPORT_FILE, "~", wxDefaultPosition, wxSize(260, -1),
                              wxST_ELLIPSIZE_START | wxST_NO_AUTORESIZE);
    fileRow->Add(m_file, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    fileRow->Add(new wxButton(this, IDC_IMPORT_BROWSE, FromUtf8("찾기")), 0);
    top->Add(fileRow, 0, wxEXPAND | wxALL, 10);

    const std::vector<std::string> choices = SlotChoices(which);
    wxArrayString items;
    for (const std::string& c : choices)
        items.Add(c);
    auto* slots = new wxFlexGridSizer(2, 6, 12);
    slots->AddGrowableCol(1);
    for (std::size_t k = 0; k < SlotCount(which); ++k) {
        slots->Add(new wxStaticText(this, wxID_ANY, FromUtf8(labels[k])), 0, wxALIGN_CENTER_VERTICAL);
        auto* list = new wxChoice(this, listIds[k], wxDefaultPosition, wxDefaultSize, items);
        list->SetStringSelection(DefaultSlotChoice(which, k));
        slots->Add(list, 0, wxEXPAND);
        m_lists.push_back(list);
    }
    top->Add(slots, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    // Never shown: no row is skipped but the column names.
    m_ignoreFirst = new wxCheckBox(this, ignoreId, "Ignore First Line");
    m_ignoreFirst->Hide();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_ignoreFirst, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_IMPORT_RUN, FromUtf8("가져오기")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, IDC_IMPORT_CLOSE, FromUtf8("종료")), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); }, IDC_IMPORT_BROWSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunImport(); }, IDC_IMPORT_RUN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, IDC_IMPORT_CLOSE);
    SetEscapeId(IDC_IMPORT_CLOSE);
}

void CExcelImportDlg::SetColours(const wxColour& back, const wxColour& text)
{
    SetBackgroundColour(back);
    for (wxWindow* child : GetChildren()) {
        if (std::find(m_lists.begin(), m_lists.end(), child) != m_lists.end())
            continue;
        child->SetBackgroundColour(back);
        child->SetForegroundColour(text);
    }
}

void CExcelImportDlg::SetPath(const std::string& path)
{
    m_path = path;
    m_file->SetLabel(wxString::FromUTF8(path));
}

ImportRequest CExcelImportDlg::Request() const
{
    ImportRequest request;
    request.grid = m_which;
    request.ignoreFirstLine = m_ignoreFirst->GetValue();
    for (wxChoice* list : m_lists)
        request.columns.push_back(SlotColumn(m_which, list->GetStringSelection().utf8_string()));
    return request;
}

void CExcelImportDlg::Browse()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "xlsx";
    // The name is the first entry's pattern, which the list opens filtered by: both kinds of
    // workbook show, the older .xls files a shop keeps among them.
    request.fileName = "*.xlsx;*.xls";
    request.filter = "Excel (*.xlsx;*.xls)|*.xlsx;*.xls|Excel (*.xlsx)|*.xlsx|Excel (*.xls)|*.xls||";
    std::string path;
    if (RunFileDialog(request, path))
        SetPath(path);
}

bool CExcelImportDlg::MayReplaceRows()
{
    if (m_which == ExchangeGrid::Plu)
        return m_grid->MayReplacePluRows();
    // No file keeps the ingredient texts: the user decides whether they go.
    return !m_grid->IngredientsHoldText() ||
           AfxMessageBox(PelmoraText(IDS_ASK_REPLACE_INGREDIENTS), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void CExcelImportDlg::RunImport()
{
    ImportResult result;
    const ImportRequest request = Request();
    // Read off the window's thread; a read the user stopped leaves the grid and this dialog as
    // they are.
    if (!workbookread::Run(this, [&] { result = ImportWorkbook(m_path, request); }))
        return;
    if (!result.opened) {
        // Nothing was read: the grid stays as it was.
        AfxMessageBox(result.error.empty() ? PelmoraText(IDS_NO_WORKBOOK) : result.error,
                      MB_OK | MB_ICONEXCLAMATION);
    } else if (result.oversizeContainerRow != 0) {
        // As typing it is: the scale keeps the code in one byte. The grid stays as it was, and
        // the dialog with the user's choices, to import again once the sheet is put right.
        const wxString where = wxString::Format(FromUtf8(PelmoraText(IDS_IMPORT_REFUSED_AT)),
                                                result.oversizeContainerRow, FromCp949(result.oversizeContainerPlu));
        AfxMessageBox(PelmoraText(IDS_CONTAINER_RANGE) + "\n" + where.utf8_string(), MB_OK | MB_ICONEXCLAMATION);
        return;
    } else {
        if (!MayReplaceRows())
            return;  // the rows stay, and the dialog with the user's choices
        if (m_which == ExchangeGrid::Plu)
            m_grid->ReplacePluRows(result.rows);
        else
            m_grid->ReplaceIngredientRows(result.rows);
        for (const std::string& message : result.messages)
            AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        if (result.cutTexts > 0) {
            std::string text = PelmoraText(IDS_IMPORT_CUT);
            if (const std::size_t at = text.find("%d"); at != std::string::npos)
                text.replace(at, 2, std::to_string(result.cutTexts));
            AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
    }
    Finish(wxID_OK);
}

void CExcelImportDlg::Finish(int result)
{
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}

CPluImportDlg::CPluImportDlg(wxWindow* parent, Cplu_edit* grid)
    : CExcelImportDlg(parent, grid, ExchangeGrid::Plu, IDD_PLU_IMPORT, FromUtf8("가져오기"),
                      wxFont(wxFontInfo(9).FaceName("Arial")), kPluListIds, kPluLabels, IDC_PLU_IGNORE_FIRST)
{
}

CIngredientImportDlg::CIngredientImportDlg(wxWindow* parent, Cplu_edit* grid)
    : CExcelImportDlg(parent, grid, ExchangeGrid::Ingredient, IDD_INGREDIENT_IMPORT, FromUtf8("성분 가져 오기"),
                      wxFont(wxFontInfo(9).FaceName("Arial Narrow")), kIngredientListIds, kIngredientLabels,
                      IDC_INGREDIENT_IGNORE_FIRST)
{
    SetColours(kDarkBack, kLightText);
}

}  // namespace pelmora
