// CMaskedEdit: an edit box that takes one kind of value (MaskedEditFormat) and
// shows dates and times through a mask while it does not have the focus. As an
// in-place cell editor it reports keys and clicks to its owner first.
#pragma once

#include <string>

#include <wx/textctrl.h>

#include "itemora/maskededit/MaskedEditFormat.h"
#include "platform/winmsg.h"

// Message sent to the owner with a MaskedEditNotify* in lParam.
constexpr UINT UM_MASKED_EDIT = 1025;

struct MaskedEditNotify {
    int message = 0;        // the window message; 256 for Enter and Esc, pressed or released
    std::intptr_t a = 0;    // keys: lParam; mouse: x
    std::intptr_t b = 0;    // keys: key code; mouse: y
    std::intptr_t c = 0;    // keys: lParam; mouse: wParam
    wxTextCtrl* window = nullptr;
};

class CMaskedEdit {
public:
    CMaskedEdit() = default;
    ~CMaskedEdit();
    CMaskedEdit(const CMaskedEdit&) = delete;
    CMaskedEdit& operator=(const CMaskedEdit&) = delete;

    // Takes over an edit box: its keys, focus and clicks go through the rules of the kind.
    void Attach(wxTextCtrl* edit);
    wxTextCtrl* Window() const { return m_edit; }

    void Configure(int kind, int maxLength, double minimum, double maximum, int decimals, bool inPlace);
    void SetRange(double minimum, double maximum, int decimals);
    void SetKind(int kind) { m_format.kind = kind; }
    int GetKind() const { return m_format.kind; }
    void SetMaxLength(int length) { m_format.maxLength = length; }
    int GetMaxLength() const { return m_format.maxLength; }
    void SetDecimals(int decimals) { m_format.decimals = decimals; }
    int GetDecimals() const { return m_format.decimals; }
    void SetMinimum(double v) { m_format.minimum = v; }
    double GetMinimum() const { return m_format.minimum; }
    void SetMaximum(double v) { m_format.maximum = v; }
    double GetMaximum() const { return m_format.maximum; }
    void SetNotifyWindow(HWND owner) { m_owner = owner; }
    // False (and the mask in force kept) for a mask without its date places.
    bool SetMask(const std::string& mask) { return m_format.SetMask(mask); }

    void SetValue(long value);
    void SetText(const std::string& text);
    long GetValue() const;
    std::string GetText() const;
    int CopyText(char* buffer, int size) const;
    void Display(const std::string& text, bool toRaw);

    bool Editing() const { return m_editing; }
    const MaskedEditFormat& Format() const { return m_format; }

private:
    MaskedEditFormat::Typing Current() const;
    void Apply(const MaskedEditFormat::Typing& t);
    bool Notify(int message, std::intptr_t a, std::intptr_t b, std::intptr_t c);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void Unbind();

    wxTextCtrl* m_edit = nullptr;
    MaskedEditFormat m_format;
    HWND m_owner = nullptr;
    bool m_inPlace = false;
    bool m_editing = false;
};
