/*
 * Places the editor's own controls and its floating panels and keeps the canvas's scroll state in
 * step with them. LayoutEditor gives the tool strip, separator, scroll bars and buttons fixed
 * positions; UpdateCanvasScroll then sizes the canvas against GetViewRect, which ends the view
 * before the floating panels as SidePanelsLeft finds them. LayoutSidePanels stacks the info panel
 * and scale list panel down from the host's top edge, right-aligned at the same edge
 * SidePanelsLeft computes, so the two must change together. The scroll position lives in the
 * model; OnScroll turns toolkit events into codes for OnScrollCode, which clamps the position and
 * hands it to the canvas. CToolPanelDlg is the info panel, sized by FitTexts to the texts
 * BuildInfoPanel measures.
 */
#include "LabelEditDlg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "LabelEditShared.h"
#include "common/ColumnFit.h"
#include "ToolPictures.h"
#include "platform/ui.h"

using namespace labeledit;

namespace {

// One scroll bar for a label `need` pixels long in a view `room` long: the bar scrolls the
// rest where the label does not fit, and is off where it does. The scroll position kept
// within the new range back, and in `shown` the length of the canvas.
int FitScrollBar(wxScrollBar& bar, int need, int room, int position, int& shown)
{
    // The range is the overflow, and a total of range + kScrollThumb with a thumb of kScrollThumb
    // lets positions run 0..range; e.g. need 500, room 300 gives range 200, a kept position 350
    // becomes 200 and the canvas is shown 300 long.
    if (room < need) {
        const int range = need - room;
        position = std::min(position, range);
        bar.SetScrollbar(position, kScrollThumb, range + kScrollThumb, kScrollThumb);
        bar.Enable();
        shown = room;
        return position;
    }
    // When the label fits, the bar is reset to position 0 and disabled, and the canvas takes the
    // label's own length.
    bar.SetScrollbar(0, kScrollThumb, kScrollThumb, kScrollThumb);
    bar.Disable();
    shown = need;
    return 0;
}

// A field's name as the info panel shows it: cut to 20 characters.
wxString InfoFieldText(int slot)
{
    wxString text = FromUtf8(FieldChoiceShown(CLabelItem::FieldChoiceText(slot)));
    // E.g. a 25-character field name shows as its first 20 characters followed by "..".
    if (text.length() > 20)
        text = text.Left(20) + "..";
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// The floating info panel

CToolPanelDlg::CToolPanelDlg(wxWindow* parent)
    : wxDialog(parent, IDD_TOOL_PANEL, wxString(), wxDefaultPosition, wxSize(150, 150),
               wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR)
{
    // A notebook with one page holding a one-column grid of fixed-width texts.
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_tabs = new wxNotebook(this, IDC_INFO_TAB);
    auto* page = new wxPanel(m_tabs);
    // One column, each readout under its caption: narrow enough to stand beside the widest
    // label at the host's default size.
    auto* grid = new wxFlexGridSizer(1, 1, 0);
    for (int i = 0; i < 4; ++i) {
        m_captions[static_cast<std::size_t>(i)] =
            new wxStaticText(page, IDC_INFO_CAPTION_FIRST + i, wxString(), wxDefaultPosition, wxSize(70, -1),
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        m_readouts[static_cast<std::size_t>(i)] =
            new wxStaticText(page, IDC_INFO_READOUT_FIRST + i, wxString(), wxDefaultPosition, wxSize(60, -1),
                             wxST_NO_AUTORESIZE);
    }
    // With one column the grid stacks its rows in insertion order: the four captions, then the
    // four readouts.
    for (int i = 0; i < 4; ++i)
        grid->Add(m_captions[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 4; ++i)
        grid->Add(m_readouts[static_cast<std::size_t>(i)]);
    page->SetSizer(grid);
    m_tabs->AddPage(page, wxString());
    top->Add(m_tabs, 1, wxEXPAND | wxALL, 2);
    SetSizer(top);
    // A starting size; FitTexts later fits the dialog to its contents.
    SetSize(wxSize(170, 130));
}

void CToolPanelDlg::SetCaption(int index, const wxString& text)
{
    wxStaticText* caption = m_captions[static_cast<std::size_t>(index)];
    caption->SetLabel(text);
    // A text item's own text may be longer than any caption: the whole of it where the mouse rests.
    if (caption->GetTextExtent(text).x > caption->GetSize().x)
        caption->SetToolTip(text);
    else
        caption->UnsetToolTip();
}

void CToolPanelDlg::FitTexts(const std::vector<wxString>& captions, const std::vector<wxString>& readouts)
{
    // The widest text as measured in the window's font, plus 2 pixels; an empty list gives 2.
    const auto widest = [](const wxWindow* window, const std::vector<wxString>& texts) {
        int most = 0;
        for (const wxString& t : texts)
            most = std::max(most, window->GetTextExtent(t).x);
        return most + 2;
    };
    // The first caption's and the first readout's fonts stand for all four rows.
    const int captionWidth = widest(m_captions[0], captions);
    const int readoutWidth = widest(m_readouts[0], readouts);
    for (int i = 0; i < 4; ++i) {
        m_captions[static_cast<std::size_t>(i)]->SetMinSize(wxSize(captionWidth, -1));
        m_readouts[static_cast<std::size_t>(i)]->SetMinSize(wxSize(readoutWidth, -1));
    }
    // The page is relaid and the notebook's best size dropped so Fit sees the new minimum sizes.
    m_tabs->GetPage(0)->Layout();
    m_tabs->InvalidateBestSize();
    Fit();
    // Every caption is set again so each tooltip is decided against the new widths.
    for (int i = 0; i < 4; ++i)
        SetCaption(i, Caption(i));
}

void CToolPanelDlg::SetReadout(int index, const wxString& text) { m_readouts[static_cast<std::size_t>(index)]->SetLabel(text); }
wxString CToolPanelDlg::Caption(int index) const { return m_captions[static_cast<std::size_t>(index)]->GetLabel(); }
wxString CToolPanelDlg::Readout(int index) const { return m_readouts[static_cast<std::size_t>(index)]->GetLabel(); }

// ---- layout ----

void CLabelEditDlg::LayoutEditor(int width, int height)
{
    // Both zero asks for a full layout: the size comes from the host's client area, or the
    // parent's without a host window, and the tool buttons are placed too; a given size moves only
    // the strip, separator and scroll bars.
    const bool buttons = width == 0 && height == 0;
    if (buttons) {
        wxWindow* host = m_hostWindow != nullptr ? static_cast<wxWindow*>(m_hostWindow->window) : GetParent();
        const wxSize client = host->GetClientSize();
        width = client.x;
        height = client.y;
    }
    // Lengths are kept at least 1 pixel when the area is smaller than the fixed margins.
    m_strip->SetSize(0, 0, kStripWidth, std::max(height, 1));
    m_separator->SetSize(30, 5, 2, std::max(height - 10, 1));
    m_hscroll->SetSize(kStripWidth, height - 18, std::max(width - 81, 1), 18);
    m_vscroll->SetSize(width - 21, 0, 18, std::max(height - 18, 1));
    if (!buttons)
        return;
    for (int i = 0; i < kToolButtonCount; ++i) {
        const ToolButtonDef& def = kToolButtons[i];
        // Column 0 buttons stand at x 3, the others at x 33, each at its table row's y.
        m_buttons[static_cast<std::size_t>(i)]->SetSize(def.column == 0 ? 3 : 33, def.y, kButtonSize, kButtonSize);
    }
}

void CLabelEditDlg::LayoutToParent()
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    const wxSize size = parent->GetSize();
    // The scroll bars are placed first because LayoutSidePanels reads the vertical bar's screen
    // position; the canvas scroll follows SetSize because GetViewRect reads the client size.
    LayoutEditor(size.x, size.y - 4);
    LayoutSidePanels();
    SetSize(size.x, size.y - 3);
    UpdateCanvasScroll();
    Refresh();
}

void CLabelEditDlg::ShowEditorControls(bool show)
{
    m_strip->Show(show);
    m_separator->Show(show);
    m_vscroll->Show(show);
    m_hscroll->Show(show);
    for (wxBitmapButton* button : m_buttons)
        button->Show(show);
    // The bars stay disabled whether shown or hidden; UpdateCanvasScroll enables one only when the
    // label overflows.
    m_vscroll->Disable();
    m_hscroll->Disable();
}

void CLabelEditDlg::EnableToolButtons(bool enable)
{
    for (wxBitmapButton* button : m_buttons)
        button->Enable(enable);
}

void CLabelEditDlg::LoadToolBitmaps()
{
    for (wxBitmapButton* button : m_buttons) {
        const int id = button->GetId();
        // Each button's four pictures are made from its own id.
        button->SetBitmapLabel(MakeToolPicture(id, ToolPictureForm::Normal));
        button->SetBitmapPressed(MakeToolPicture(id, ToolPictureForm::Pressed));
        button->SetBitmapFocus(MakeToolPicture(id, ToolPictureForm::Focused));
        button->SetBitmapDisabled(MakeToolPicture(id, ToolPictureForm::Disabled));
    }
}

wxRect CLabelEditDlg::GetViewRect() const
{
    const wxSize client = GetClientSize();
    // The floating panels stand beside the label, never over it: the view ends where they begin.
    const int right = std::min(client.x - 20, SidePanelsLeft() - kPanelGap);
    // The view starts at x 63, y 3, stays at least 1 pixel wide and leaves 20 pixels at the bottom
    // for the horizontal bar.
    return wxRect(wxPoint(63, 3), wxPoint(std::max(right, 63 + 1) - 1, client.y - 20 - 1));
}

int CLabelEditDlg::SidePanelsLeft() const
{
    wxWindow* host = m_hostWindow != nullptr ? static_cast<wxWindow*>(m_hostWindow->window) : GetParent();
    int widest = 0;
    for (const wxWindow* panel : {static_cast<const wxWindow*>(m_infoPanel), static_cast<const wxWindow*>(m_scaleListPanel)})
        if (panel != nullptr && panel->IsShown())
            widest = std::max(widest, panel->GetSize().x);
    // With no host or no shown panel, the panels count as beginning at the client's right edge, so
    // only the 20-pixel margin limits the view.
    if (host == nullptr || widest == 0)
        return GetClientSize().x;
    // Where LayoutSidePanels puts their right edges, in the dialog's coordinates.
    const int right = m_vscroll->GetPosition().x + (host->GetScreenRect().GetRight() - m_vscroll->GetScreenRect().GetRight());
    return right - widest;
}

void CLabelEditDlg::UpdateCanvasScroll()
{
    const CanvasRect label = Model().GetLabelRectDots();
    // The label's right and bottom plus 4 pixels of slack.
    const int needW = label.right + 4, needH = label.bottom + 4;
    const wxRect view = GetViewRect();
    int w = 0, h = 0;
    const int sx = FitScrollBar(*m_hscroll, needW, view.width, Model().ScrollX(), w);
    const int sy = FitScrollBar(*m_vscroll, needH, view.height, Model().ScrollY(), h);
    // The positions have already been clamped to the new ranges when the canvas takes them.
    m_canvas->SetScroll(sx, sy);
    m_canvas->Place(kCanvasX, kCanvasY, std::max(w, 1), std::max(h, 1));
}

void CLabelEditDlg::OnScroll(wxScrollEvent& event)
{
    const bool horizontal = event.GetEventObject() == m_hscroll;
    const wxEventType type = event.GetEventType();
    // Any other event type, such as thumb tracking, stays -1; OnScrollCode leaves the position as
    // it is but still applies it and redraws.
    int code = -1;
    if (type == wxEVT_SCROLL_LINEUP)
        code = 0;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = 1;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = 2;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = 3;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        code = 4;
    OnScrollCode(horizontal, code, event.GetPosition());
}

void CLabelEditDlg::OnScrollCode(bool horizontal, int code, int position)
{
    wxScrollBar* bar = horizontal ? m_hscroll : m_vscroll;
    // The largest position is range minus thumb, never below 0; e.g. a range of 200 + kScrollThumb
    // gives 200.
    const int maximum = std::max(0, bar->GetRange() - bar->GetThumbSize());
    int value = horizontal ? Model().ScrollX() : Model().ScrollY();
    switch (code) {
    // Line and page steps both move by kScrollStep.
    case 0: case 2: value = std::max(0, value - kScrollStep); break;
    case 1: case 3: value = std::min(maximum, value + kScrollStep); break;
    // A released thumb is clamped, e.g. position 250 with a maximum of 200 gives 200.
    case 4: value = std::clamp(position, 0, maximum); break;
    default: break;
    }
    if (horizontal)
        m_canvas->SetScroll(value, Model().ScrollY());
    else
        m_canvas->SetScroll(Model().ScrollX(), value);
    bar->SetThumbPosition(value);
    m_canvas->Redraw(0);
}

// ---- info panel ----

void CLabelEditDlg::BuildInfoPanel(int which)
{
    // Any other value leaves the current panel as it is.
    if (which != 1 && which != 2)
        return;
    // The panel is replaced, not reused: the old one is deleted and a fresh one made.
    delete m_infoPanel;
    m_infoPanel = new CToolPanelDlg(this);
    m_infoPanel->SetCaption(0, Ui(IDS_INFO_CAPTION_1));
    m_infoPanel->SetCaption(1, Ui(IDS_INFO_CAPTION_2));
    m_infoPanel->SetCaption(2, Ui(IDS_INFO_CAPTION_3));
    m_infoPanel->SetCaption(3, Ui(IDS_INFO_CAPTION_4));
    m_infoPanel->SetReadout(0, "X : 0");
    m_infoPanel->SetReadout(1, "Y : 0");
    m_infoPanel->SetReadout(2, "W : 0");
    m_infoPanel->SetReadout(3, "H : 0");
    m_infoPanel->Tabs()->SetPageText(0, Ui(IDS_INFO_TAB));
    // 70 and 60 pixels held neither "Width : 60 mm" nor "Height : ..." in the toolkit's font:
    // the panel takes the widest caption and readout it can show. The widest four digits make
    // its numbers (a leading 0 would be dropped).
    wxString digits = colfit::WidestDigits(m_infoPanel, 4);
    if (digits[0] == '0')
        digits[0] = '9';
    // Negated, so the sample numbers include a minus sign in their width.
    const int number = -std::atoi(digits.c_str());
    std::vector<wxString> captions{Ui(IDS_INFO_CAPTION_1), Ui(IDS_INFO_CAPTION_2), Ui(IDS_INFO_CAPTION_3),
                                   Ui(IDS_INFO_CAPTION_4), Ui(IDS_KIND_BARCODE), Ui(IDS_KIND_LINE),
                                   Ui(IDS_KIND_BOX), Ui(IDS_KIND_GRAPHIC),
                                   FromUtf8(Format(IDS_FORMAT_POSX, number)), FromUtf8(Format(IDS_FORMAT_POSY, number)),
                                   FromUtf8(Format(IDS_FORMAT_LABEL_WIDTH, number)),
                                   FromUtf8(Format(IDS_FORMAT_LABEL_HEIGHT, number)),
                                   // the longest label name, in Hangul and in Latin letters
                                   wxString::FromUTF8("가가가가가가가") + "W", wxString('W', 15)};
    // Every field choice from slot 1 on, cut as the panel would show it.
    for (int slot = 1; slot < CLabelItem::kFieldChoiceSlots; ++slot)
        captions.push_back(InfoFieldText(slot));
    std::vector<wxString> readouts;
    for (const char* axis : {"X", "Y", "W", "H"})
        readouts.push_back(wxString::Format("%s : %d", axis, number));
    m_infoPanel->FitTexts(captions, readouts);
    // Placed after fitting so its final size sets its position; the canvas is refitted because the
    // view now ends where the panel begins.
    LayoutSidePanels();
    m_infoPanel->Show();
    if (m_canvas->IsShown())
        UpdateCanvasScroll();
}

void CLabelEditDlg::LayoutSidePanels()
{
    wxWindow* host = m_hostWindow != nullptr ? static_cast<wxWindow*>(m_hostWindow->window) : GetParent();
    if (host == nullptr)
        return;
    const wxRect h = host->GetScreenRect();
    const wxRect v = m_vscroll->GetScreenRect();
    // Right edges at the scroll bar's left, moved by the host's margin beside the bar.
    const int right = v.GetLeft() + (h.GetRight() - v.GetRight());
    // The info panel sits 2 pixels below the host's top and the scale list right under it; without
    // an info panel the list takes the top.
    int top = h.GetTop() + 2;
    if (m_infoPanel != nullptr) {
        const wxSize size = m_infoPanel->GetSize();
        m_infoPanel->Move(right - size.x, top);
        top += size.y;
    }
    if (m_scaleListPanel != nullptr) {
        const wxSize size = m_scaleListPanel->GetSize();
        m_scaleListPanel->Move(right - size.x, top);
    }
}

void CLabelEditDlg::OnHostMove(wxMoveEvent& event)
{
    // Skip lets the host's own move handling run as well.
    event.Skip();
    LayoutSidePanels();
}

void CLabelEditDlg::KeepPanelsOnTop()
{
    KeepAboveOwner(m_infoPanel);
    KeepAboveOwner(m_scaleListPanel);
}

void CLabelEditDlg::MoveEditorPanels(int dx, int dy)
{
    // Both panels are shifted by the offset, whether shown or not.
    for (wxWindow* panel : {static_cast<wxWindow*>(m_infoPanel), static_cast<wxWindow*>(m_scaleListPanel)})
        if (panel != nullptr)
            panel->Move(panel->GetPosition() + wxPoint(dx, dy));
}

void CLabelEditDlg::ShowObjectGeometry(int x, int y, int w, int h)
{
    if (m_infoPanel == nullptr)
        return;
    // A negative x or y leaves that readout as it was; width and height are always written.
    if (x >= 0)
        m_infoPanel->SetReadout(0, wxString::Format("X : %d", x));
    if (y >= 0)
        m_infoPanel->SetReadout(1, wxString::Format("Y : %d", y));
    m_infoPanel->SetReadout(2, wxString::Format("W : %d", w));
    m_infoPanel->SetReadout(3, wxString::Format("H : %d", h));
}

void CLabelEditDlg::RefreshInfoPanel()
{
    if (m_infoPanel == nullptr)
        return;
    const auto& selection = Model().Selection();
    // One selected item: the first caption names it and the next two give its position; otherwise
    // the label's name and size. The fourth caption is never changed here.
    if (selection.size() == 1) {
        const CLabelItem* item = Model().FindItem(selection[0]);
        // A selected id with no item leaves the panel as it was.
        if (item == nullptr)
            return;
        wxString first;
        switch (item->m_kind) {
        case 1: first = Ui(IDS_KIND_BARCODE); break;
        case 4: first = Ui(IDS_KIND_LINE); break;
        case 5: first = Ui(IDS_KIND_BOX); break;
        case 6: first = Ui(IDS_KIND_GRAPHIC); break;
        case 2: first = FromCp949(item->GetPropertyString("Text")); break;
        // A kind-3 item shows its field choice's name, or its own text when it has no field
        // choice.
        case 3: {
            const int slot = item->FindFieldChoice();
            if (slot < 0) {
                first = FromCp949(item->GetPropertyString("Text"));
            } else {
                first = InfoFieldText(slot);
            }
            break;
        }
        default: break;
        }
        m_infoPanel->SetCaption(0, first);
        m_infoPanel->SetCaption(1, FromUtf8(Format(IDS_FORMAT_POSX, item->GetPropertyInt("PosX"))));
        m_infoPanel->SetCaption(2, FromUtf8(Format(IDS_FORMAT_POSY, item->GetPropertyInt("PosY"))));
        return;
    }
    std::string name;
    // The name comes back through the pointer in code page 949 and is converted for display.
    Model().GetLabelProperty("LabelName", &name);
    m_infoPanel->SetCaption(0, FromCp949(name));
    m_infoPanel->SetCaption(1, FromUtf8(Format(IDS_FORMAT_LABEL_WIDTH, Model().GetLabelProperty("Width"))));
    m_infoPanel->SetCaption(2, FromUtf8(Format(IDS_FORMAT_LABEL_HEIGHT, Model().GetLabelProperty("Height"))));
}
