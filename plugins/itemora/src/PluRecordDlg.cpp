/*
 * Shows one PLU record as a grid of labelled edits, one per kEditDefs entry, filled from the
 * record's bytes: text fields are decoded from code page 949, numeric ones go through
 * GetRecordNumber. OK runs Exchange, which reads every edit in table order and stops at the first
 * bad one. Only when all pass does OnOk check the PLU number against the others, write the values
 * into a copy of the record, keep that copy and end the dialog. Enter and Esc are caught
 * dialog-wide by the char hook and routed through HandleKey.
 */
#include "PluRecordDlg.h"

#include <algorithm>
#include <cstring>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ItemoraIds.h"
#include "ItemoraStrings.h"
#include "platform/textconv.h"
#include "platform/ui.h"

using namespace itemora;

namespace {

// The byte limit Exchange applies to every text edit, whatever the field's own size; OnOk then
// cuts each name to its field size minus one.
constexpr int kNameBytes = 30;

// field indexes both m_fields and the record layout (through PluFieldOffset and PluFieldSize); id
// names the edit control.
struct EditDef {
    int id;
    int field;
};
// In the order of the dialog's data exchange.
constexpr EditDef kEditDefs[] = {
    {IDC_EDIT_PLU_NO, FIELD_PLU_NO},     {IDC_EDIT_NAME1, FIELD_NAME1},
    {IDC_EDIT_NAME2, FIELD_NAME2},       {IDC_EDIT_NAME3, FIELD_NAME3},
    {IDC_EDIT_PRICE, FIELD_PRICE},       {IDC_EDIT_SELL_BY_DAYS, FIELD_SELL_BY_DAYS},
    {IDC_EDIT_ITEM_CODE, FIELD_ITEM_CODE}, {IDC_EDIT_DEPARTMENT, FIELD_DEPARTMENT},
    {IDC_EDIT_ORIGIN, FIELD_ORIGIN},     {IDC_EDIT_UNIT_SYMBOL, FIELD_UNIT_SYMBOL},
    {IDC_EDIT_INGREDIENT, FIELD_INGREDIENT}, {IDC_EDIT_SELL_BY_TIME, FIELD_SELL_BY_TIME},
};

// b defaults to 0 for patterns that use one number. Output longer than 127 characters is cut by
// snprintf.
std::string Format(const char* pattern, int a, int b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Blanks around a sign and digits, as the framework's integer exchange reads them.
bool ParseInteger(const std::string& text, long long& value)
{
    // Examples: " -42 " gives -42; "+" or "" fail with no digits; "12a" fails on the trailing
    // non-blank.
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < text.size() && blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stops before v can pass about 10^13, so v * 10 never overflows long long.
        if (v > 1000000000000LL)
            return false;  // far outside every field's range
        v = v * 10 + (text[i] - '0');
    }
    if (i == digitsStart)
        return false;
    while (i < text.size() && blank(text[i]))
        ++i;
    if (i != text.size())
        return false;
    value = negative ? -v : v;
    return true;
}

// The text a window shows: an edit's contents, a button's caption.
wxString WindowText(wxWindow* window)
{
    // An edit gives its contents; any other window gives its label, which for a button is its
    // caption.
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text->GetValue();
    return window->GetLabel();
}

}  // namespace

// Joins up to four bytes, low byte first. A 4-byte field is sign-extended through int32: bytes FF
// FF FF FF read as -1. Smaller fields stay unsigned: a 2-byte FF FF reads as 65535.
long long GetRecordNumber(const PluRecord& record, int field)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record) + PluFieldOffset(field);
    const std::size_t size = PluFieldSize(field);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return size == 4 ? static_cast<long long>(static_cast<std::int32_t>(bits)) : static_cast<long long>(bits);
}

// Keeps the low 32 bits and writes the field's low bytes, low first: 300 written to a 1-byte field
// stores 44.
void SetRecordNumber(PluRecord& record, int field, long long value)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record) + PluFieldOffset(field);
    const std::size_t size = PluFieldSize(field);
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < size && i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

CPluRecordDlg::CPluRecordDlg(wxWindow* parent, const PluRecord& record, const FieldTable& fields,
                             std::vector<int> pluNumbers)
    : wxDialog(parent, IDD_PLU_RECORD, "PLU Edit", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_record(record), m_fields(fields), m_pluNumbers(std::move(pluNumbers))
{
    // Set before the controls are made, so that every one of them takes it.
    SetFont(wxFont(wxFontInfo(kDialogFontPoints).FaceName(wxString::FromUTF8(kDialogFontFace))));
    // Column 0 holds the labels and column 1 the edits; only the edits widen with the dialog.
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    grid->AddGrowableCol(1);
    for (const EditDef& def : kEditDefs) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(m_fields[def.field].name)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(AddEdit(this, def.id, def.field), 1, wxEXPAND);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_EDIT_OK, wxString::FromUTF8("확인")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_EDIT_CANCEL, wxString::FromUTF8("취소")));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Zero is neither wxID_OK nor wxID_CANCEL, so a dialog closed another way reports neither.
    SetReturnCode(0);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, IDC_EDIT_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, IDC_EDIT_CANCEL);
    // The char hook sees keys before the focused control does, so Enter and Esc work from any
    // edit.
    Bind(wxEVT_CHAR_HOOK, &CPluRecordDlg::OnCharHook, this);
}

wxTextCtrl* CPluRecordDlg::AddEdit(wxWindow* parent, int id, int field)
{
    const PluFieldDef& def = m_fields[field];
    long style = 0;
    // The PLU number is shown but not edited here; OnOk still reads it back and checks it.
    if (field == FIELD_PLU_NO)
        style = wxTE_READONLY | wxTE_RIGHT;
    auto* ctrl = new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(180, -1), style);
    if (def.type == FIELD_TEXT) {
        const std::size_t size = PluFieldSize(field);
        const char* bytes = reinterpret_cast<const char*>(&m_record) + PluFieldOffset(field);
        // strnlen is bounded by the field size, because a field filled to its end has no
        // terminating zero.
        ctrl->ChangeValue(FromCp949(std::string(bytes, strnlen(bytes, size))));
    } else {
        ctrl->ChangeValue(wxString::Format("%lld", GetRecordNumber(m_record, field)));
    }
    // A disabled edit is still read and checked by Exchange.
    ctrl->Enable(def.visible == 1);
    // m_edits keeps the order of kEditDefs, and Exchange checks the edits in that order.
    m_edits.push_back(Edit{id, field, ctrl});
    return ctrl;
}

bool CPluRecordDlg::Exchange(std::array<long long, kPluFieldCount>& numbers,
                             std::array<std::string, kPluFieldCount>& names)
{
    for (const Edit& edit : m_edits) {
        const PluFieldDef& def = m_fields[edit.field];
        const wxString value = edit.ctrl->GetValue();
        std::string problem;
        if (def.type == FIELD_TEXT) {
            // The limit is the field's: bytes of code page 949.
            std::string bytes;
            // Text that cannot be converted to code page 949 is refused rather than stored as
            // nothing.
            if (!TryToCp949(value, bytes))
                problem = ItemoraText(IDS_NOT_STORABLE);  // else it would be stored empty
            else if (bytes.size() > static_cast<std::size_t>(kNameBytes))
                problem = Format(ItemoraText(IDS_NO_MORE_THAN).c_str(), kNameBytes);
            else
                names[static_cast<std::size_t>(edit.field)] = bytes;
        } else {
            long long number = 0;
            if (!ParseInteger(value.utf8_string(), number))
                problem = ItemoraText(IDS_ENTER_INTEGER);
            else if (number < def.minimum || number > def.maximum)
                problem = Format(ItemoraText(IDS_INTEGER_BETWEEN).c_str(), def.minimum, def.maximum);
            else
                numbers[static_cast<std::size_t>(edit.field)] = number;
        }
        // Only the first failing edit is reported; numbers and names hold just the fields read
        // before it.
        if (!problem.empty()) {
            AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
            edit.ctrl->SetFocus();
            edit.ctrl->SelectAll();
            return false;
        }
    }
    return true;
}

void CPluRecordDlg::OnOk()
{
    std::array<long long, kPluFieldCount> numbers{};
    std::array<std::string, kPluFieldCount> names;
    if (!Exchange(numbers, names))
        return;
    const long long pluNo = numbers[FIELD_PLU_NO];
    // The list includes this row's own number, so the duplicate check runs only when the number
    // changed.
    if (pluNo != m_record.pluNo &&
        std::find(m_pluNumbers.begin(), m_pluNumbers.end(), pluNo) != m_pluNumbers.end()) {
        AfxMessageBox(ItemoraText(IDS_CHECK_PLU_NO), MB_OK);
        return;
    }
    // Changes go to a copy; m_record is replaced only after every field is written.
    PluRecord record = m_record;
    SetRecordNumber(record, FIELD_PLU_NO, pluNo);
    SetRecordNumber(record, FIELD_ITEM_CODE, numbers[FIELD_ITEM_CODE]);
    for (int field : {FIELD_NAME1, FIELD_NAME2, FIELD_NAME3}) {
        char* dst = reinterpret_cast<char*>(&record) + PluFieldOffset(field);
        std::memset(dst, 0, PluFieldSize(field));
        const std::string& name = names[static_cast<std::size_t>(field)];
        // The memset plus the size-minus-one copy leave at least one zero byte at the field's end.
        std::memcpy(dst, name.data(), std::min(name.size(), PluFieldSize(field) - 1));
    }
    for (int field : {FIELD_PRICE, FIELD_UNIT_SYMBOL, FIELD_ORIGIN, FIELD_DEPARTMENT, FIELD_INGREDIENT,
                      FIELD_SELL_BY_DAYS, FIELD_SELL_BY_TIME})
        SetRecordNumber(record, field, numbers[static_cast<std::size_t>(field)]);
    m_record = record;
    EndWith(wxID_OK);
}

void CPluRecordDlg::OnCancel() { EndWith(wxID_CANCEL); }

void CPluRecordDlg::EndWith(int code)
{
    SetReturnCode(code);
    // EndModal is called only when the dialog is modal; the return code is set either way.
    if (IsModal())
        EndModal(code);
}

bool CPluRecordDlg::HandleKey(int keyCode, wxWindow* focus)
{
    if (keyCode == WXK_ESCAPE) {
        OnCancel();
        return true;
    }
    // Returning false lets OnCharHook skip the event, so every other key reaches the control.
    if (keyCode != WXK_RETURN && keyCode != WXK_NUMPAD_ENTER)
        return false;
    // When the focused window's text is not "OK", Enter moves the focus on instead of confirming.
    if (focus != nullptr && WindowText(focus) == "OK") {
        OnOk();
        return true;
    }
    if (focus != nullptr)
        focus->Navigate(wxNavigationKeyEvent::IsForward);
    return true;
}

void CPluRecordDlg::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    // When the event comes from the dialog itself, the control that has the focus is used instead.
    if (focus == nullptr || focus == this)
        focus = FindFocus();
    if (!HandleKey(event.GetKeyCode(), focus))
        event.Skip();
}
