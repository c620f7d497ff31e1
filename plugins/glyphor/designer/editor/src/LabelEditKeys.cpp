/*
 * Connects the editor to the keyboard service and turns its events into canvas edits.
 * StartKeyEvents starts the service and registers m_selfHwnd for kKeyEventMessage; OnKeyEvent then
 * decodes each message and acts on key downs and arrow repeats, while KeepEditorKeys keeps tool
 * buttons from acting on Tab and Enter as well. OnInplaceEditDone writes the in-place editor's
 * text back into the item recorded in m_inplaceItem.
 */
#include "LabelEditDlg.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "LabelEditShared.h"
#include "platform/ui.h"

using namespace labeledit;

// ---- the keyboard service ----

int CLabelEditDlg::StartKeyEvents()
{
    // The registration record is filled only once the service has started.
    int code = KeyEventService::Start();
    if (code == KeyEventService::ERROR_NONE) {
        m_keyRecord = KeyEventService::Registration{};
        m_keyRecord.message = static_cast<std::int32_t>(kKeyEventMessage);
        m_keyRecord.window = &m_selfHwnd;
        code = KeyEventService::Register(m_keyRecord);
        m_keysStarted = code == KeyEventService::ERROR_NONE;
        // A service we started but could not register with watches for no one.
        if (!m_keysStarted && code != KeyEventService::ERROR_ALREADY_REGISTERED)
            KeyEventService::Stop();
    }
    // code holds the start error when starting failed, else the registration result;
    // ERROR_ALREADY_REGISTERED also ends here as a failure, with a message and 1.
    if (code == KeyEventService::ERROR_NONE)
        return 0;
    ShowKeyServiceError(code);
    return 1;
}

void CLabelEditDlg::ShowKeyServiceError(int code)
{
    char text[256];
    KeyEventService::ErrorText(code, text, 255);
    MessageBox(nullptr, text, GlyphorText(IDS_KEY_SERVICE_CAPTION), MB_OK | MB_ICONEXCLAMATION);
}

// ---- keys ----

void CLabelEditDlg::KeepEditorKeys(wxWindow* button)
{
    // The key service has already told OnKeyEvent of the key when it comes here. Left to the
    // toolkit, Tab would then move the focus on from the select tool to the next tool, and
    // Enter would press the tool that has the focus and arm it for the next click.
    button->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        // Tab, Enter and keypad Enter without Alt or Ctrl are swallowed by not calling Skip; every
        // other key goes on to the toolkit.
        const bool ours = code == WXK_TAB || code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
        if (!ours || event.AltDown() || event.ControlDown())
            event.Skip();
    });
}

std::string CLabelEditDlg::KeyEventTypeText(int bits)
{
    // Names of the set bits, comma-joined in fixed order: KEY_DOWN|KEY_REPEAT gives
    // "KEYDOWN,KEYREPEAT", 0 gives an empty string.
    std::string text;
    auto add = [&](const char* word) {
        if (!text.empty())
            text += ",";
        text += word;
    };
    if (bits & KeyEventService::KEY_DOWN)
        add("KEYDOWN");
    if (bits & KeyEventService::KEY_UP)
        add("KEYUP");
    if (bits & KeyEventService::KEY_REPEAT)
        add("KEYREPEAT");
    return text;
}

void CLabelEditDlg::OnKeyEvent(WPARAM wParam, LPARAM lParam)
{
    KeyEventService::Event event;
    KeyEventService::DecodeEvent(wParam, lParam, &event, -1);
    char title[256] = {};
    GetWindowText(event.focus, title, 256);
    std::string key;
    // A printable key becomes one character, any other its service name in angle brackets, e.g.
    // "<LEFT>"; strnlen reads the name no further than its array.
    if (event.character != 0)
        key = std::string(1, event.character);
    else
        key = "<" + std::string(event.name, strnlen(event.name, sizeof event.name)) + ">";
    // Upper-cased so the comparisons below match whatever case the service reports, e.g. "<left>"
    // becomes "<LEFT>".
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    // Only events whose focused window has exactly this title are handled; any other focus is
    // ignored.
    if (std::strcmp(title, "Morvane") != 0)
        return;
    const bool arrow = key == "<LEFT>" || key == "<RIGHT>" || key == "<UP>" || key == "<DOWN>";
    CLabelCanvasModel& model = Model();
    const std::string type = KeyEventTypeText(event.events);
    // An exact match, so an event carrying KEY_DOWN together with another bit gives a combined
    // string and takes neither branch.
    if (type == "KEYDOWN") {
        if (arrow) {
            if (model.NudgeSelection(key) == 0)
                Beep(kBeepHz, 100);
            m_canvas->Redraw(0);
            MarkModified();
        } else if (key == "<DELETE>" || key == "<DEL>" || key == "<NUM DEL>") {
            if (!model.Selection().empty()) {
                model.DeleteItems(0, 0, -1);
                m_canvas->Redraw(0);
                MarkModified();
            }
        } else if (key == "<TAB>") {
            model.CycleSelection(1);
            m_canvas->Redraw(0);
            // Tab moves the selection and re-arms the select tool without marking the label
            // modified.
            ReturnToSelectTool();
        } else if (key == "<ENTER>") {
            // Only a single selection is edited, and the label counts as modified only when
            // EditSelectedObject returns nonzero.
            if (model.Selection().size() == 1 && EditSelectedObject(model.IndexOfItem(model.Selection()[0])))
                MarkModified();
        }
        RefreshInfoPanel();
    } else if (type == "KEYREPEAT" && arrow) {
        if (model.NudgeSelection(key) == 0)
            Beep(kBeepHz, 100);
        m_canvas->Redraw(0);
    }
}

void CLabelEditDlg::OnInplaceEditDone()
{
    CLabelCanvasModel& model = Model();
    // A negative index means no in-place edit is pending.
    CLabelItem* item = m_inplaceItem >= 0 ? model.GetItem(m_inplaceItem) : nullptr;
    // Only a kind-2 item takes the text back, converted to code page 949; for any other kind or a
    // missing item the edit is dropped.
    if (item != nullptr && item->m_kind == 2) {
        item->SetPropertyString("Text", ToCp949(m_inplace->GetValue()));
        model.DrawItem(item->m_itemId, -1, 0);
        m_canvas->Redraw(0);
    }
    // Cleared in every case, so a second call does nothing until a new edit sets the index.
    m_inplaceItem = -1;
}
