/*
 * A dialog that lets the user pick a workbook sheet and, for each PLU field, the header of the
 * column that field is read from. The constructor builds one choice list per field and hides those
 * the field table does not mark as visible. FillFieldLists loads a sheet's headers into every list
 * behind a leading "NONE" entry, SelectDefaults picks each field's header by its name, and Choices
 * reads the selections back as header strings. The sheet data is held by reference, so the
 * ExcelSheetInfo passed in must outlive the dialog.
 */
#include "ExcelMapDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "platform/dialogkeys.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace itemora;

namespace {

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

struct FieldList {
    int id;
    const char* label;
};
// By field number; the hidden fields' lists are hidden and keep their English labels.
constexpr FieldList kFieldLists[kPluFieldCount] = {
    {1092, "품번"},        {1093, "PLU Type"},     {1094, "상품코드"},   {1095, "상품명 1"},
    {1096, "상품명 2"},    {1097, "Unit Weight"},  {1098, "단가"},       {1099, "SpecialPrice"},
    {1100, "PCS"},         {1106, "단위문자"},     {1107, "Fixed"},      {1108, "원산지코드"},
    {17037, "부문코드"},   {17038, "Tare"},        {1109, "PercentTare"}, {17039, "성분번호"},
    {17040, "pDate"},      {1110, "pTime"},        {1111, "CheckSellby"}, {1112, "유효기간"},
    {1113, "유효시간"},    {1114, "CheckCookby"},  {1115, "cDate"},      {1116, "Prefix"},
    {1117, "LabelNo"},     {1118, "BarNo1"},       {1119, "BarNo2"},     {1101, "상품명 3"},
};

}  // namespace

CExcelMapDlg::CExcelMapDlg(wxWindow* parent, const std::string& fileName, const FieldTable& fields, int fieldCount,
                           const ExcelSheetInfo& info)
    : wxDialog(parent, IDD_EXCEL_MAP, U("엑셀 정보")),
      m_fields(fields),
      m_fieldCount(std::min(fieldCount, kPluFieldCount)),
      m_info(info)
{
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(U(kDialogFontFace))));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* file = new wxFlexGridSizer(2, wxSize(8, 6));
    file->AddGrowableCol(1);
    file->Add(new wxStaticText(this, wxID_ANY, U("파일명")), 0, wxALIGN_CENTER_VERTICAL);
    file->Add(new wxStaticText(this, IDC_MAP_FILE_NAME, wxString::FromUTF8(fileName)), 1, wxEXPAND);
    file->Add(new wxStaticText(this, wxID_ANY, U("시트번호")), 0, wxALIGN_CENTER_VERTICAL);
    m_sheetList = new wxChoice(this, IDC_MAP_SHEET);
    for (const std::string& name : m_info.names)
        m_sheetList->Append(wxString::FromUTF8(name));
    file->Add(m_sheetList, 1, wxEXPAND);
    top->Add(file, 0, wxEXPAND | wxALL, 10);

    auto* grid = new wxFlexGridSizer(4, wxSize(8, 4));
    const wxSize listSize = ConvertDialogToPixels(wxSize(80, -1));
    // Every field gets a list, hidden ones included, so all entries of m_lists are valid for the
    // loops in FillFieldLists, SelectDefaults and Choices; hidden lists are disabled and left out
    // of the grid.
    for (int f = 0; f < kPluFieldCount; ++f) {
        auto* label = new wxStaticText(this, wxID_ANY, U(kFieldLists[f].label));
        m_lists[f] = new wxChoice(this, kFieldLists[f].id, wxDefaultPosition, wxSize(listSize.x, -1));
        const bool visible = f < m_fieldCount && m_fields[f].visible == 1;
        m_lists[f]->Enable(visible);
        if (!visible) {
            label->Hide();
            m_lists[f]->Hide();
            continue;
        }
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(m_lists[f], 0);
    }
    top->Add(grid, 0, wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* defaults = new wxButton(this, IDC_MAP_DEFAULT, "Default Setting");
    buttons->Add(defaults, 0);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, IDOK, U("확인"));
    auto* cancel = new wxButton(this, IDCANCEL, U("취소"));
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(cancel, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    // As large as its controls in the dialog's font: the template's size, made for all the
    // fields, would leave an empty band below the few that are shown.
    SetSizerAndFit(top);
    ok->SetDefault();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectDefaults(); }, IDC_MAP_DEFAULT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_OK); }, IDOK);
    EnterActsAsOk(this, IDOK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(wxID_CANCEL); }, IDCANCEL);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectSheet(m_sheetList->GetSelection()); }, IDC_MAP_SHEET);
    // Escape is routed to the cancel button, so it too ends the dialog through EndWith.
    SetEscapeId(IDCANCEL);

    // Filling must come before SelectDefaults, which searches m_headers; with no sheets the lists
    // stay empty and Choices returns no sheet name and no headers.
    if (!m_info.names.empty()) {
        m_sheetList->SetSelection(0);
        FillFieldLists(0);
        SelectDefaults();
    }
}

void CExcelMapDlg::FillFieldLists(int sheet)
{
    m_headers.clear();
    // An index outside the sheets, such as wxNOT_FOUND, leaves m_headers empty, so each list
    // offers only "NONE".
    if (sheet >= 0 && static_cast<std::size_t>(sheet) < m_info.headers.size())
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

void CExcelMapDlg::SelectSheet(int sheet)
{
    FillFieldLists(sheet);
}

void CExcelMapDlg::SelectDefaults()
{
    for (int f = 0; f < kPluFieldCount; ++f) {
        // Field names are converted to code page 949 to match the raw header bytes; fields beyond
        // m_fieldCount get an empty name and so select "NONE".
        const std::string name = f < m_fieldCount ? ToCp949(U(m_fields[f].name)) : std::string();
        const int found = name.empty() ? -1 : DefaultHeader(m_headers, name);
        // The offset of one skips "NONE": a header found at index 2 selects entry 3, and -1 (not
        // found) selects entry 0.
        m_lists[f]->SetSelection(found + 1);
    }
}

ColumnChoices CExcelMapDlg::Choices() const
{
    ColumnChoices choices;
    const int sheet = m_sheetList->GetSelection();
    if (sheet >= 0 && static_cast<std::size_t>(sheet) < m_info.names.size())
        choices.sheet = m_info.names[static_cast<std::size_t>(sheet)];
    for (int f = 0; f < kPluFieldCount; ++f) {
        // Entry 0 is "NONE"; the others are the headers in column order, as the sheet has them.
        const int selection = m_lists[f]->GetSelection();
        // A selection that is not a header, such as wxNOT_FOUND or "NONE", leaves that field's
        // header unset.
        if (selection >= 1 && static_cast<std::size_t>(selection) <= m_headers.size())
            choices.headers[f] = m_headers[static_cast<std::size_t>(selection - 1)];
    }
    return choices;
}

void CExcelMapDlg::EndWith(int code)
{
    // A modeless dialog is only hidden, not destroyed, so its choices can still be read
    // afterwards.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}
