/*
 * Implements a custom-drawn colour button, a download progress dialog and an about box. The button
 * keeps two flags, hot and pressed. Mouse motion sets hot and starts a 10 ms timer that polls the
 * cursor until it leaves the control's screen rectangle. A left press captures the mouse, and a
 * release inside the client area sends a wxEVT_BUTTON command. The progress dialog needs Start
 * before StepTo, because StepTo clamps against the range and total that Start sets.
 */
#include "Controls.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "Pictures.h"
#include "Resources.h"
#include "platform/textconv.h"

namespace pelmora {

CHoverColorButton::CHoverColorButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                     const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_hoverTimer(this, 1)
{
    SetLabel(label);
    // Paint style is needed for wxAutoBufferedPaintDC in OnPaint, which clears the background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CHoverColorButton::OnPaint, this);
    Bind(wxEVT_MOTION, &CHoverColorButton::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CHoverColorButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CHoverColorButton::OnLeftUp, this);
    Bind(wxEVT_TIMER, &CHoverColorButton::OnTimer, this);
}

void CHoverColorButton::SetColors(const wxColour& text, const wxColour& face, const wxColour& hotText,
                                  const wxColour& hotFace)
{
    m_text = text;
    m_face = face;
    m_hotText = hotText;
    m_hotFace = hotFace;
    Refresh();
}

void CHoverColorButton::SetDisabledColors(const wxColour& text, const wxColour& face)
{
    m_disabledText = text;
    m_disabledFace = face;
    Refresh();
}

wxColour CHoverColorButton::CurrentFace() const
{
    // Disabled takes precedence over hot, so a disabled button keeps its disabled colours even
    // with the cursor over it.
    return !IsEnabled() ? m_disabledFace : m_hot ? m_hotFace : m_face;
}

wxColour CHoverColorButton::CurrentText() const
{
    return !IsEnabled() ? m_disabledText : m_hot ? m_hotText : m_text;
}

wxSize CHoverColorButton::DoGetBestSize() const
{
    const wxSize text = GetTextExtent(GetLabel());
    // Pads the label by 8 pixels on each side and 5 above and below, so a 60x14 label gives 76x24.
    return wxSize(text.x + 16, text.y + 10);
}

void CHoverColorButton::EnterHot()
{
    // Motion events keep arriving while hovering, and this guard stops the timer from restarting
    // and avoids repeated repaints.
    if (m_hot)
        return;
    m_hot = true;
    Refresh();
    m_hoverTimer.Start(10);
}

void CHoverColorButton::CheckHover(const wxPoint& screenCursor)
{
    if (GetScreenRect().Contains(screenCursor))
        return;
    // Leaving also drops the pressed state, so dragging out before release cancels the click in
    // OnLeftUp.
    m_hot = false;
    m_pressed = false;
    m_hoverTimer.Stop();
    Refresh();
}

void CHoverColorButton::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    EnterHot();
}

void CHoverColorButton::OnTimer(wxTimerEvent&) { CheckHover(wxGetMousePosition()); }

void CHoverColorButton::OnLeftDown(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    m_pressed = true;
    // Capture keeps left-up delivered here even when the button is released outside the control.
    CaptureMouse();
    Refresh();
}

void CHoverColorButton::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // A click needs a press that began here and a release inside the client area, and the event
    // position is client-relative.
    const bool click = m_pressed && GetClientRect().Contains(event.GetPosition());
    m_pressed = false;
    Refresh();
    if (click) {
        wxCommandEvent command(wxEVT_BUTTON, GetId());
        command.SetEventObject(this);
        ProcessWindowEvent(command);
    }
}

void CHoverColorButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    wxRect rect = GetClientRect();
    // Clearing with the parent's colour lets the corners outside the native button frame match the
    // parent.
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    wxRendererNative::Get().DrawPushButton(this, dc, rect, m_pressed ? int{wxCONTROL_PRESSED} : 0);
    // Insets past the native bevel plus one pixel, so the colour fill leaves the button frame
    // visible.
    rect.Deflate(wxSystemSettings::GetMetric(wxSYS_EDGE_X, this), wxSystemSettings::GetMetric(wxSYS_EDGE_Y, this));
    rect.Deflate(1);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(CurrentFace()));
    dc.DrawRectangle(rect);
    if (m_pressed)
        rect.Offset(1, 1);
    dc.SetFont(GetFont());
    dc.SetTextForeground(CurrentText());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(GetLabel(), rect, wxALIGN_CENTER);
}

CDownloadProgressDlg::CDownloadProgressDlg(wxWindow* parent)
    : wxDialog(parent, IDD_DOWNLOAD_PROGRESS, "Download...", wxDefaultPosition, wxDefaultSize, wxCAPTION)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_bar = new wxGauge(this, IDC_DOWNLOAD_PROGRESS, 100, wxDefaultPosition, wxSize(240, 18));
    m_text = new wxStaticText(this, IDC_DOWNLOAD_TEXT, "Downloading");
    m_count = new wxStaticText(this, IDC_DOWNLOAD_COUNT, "0/0", wxDefaultPosition, wxSize(120, -1));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_text, 1, wxRIGHT, 12);
    row->Add(m_count, 0);
    top->Add(m_bar, 0, wxEXPAND | wxALL, 10);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
}

void CDownloadProgressDlg::Start(int total)
{
    m_total = total;
    // A zero or negative total still gets range 1, while the count label keeps the raw total.
    m_bar->SetRange(total > 0 ? total : 1);
    m_bar->SetValue(0);
    m_text->SetLabel("Downloading");
    m_count->SetLabel("0/0");
}

void CDownloadProgressDlg::StepTo(int n)
{
    // Only the bar value is clamped to 0..range, so StepTo(12) with total 10 fills the bar and
    // reads 12/10.
    m_bar->SetValue(n < 0 ? 0 : n > m_bar->GetRange() ? m_bar->GetRange() : n);
    m_text->SetLabel("Downloading");
    m_count->SetLabel(wxString::Format("%d/%d", n, m_total));
    // Repaints the changed labels and bar at once instead of waiting for a later paint.
    Update();
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, IDD_ABOUTBOX, kAboutCaption)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, MakeProgramIcon()), 0, wxALL, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, wxID_ANY, kAboutVersion), 0, wxBOTTOM, 6);
    // The ROM text is converted from UTF-8 before display.
    texts->Add(new wxStaticText(this, IDC_ABOUT_ROMS, FromUtf8(kAboutRoms)), 0);
    row->Add(texts, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    top->Add(row, 1, wxEXPAND);
    top->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
}

}  // namespace pelmora
