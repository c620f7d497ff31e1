/*
 * Binds a wxTextCtrl's key, focus and mouse events and hands each to MaskedEditFormat, which works
 * on a Typing snapshot. Current reads the control's text, caret and selection into that snapshot,
 * and Apply writes the result back. In-place editors send keys and clicks to the owner through
 * Notify and never switch forms on focus. Other editors switch to the raw form on focus or on the
 * first left press (m_editing true) and back to the display form when focus leaves. Attach must
 * come first: Current and Apply dereference m_edit without a check.
 */
#include "itemora/maskededit/MaskedEdit.h"

#include <cstdio>
#include <cstring>

#include "platform/textconv.h"

namespace {

// Codes sent to the owner. Enter and Esc go as 256, which equals WM_KEYDOWN here, whether pressed
// or released.
constexpr int WM_KEYDOWN = 0x100;
constexpr int WM_KEYUP = 0x101;

// Gives each of the nine button events a fixed code, and 0 for any other event type.
int MouseMessage(wxEventType type)
{
    if (type == wxEVT_LEFT_DOWN) return 0x201;
    if (type == wxEVT_LEFT_UP) return 0x202;
    if (type == wxEVT_LEFT_DCLICK) return 0x203;
    if (type == wxEVT_RIGHT_DOWN) return 0x204;
    if (type == wxEVT_RIGHT_UP) return 0x205;
    if (type == wxEVT_RIGHT_DCLICK) return 0x206;
    if (type == wxEVT_MIDDLE_DOWN) return 0x207;
    if (type == wxEVT_MIDDLE_UP) return 0x208;
    if (type == wxEVT_MIDDLE_DCLICK) return 0x209;
    return 0;
}

// Attach and Unbind both walk this list, so every mouse handler that is bound also gets unbound.
const wxEventTypeTag<wxMouseEvent> kMouse[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,   wxEVT_LEFT_DCLICK,
                                               wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,  wxEVT_RIGHT_DCLICK,
                                               wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK};

}  // namespace

CMaskedEdit::~CMaskedEdit() { Unbind(); }

// Removes every handler Attach bound and forgets the control. It does nothing when no control is
// attached, and the destructor calls it so the control stops calling into this object.
void CMaskedEdit::Unbind()
{
    if (m_edit == nullptr)
        return;
    m_edit->Unbind(wxEVT_CHAR, &CMaskedEdit::OnChar, this);
    m_edit->Unbind(wxEVT_KEY_DOWN, &CMaskedEdit::OnKeyDown, this);
    m_edit->Unbind(wxEVT_KEY_UP, &CMaskedEdit::OnKeyUp, this);
    m_edit->Unbind(wxEVT_SET_FOCUS, &CMaskedEdit::OnSetFocus, this);
    m_edit->Unbind(wxEVT_KILL_FOCUS, &CMaskedEdit::OnKillFocus, this);
    for (const auto& type : kMouse)
        m_edit->Unbind(type, &CMaskedEdit::OnMouse, this);
    m_edit = nullptr;
}

void CMaskedEdit::Attach(wxTextCtrl* edit)
{
    // Unbinding first keeps a second Attach from leaving handlers on the old control. Passing null
    // just detaches.
    Unbind();
    m_edit = edit;
    if (m_edit == nullptr)
        return;
    m_edit->Bind(wxEVT_CHAR, &CMaskedEdit::OnChar, this);
    m_edit->Bind(wxEVT_KEY_DOWN, &CMaskedEdit::OnKeyDown, this);
    m_edit->Bind(wxEVT_KEY_UP, &CMaskedEdit::OnKeyUp, this);
    m_edit->Bind(wxEVT_SET_FOCUS, &CMaskedEdit::OnSetFocus, this);
    m_edit->Bind(wxEVT_KILL_FOCUS, &CMaskedEdit::OnKillFocus, this);
    for (const auto& type : kMouse)
        m_edit->Bind(type, &CMaskedEdit::OnMouse, this);
}

// Changes no shown text; call SetValue, SetText or Display afterwards to show the value under the
// new rules.
void CMaskedEdit::Configure(int kind, int maxLength, double minimum, double maximum, int decimals, bool inPlace)
{
    m_format.kind = kind;
    m_format.maxLength = maxLength;
    m_format.minimum = minimum;
    m_format.maximum = maximum;
    m_format.decimals = decimals;
    m_inPlace = inPlace;
}

void CMaskedEdit::SetRange(double minimum, double maximum, int decimals)
{
    m_format.minimum = minimum;
    m_format.maximum = maximum;
    m_format.decimals = decimals;
}

void CMaskedEdit::Display(const std::string& text, bool toRaw)
{
    if (m_edit == nullptr)
        return;
    // ChangeValue sets the text without raising a text event. An in-place editor shows the display
    // form while enabled and the raw form while disabled.
    m_edit->ChangeValue(FromCp949(m_format.DisplayText(text, toRaw, m_inPlace, m_edit->IsEnabled())));
}

void CMaskedEdit::SetValue(long value)
{
    char buf[32];
    // Dates and times are zero-padded to six digits: 50102 becomes "050102". The text is passed as
    // raw and shown formatted.
    std::snprintf(buf, sizeof buf, m_format.IsDateOrTime() ? "%06ld" : "%ld", value);
    Display(buf, false);
}

void CMaskedEdit::SetText(const std::string& text) { Display(text, false); }

long CMaskedEdit::GetValue() const
{
    return m_edit != nullptr ? m_format.RawValue(ToCp949(m_edit->GetValue())) : 0;
}

std::string CMaskedEdit::GetText() const
{
    return m_edit != nullptr ? m_format.ValueText(ToCp949(m_edit->GetValue())) : std::string();
}

// Copies at most size - 1 bytes, always adds the terminator, and returns the count copied. Copying
// "12345" into 4 bytes gives "123" and returns 3; a size of 1 gives an empty string.
int CMaskedEdit::CopyText(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string text = GetText();
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

MaskedEditFormat::Typing CMaskedEdit::Current() const
{
    MaskedEditFormat::Typing t;
    t.text = ToCp949(m_edit->GetValue());
    t.caret = static_cast<int>(m_edit->GetInsertionPoint());
    long from = 0, to = 0;
    m_edit->GetSelection(&from, &to);
    t.selStart = static_cast<int>(from);
    t.selEnd = static_cast<int>(to);
    t.editing = m_editing;
    return t;
}

// Text goes first and the caret after it, because the caret may lie beyond the end of the old
// text.
void CMaskedEdit::Apply(const MaskedEditFormat::Typing& t)
{
    m_edit->ChangeValue(FromCp949(t.text));
    m_edit->SetInsertionPoint(t.caret);
}

// Sends only for in-place editors that have an owner, and reports whether it sent. The c value
// also travels as wParam, and n is a local that lives only for the length of this call.
bool CMaskedEdit::Notify(int message, std::intptr_t a, std::intptr_t b, std::intptr_t c)
{
    if (!m_inPlace || m_owner == nullptr)
        return false;
    MaskedEditNotify n;
    n.message = message;
    n.a = a;
    n.b = b;
    n.c = c;
    n.window = m_edit;
    SendMessage(m_owner, UM_MASKED_EDIT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&n));
    return true;
}

void CMaskedEdit::OnChar(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    char c = 0;
    // Only backspace and printable ASCII go to the format. Every other key code, such as arrows,
    // is skipped to the control's own handling.
    if (code == WXK_BACK)
        c = '\b';
    else if (code >= 32 && code < 127)
        c = static_cast<char>(code);
    // Kinds outside the known range fall to default handling as well. A character the format
    // refuses is not skipped, so it is swallowed.
    if (c == 0 || (m_format.kind != MEK_TEXT && !m_format.IsNumeric())) {
        event.Skip();
        return;
    }
    MaskedEditFormat::Typing t = Current();
    if (m_format.Type(t, c))
        Apply(t);
}

void CMaskedEdit::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (m_inPlace) {
        const long at = m_edit->GetInsertionPoint();
        const bool selected = m_edit->HasSelection();
        // Left and Right that still move within the text stay in the edit.
        const bool staysInside = (code == WXK_LEFT && (at > 0 || selected)) ||
                                 (code == WXK_RIGHT && (at < m_edit->GetLastPosition() || selected));
        if (!staysInside) {
            const int message = (code == WXK_RETURN || code == WXK_ESCAPE) ? 256 : WM_KEYDOWN;
            // Notifying does not consume the key: Delete handling and Skip still follow.
            Notify(message, 0, code, 0);
        }
    }
    if (code == WXK_DELETE) {
        MaskedEditFormat::Typing t = Current();
        // Delete is consumed only when the format rewrote the text; otherwise the control deletes
        // as usual.
        if (m_format.Delete(t)) {
            Apply(t);
            return;
        }
    }
    event.Skip();
}

void CMaskedEdit::OnKeyUp(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (m_inPlace)
        Notify((code == WXK_RETURN || code == WXK_ESCAPE) ? 256 : WM_KEYUP, 0, code, 0);
    event.Skip();
}

void CMaskedEdit::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // In-place editors only forward clicks; unknown event types go out as code 0.
    if (m_inPlace)
        Notify(MouseMessage(type), event.GetX(), event.GetY(), 0);
    else if (type == wxEVT_LEFT_DOWN && !m_editing) {
        MaskedEditFormat::Typing t = Current();
        m_format.Begin(t);
        m_editing = true;
        Apply(t);
    } else if (type == wxEVT_LEFT_UP) {
        // Runs after the control's own click handling, moving the caret back to 0 wherever the
        // click put it. The lambda captures the control pointer, not this.
        m_edit->CallAfter([edit = m_edit] { edit->SetInsertionPoint(0); });
    }
    event.Skip();
}

void CMaskedEdit::OnSetFocus(wxFocusEvent& event)
{
    // The m_editing guard prevents a second Begin after a left press has already switched to the
    // raw form.
    if (!m_inPlace && !m_editing) {
        MaskedEditFormat::Typing t = Current();
        m_format.Begin(t);
        m_editing = true;
        Apply(t);
    }
    event.Skip();
}

void CMaskedEdit::OnKillFocus(wxFocusEvent& event)
{
    // Only a session that was started is ended, so a stray focus loss leaves the display form
    // alone.
    if (!m_inPlace && m_editing) {
        MaskedEditFormat::Typing t = Current();
        m_format.End(t);
        m_editing = false;
        Apply(t);
    }
    event.Skip();
}
