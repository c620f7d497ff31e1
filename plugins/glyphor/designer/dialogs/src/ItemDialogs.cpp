/*
 * Four dialogs edit a label item's properties on two notebook pages. Page 0 holds hand-placed
 * edits and combos for position, size and kind-specific settings, and page 1 holds an editable
 * list of every row in the item's property table. CItemDlgBase builds the notebook, list and OK
 * handling, while the barcode, text, line and box dialogs supply FillLists, FillPage0, SavePage0
 * and SetListOptions, plus RowText and StoreRow overrides where a row needs them. ShowModal runs
 * OnInitDialog, which needs m_item and its table, fills the combos and both pages, then shows page
 * 0. Switching tabs saves the page being left into m_item and refills the page entered, and OK
 * saves the visible page.
 */
#include "glyphor/dialogs/ItemDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/ColumnFit.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "platform/dialogkeys.h"
#include "platform/textconv.h"
#include "platform/ui.h"

namespace {

// Page 0 is laid out on a fixed grid of rows 30 pixels tall and two columns 190 wide; AddEdit,
// AddCombo and the page's minimum size all derive from these.
constexpr int kRowHeight = 30;
constexpr int kColumnWidth = 190;

// Converts the text GlyphorText returns for a resource id from UTF-8 for display.
wxString Ui(unsigned id) { return FromUtf8(GlyphorText(id)); }

wxString Number(long value) { return wxString::Format("%ld", value); }

// The number after the first ":" of a data-field choice; -1 without one.
int ChoiceField(const std::string& choice)
{
    const std::size_t colon = choice.find(':');
    if (colon == std::string::npos)
        return -1;
    // For "abc:12" atoi reads from the character after the colon and gives 12; text there with no
    // leading digits gives 0.
    return std::atoi(choice.c_str() + colon + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared by the four dialogs

CItemDlgBase::CItemDlgBase(wxWindow* parent, const wxString& title, wxSize listSize)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE), m_listSize(listSize)
{
    // Page 0 gets its controls later from the derived constructor; page 1 holds only a caption and
    // the property list, at fixed offsets the size handler keeps.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_tabs = new wxNotebook(this, wxID_ANY);
    m_page0 = new wxPanel(m_tabs);
    m_page1 = new wxPanel(m_tabs);
    // Tab captions stay empty here; OnInitDialog sets them.
    m_tabs->AddPage(m_page0, wxString());
    m_tabs->AddPage(m_page1, wxString());
    m_frame = new wxStaticText(m_page1, IDC_PROPERTY_FRAME, wxString(), wxPoint(5, 5), wxSize(100, 20));
    m_list = new CSortListCtrl(m_page1, IDC_PROPERTY_LIST, wxPoint(5, 25), listSize);
    // Minimum sizes let the fitted dialog show the grid, 2*190+20 = 400 by 6*30+20 = 200 for page
    // 0, and the list plus its 5 and 25 pixel offsets and margins for page 1.
    m_page0->SetMinSize(wxSize(2 * kColumnWidth + 20, 6 * kRowHeight + 20));
    m_page1->SetMinSize(wxSize(listSize.x + 10, listSize.y + 30));
    sizer->Add(m_tabs, 1, wxEXPAND | wxALL, 6);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    // Derived constructors add controls after this fit, so each calls GetSizer()->SetSizeHints
    // again to grow the dialog to the new minimum.
    SetSizerAndFit(sizer);
    // The list takes the whole page: the rows show where the page has room for them.
    m_page1->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const wxSize page = m_page1->GetClientSize();
        // The list starts at (5, 25) below the caption and leaves 5 pixels right and bottom; both
        // sizes are held at 1 or more so a tiny page never gives a zero or negative size.
        m_list->SetSize(5, 25, std::max(page.x - 10, 1), std::max(page.y - 30, 1));
        FitValueColumn();
    });

    // m_started is false until OnInitDialog has filled both pages, so page-change events before
    // then neither save nor fill a page.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        if (event.GetEventObject() == m_tabs && m_started)
            SelectPage(event.GetSelection());
    });
    // OK goes through OnOk so the visible page is saved into the item before the dialog closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    EnterActsAsOk(this);
}

// Position and size texts a new item's page 0 starts from; the FillPage0 methods read them only
// when m_newItem is set.
void CItemDlgBase::SetPageTexts(const wxString& posX, const wxString& posY, const wxString& width,
                                const wxString& height)
{
    m_posXText = posX;
    m_posYText = posY;
    m_widthText = width;
    m_heightText = height;
}

// Places a caption and an edit in a grid cell: row 2, column 1 gives x = 200, y = 70 and an edit
// 105 wide at x = 275; column -1 gives x = 10 and an edit 2*190-85 = 295 wide.
wxTextCtrl* CItemDlgBase::AddEdit(int id, const wxString& caption, int row, int column, long style)
{
    // A column below 0 spans the whole row (texts and barcode data).
    const int x = 10 + std::max(column, 0) * kColumnWidth;
    const int y = 10 + row * kRowHeight;
    const int width = column < 0 ? 2 * kColumnWidth - 85 : kColumnWidth - 85;
    new wxStaticText(m_page0, wxID_ANY, caption, wxPoint(x, y + 4), wxSize(70, -1));
    return new wxTextCtrl(m_page0, id, wxString(), wxPoint(x + 75, y), wxSize(width, -1), style);
}

// Same grid as AddEdit without the spanning case; the choice starts empty and is filled by
// FillLists or FillNumbers.
wxChoice* CItemDlgBase::AddCombo(int id, const wxString& caption, int row, int column)
{
    const int x = 10 + column * kColumnWidth;
    const int y = 10 + row * kRowHeight;
    new wxStaticText(m_page0, wxID_ANY, caption, wxPoint(x, y + 4), wxSize(70, -1));
    return new wxChoice(m_page0, id, wxPoint(x + 75, y), wxSize(kColumnWidth - 85, -1));
}

// Entry index i shows first + i; with 1 to 4, index 1 shows "2".
void CItemDlgBase::FillNumbers(wxChoice* combo, int first, int last)
{
    combo->Clear();
    for (int n = first; n <= last; ++n)
        combo->Append(Number(n));
}

// Selects index when it names an entry, else fallback, else nothing; a stored BarWidth of 0 gives
// index -1 and falls back to 1.
void CItemDlgBase::SelectOr(wxChoice* combo, int index, int fallback)
{
    const int count = static_cast<int>(combo->GetCount());
    if (index >= 0 && index < count)
        combo->SetSelection(index);
    else if (fallback >= 0 && fallback < count)
        combo->SetSelection(fallback);
    else
        combo->SetSelection(wxNOT_FOUND);
}

// Text with no leading digits gives 0, as does a null edit.
int CItemDlgBase::TextNumber(const wxTextCtrl* edit)
{
    return edit != nullptr ? std::atoi(ToCp949(edit->GetValue()).c_str()) : 0;
}

std::string CItemDlgBase::Cp949(const wxTextCtrl* edit)
{
    return edit != nullptr ? ToCp949(edit->GetValue()) : std::string();
}

// Returning false makes ShowModal cancel without showing. Combos are filled before the pages
// because FillPage0 selects entries in them.
bool CItemDlgBase::OnInitDialog()
{
    if (m_item == nullptr || m_item->Table() == nullptr)
        return false;
    m_tabs->SetPageText(0, Ui(IDS_TAB_GENERAL));
    m_tabs->SetPageText(1, Ui(IDS_TAB_PROPERTIES));
    FillLists();
    m_list->SetHeaderClickable(false);
    FillPage0();
    FillPage1();
    m_page = 0;
    // ChangeSelection switches tabs without a page-change event, and m_started is set only
    // afterwards, so this first switch saves nothing.
    m_tabs->ChangeSelection(0);
    m_started = true;
    return true;
}

int CItemDlgBase::ShowModal()
{
    if (!OnInitDialog())
        return wxID_CANCEL;
    return wxDialog::ShowModal();
}

// Leaving a page saves its controls into m_item before the other page is refilled from it, so
// edits on one tab show on the other; choosing the current page only brings the tab control into
// step.
void CItemDlgBase::SelectPage(int page)
{
    if (page != 0 && page != 1)
        return;
    if (page != m_page) {
        if (page == 0) {
            SavePage1();
            FillPage0();
        } else {
            SavePage0();
            FillPage1();
        }
        m_page = page;
    }
    // Keeps the visible tab in step when SelectPage is called directly.
    if (m_tabs->GetSelection() != page)
        m_tabs->ChangeSelection(static_cast<size_t>(page));
}

// The hidden page was saved when it was left and its values reloaded into this page, so saving the
// visible page alone brings every edit into m_item.
void CItemDlgBase::OnOk()
{
    if (m_page == 0)
        SavePage0();
    else
        SavePage1();
    // When the dialog is not running modally the code is only recorded and the window stays open.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// Formats a table row for the value column by its type; any type but byte, int and float is shown
// as a CP949 string.
wxString CItemDlgBase::RowText(const ItemProperty& row) const
{
    switch (row.type) {
    case PROP_BYTE:
        return Number(row.byteValue);
    case PROP_INT:
        return Number(row.intValue);
    case PROP_FLOAT:
        return wxString::Format("%f", row.floatValue);
    default:
        return FromCp949(row.stringValue);
    }
}

// Parses the edited text by the row's type and writes it only when it lies within the row's
// minimum and maximum; text with no number parses as 0 and is kept only if 0 is in range.
void CItemDlgBase::StoreRow(ItemProperty& row, const wxString& text)
{
    const std::string bytes = ToCp949(text);
    switch (row.type) {
    case PROP_BYTE:
    case PROP_INT: {
        // A number outside the row's range is dropped without a word; the row keeps its value.
        const long long n = std::atoll(bytes.c_str());
        if (n < row.minimum || n > row.maximum)
            return;
        if (row.type == PROP_BYTE)
            row.byteValue = static_cast<std::uint8_t>(n);
        else
            row.intValue = static_cast<std::int32_t>(n);
        return;
    }
    case PROP_FLOAT: {
        // A float out of range is dropped the same way as an integer.
        const double v = std::strtod(bytes.c_str(), nullptr);
        if (v >= row.minimum && v <= row.maximum)
            row.floatValue = v;
        return;
    }
    default:
        // The same length check as the first page: a text too long is refused whole.
        if (row.name == "Text" && bytes.size() > static_cast<std::size_t>(CLabelItem::kTextBytes)) {
            AfxMessageBox(Cp949LimitMessage(CLabelItem::kTextBytes), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // String rows go through the item's setter by name rather than into the row directly.
        m_item->SetPropertyString(row.name, bytes);
        return;
    }
}

void CItemDlgBase::FillPage1()
{
    // Clears every row and column and rebuilds them in table order, so list row r stands for
    // table->rows[r], which SavePage1 relies on.
    m_list->DeleteRows(LRS_ALL);
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(0);
    // The widths 260 and 60 are replaced by FitValueColumn below.
    m_list->InsertColumn(0, Ui(IDS_COLUMN_PROPERTY), wxLIST_FORMAT_LEFT, 260);
    m_list->InsertColumn(1, Ui(IDS_COLUMN_VALUE), wxLIST_FORMAT_LEFT, 60);
    const PropertyTable* table = m_item->Table();
    long index = 0;
    for (const ItemProperty& row : table->rows) {
        const long r = m_list->InsertRow(index++, FromUtf8(row.name));
        m_list->SetCellText(r, 1, RowText(row));
    }
    FitValueColumn();
    SetListOptions();
    m_list->SetEditMode(true);
    m_list->SetListExStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
}

// The captions take what the longest needs; the values the rest of the list, and more when a
// value needs more.
void CItemDlgBase::FitValueColumn()
{
    // Does nothing until FillPage1 has made both columns, as when the page is resized during
    // construction.
    if (m_list->GetColumnCount() < 2)
        return;
    std::vector<wxString> captions;
    std::vector<wxString> values;
    for (long r = 0; r < m_list->GetItemCount(); ++r) {
        captions.push_back(m_list->GetItemText(r, 0));
        values.push_back(m_list->GetItemText(r, 1));
    }
    const int first = colfit::FitColumn(m_list, 0, captions);
    // With a 345-pixel list, a 120-pixel caption column and a 17-pixel scroll bar, 208 pixels are
    // passed on for the value column.
    const int rest = m_list->GetClientSize().x - first - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    colfit::FitColumn(m_list, 1, values, false, rest);
}

void CItemDlgBase::SavePage1()
{
    // Ends a cell edit in progress before the cells are read.
    m_list->EndCellEdit(true);
    PropertyTable* table = m_item->Table();
    // Counting to the smaller of list and table keeps index r valid in both.
    const long count = std::min<long>(m_list->GetItemCount(), static_cast<long>(table->rows.size()));
    for (long r = 0; r < count; ++r)
        StoreRow(table->rows[static_cast<size_t>(r)], m_list->GetCellText(r, 1));
}

// ---------------------------------------------------------------------------
// Barcodes

const char* const CBarcodeItemDlg::kSymbologies[29] = {
    "EAN13",      "EAN13P2(X)",    "EAN13P5(X)", "EAN8(X)",    "EAN8P2(X)",  "EAN8P5(X)",     "UPCA(X)",
    "UPCAP2(X)",  "UPCAP5(X)",     "UPCE0(X)",   "UPCE0P2(X)", "UPCE0P5(X)", "UPCE1(X)",      "CODE128A(X)",
    "CODE128B(X)", "CODE128C",     "CODE128X(X)", "CODE93(X)", "CODE93FULL(X)", "CODE11(X)",  "CODE39(X)",
    "CODE39FULL(X)", "I2OF5",      "S2OF5(X)",   "M2OF5(X)",   "IATA2OF5(X)", "CODABAR(X)",   "MSI(X)",
    "PLESSEY(X)",
};

// Sample data shown when a type is chosen, indexed like kSymbologies; types without a case, 0
// among them, get the 12-digit default.
const char* CBarcodeItemDlg::SampleData(int type)
{
    switch (type) {
    case 1: return "012345678901 12";
    case 2: return "012345678901 12345";
    case 3: return "0123456";
    case 4: return "0123456 12";
    case 5: return "0123456 12345";
    case 6: return "01234567890";
    case 7: return "01234567890 12";
    case 8: return "01234567890 12345";
    case 9:
    case 12: return "012345";
    case 10: return "012345 12";
    case 11: return "012345 12345";
    case 15: return "012345678901234567";
    case 22: return "0123456789012345678";
    default: return "012345678901";
    }
}

// Position on row 0, height and guard height on row 1, the type and bar width combos on row 2, and
// data across all of row 3.
CBarcodeItemDlg::CBarcodeItemDlg(wxWindow* parent) : CItemDlgBase(parent, Ui(IDS_TITLE_BARCODE_ITEM), wxSize(345, 130))
{
    AddEdit(IDC_POSX, Ui(IDS_DLG_X), 0, 0);
    AddEdit(IDC_POSY, Ui(IDS_DLG_Y), 0, 1);
    AddEdit(IDC_SIZE_A, Ui(IDS_DLG_HEIGHT), 1, 0);
    AddEdit(IDC_SIZE_B, Ui(IDS_DLG_GUARD), 1, 1);
    AddCombo(IDC_SYMBOLOGY, Ui(IDS_DLG_TYPE), 2, 0);
    AddCombo(IDC_THICKNESS, Ui(IDS_DLG_BAR_WIDTH), 2, 1);
    AddEdit(IDC_BARCODE_DATA, Ui(IDS_DLG_DATA), 3, -1);
    // Only the user's choice fires this; SetSelection from code does not, so FillPage0 calls
    // OnSymbologyChange itself.
    Combo(IDC_SYMBOLOGY)->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSymbologyChange(); });
    GetSizer()->SetSizeHints(this);
}

void CBarcodeItemDlg::FillLists()
{
    // Entry index equals the Symbology value SavePage0 stores and FillPage0 selects.
    wxChoice* types = Combo(IDC_SYMBOLOGY);
    types->Clear();
    for (const char* name : kSymbologies)
        types->Append(name);
}

// Resets bar widths, sample data and guard height to suit the chosen type.
void CBarcodeItemDlg::OnSymbologyChange()
{
    wxChoice* types = Combo(IDC_SYMBOLOGY);
    int t = types->GetSelection();
    // Only the types marked without "(X)" can be chosen.
    if (t != 0 && t != 15 && t != 22) {
        // Any other index, no selection (-1) included, falls back to type 0.
        types->SetSelection(0);
        t = 0;
    }
    wxChoice* widths = Combo(IDC_THICKNESS);
    // Of the three types allowed, only 22 gets widths 1 to 11; 0 and 15 get 1 to 4. Index 1, width
    // 2, is preselected.
    FillNumbers(widths, 1, t < 20 ? 4 : 11);
    widths->SetSelection(1);
    Edit(IDC_BARCODE_DATA)->ChangeValue(SampleData(t));
    const int bar = m_item->GetPropertyInt("BarHeight");
    const int hri = m_item->GetPropertyInt("HriHeight");
    // With BarHeight 60 and HriHeight 20, type 0 gives 60 - 10 = 50 and types 15 and 22 give 60 -
    // 20 = 40.
    Edit(IDC_SIZE_B)->ChangeValue(Number(t < 13 ? bar - hri / 2 : bar - hri));
}

void CBarcodeItemDlg::FillPage0()
{
    wxChoice* types = Combo(IDC_SYMBOLOGY);
    wxChoice* widths = Combo(IDC_THICKNESS);
    // A new item starts from the dragged position and height, type 0 and bar width 2, with guard
    // height and data from the item's properties.
    if (m_newItem) {
        FillNumbers(widths, 1, 4);
        Edit(IDC_POSX)->ChangeValue(m_posXText);
        Edit(IDC_POSY)->ChangeValue(m_posYText);
        // A height below 20 is replaced by the item's BarHeight, and the replacement is kept in
        // m_heightText.
        if (std::atoi(ToCp949(m_heightText).c_str()) < 20)
            m_heightText = Number(m_item->GetPropertyInt("BarHeight"));
        Edit(IDC_SIZE_A)->ChangeValue(m_heightText);
        types->SetSelection(0);
        widths->SetSelection(1);
        Edit(IDC_SIZE_B)->ChangeValue(Number(m_item->GetPropertyInt("GuardBarHeight")));
        Edit(IDC_BARCODE_DATA)->ChangeValue(FromCp949(m_item->GetPropertyString("BarcodeData")));
        return;
    }
    Edit(IDC_POSX)->ChangeValue(Number(m_item->GetPropertyInt("PosX")));
    Edit(IDC_POSY)->ChangeValue(Number(m_item->GetPropertyInt("PosY")));
    Edit(IDC_SIZE_A)->ChangeValue(Number(m_item->GetPropertyInt("BarHeight")));
    // OnSymbologyChange resets the width list, data and guard height, so the stored bar width and
    // data are applied after it; the guard height stays the computed one.
    SelectOr(types, m_item->GetPropertyInt("Symbology"), 0);
    OnSymbologyChange();
    // BarWidth 1 to n selects index 0 to n-1; a value outside the list selects index 1.
    SelectOr(widths, m_item->GetPropertyInt("BarWidth") - 1, 1);
    Edit(IDC_BARCODE_DATA)->ChangeValue(FromCp949(m_item->GetPropertyString("BarcodeData")));
}

void CBarcodeItemDlg::SavePage0()
{
    // The texts are kept as well as stored so that a new item's page 0, refilled from them, shows
    // what was typed after a visit to page 1.
    m_posXText = Edit(IDC_POSX)->GetValue();
    m_posYText = Edit(IDC_POSY)->GetValue();
    m_heightText = Edit(IDC_SIZE_A)->GetValue();
    m_item->SetPropertyInt("PosX", TextNumber(Edit(IDC_POSX)));
    m_item->SetPropertyInt("PosY", TextNumber(Edit(IDC_POSY)));
    m_item->SetPropertyInt("BarHeight", TextNumber(Edit(IDC_SIZE_A)));
    m_item->SetPropertyInt("GuardBarHeight", TextNumber(Edit(IDC_SIZE_B)));
    // The type index, and the bar width index plus one, are stored as bytes.
    m_item->SetPropertyByte("Symbology", static_cast<std::uint8_t>(Combo(IDC_SYMBOLOGY)->GetSelection()));
    m_item->SetPropertyByte("BarWidth", static_cast<std::uint8_t>(Combo(IDC_THICKNESS)->GetSelection() + 1));
    m_item->SetPropertyString("BarcodeData", Cp949(Edit(IDC_BARCODE_DATA)));
}

void CBarcodeItemDlg::SetListOptions()
{
    for (const char* name : {"Rotation", "CharRotation", "FieldNumber"})
        m_list->SetCellOption(name, "0");
}

// ---------------------------------------------------------------------------
// Texts

CTextItemDlg::CTextItemDlg(wxWindow* parent) : CItemDlgBase(parent, Ui(IDS_TITLE_TEXT_ITEM), wxSize(345, 235))
{
    // Row 2 holds the text across the page, and the field list starts on row 3 below it.
    AddEdit(IDC_POSX, Ui(IDS_DLG_X), 0, 0);
    AddEdit(IDC_POSY, Ui(IDS_DLG_Y), 0, 1);
    AddEdit(IDC_SIZE_A, Ui(IDS_DLG_WIDTH), 1, 0);
    AddEdit(IDC_SIZE_B, Ui(IDS_DLG_HEIGHT), 1, 1);
    AddEdit(IDC_FIELD_TEXT, Ui(IDS_DLG_TEXT), 2, -1);
    // The edit is held to CLabelItem::kTextBytes in CP949, the limit StoreRow also checks on page
    // 1.
    LimitCp949(Edit(IDC_FIELD_TEXT), CLabelItem::kTextBytes);
    auto* fields = new wxListBox(m_page0, IDC_FIELD_LIST, wxPoint(10, 10 + 3 * kRowHeight),
                                 wxSize(2 * kColumnWidth - 10, 2 * kRowHeight + 20));
    // Choosing a field writes its sample into the text edit.
    fields->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnFieldChoice(); });
    // The fields reach down to the page's foot, so that the page shows rows, not an empty area.
    m_page0->Bind(wxEVT_SIZE, [this, fields](wxSizeEvent& event) {
        event.Skip();
        const wxSize page = m_page0->GetClientSize();
        const wxPoint at = fields->GetPosition();
        // Keeps side margins equal to the list's x offset and a 10-pixel bottom margin, with both
        // sizes held at 1 or more.
        fields->SetSize(at.x, at.y, std::max(page.x - 2 * at.x, 1), std::max(page.y - at.y - 10, 1));
    });
    GetSizer()->SetSizeHints(this);
}

// SampleFor passes these to CLabelItem::FieldSampleText; they must be set before ShowModal for the
// first samples to use them.
void CTextItemDlg::SetScaleSettings(int priceLength, int priceDecimals, int weightDecimals,
                                    const std::string& dateFormat)
{
    m_priceLength = priceLength;
    m_priceDecimals = priceDecimals;
    m_weightDecimals = weightDecimals;
    m_dateFormat = dateFormat;
}

std::string CTextItemDlg::SampleFor(const std::string& choice, int field) const
{
    return CLabelItem::FieldSampleText(choice, field, m_priceLength, m_priceDecimals, m_weightDecimals,
                                       m_dateFormat);
}

// Sub-kinds 3, 9, 10 and 11 get their own title and a field list; any other returns with the list
// empty.
void CTextItemDlg::FillLists()
{
    auto* fields = wxDynamicCast(FindWindow(IDC_FIELD_LIST), wxListBox);
    fields->Clear();
    m_choices.clear();
    // Only a fixed text can be typed into; a field text shows a generated sample.
    Edit(IDC_FIELD_TEXT)->SetEditable(m_item->m_kind == ITEM_FIXED_TEXT);
    unsigned title = 0;
    switch (m_item->m_subKind) {
    case 3: title = IDS_TITLE_DATA_FIELD; break;
    case 9: title = IDS_TITLE_PRICE_FIELD; break;
    case 10: title = IDS_TITLE_WEIGHT_FIELD; break;
    case 11: title = IDS_TITLE_DATE_FIELD; break;
    default: return;
    }
    SetTitle(Ui(title));
    const ItemProperty* row = m_item->FindProperty("FieldNumber");
    // Slot 0 is skipped. Each slot's text comes from the FieldNumber row's choices when the row
    // has one at that slot, else from CLabelItem::FieldChoiceText.
    for (int slot = 1; slot < CLabelItem::kFieldChoiceSlots; ++slot) {
        const std::string choice = row != nullptr && static_cast<std::size_t>(slot) < row->choices.size()
                                       ? row->choices[static_cast<std::size_t>(slot)]
                                       : CLabelItem::FieldChoiceText(slot);
        const int field = ChoiceField(choice);
        // A choice is listed only when it carries a field number whose group matches the item's
        // sub-kind; m_choices grows with the list box, so a selection index finds its choice text.
        if (field >= 0 && m_item->GetFieldGroup(field) == m_item->m_subKind) {
            m_choices.push_back(choice);
            fields->Append(FromUtf8(FieldChoiceShown(choice)));
        }
    }
}

// Remembers the selected choice, which SavePage0 turns into FieldNumber, and shows its sample.
void CTextItemDlg::OnFieldChoice()
{
    auto* fields = wxDynamicCast(FindWindow(IDC_FIELD_LIST), wxListBox);
    const int sel = fields->GetSelection();
    if (sel < 0 || sel >= static_cast<int>(m_choices.size()))
        return;
    m_choiceText = m_choices[static_cast<std::size_t>(sel)];
    Edit(IDC_FIELD_TEXT)->ChangeValue(FromCp949(SampleFor(m_choiceText, -1)));
}

void CTextItemDlg::FillPage0()
{
    auto* fields = wxDynamicCast(FindWindow(IDC_FIELD_LIST), wxListBox);
    // A new item preselects the first listed field, then takes the dragged position, replacing a
    // width or height of 10 or less with the item's defaults.
    if (m_newItem) {
        if (!m_choices.empty()) {
            fields->SetSelection(0);
            OnFieldChoice();
        }
        Edit(IDC_POSX)->ChangeValue(m_posXText);
        Edit(IDC_POSY)->ChangeValue(m_posYText);
        if (std::atoi(ToCp949(m_widthText).c_str()) <= 10)
            m_widthText = Number(m_item->GetPropertyInt("Width"));
        if (std::atoi(ToCp949(m_heightText).c_str()) <= 10)
            m_heightText = Number(m_item->GetPropertyInt("Height"));
        Edit(IDC_SIZE_A)->ChangeValue(m_widthText);
        Edit(IDC_SIZE_B)->ChangeValue(m_heightText);
    } else {
        // Selects the entry whose number equals FieldNumber; when none does, nothing is selected
        // and m_choiceText keeps its last value.
        const int field = m_item->GetPropertyInt("FieldNumber");
        for (std::size_t i = 0; i < m_choices.size(); ++i) {
            if (ChoiceField(m_choices[i]) == field) {
                fields->SetSelection(static_cast<int>(i));
                m_choiceText = m_choices[i];
                break;
            }
        }
        Edit(IDC_POSX)->ChangeValue(Number(m_item->GetPropertyInt("PosX")));
        Edit(IDC_POSY)->ChangeValue(Number(m_item->GetPropertyInt("PosY")));
        Edit(IDC_SIZE_A)->ChangeValue(Number(m_item->GetPropertyInt("Width")));
        Edit(IDC_SIZE_B)->ChangeValue(Number(m_item->GetPropertyInt("Height")));
        // The sample is built from the field number alone, with an empty choice text.
        Edit(IDC_FIELD_TEXT)->ChangeValue(FromCp949(SampleFor("", field)));
    }
    // Runs after either branch, so a fixed text replaces the sample and title they set and its
    // field list is disabled.
    if (m_item->m_kind == ITEM_FIXED_TEXT) {
        // A fixed text shows and keeps its own text, never a sample.
        Edit(IDC_FIELD_TEXT)->ChangeValue(FromCp949(m_item->GetPropertyString("Text")));
        SetTitle(Ui(IDS_TITLE_TEXT_ITEM));
        fields->Disable();
    }
}

// FieldNumber is 0 for a fixed text and for a field choice without a number; the edit's contents,
// sample or typed, are stored as Text.
void CTextItemDlg::SavePage0()
{
    KeepPage0Texts();
    int field = 0;
    if (m_item->m_kind == ITEM_FIELD_TEXT) {
        field = ChoiceField(m_choiceText);
        if (field < 0)
            field = 0;
    }
    m_item->SetPropertyInt("PosX", TextNumber(Edit(IDC_POSX)));
    m_item->SetPropertyInt("PosY", TextNumber(Edit(IDC_POSY)));
    m_item->SetPropertyInt("Width", TextNumber(Edit(IDC_SIZE_A)));
    m_item->SetPropertyInt("Height", TextNumber(Edit(IDC_SIZE_B)));
    m_item->SetPropertyString("Text", Cp949(Edit(IDC_FIELD_TEXT)));
    m_item->SetPropertyByte("FieldNumber", static_cast<std::uint8_t>(field));
}

void CTextItemDlg::SetListOptions()
{
    m_list->SetCellOption("Rotation", "0");
    m_list->SetCellOption("CharRotation", "0");
    m_list->SetCellOption("MagnifyX", "3");
    m_list->SetCellOption("MagnifyY", "5");
}

// A fixed text's FieldNumber row shows 0 on page 1 whatever the table holds.
wxString CTextItemDlg::RowText(const ItemProperty& row) const
{
    if (row.name == "FieldNumber" && m_item->m_kind == ITEM_FIXED_TEXT)
        return "0";
    return CItemDlgBase::RowText(row);
}

// A fixed text's FieldNumber row stores 0, whatever was typed.
void CTextItemDlg::StoreRow(ItemProperty& row, const wxString& text)
{
    if (row.name == "FieldNumber" && m_item->m_kind == ITEM_FIXED_TEXT) {
        row.byteValue = 0;
        return;
    }
    CItemDlgBase::StoreRow(row, text);
}

// ---------------------------------------------------------------------------
// Lines and boxes

namespace {

// A new line or box keeps its default size in a direction dragged 10 dots or less.
void FillNewSize(CLabelItem* item, wxString& width, wxString& height)
{
    if (std::atoi(ToCp949(width).c_str()) <= 10)
        width = Number(item->GetPropertyInt("Width"));
    if (std::atoi(ToCp949(height).c_str()) <= 10)
        height = Number(item->GetPropertyInt("Height"));
}

}  // namespace

// Line and box dialogs share page 0 through the shape helpers; only the shape combo's id, caption
// and two entries differ.
CLineItemDlg::CLineItemDlg(wxWindow* parent) : CItemDlgBase(parent, Ui(IDS_TITLE_LINE_ITEM), wxSize(344, 115))
{
    AddShapeControls(IDC_DIRECTION, Ui(IDS_DLG_DIRECTION));
}

void CLineItemDlg::FillLists()
{
    FillShapeLists(IDC_DIRECTION, IDS_LINE_HORIZONTAL, IDS_LINE_VERTICAL);
}

// Lines and boxes: position and size edits, the shape combo beside the thickness.
void CItemDlgBase::AddShapeControls(int shapeCombo, const wxString& shapeCaption)
{
    AddEdit(IDC_POSX, Ui(IDS_DLG_X), 0, 0);
    AddEdit(IDC_POSY, Ui(IDS_DLG_Y), 0, 1);
    AddEdit(IDC_SIZE_A, Ui(IDS_DLG_WIDTH), 1, 0);
    AddEdit(IDC_SIZE_B, Ui(IDS_DLG_HEIGHT), 1, 1);
    AddCombo(shapeCombo, shapeCaption, 2, 0);
    AddCombo(IDC_THICKNESS, Ui(IDS_DLG_THICKNESS), 2, 1);
    GetSizer()->SetSizeHints(this);
}

// Shape entries sit at index 0 and 1; thickness entries show 1 to 8, so index i means thickness
// i+1.
void CItemDlgBase::FillShapeLists(int shapeCombo, unsigned firstShape, unsigned secondShape)
{
    wxChoice* shape = Combo(shapeCombo);
    shape->Clear();
    shape->Append(Ui(firstShape));
    shape->Append(Ui(secondShape));
    FillNumbers(Combo(IDC_THICKNESS), 1, 8);
}

// Lines and boxes: position, size and thickness; the shape combo takes shapeIndex for an
// existing item, its first entry for a new one.
void CItemDlgBase::FillShapePage0(int shapeCombo, int shapeIndex)
{
    // A new item takes the dragged position, the size after FillNewSize, the first shape and
    // thickness 1.
    if (m_newItem) {
        FillNewSize(m_item, m_widthText, m_heightText);
        Edit(IDC_POSX)->ChangeValue(m_posXText);
        Edit(IDC_POSY)->ChangeValue(m_posYText);
        Edit(IDC_SIZE_A)->ChangeValue(m_widthText);
        Edit(IDC_SIZE_B)->ChangeValue(m_heightText);
        Combo(shapeCombo)->SetSelection(0);
        Combo(IDC_THICKNESS)->SetSelection(0);
        return;
    }
    Edit(IDC_POSX)->ChangeValue(Number(m_item->GetPropertyInt("PosX")));
    Edit(IDC_POSY)->ChangeValue(Number(m_item->GetPropertyInt("PosY")));
    Edit(IDC_SIZE_A)->ChangeValue(Number(m_item->GetPropertyInt("Width")));
    Edit(IDC_SIZE_B)->ChangeValue(Number(m_item->GetPropertyInt("Height")));
    const int thickness = m_item->GetPropertyInt("Thickness");
    // Thickness 1 to 8 selects index 0 to 7; 0 or below selects index 0, and above 8 falls back to
    // 0 through SelectOr.
    SelectOr(Combo(IDC_THICKNESS), thickness < 1 ? 0 : thickness - 1, 0);
    SelectOr(Combo(shapeCombo), shapeIndex, 0);
}

// Kept so a new item's page 0, refilled from these texts, shows what was typed after a visit to
// page 1.
void CItemDlgBase::KeepPage0Texts()
{
    m_posXText = Edit(IDC_POSX)->GetValue();
    m_posYText = Edit(IDC_POSY)->GetValue();
    m_widthText = Edit(IDC_SIZE_A)->GetValue();
    m_heightText = Edit(IDC_SIZE_B)->GetValue();
}

// Position comes from the edits, but shape and size come from the caller, which may have reworked
// them; thickness is the combo index plus one.
void CItemDlgBase::SaveShapePage0(int shape, int width, int height)
{
    m_item->SetPropertyInt("PosX", TextNumber(Edit(IDC_POSX)));
    m_item->SetPropertyInt("PosY", TextNumber(Edit(IDC_POSY)));
    m_item->SetPropertyInt("Shape", shape);
    m_item->SetPropertyInt("Width", width);
    m_item->SetPropertyInt("Height", height);
    m_item->SetPropertyByte("Thickness", static_cast<std::uint8_t>(Combo(IDC_THICKNESS)->GetSelection() + 1));
}

void CLineItemDlg::FillPage0()
{
    // Shape is the combo index as stored, so a value other than 0 or 1 selects the first entry.
    FillShapePage0(IDC_DIRECTION, m_item->GetPropertyInt("Shape"));
}

void CLineItemDlg::SavePage0()
{
    KeepPage0Texts();
    // No selection counts as shape 0.
    const int shape = std::max(0, Combo(IDC_DIRECTION)->GetSelection());
    // The longer side is the line's length, the shorter its cross size.
    const int w = TextNumber(Edit(IDC_SIZE_A));
    const int h = TextNumber(Edit(IDC_SIZE_B));
    int width = w, height = h;
    // Width 3 and height 50 store width 50, height 3 for shape 0 and width 3, height 50 for shape
    // 1; equal sides are stored as typed.
    if (w != h) {
        const int larger = std::max(w, h), smaller = std::min(w, h);
        width = shape == 1 ? smaller : larger;
        height = shape == 1 ? larger : smaller;
    }
    SaveShapePage0(shape, width, height);
}

CBoxItemDlg::CBoxItemDlg(wxWindow* parent) : CItemDlgBase(parent, Ui(IDS_TITLE_BOX_ITEM), wxSize(345, 115))
{
    AddShapeControls(IDC_FILL, Ui(IDS_DLG_FILL));
}

void CBoxItemDlg::FillLists()
{
    FillShapeLists(IDC_FILL, IDS_SHAPE_BOX, IDS_SHAPE_FILLED_BOX);
}

void CBoxItemDlg::FillPage0()
{
    // A stored shape 3 selects the second fill entry; any other value selects the first.
    FillShapePage0(IDC_FILL, m_item->GetPropertyInt("Shape") == 3 ? 1 : 0);
}

void CBoxItemDlg::SavePage0()
{
    KeepPage0Texts();
    // 3 is stored although the row's range ends at 2: the int setter has no range check.
    const int fill = Combo(IDC_FILL)->GetSelection();
    // Index 0, or no selection, stores shape 2 and index 1 stores 3, the values FillPage0 maps
    // back.
    SaveShapePage0(fill > 0 ? 3 : 2, TextNumber(Edit(IDC_SIZE_A)), TextNumber(Edit(IDC_SIZE_B)));
}
