// The keyboard-event service: registration, what reaches the registered window
// for each kind of key event, and that nothing does after Stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "platform/keyevents.h"

namespace {

using namespace KeyEventService;

// The message number every registration in these tests asks for; Receiver drops any other message,
// so only key events sent with this number are recorded.
constexpr UINT kKeyMessage = 0x8064;

// One delivery as Receiver saw it: the decoded event, the text of the window named by event.focus,
// and what DecodeEvent returned (0 for each key case below, -1 for arguments that name no event).
struct Seen {
    Event event;
    std::string title;
    int decoded = 0;
};
// Shared between Receiver and the tests; cleared in SetUp and before each case, so its size counts
// the deliveries of a single press.
std::vector<Seen> g_seen;

// Window procedure given to m_hwnd: it decodes each key message, reads the focus window's title
// into a 256-byte buffer and appends the result to g_seen.
LRESULT Receiver(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kKeyMessage)
        return 0;
    Seen s;
    s.decoded = DecodeEvent(wParam, lParam, &s.event, -1);
    char title[256];
    GetWindowText(s.event.focus, title, sizeof title);
    s.title = title;
    g_seen.push_back(s);
    return 0;
}

// Each test gets a shown frame titled "Morvane" holding one text control, and a count of the
// key-down events that reach that control.
class KeyEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        m_frame = new wxFrame(nullptr, wxID_ANY, "Morvane");
        m_edit = new wxTextCtrl(m_frame, wxID_ANY);
        // Skip lets the key-down go on past this handler once it has been counted, so counting
        // does not swallow the key.
        m_edit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            ++m_reachedEdit;
            e.Skip();
        });
        m_frame->Show();
        // Built from Receiver and the frame; the tests register its address as the receiving
        // window.
        m_hwnd = HWND__{Receiver, nullptr, m_frame};
    }
    void TearDown() override
    {
        // Stop runs in every teardown, so a test that started the service never leaves it running
        // for the next one; the pumping then lets the frame's deferred Destroy be processed.
        Stop();
        m_frame->Destroy();
        PumpEvents(20);
    }

    // Builds a wx key event and processes it in the target's own handler chain, defaulting to the
    // edit control; the raw code and flags are zeroed, so only the key code and repeat flag
    // describe the key.
    void Press(wxEventType type, int code, bool repeat = false, wxWindow* target = nullptr)
    {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.m_isRepeat = repeat;
        key.m_rawCode = 0;
        key.m_rawFlags = 0;
        key.SetEventObject(target != nullptr ? target : m_edit);
        (target != nullptr ? target : m_edit)->GetEventHandler()->ProcessEvent(key);
    }

    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_edit = nullptr;
    HWND__ m_hwnd{};
    int m_reachedEdit = 0;
};

// Registering before Start fails, a default-constructed record is refused, and a second record for
// the same message with another window is refused while the first holds.
TEST_F(KeyEvents, RegistrationErrors)
{
    Registration record;
    record.message = kKeyMessage;
    record.window = &m_hwnd;
    EXPECT_EQ(Register(record), ERROR_NOT_STARTED);
    ASSERT_EQ(Start(), ERROR_NONE);
    Registration empty;
    EXPECT_EQ(Register(empty), ERROR_BAD_RECORD);
    EXPECT_EQ(Register(record), ERROR_NONE);
    HWND__ other{Receiver, nullptr, nullptr};
    Registration second = record;
    second.window = &other;
    EXPECT_EQ(Register(second), ERROR_ALREADY_REGISTERED);
    // 99 is a code with no meaning of its own, and it still gets a non-empty text.
    for (int code : {ERROR_NOT_STARTED, ERROR_BAD_RECORD, ERROR_ALREADY_REGISTERED, 99}) {
        char text[256];
        std::memset(text, 'x', sizeof text);
        // The buffer holds 256 bytes but only 255 are offered, so text[254] is the last byte
        // ErrorText may write, and it must be zero even though the buffer started full of 'x'.
        const int n = ErrorText(code, text, 255);
        EXPECT_GT(n, 0) << code;
        EXPECT_EQ(text[n], '\0');
        EXPECT_EQ(text[254], '\0') << "the rest of the buffer is zeroed";
    }
}

TEST_F(KeyEvents, EventsReachTheRegisteredWindowAndTheFocusedOne)
{
    ASSERT_EQ(Start(), ERROR_NONE);
    Registration record;
    record.message = kKeyMessage;
    record.window = &m_hwnd;
    ASSERT_EQ(Register(record), ERROR_NONE);

    struct Case {
        wxEventType type;
        int code;
        bool repeat;
        std::uint8_t events;
        const char* name;
        char character;
    };
    const Case cases[] = {
        {wxEVT_KEY_DOWN, WXK_LEFT, false, KEY_DOWN, "LEFT", 0},
        {wxEVT_KEY_DOWN, WXK_LEFT, true, KEY_REPEAT, "LEFT", 0},
        {wxEVT_KEY_UP, WXK_LEFT, false, KEY_UP, "LEFT", 0},
        // The toolkit's guess of a repeat, after the key came up, is a fresh press.
        {wxEVT_KEY_DOWN, WXK_LEFT, true, KEY_DOWN, "LEFT", 0},
        {wxEVT_KEY_DOWN, WXK_LEFT, true, KEY_REPEAT, "LEFT", 0},
        {wxEVT_KEY_UP, WXK_LEFT, false, KEY_UP, "LEFT", 0},
        {wxEVT_KEY_DOWN, WXK_DELETE, false, KEY_DOWN, "DELETE", 0},
        {wxEVT_KEY_DOWN, WXK_NUMPAD_DELETE, false, KEY_DOWN, "NUM DEL", 0},
        {wxEVT_KEY_DOWN, WXK_RETURN, false, KEY_DOWN, "ENTER", 0},
        {wxEVT_KEY_DOWN, WXK_TAB, false, KEY_DOWN, "TAB", 0},
        {wxEVT_KEY_DOWN, 'A', false, KEY_DOWN, "A", 'A'},
    };
    // Cases run in order on one registration: the fourth row's repeat comes right after a key-up,
    // so it decodes as a fresh KEY_DOWN.
    for (const Case& c : cases) {
        g_seen.clear();
        const int before = m_reachedEdit;
        Press(c.type, c.code, c.repeat);
        ASSERT_EQ(g_seen.size(), 1u) << c.name;
        const Seen& s = g_seen[0];
        EXPECT_EQ(s.decoded, 0);
        EXPECT_EQ(s.event.events, c.events) << c.name;
        EXPECT_STREQ(s.event.name, c.name);
        EXPECT_EQ(s.event.character, c.character) << c.name;
        EXPECT_EQ(s.title, "Morvane") << "the focused window's top level";
        // Only key-downs are counted by the control's handler, so only they are checked for
        // reaching it.
        if (c.type == wxEVT_KEY_DOWN) {
            EXPECT_EQ(m_reachedEdit, before + 1) << "the key goes on to the focused window";
        }
    }

    // Another top-level window reports its own title.
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other");
    other->Show();
    g_seen.clear();
    // Sent through the other frame itself, which is both the event object and the target.
    Press(wxEVT_KEY_DOWN, WXK_UP, false, other);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].title, "Other");
    other->Destroy();

    // Arguments that name no event decode to nothing.
    Event event;
    // 12345 is an arbitrary word: the return is -1 and the event's flags stay at 0.
    EXPECT_EQ(DecodeEvent(12345, 0, &event, -1), -1);
    EXPECT_EQ(event.events, 0);
}

// Through the X server as a keyboard sends them: a key pressed again after it came up is a
// key-down every time, a key held down repeats, and both reach the focused window.
TEST_F(KeyEvents, KeysFromTheServerGoDownAgainAfterComingUp)
{
    ASSERT_EQ(Start(), ERROR_NONE);
    Registration record;
    record.message = kKeyMessage;
    record.window = &m_hwnd;
    ASSERT_EQ(Register(record), ERROR_NONE);
    ASSERT_TRUE(XInput::Focus(m_edit));
    // Reduces g_seen to name and event-kind pairs so that a whole sequence can be compared at
    // once.
    const auto events = [] {
        std::vector<std::pair<std::string, int>> seen;
        for (const Seen& s : g_seen)
            seen.emplace_back(s.event.name, s.event.events);
        return seen;
    };
    for (int code : {WXK_DELETE, WXK_TAB, WXK_RETURN, WXK_LEFT}) {
        g_seen.clear();
        const int before = m_reachedEdit;
        // Each Key call yields a down and an up, so two calls give four deliveries, and the
        // control counts two key-downs.
        ASSERT_TRUE(XInput::Key(code)) << code;
        ASSERT_TRUE(XInput::Key(code)) << code;
        ASSERT_EQ(g_seen.size(), 4u) << code;
        // The name is taken from the first delivery, so the test checks that all four share it
        // without fixing each key's name.
        const std::string name = g_seen[0].event.name;
        EXPECT_EQ(events(), (std::vector<std::pair<std::string, int>>{
                                {name, KEY_DOWN}, {name, KEY_UP}, {name, KEY_DOWN}, {name, KEY_UP}}))
            << code;
        EXPECT_EQ(g_seen[0].title, "Morvane");
        EXPECT_EQ(m_reachedEdit, before + 2) << code;
        // Tab moves the focus on; the next key needs it back.
        ASSERT_TRUE(XInput::Focus(m_edit));
    }
    // Held down: the key goes down again before it comes up (the server's own repeats may add
    // more of them).
    g_seen.clear();
    ASSERT_TRUE(XInput::KeyDown(WXK_RIGHT));
    ASSERT_TRUE(XInput::KeyDown(WXK_RIGHT));
    ASSERT_TRUE(XInput::KeyUp(WXK_RIGHT));
    const auto held = events();
    // At least the first press, one repeat and the release; any extra deliveries between them must
    // all be repeats.
    ASSERT_GE(held.size(), 3u);
    EXPECT_EQ(held.front(), std::make_pair(std::string("RIGHT"), static_cast<int>(KEY_DOWN)));
    for (std::size_t i = 1; i + 1 < held.size(); ++i)
        EXPECT_EQ(held[i], std::make_pair(std::string("RIGHT"), static_cast<int>(KEY_REPEAT))) << i;
    EXPECT_EQ(held.back(), std::make_pair(std::string("RIGHT"), static_cast<int>(KEY_UP)));
}

TEST_F(KeyEvents, NothingAfterStop)
{
    ASSERT_EQ(Start(), ERROR_NONE);
    Registration record;
    record.message = kKeyMessage;
    record.window = &m_hwnd;
    ASSERT_EQ(Register(record), ERROR_NONE);
    Press(wxEVT_KEY_DOWN, WXK_RIGHT);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(Stop(), ERROR_NONE);
    EXPECT_FALSE(IsRunning());
    Press(wxEVT_KEY_DOWN, WXK_RIGHT);
    EXPECT_EQ(g_seen.size(), 1u);
    // Started again, the old registration is gone.
    ASSERT_EQ(Start(), ERROR_NONE);
    // The count stays at one because the registration made before Stop no longer holds after the
    // new Start.
    Press(wxEVT_KEY_DOWN, WXK_RIGHT);
    EXPECT_EQ(g_seen.size(), 1u);
}

}  // namespace
