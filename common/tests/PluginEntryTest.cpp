// The shared entry points over an editor that only writes down what reaches it: the order in
// which CodeInit sets a dialog up, what reaches it later, and what CodeExit leaves.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/PluginEntry.h"

namespace {

// Each call that reaches the fake editor adds one entry here. Tests compare the whole sequence, so
// order matters; SetUp clears it.
std::vector<std::string> g_log;

void Note(std::string what) { g_log.push_back(std::move(what)); }

class FakeEditor;

}  // namespace

// The fake's destructor calls this so the entry code stops reaching an editor deleted elsewhere,
// as the last test checks.
void OnEditorDestroyed(FakeEditor* dlg);

namespace {

// Stands in for the editor dialog. Each method only notes its call, and the queries write fixed
// values so the tests can see them travel back to the caller.
class FakeEditor {
public:
    explicit FakeEditor(wxWindow* parent) : m_parent(parent) { Note("new"); }
    ~FakeEditor()
    {
        Note("delete");
        OnEditorDestroyed(this);
    }

    bool Show(bool show = true)
    {
        Note(show ? "show" : "hide");
        return true;
    }
    bool Enable(bool enable = true)
    {
        Note(enable ? "enable" : "disable");
        return true;
    }
    void InitEditor(const char* root)
    {
        // "wired" shows that m_parentHwnd was set before InitEditor ran, which the first test
        // expects.
        Note(std::string("init ") + root + (m_parentHwnd != nullptr ? " wired" : " unwired"));
    }
    void LayoutToParent() { Note("layout"); }
    void FillScaleList(int mode, int count, const ScaleEntry* scales)
    {
        // Noting the last entry shows that the whole list arrived. This needs count >= 1.
        Note("list " + std::to_string(mode) + " " + std::to_string(count) + " " + scales[count - 1].addressText);
    }
    void ShowScaleState(int index, int state) { Note("state " + std::to_string(index) + " " + std::to_string(state)); }
    void OnSerialTransferEnd() { Note("serial end"); }
    void StartDownload() { Note("download"); }
    void StartUpload() { Note("upload"); }
    void OnScaleAck(int scale, int letter, int code, int status)
    {
        Note("ack " + std::to_string(scale) + " " + char(letter) + char(code) + char(status));
    }
    int GetCheckedScaleAddresses(std::uint32_t* addresses, int capacity)
    {
        addresses[0] = 0x0100007F;
        Note("addresses " + std::to_string(capacity));
        return 1;
    }
    int GetCheckedScaleIndices(int* indices, int capacity)
    {
        indices[0] = 3;
        indices[1] = 5;
        Note("indices " + std::to_string(capacity));
        return 2;
    }
    int GetFailedScaleIndices(int* indices, int capacity)
    {
        indices[0] = 4;
        Note("failed " + std::to_string(capacity));
        return 1;
    }
    void MarkFailedScales(const std::vector<int>& rows)
    {
        std::string text = "mark";
        for (int row : rows)
            text += " " + std::to_string(row);
        Note(text);
    }

    // These are set by the entry code, not by the fake; the first test checks each one after
    // CodeInit.
    HWND m_parentHwnd = nullptr;
    HWND m_panel = nullptr;
    UINT m_commandMessage = 0;
    UINT m_localMessage = 0;
    wxWindow* m_parent;
};

struct Fake : PluginEntry<Fake, FakeEditor> {
    // The note shows whether the editor still exists when Exit runs, which fixes the order
    // CodeExit keeps.
    static void Exit() { Note(std::string("exit ") + (Editor() != nullptr ? "before" : "after") + " delete"); }
};

}  // namespace

MORVANE_PLUGIN_LINK_ENTRY_POINTS(Fake)
MORVANE_PLUGIN_ENTRY_POINTS(Fake)

namespace {

ScaleEntry Scale(const char* address)
{
    ScaleEntry e{};
    // The entry is zeroed first and at most size - 1 bytes are copied, so addressText always ends
    // with a terminator.
    std::strncpy(e.addressText, address, sizeof e.addressText - 1);
    return e;
}

class PluginEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The fake editor's m_parent must equal this pointer after CodeInit.
        m_host.window = &m_window;  // never drawn: the fake editor only keeps it
    }
    // CodeExit after every test means the next one starts without an editor or a stored host.
    void TearDown() override { CodeExit(); }

    // The host's calls before CodeInit, in the host's order.
    void Connect()
    {
        // Window, root, command event, then local event.
        SetWindow(&m_host);
        SetRoot("/opt/morvane");
        SetCommandEvent(&m_panel, UM_COMMAND_EVENT);
        SetLocalEvent(UM_LOCAL_EVENT);
    }

    HWND__ m_host{};
    HWND__ m_panel{};
    int m_window = 0;
};

TEST_F(PluginEntryTest, CodeInitWiresShowsAndSetsUpTheEditorThenShowsAListThatCameBefore)
{
    Connect();
    // Before CodeInit, SetNetList(mode, count, index, entry) only stores the entry; the empty log
    // shows nothing reached an editor.
    SetNetList(1, 2, 0, Scale("10.0.0.1"));
    SetNetList(1, 2, 1, Scale("10.0.0.2"));
    EXPECT_TRUE(g_log.empty());
    CodeInit();
    ASSERT_NE(Fake::Editor(), nullptr);
    // The editor is created, shown and set up in that order, and only then is the stored list
    // filled in.
    EXPECT_EQ(g_log, (std::vector<std::string>{"new", "show", "init /opt/morvane wired", "list 1 2 10.0.0.2"}));
    const FakeEditor& dlg = *Fake::Editor();
    EXPECT_EQ(dlg.m_parent, static_cast<void*>(&m_window));
    EXPECT_EQ(dlg.m_parentHwnd, &m_host);
    EXPECT_EQ(dlg.m_panel, &m_panel);
    EXPECT_EQ(dlg.m_commandMessage, UINT{UM_COMMAND_EVENT});
    EXPECT_EQ(dlg.m_localMessage, UINT{UM_LOCAL_EVENT});

    // A second CodeInit replaces the editor: the old one goes first.
    g_log.clear();
    // The old editor is deleted before the new one is created.
    CodeInit();
    EXPECT_EQ(g_log, (std::vector<std::string>{"delete", "new", "show", "init /opt/morvane wired", "list 1 2 10.0.0.2"}));
}

TEST_F(PluginEntryTest, WithoutTheHostsWindowThereIsNoEditorAndEveryCallIsHarmless)
{
    SetRoot("/opt/morvane");
    // Without SetWindow, CodeInit creates no editor. Every later call must then do nothing, and
    // the queries must return 0.
    CodeInit();
    EXPECT_EQ(Fake::Editor(), nullptr);
    std::uint32_t addresses[PluginLink::kHostAddressCapacity] = {};
    int indices[MAX_CHECKED_SCALES] = {};
    CodeSize();
    CodeShow();
    CodeHide();
    Download();
    Upload();
    CodeSetResult(0, 'W', 'F', 'G');
    SetNetStatus(0, Scale("10.0.0.1"), SCALE_CONNECTED);
    SetNetList(0, 1, 0, Scale("10.0.0.1"));
    EXPECT_EQ(GetLocalIP(addresses), 0);
    EXPECT_EQ(GetCheckedScales(indices), 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(PluginEntryTest, EntryPointsReachTheEditor)
{
    Connect();
    CodeInit();
    std::uint32_t addresses[PluginLink::kHostAddressCapacity] = {};
    int indices[MAX_CHECKED_SCALES] = {};
    // Each case runs with a cleared log and must leave exactly the listed notes; an empty list
    // means nothing reached the editor.
    const struct {
        const char* call;
        std::function<void()> run;
        std::vector<std::string> reaches;
    } cases[] = {
        {"CodeSize", [] { CodeSize(); }, {"layout"}},
        {"CodeHide", [] { CodeHide(); }, {"disable", "hide"}},
        {"CodeShow", [] { CodeShow(); }, {"enable", "show"}},
        {"Download", [] { Download(); }, {"download"}},
        {"Upload", [] { Upload(); }, {"upload"}},
        {"CodeSetResult", [] { CodeSetResult(4, 'W', 'F', 'G'); }, {"ack 4 WFG"}},
        {"SetNetStatus", [] { SetNetStatus(7, Scale("10.0.0.8"), SCALE_COMMAND_SENT); }, {"state 7 2"}},
        {"SetNetStatus all", [] { SetNetStatus(SCALE_ALL, Scale(""), SCALE_CLOSED); }, {"serial end"}},
        // The list shows once its last entry has come.
        {"SetNetList first", [] { SetNetList(0, 2, 0, Scale("10.0.0.1")); }, {}},
        {"SetNetList last", [] { SetNetList(0, 2, 1, Scale("10.0.0.2")); }, {"list 0 2 10.0.0.2"}},
        {"GetLocalIP", [&] { EXPECT_EQ(GetLocalIP(addresses), 1); }, {"addresses 200"}},
        {"GetLocalIP without room", [] { EXPECT_EQ(GetLocalIP(nullptr), 0); }, {}},
        {"GetCheckedScales", [&] { EXPECT_EQ(GetCheckedScales(indices), 2); }, {"indices 200"}},
        {"GetCheckedScales without room", [] { EXPECT_EQ(GetCheckedScales(nullptr), 0); }, {}},
        {"GetFailedScales", [&] { EXPECT_EQ(GetFailedScales(indices), 1); }, {"failed 200"}},
        {"GetFailedScales without room", [] { EXPECT_EQ(GetFailedScales(nullptr), 0); }, {}},
        {"SetFailedScales", [] {
             const int rows[] = {2, 7};
             SetFailedScales(rows, 2);
         }, {"mark 2 7"}},
        {"SetFailedScales of none", [] { SetFailedScales(nullptr, 3); }, {}},
        {"CodeSetStart, CodeSetData", [] {
             CodeSetStart();
             CodeSetData();
         }, {}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        c.run();
        EXPECT_EQ(g_log, c.reaches) << c.call;
    }
    // These values were written by the fake, so they show its output reached the caller's arrays.
    EXPECT_EQ(addresses[0], 0x0100007Fu);
    EXPECT_EQ(indices[1], 5);
    EXPECT_EQ(CodeGetData(), 0);
    char command[4] = "abc";
    // CodeGetCommand leaves the buffer empty.
    CodeGetCommand(command);
    EXPECT_STREQ(command, "");
}

TEST_F(PluginEntryTest, CodeExitLetsTheEditorGoAndForgetsTheHost)
{
    Connect();
    SetNetList(0, 1, 0, Scale("10.0.0.1"));
    CodeInit();
    g_log.clear();
    CodeExit();
    // Exit runs while the editor still exists, and the editor is deleted after it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit before delete", "delete"}));
    EXPECT_EQ(Fake::Editor(), nullptr);
    // Without the host's window again, no editor; the list it gave is gone too.
    g_log.clear();
    CodeInit();
    EXPECT_EQ(Fake::Editor(), nullptr);
    // The list given before CodeExit was dropped too, so netCount is 0.
    EXPECT_EQ(Fake::Link().netCount, 0);
    EXPECT_EQ(g_log, std::vector<std::string>{});
}

TEST_F(PluginEntryTest, AnEditorDestroyedElsewhereIsNoLongerReached)
{
    Connect();
    CodeInit();
    // Deleting the editor directly runs its destructor, whose OnEditorDestroyed call clears the
    // stored pointer.
    delete Fake::Editor();  // as the host's view does when the program closes
    EXPECT_EQ(Fake::Editor(), nullptr);
    g_log.clear();
    Download();
    CodeExit();
    // Download reaches nothing, and Exit runs with no editor left.
    EXPECT_EQ(g_log, std::vector<std::string>{"exit after delete"});
}

}  // namespace
