// Pelmora's small windows: the colour button that lights up under the mouse, the download
// progress dialog and the About box.
#pragma once

#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

namespace pelmora {

// A push button drawn by itself in colours of its own for three states.
class CHoverColorButton : public wxControl {
public:
    CHoverColorButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    // Text and face colours, normal and under the mouse.
    void SetColors(const wxColour& text, const wxColour& face, const wxColour& hotText, const wxColour& hotFace);
    void SetDisabledColors(const wxColour& text, const wxColour& face);

    bool IsHot() const { return m_hot; }
    bool IsPressed() const { return m_pressed; }
    // The colours the next drawing uses.
    wxColour CurrentFace() const;
    wxColour CurrentText() const;

    // The mouse came over the button; the hover timer then watches for it to leave.
    void EnterHot();
    // What the hover timer does: leave the hot state once the cursor is outside.
    void CheckHover(const wxPoint& screenCursor);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent&);
    void OnMotion(wxMouseEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnTimer(wxTimerEvent&);

    wxColour m_text = *wxBLACK, m_face = wxColour(0xF0, 0xF0, 0xF0);
    wxColour m_hotText = *wxBLACK, m_hotFace = wxColour(0xF0, 0xF0, 0xF0);
    wxColour m_disabledText = wxColour(0x80, 0x80, 0x80), m_disabledFace = wxColour(0xD4, 0xD0, 0xC8);
    bool m_hot = false;
    bool m_pressed = false;
    wxTimer m_hoverTimer;
};

// "Download...": a bar and a count, shown modeless while rows go to the scale.
class CDownloadProgressDlg : public wxDialog {
public:
    explicit CDownloadProgressDlg(wxWindow* parent);
    void Start(int total);
    void StepTo(int n);

    int Total() const { return m_total; }
    wxGauge* Bar() const { return m_bar; }
    wxString CountText() const { return m_count->GetLabel(); }
    wxString StateText() const { return m_text->GetLabel(); }

private:
    wxGauge* m_bar = nullptr;
    wxStaticText* m_text = nullptr;
    wxStaticText* m_count = nullptr;
    int m_total = 0;
};

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
};

}  // namespace pelmora
