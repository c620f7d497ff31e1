// The masked edit over a real edit box: values shown, focus, typing and the
// in-place reports to its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "itemora/maskededit/MaskedEdit.h"

namespace {

std::vector<MaskedEditNotify> g_notes;

LRESULT Owner(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == UM_MASKED_EDIT)
        g_notes.push_back(*reinterpret_cast<const MaskedEditNotify*>(lParam));
    return 0;
}

class MaskedEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "masked");
        m_box = new wxTextCtrl(m_frame, 17008);
        m_frame->Show();
        m_edit.Attach(m_box);
        g_notes.clear();
    }
    void TearDown() override
    {
        m_edit.Attach(nullptr);
        m_frame->Destroy();
        PumpEvents(20);
    }
    void Send(wxEventType type, int code)
    {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.SetEventObject(m_box);
        m_box->GetEventHandler()->ProcessEvent(key);
    }
    void Focus(bool in)
    {
        wxFocusEvent event(in ? wxEVT_SET_FOCUS : wxEVT_KILL_FOCUS, m_box->GetId());
        event.SetEventObject(m_box);
        m_box->GetEventHandler()->ProcessEvent(event);
    }
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_box = nullptr;
    CMaskedEdit m_edit;
};

TEST_F(MaskedEdit, MoneyShownTypedAndShownAgain)
{
    m_edit.Configure(MEK_DECIMAL_2, 0, 0, 999999, 2, false);
    m_edit.SetValue(1234);
    EXPECT_EQ(m_box->GetValue(), "12.34");
    Focus(true);
    EXPECT_EQ(m_box->GetValue(), "1234");
    EXPECT_EQ(m_box->GetInsertionPoint(), 0);
    Send(wxEVT_CHAR, '9');
    EXPECT_EQ(m_box->GetValue(), "9234");
    Send(wxEVT_CHAR, 'q');
    EXPECT_EQ(m_box->GetValue(), "9234");
    Focus(false);
    EXPECT_EQ(m_box->GetValue(), "92.34");
    EXPECT_EQ(m_edit.GetValue(), 9234);
    EXPECT_EQ(m_edit.GetText(), "9234");
    char small[3];
    EXPECT_EQ(m_edit.CopyText(small, sizeof small), 2);
    EXPECT_STREQ(small, "92");
}

TEST_F(MaskedEdit, DatePaddedWhenFocusLeaves)
{
    m_edit.Configure(MEK_DATE, 0, 0, 999999, 0, false);
    m_edit.SetValue(240131);
    EXPECT_EQ(m_box->GetValue(), "24-01-31");
    Focus(true);
    EXPECT_EQ(m_box->GetValue(), "240131");
    m_box->ChangeValue("2401");
    Focus(false);
    EXPECT_EQ(m_box->GetValue(), "24-01-00");
    EXPECT_EQ(m_edit.GetText(), "240100");
    EXPECT_FALSE(m_edit.SetMask("XX-MM-DD"));
}

TEST_F(MaskedEdit, TextStopsAtItsLength)
{
    m_edit.Configure(MEK_TEXT, 3, 0, 0, 0, false);
    m_edit.SetText("abc");
    m_box->SetInsertionPointEnd();
    Send(wxEVT_CHAR, 'd');
    EXPECT_EQ(m_box->GetValue(), "abc");
    Send(wxEVT_CHAR, WXK_BACK);
    EXPECT_EQ(m_box->GetValue(), "ab");
}

TEST_F(MaskedEdit, InPlaceReportsKeysAndClicksFirst)
{
    HWND__ owner{Owner, nullptr, m_frame};
    m_edit.Configure(MEK_WHOLE, 0, 0, 9999, 0, true);
    m_edit.SetNotifyWindow(&owner);
    m_edit.SetValue(12);
    EXPECT_EQ(m_box->GetValue(), "12");
    m_box->SetInsertionPoint(1);
    Send(wxEVT_KEY_DOWN, WXK_LEFT);   // still moves inside: not reported
    EXPECT_TRUE(g_notes.empty());
    m_box->SetInsertionPoint(0);
    Send(wxEVT_KEY_DOWN, WXK_LEFT);   // at the start: the owner hears it
    Send(wxEVT_KEY_DOWN, WXK_RETURN);
    Send(wxEVT_KEY_UP, WXK_ESCAPE);
    Send(wxEVT_KEY_UP, 'A');
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    click.SetPosition(wxPoint(5, 6));
    m_box->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(g_notes.size(), 5u);
    EXPECT_EQ(g_notes[0].message, 0x100);
    EXPECT_EQ(g_notes[0].b, WXK_LEFT);
    EXPECT_EQ(g_notes[1].message, 256);
    EXPECT_EQ(g_notes[2].message, 256);
    EXPECT_EQ(g_notes[3].message, 0x101);
    EXPECT_EQ(g_notes[4].message, 0x204);
    EXPECT_EQ(g_notes[4].a, 5);
    EXPECT_EQ(g_notes[4].b, 6);
    EXPECT_EQ(g_notes[4].window, m_box);
}

// The same keys as a keyboard sends them, through the X server and the toolkit's whole path:
// the edit has the focus, so numbers are being typed.
TEST_F(MaskedEdit, TypingFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_maskededit_tests_keys";
    struct Case {
        const char* what;
        int kind, maxLength, min, max, decimals;
        const char* text;
        long caret;
        std::vector<int> keys;
        const char* after;
    };
    const Case cases[] = {
        {"a digit overwrites", MEK_WHOLE, 0, 0, 999, 0, "123", 0, {'9'}, "923"},
        {"out of range is refused", MEK_WHOLE, 0, 0, 500, 0, "123", 0, {'9'}, "123"},
        {"backspace puts a zero", MEK_WHOLE, 0, 0, 999, 0, "123", 2, {WXK_BACK}, "103"},
        {"delete pulls in a zero", MEK_DECIMAL_2, 0, 0, 999999, 2, "12.34", 1, {WXK_DELETE}, "1340"},
        {"text stops at its length", MEK_TEXT, 3, 0, 0, 0, "abc", 3, {'4', WXK_BACK}, "ab"},
    };
    // The focus coming from another box begins the typing.
    auto* other = new wxTextCtrl(m_frame, wxID_ANY, "", wxPoint(0, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_edit.Configure(c.kind, c.maxLength, c.min, c.max, c.decimals, false);
        m_edit.SetText(c.text);
        ASSERT_TRUE(XInput::Focus(other));
        ASSERT_TRUE(XInput::Focus(m_box));
        m_box->SetInsertionPoint(c.caret);
        for (int key : c.keys)
            EXPECT_TRUE(XInput::Key(key));
        EXPECT_EQ(m_box->GetValue().utf8_string(), c.after);
        ASSERT_TRUE(XInput::Focus(other));
    }
}

TEST_F(MaskedEdit, InPlaceReportsKeysFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_maskededit_tests_keys";
    HWND__ owner{Owner, nullptr, m_frame};
    m_edit.Configure(MEK_WHOLE, 0, 0, 9999, 0, true);
    m_edit.SetNotifyWindow(&owner);
    m_edit.SetValue(12);
    ASSERT_TRUE(XInput::Focus(m_box));
    const auto notes = [](int message, int key) {
        return std::count_if(g_notes.begin(), g_notes.end(),
                             [&](const MaskedEditNotify& n) { return n.message == message && n.b == key; });
    };
    m_box->SetInsertionPoint(1);
    g_notes.clear();
    EXPECT_TRUE(XInput::KeyDown(WXK_LEFT));  // still moves inside: not reported
    EXPECT_EQ(notes(0x100, WXK_LEFT), 0);
    EXPECT_EQ(m_box->GetInsertionPoint(), 0);
    EXPECT_TRUE(XInput::KeyUp(WXK_LEFT));
    EXPECT_TRUE(XInput::KeyDown(WXK_LEFT));  // at the start: the owner hears it
    EXPECT_EQ(notes(0x100, WXK_LEFT), 1);
    EXPECT_TRUE(XInput::KeyUp(WXK_LEFT));
    // Enter, pressed and released, reaches the owner as 256 both times.
    EXPECT_TRUE(XInput::Key(WXK_RETURN));
    EXPECT_EQ(notes(256, WXK_RETURN), 2);
    EXPECT_EQ(notes(0x101, WXK_RETURN), 0);
}

}  // namespace
