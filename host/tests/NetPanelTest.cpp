// The network panel against simulated scales on loopback: frames out, replies
// into the parser and on to the test plug-in, states, timers, local events,
// capture files and the faults that a link survives.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <wx/app.h>

#include "Panels.h"
#include "HostFixture.h"
#include "NetSupport.h"
#include "SimulatedScales.h"
#include "scalesim/ScaleSim.h"

namespace {

// 71 is the byte value of 'G' and 70 that of 'F', so the acknowledgement of an 'F' frame reaches
// the plug-in as "CodeSetResult <scale> 71 70 71", which is the string that Ack builds.
constexpr int kAck = 71;  // "G"
constexpr int kKindF = 70;

// Reads at most 32 bytes and stops at the first NUL, so an address field that fills all 32 bytes
// without a terminator still gives a bounded string.
std::string AddressText(const ScaleEntry& e) { return std::string(e.addressText, strnlen(e.addressText, 32)); }

// The whole file as raw bytes; a file that cannot be opened gives an empty result, so a missing
// capture file fails the comparison rather than the test run.
Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// a is taken by value, so the caller's copy is left as it was; the result is a followed by b.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class NetPanelTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Cleared so that a count left set by another test, such as the bench, does not make the
        // plug-in send frames of its own from inside each acknowledgement.
        unsetenv("TESTPLUGIN_AUTOSEND");
    }
    void TearDown() override
    {
        HostFixture::TearDown();  // links go before the scales they talk to
        // Resetting the simulator only after the base teardown has stopped the frame keeps every
        // scale listening while the host's links close.
        m_sim.reset();
    }

    // Simulated scales and a list that names them, then the frame with the test plug-in as Itemora.
    void StartWith(int scales, const std::string& settings = "[TIME]\nTIME_RETRY=300\nTIME_CHECK=100\n")
    {
        // The simulator has to be started before the list is written, because the list names the
        // simulated scales' loopback ports; ASSERT_TRUE leaves only this helper, so the caller
        // carries on after a failure.
        m_sim = std::make_unique<scalesim::ScaleSimulator>();
        const std::string list = AddNetScales(*m_sim, scales);
        ASSERT_TRUE(m_sim->Start());
        WriteScaleList(list);
        StartPlugin(settings);
    }
    void StartPlugin(const std::string& settings)
    {
        // Settings, plug-in and frame in this order: Start reads the settings and loads
        // Itemora.so, and Bind opens that same library, so it comes last.
        WriteSettings(NetSettings(1, settings));
        InstallPlugin("Itemora");
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Net(), nullptr);
        ASSERT_TRUE(m_plugin.Bind((m_dir / "Itemora.so").string()));
    }
    CNetPanel* Net() const { return m_frame->NetPanel(); }

    bool WaitFor(std::initializer_list<const char*> names, size_t count, int ms = 3000)
    {
        // Counts the matching calls since the last ClearCalls, pumping the toolkit's events
        // meanwhile; false when ms pass first.
        return PumpUntil([&] { return CallsOf(names).size() >= count; }, ms);
    }
    // The states the plug-in heard for one scale, in order.
    std::vector<int> StatesOf(int scale) const
    {
        // Keeps only "SetNetStatus <index> <state>" calls for this scale; any other call, or one
        // that sscanf cannot read as two numbers, is skipped.
        std::vector<int> states;
        for (const std::string& c : Calls()) {
            int index = 0, state = 0;
            if (std::sscanf(c.c_str(), "SetNetStatus %d %d", &index, &state) == 2 && index == scale)
                states.push_back(state);
        }
        return states;
    }
    static std::string Ack(int scale, int kind = kKindF)
    {
        // For example Ack(0) is "CodeSetResult 0 71 70 71".
        return "CodeSetResult " + std::to_string(scale) + " 71 " + std::to_string(kind) + " 71";
    }

    std::unique_ptr<scalesim::ScaleSimulator> m_sim;
    TestPluginExports m_plugin;
};

// Whether want appears in have in this order, other values between allowed.
bool InOrder(const std::vector<int>& have, const std::vector<int>& want)
{
    // A greedy subsequence match: have {1,0,0,1,2,3} against want {1,0,1,3} moves k through 1,0,1
    // and then 3, reaching 4, so it is true; an empty want is always true.
    size_t k = 0;
    for (int v : have)
        if (k < want.size() && v == want[k])
            ++k;
    return k == want.size();
}

TEST_F(NetPanelTest, ScaleListValues)
{
    // No simulated scales, so nothing connects; each case only rewrites the list and reloads it.
    StartWith(0);
    struct Expected {
        const char* address;
        unsigned port;
        unsigned kind;
    };
    // A name of 300 characters, longer than the address field AddressText reads; the case expects
    // the entry to be kept all the same.
    const std::string longName(300, 'x');
    const struct {
        std::string list;
        std::vector<Expected> entries;
    } cases[] = {
        {"IP000=10.0.0.1:8000,Scale.A\nIP005=10.0.0.6:8001,Scale.B\n", {{"10.0.0.1", 8000, 0}, {"10.0.0.6", 8001, 0}}},
        {"IP000=192.168.0.10:0,C.name\n", {}},
        {"IP000=192.168.0.10:8000\n", {{"192.168.0.10", 8000, 0}}},
        {"IP000=192.168.0.10:8000,Cash.front\n", {{"192.168.0.10", 8000, 1}}},
        {"IP000=192.168.0.10:8000, \tCounter.x\n", {{"192.168.0.10", 8000, 1}}},
        {"IP000=192.168.0.10\n", {}},
        {"IP000=0.0.0.0:8000,C.x\n", {}},
        // Beyond the fields: a port or an octet that would wrap into another scale's address.
        {"IP000=192.168.0.10:70000,S.x\n", {}},
        {"IP000=192.168.0.10:-1,S.x\n", {}},
        {"IP000=192.168.0.300:8000,S.x\n", {}},
        {"IP000=10.0.0.1:8000,Scale." + longName + "\n", {{"10.0.0.1", 8000, 0}}},
        {"IP199=10.0.0.199:9000,S.last\nIP200=10.0.0.200:9000,S.beyond\n", {{"10.0.0.199", 9000, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.substr(0, 60));
        WriteScaleList("[IPLIST]\n" + c.list);
        Net()->LoadScaleList();
        // ASSERT so that a wrong count ends the test before Scale(i) is asked for an index that is
        // not there; each load replaces the list rather than adding to it.
        ASSERT_EQ(Net()->ScaleCount(), static_cast<int>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const ScaleEntry& e = Net()->Scale(static_cast<int>(i));
            const unsigned port = e.port, kind = e.kindFlag, state = e.state;
            EXPECT_EQ(AddressText(e), c.entries[i].address);
            EXPECT_EQ(port, c.entries[i].port);
            EXPECT_EQ(kind, c.entries[i].kind);
            // A newly loaded entry always starts in state 0.
            EXPECT_EQ(state, 0u);
        }
    }
}

TEST_F(NetPanelTest, FrameGoesOutUnchangedAndTheAckReachesThePlugin)
{
    StartWith(1);
    const Bytes frame = WritePacket('F', 0x100020, Pattern(16, 1));
    ClearCalls();
    m_plugin.Send(SCALE_ALL, frame, 0xA1B2C3D4u);
    // The status and both timers change at once on the call, before any reply has been pumped.
    EXPECT_EQ(Net()->StatusText(), "FIRST");
    EXPECT_TRUE(Net()->RetryTimerRunning());
    EXPECT_TRUE(Net()->CheckTimerRunning());
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));

    EXPECT_EQ(CallsOf({"CodeSetResult"}), std::vector<std::string>{Ack(0)});
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, frame);  // the tag stays at home
    // The tag is kept in the panel's entry and in the slot after the frame, never sent.
    const unsigned tag = Net()->Scale(0).commandTag;
    EXPECT_EQ(tag, 0xA1B2C3D4u);
    ASSERT_EQ(Net()->SendLength(0), static_cast<int>(frame.size()));
    // The slot holds the frame and then the four tag bytes, while SendLength counts only the
    // frame.
    const Bytes slot(Net()->SendSlot(0), Net()->SendSlot(0) + frame.size() + 4);
    EXPECT_EQ(slot, WithTag(frame, 0xA1B2C3D4u));
    EXPECT_EQ(Net()->StatusText(), "OPN[01]");
    // Connected; the frame goes out at once, so the send event finds 2; then one report a reply byte.
    EXPECT_EQ(StatesOf(0), (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_EQ(Net()->Scale(0).state, SCALE_REPLY_ARRIVING);
}

TEST_F(NetPanelTest, MoreThanAHundredScales)
{
    // Scales 0, 100 and 101 are simulated; the 99 between are never selected.
    m_sim = std::make_unique<scalesim::ScaleSimulator>();
    // Three simulated scales stand for list entries 0, 100 and 101.
    for (int i = 0; i < 3; ++i)
        m_sim->AddScale();
    ASSERT_TRUE(m_sim->Start());
    std::string list = "[IPLIST]\n";
    for (int i = 0; i < 102; ++i) {
        char line[64];
        const int sim = i == 0 ? 0 : i == 100 ? 1 : i == 101 ? 2 : -1;
        if (sim >= 0)
            std::snprintf(line, sizeof line, "IP%03d=127.0.0.1:%u,S.x\n", i, m_sim->Port(sim));
        else
            std::snprintf(line, sizeof line, "IP%03d=10.9.%d.%d:8000,S.x\n", i, i / 200, i % 200 + 1);
        list += line;
    }
    WriteScaleList(list);
    // Said over the main window: the list is read before that window shows.
    bool overShownWindow = false;
    // Runs while a box is up and records whether the main window was already shown at that moment.
    m_boxes->WhileShown([&](const MessageBoxCall&) {
        wxWindow* main = wxTheApp->GetTopWindow();
        overShownWindow = main != nullptr && main->IsShown();
    });
    StartPlugin("[TIME]\nTIME_RETRY=300\nTIME_CHECK=100\n");
    ASSERT_EQ(Net()->ScaleCount(), 102);
    // Said once, when the list is read; a transfer does not say it again for every scale
    // beyond the links.
    EXPECT_TRUE(PumpUntil([&] { return !m_boxes->Shown().empty(); }, 10000));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"SID number was full"});
    EXPECT_TRUE(overShownWindow);
    // From here on, boxes no longer touch the flag.
    m_boxes->WhileShown({});
    // With 1 to 99 unselected, only 0, 100 and 101 could take part in the transfer.
    for (int i = 1; i < 100; ++i)
        Net()->Scale(i).state = SCALE_NOT_SELECTED;

    m_plugin.Send(SCALE_ALL, WritePacket('F', 0x100, Pattern(8, 2)), 1);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    // Extra time in which a wrong connect to scale 100 or 101, or a second box, would show up.
    PumpEvents(200);
    EXPECT_EQ(m_sim->AcceptedConnections(1), 0);
    EXPECT_EQ(m_sim->AcceptedConnections(2), 0);
    EXPECT_EQ(m_sim->Frames(0).size(), 1u);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"SID number was full"});
    // Those beyond the links are never selected for a transfer.
    const int scales[] = {0, 100, 101};
    // Selecting by index moves scale 0 to CLOSED, while 100 and 101 stay NOT_SELECTED because they
    // lie beyond the links.
    Net()->MarkSelectedScaleIndices(scales, 3);
    EXPECT_EQ(Net()->Scale(0).state, SCALE_CLOSED);
    EXPECT_EQ(Net()->Scale(100).state, SCALE_NOT_SELECTED);
    EXPECT_EQ(Net()->Scale(101).state, SCALE_NOT_SELECTED);
    // The entries beyond the link table never run, so the last linked scale ends the transfer.
    m_plugin.SendLocal(LOCAL_DONE, 0);
    EXPECT_EQ(Net()->StatusText(), "aCLS");
    EXPECT_FALSE(Net()->RetryTimerRunning());
}

TEST_F(NetPanelTest, ScaleNotSelectedKeepsItsStateAndItsFrame)
{
    StartWith(2);
    // Set by hand before the transfer, so this scale must be passed over.
    Net()->Scale(1).state = SCALE_NOT_SELECTED;
    const Bytes frame = WritePacket('F', 0x200, Pattern(8, 3));
    m_plugin.Send(SCALE_ALL, frame, 5);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    PumpEvents(200);
    EXPECT_EQ(Net()->Scale(1).state, SCALE_NOT_SELECTED);
    // The frame is still copied into its slot even though no link is made for it.
    EXPECT_EQ(Net()->SendLength(1), static_cast<int>(frame.size()));
    EXPECT_EQ(Net()->Link(1), nullptr);
    EXPECT_EQ(m_sim->AcceptedConnections(1), 0);
}

TEST_F(NetPanelTest, StoppedScaleTakesNoFrame)
{
    StartWith(1);
    const Bytes first = WritePacket('F', 0x300, Pattern(8, 4));
    m_plugin.Send(SCALE_ALL, first, 11);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    // Ends the only scale, which leaves it in SCALE_STOPPED.
    m_plugin.SendLocal(LOCAL_DONE, 0);
    ASSERT_EQ(Net()->Scale(0).state, SCALE_STOPPED);
    m_plugin.Send(0, WritePacket('F', 0x400, Pattern(12, 5)), 12);
    PumpEvents(200);
    // Slot, length and tag are still those of the first frame: a stopped scale takes nothing new.
    EXPECT_EQ(Net()->SendLength(0), static_cast<int>(first.size()));
    EXPECT_EQ(Bytes(Net()->SendSlot(0), Net()->SendSlot(0) + first.size()), first);
    const unsigned tag = Net()->Scale(0).commandTag;
    EXPECT_EQ(tag, 11u);
    EXPECT_EQ(m_sim->Frames(0).size(), 1u);
}

TEST_F(NetPanelTest, FrameLongerThanTheSlotIsRefused)
{
    StartWith(1);
    const Bytes first = WritePacket('F', 0x500, Pattern(8, 6));
    m_plugin.Send(SCALE_ALL, first, 1);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));

    // Pattern(1008) plus the 13 bytes that WritePacket adds makes 1021, one byte over the slot;
    // the ASSERT checks that sum.
    const Bytes tooLong = WritePacket('F', 0x1000, Pattern(1021 - 13, 7));
    ASSERT_EQ(tooLong.size(), 1021u);
    m_plugin.Send(0, tooLong, 2);
    m_plugin.Send(SCALE_ALL, tooLong, 2);  // nor does it start a transfer
    PumpEvents(150);
    // The refused frames leave the slot, the state, the status and the link as they were, and open
    // no new connection.
    EXPECT_EQ(Net()->SendLength(0), static_cast<int>(first.size()));
    EXPECT_EQ(m_sim->Frames(0).size(), 1u);
    EXPECT_EQ(m_sim->AcceptedConnections(0), 1);
    EXPECT_EQ(Net()->Scale(0).state, SCALE_REPLY_ARRIVING);
    EXPECT_EQ(Net()->StatusText(), "OPN[01]");

    // 1007 data bytes give 1020, the longest frame a slot takes, and that one goes out.
    const Bytes longest = WritePacket('F', 0x1000, Pattern(1020 - 13, 8));
    m_plugin.Send(0, longest, 3);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 2));
    EXPECT_EQ(Net()->SendLength(0), 1020);
    ASSERT_EQ(m_sim->Frames(0).size(), 2u);
    EXPECT_EQ(m_sim->Frames(0)[1].bytes, longest);
}

TEST_F(NetPanelTest, RejectionDropsTheRestOfTheBlockAndCaptureKeepsIt)
{
    // One block: a rejection, then an acknowledgement that must not reach the plug-in.
    const Bytes block = {'N', 7, 'G', 'F', 13};
    // RawScale answers the first frame with this block in a single write, so the rejection and the
    // acknowledgement arrive together.
    RawScale scale({block});
    // The capture directory has to exist already: per the cannot_create case, a path that cannot
    // be created turns capture off.
    fs::create_directories(m_dir / "cap");
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(scale.Port()) + ",S.raw\n");
    // The file is named with backslashes, yet the expectations read it at m_dir/cap/x.cap.
    StartPlugin("[TIME]\nTIME_RETRY=60000\nTIME_CHECK=60000\n[CAPTURE]\nCAPTURE_ON=1\nCAPTURE_FILE=" +
                m_dir.string() + "\\cap\\x.cap\n");
    EXPECT_EQ(Net()->CaptureOn(), 1);
    const Bytes frame = WritePacket('L', 0, Pattern(160, 9));
    m_plugin.Send(SCALE_ALL, frame, 9);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    PumpEvents(100);
    // Only the rejection reaches the plug-in: 78 is 'N', and 7 is the byte that followed it.
    EXPECT_EQ(CallsOf({"CodeSetResult"}), std::vector<std::string>{"CodeSetResult 0 78 7 78"});
    // The receive capture keeps the whole block, including the acknowledgement the parser dropped;
    // the send capture is the name plus ".send.txt".
    EXPECT_EQ(FileBytes(m_dir / "cap" / "x.cap"), block);
    EXPECT_EQ(FileBytes(m_dir / "cap" / "x.cap.send.txt"), frame);
    EXPECT_EQ(scale.Received(), frame);
}

struct CaptureCase {
    const char* name;
    const char* settings;
    int captureOn;
    // The receive file's name under the program directory; an empty one means no capture is
    // expected.
    const char* receiveFile;  // under the program directory; empty: none
};

class CaptureFiles : public NetPanelTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureFiles, AreMadeWhereTheSettingsSay)
{
    const CaptureCase& c = GetParam();
    StartWith(1, c.settings);
    EXPECT_EQ(Net()->CaptureOn(), c.captureOn);
    const Bytes frame = WritePacket('F', 0x600, Pattern(20, 10));
    m_plugin.Send(SCALE_ALL, frame, 4);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    // With no file expected, the check is only that the default capture.cap was not made.
    if (*c.receiveFile == '\0') {
        EXPECT_FALSE(fs::exists(m_dir / "capture.cap"));
        return;
    }
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), 1u);
    // The receive file holds exactly what the simulator answered, and the send file exactly the
    // frame.
    EXPECT_EQ(FileBytes(m_dir / c.receiveFile), frames[0].reply);
    EXPECT_EQ(FileBytes(m_dir / (std::string(c.receiveFile) + ".send.txt")), frame);
}

// CAPTURE_ON=1 with no name gives capture.cap; 2 reads back as 2 with the bare name; 0 is off; a
// path whose directory cannot be made reads back as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFiles,
    ::testing::Values(CaptureCase{"default_name", "[CAPTURE]\nCAPTURE_ON=1\n", 1, "capture.cap"},
                      CaptureCase{"bare_name", "[CAPTURE]\nCAPTURE_ON=2\nCAPTURE_FILE=link.bin\n", 2, "link.bin"},
                      CaptureCase{"off", "[CAPTURE]\nCAPTURE_ON=0\n", 0, ""},
                      CaptureCase{"cannot_create", "[CAPTURE]\nCAPTURE_ON=1\nCAPTURE_FILE=/nonexistent/dir/x.cap\n", 0,
                                  ""}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST_F(NetPanelTest, LocalDoneEndsScalesAndStopsTheTimers)
{
    StartWith(2);
    m_plugin.Send(SCALE_ALL, WritePacket('F', 0x700, Pattern(8, 11)), 1);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 2));
    ASSERT_EQ(Net()->Scale(0).state, SCALE_REPLY_ARRIVING);
    ASSERT_EQ(Net()->Scale(1).state, SCALE_REPLY_ARRIVING);
    const wxString before = Net()->StatusText();

    ClearCalls();
    // Ends scale 0 only: it stops and disconnects, but with scale 1 still busy the timers run on
    // and the status stays the same.
    m_plugin.SendLocal(LOCAL_DONE, 0);
    EXPECT_EQ(Net()->Scale(0).state, SCALE_STOPPED);
    EXPECT_FALSE(Net()->Link(0)->IsConnected());
    EXPECT_TRUE(Net()->RetryTimerRunning());
    EXPECT_TRUE(Net()->CheckTimerRunning());
    EXPECT_EQ(Net()->StatusText(), before);
    // Scale 0 is reported as 9, and scale 1 is reported again as 3, though it did not change.
    EXPECT_EQ(StatesOf(0), std::vector<int>{9});
    EXPECT_EQ(StatesOf(1), std::vector<int>{3});  // every scale is reported

    // An index past the list is ignored, and the timers stay on.
    m_plugin.SendLocal(LOCAL_DONE, 7);  // beyond the list
    EXPECT_TRUE(Net()->RetryTimerRunning());
    // Ending the last active scale stops both timers and shows "aCLS"; ending every scale at once
    // shows "ACLS".
    m_plugin.SendLocal(LOCAL_DONE, 1);
    EXPECT_FALSE(Net()->RetryTimerRunning());
    EXPECT_FALSE(Net()->CheckTimerRunning());
    EXPECT_EQ(Net()->StatusText(), "aCLS");

    // A new transfer to every scale starts them again; the end for every scale closes all.
    m_plugin.Send(SCALE_ALL, WritePacket('F', 0x800, Pattern(8, 12)), 2);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 2));
    m_plugin.SendLocal(LOCAL_DONE, SCALE_ALL);
    EXPECT_EQ(Net()->StatusText(), "ACLS");
    EXPECT_FALSE(Net()->RetryTimerRunning());
    EXPECT_FALSE(Net()->CheckTimerRunning());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Net()->Scale(i).state, SCALE_STOPPED);
        // Closed links stay in place, so Link(i) is not null.
        ASSERT_NE(Net()->Link(i), nullptr);  // closed, kept until the next connect
        EXPECT_FALSE(Net()->Link(i)->IsConnected());
    }
}

struct PeriodCase {
    // Settings text and the retry and check periods in milliseconds it must give.
    const char* settings;
    int retry;
    int check;
};

class TimerPeriods : public NetPanelTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TimerPeriods, AreBounded)
{
    // An empty list, so only the periods are read.
    WriteScaleList("[IPLIST]\n");
    StartPlugin(GetParam().settings);
    EXPECT_EQ(Net()->RetryPeriod(), GetParam().retry);
    EXPECT_EQ(Net()->CheckPeriod(), GetParam().check);
}

// Per these cases, a value from 1 to 60000 is kept; 0, negatives, 60001, 70000 and text fall back
// to 5000 for retry and 1500 for check, each key separately, so a bad TIME_RETRY still leaves
// TIME_CHECK=250.
INSTANTIATE_TEST_SUITE_P(Cases, TimerPeriods,
                         ::testing::Values(PeriodCase{"", 5000, 1500},
                                           PeriodCase{"[TIME]\nTIME_RETRY=70000\n", 5000, 1500},
                                           PeriodCase{"[TIME]\nTIME_RETRY=60000\nTIME_CHECK=60000\n", 60000, 60000},
                                           PeriodCase{"[TIME]\nTIME_RETRY=0\nTIME_CHECK=60001\n", 5000, 1500},
                                           PeriodCase{"[TIME]\nTIME_RETRY=-5\nTIME_CHECK=-1\n", 5000, 1500},
                                           PeriodCase{"[TIME]\nTIME_RETRY=1\nTIME_CHECK=1\n", 1, 1},
                                           PeriodCase{"[TIME]\nTIME_RETRY=abc\nTIME_CHECK=250\n", 5000, 250}));

TEST_F(NetPanelTest, LocalEvents)
{
    WriteScaleList("[IPLIST]\nIP000=10.1.0.1:8000,S.a\nIP001=10.1.0.2:8000,S.b\n");
    // No simulator: these addresses are only listed, never reached.
    StartPlugin("");
    // Open: the restart notice.
    m_plugin.SendLocal(LOCAL_OPEN, 0);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"These changes applied after restart Program"});

    // Reload: the new list, each address keeping its state.
    Net()->Scale(0).state = SCALE_REPLY_ARRIVING;
    Net()->Scale(1).state = SCALE_NOT_SELECTED;
    WriteScaleList("[IPLIST]\nIP000=10.1.0.3:8000,C.c\nIP001=10.1.0.2:8000,S.b\nIP002=10.1.0.1:8001,S.a\n");
    ClearCalls();
    m_plugin.SendLocal(LOCAL_RELOAD, SCALE_ALL);
    ASSERT_EQ(Net()->ScaleCount(), 3);
    EXPECT_EQ(AddressText(Net()->Scale(0)), "10.1.0.3");
    EXPECT_EQ(Net()->Scale(0).state, SCALE_CLOSED);
    EXPECT_EQ(Net()->Scale(1).state, SCALE_NOT_SELECTED);
    EXPECT_EQ(Net()->Scale(2).state, SCALE_REPLY_ARRIVING);
    const unsigned port = Net()->Scale(2).port;
    EXPECT_EQ(port, 8001u);
    EXPECT_TRUE(CallsOf({"SetNetList"}).empty());  // the plug-in is not told

    // Without a communication type the reload is refused with the notice.
    WriteSettings("[STARTUP]\nLASTID=1\n");
    WriteScaleList("[IPLIST]\n");
    m_plugin.SendLocal(LOCAL_RELOAD, SCALE_ALL);
    EXPECT_EQ(Net()->ScaleCount(), 3);
    EXPECT_EQ(m_boxes->Texts().size(), 2u);

    // Delete: the view's delete road, marking first.
    ClearCalls();
    m_plugin.SendLocal(LOCAL_DELETE, SCALE_ALL);
    // Delete asks the plug-in for its local address and only then deletes.
    EXPECT_EQ(CallsOf({"GetLocalIP", "Delete"}), (std::vector<std::string>{"GetLocalIP 0", "Delete"}));

    // Cancel and unknown codes do nothing.
    ClearCalls();
    // The cancel message returns 0 and has no effect; code 3 is not one the panel knows, so
    // neither makes a call nor shows a box.
    EXPECT_EQ(SendMessage(Net()->GetSafeHwnd(), UM_CANCEL_EVENT, 0, 0), 0);
    m_plugin.SendLocal(3, 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_boxes->Texts().size(), 2u);
}

TEST_F(NetPanelTest, WritesToOneScaleKeepAMillisecondApartWithoutStopping)
{
    // Long periods keep the timers from resending; the send capture shows what has actually gone
    // out so far.
    StartWith(1, "[TIME]\nTIME_RETRY=60000\nTIME_CHECK=60000\n[CAPTURE]\nCAPTURE_ON=1\n");
    const Bytes first = WritePacket('F', 0x900, Pattern(8, 13));
    m_plugin.Send(SCALE_ALL, first, 1);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    // A short pump so the first reply is in before the burst.
    PumpEvents(20);

    std::vector<Bytes> frames;
    Bytes all = first;
    for (int i = 0; i < 5; ++i) {
        // Five frames at 0xA00, 0xA10 and so on, each with its own pattern.
        frames.push_back(WritePacket('F', 0xA00 + static_cast<std::uint32_t>(i) * 16, Pattern(8, 20 + i)));
        all = Concat(all, frames.back());
    }
    for (int i = 0; i < 5; ++i)
        m_plugin.Send(0, frames[static_cast<size_t>(i)], static_cast<std::uint32_t>(10 + i));
    // The calls came back at once: the later frames wait for their turn rather than the caller.
    EXPECT_LT(FileBytes(m_dir / "capture.cap.send.txt").size(), all.size());
    ASSERT_TRUE(PumpUntil([&] { return m_sim->Frames(0).size() >= 6; }, 3000));
    const auto got = m_sim->Frames(0);
    // got[0] is the first frame, so frame i is expected at i + 1, in the order sent.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i) + 1].bytes, frames[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(FileBytes(m_dir / "capture.cap.send.txt"), all);
}

// ------------------------------------------------------------ faults, end to end

TEST_F(NetPanelTest, ScaleThatClosesItsLinkIsReconnectedAndGetsTheFrameAgain)
{
    StartWith(1);
    // The simulator drops the link on the first frame it gets.
    m_sim->SetFault(0, {scalesim::Fault::Drop, scalesim::REJECT_NO_RECORD, 1});
    const Bytes frame = WritePacket('F', 0xB00, Pattern(8, 14));
    ClearCalls();
    m_plugin.Send(SCALE_ALL, frame, 21);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1, 5000));
    EXPECT_EQ(CallsOf({"CodeSetResult"}), std::vector<std::string>{Ack(0)});
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].fault, scalesim::Fault::Drop);
    EXPECT_EQ(frames[0].bytes, frame);
    EXPECT_EQ(frames[1].bytes, frame);
    EXPECT_EQ(m_sim->AcceptedConnections(0), 2);
    // Connected, closed, connected again, then the reply; other states may come in between.
    EXPECT_TRUE(InOrder(StatesOf(0), {1, 0, 1, 3})) << ::testing::PrintToString(StatesOf(0));
}

TEST_F(NetPanelTest, SilentScaleIsResentToByTheCheckTimer)
{
    StartWith(1);
    // The simulator leaves the first frame unanswered.
    m_sim->SetFault(0, {scalesim::Fault::Silent, scalesim::REJECT_NO_RECORD, 1});
    const Bytes frame = WritePacket('F', 0xC00, Pattern(8, 15));
    m_plugin.Send(SCALE_ALL, frame, 22);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1, 5000));
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].fault, scalesim::Fault::Silent);
    EXPECT_EQ(frames[1].bytes, frame);
    // Resent on a link of its own: an answer to the first copy, however late, cannot follow it.
    EXPECT_EQ(m_sim->AcceptedConnections(0), 2);
    EXPECT_EQ(CallsOf({"CodeSetResult"}).size(), 1u);
}

TEST_F(NetPanelTest, DamagedDataReplyMakesTheHostResend)
{
    StartWith(1);
    const Bytes stored = Pattern(8, 16);
    // Known bytes at 0x2000, so the read's answer can be checked; the first answer arrives
    // damaged.
    m_sim->WriteMemory(0, 0x2000, stored);
    m_sim->SetFault(0, {scalesim::Fault::Damage, scalesim::REJECT_NO_RECORD, 1});
    const Bytes request = ReadPacket('F', 0x2000, 8);
    ClearCalls();
    m_plugin.Send(SCALE_ALL, request, 77);
    ASSERT_TRUE(WaitFor({"CodeWrite"}, 1, 5000));
    // Two upper-case hex digits per byte, for example 0x0A gives "0A"; two holds the two digits
    // and the NUL.
    std::string hex;
    for (std::uint8_t b : stored) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    // One CodeWrite only, from the resent request: 87 is 'W', 77 the tag, 8 the length, then the
    // stored bytes.
    EXPECT_EQ(CallsOf({"CodeWrite"}), std::vector<std::string>{"CodeWrite 0 87 0 77 8 " + hex});
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].fault, scalesim::Fault::Damage);
    EXPECT_EQ(frames[1].bytes, request);
}

TEST_F(NetPanelTest, PanelAsItShowsInTheFrame)
{
    StartWith(1);
    m_plugin.Send(SCALE_ALL, WritePacket('F', 0xD00, Pattern(8, 17)), 1);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    // Shown and raised so that the layout and the screenshots are of the window as it appears on
    // screen.
    m_frame->Show();
    m_frame->Raise();
    PumpEvents(300);
    EXPECT_EQ(Net()->StatusText(), "OPN[01]");
    EXPECT_EQ(Net()->StatusLabel()->GetPosition(), wxPoint(1, 1));
    EXPECT_EQ(Net()->NetButton()->GetPosition(), wxPoint(80, 0));
    EXPECT_TRUE(Net()->NetButton()->Sliced());
    EXPECT_FALSE(SaveScreenshot(m_frame, "net_panel_frame").empty());
    EXPECT_FALSE(SaveScreenshot(m_frame->ToolBar(), "net_panel_toolbar").empty());
}

}  // namespace

namespace {

struct HostileCase {
    // Name of the case, the block the scale answers with first, and whether the host resends by
    // itself.
    const char* name;
    Bytes block;
    // When false, the test sends the next frame itself.
    bool resent;  // the host asks again (on a new link) instead of waiting for more
};

Bytes Hostile(std::initializer_list<Bytes> parts)
{
    // Joins the parts in order into one block.
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class HostileReplies : public NetPanelTest, public ::testing::WithParamInterface<HostileCase> {};

// The scale answers its first frame with the hostile block and the next with an acknowledgement.
// Nothing of the block reaches the plug-in; the acknowledgement does, which also shows that the
// whole block has been read: the link is neither deaf nor out of step after it. A damaged
// answer has the frame go again a retry period later, on the same link.
TEST_P(HostileReplies, NeverReachBeyondABufferNorDeafenTheLink)
{
    const HostileCase& c = GetParam();
    // The scale's first answer is the hostile block and its second the acknowledgement.
    RawScale scale({c.block, Bytes{'G', 'F', 13}});
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(scale.Port()) + ",S.raw\n");
    StartPlugin("[TIME]\nTIME_RETRY=100\nTIME_CHECK=60000\n");
    const Bytes frame = WritePacket('F', 0x10, Pattern(4, 30));
    const Bytes next = WritePacket('F', 0x14, Pattern(4, 31));
    ClearCalls();
    m_plugin.Send(SCALE_ALL, frame, 3);
    // Wait until the first frame has arrived, so that the next one cannot overtake it.
    ASSERT_TRUE(PumpUntil([&] { return scale.Received().size() >= frame.size(); }, 5000));
    if (!c.resent)
        m_plugin.Send(0, next, 4);
    // CodeWrite is waited for as well, so that anything of the block that leaks through would be
    // counted.
    ASSERT_TRUE(WaitFor({"CodeSetResult", "CodeWrite"}, 1, 5000));
    EXPECT_EQ(CallsOf({"CodeSetResult", "CodeWrite"}), std::vector<std::string>{"CodeSetResult 0 71 70 71"});
    // What arrives is the first frame and then either its resend or the next frame, with nothing
    // in between.
    EXPECT_EQ(scale.Received(), Concat(frame, c.resent ? frame : next));
    // A single connection for the whole exchange: the link was never dropped.
    EXPECT_EQ(scale.Accepted(), 1);
}

// Two W blocks declare long data lengths, one far past every buffer and one just past 512; the
// rest are noise, a value of endless digits, a value with no colon, a lone w, and an
// acknowledgement with no end byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileReplies,
    ::testing::Values(
        // A length beyond every buffer fails at its first data byte; the kept frame goes again.
        HostileCase{"longest_length", Hostile({{'W', 'F', 0, 0, 0, 0, ',', 0xFF, 0xFF, ':'}, Bytes(3000, 0x41)}),
                    true},
        HostileCase{"just_beyond_512", Hostile({{'W', 'F', 0, 0, 0, 0, ',', 0x02, 0x01, ':'}, Bytes(600, 0x42)}),
                    true},
        HostileCase{"noise_longer_than_a_read", Bytes(5000, 0x7E), false},
        // Only eight digits make a number: the rest is noise, and so is the value.
        HostileCase{"endless_value", Hostile({{'w'}, Bytes(2000, 'F'), {':', '1', 13}}), false},
        HostileCase{"value_without_colon", Hostile({{'w', '1', '2', 13}}), false},
        HostileCase{"stray_w", Bytes{'w'}, false},
        HostileCase{"ack_without_end", Hostile({{'G', 'F'}, Bytes(4000, 'x')}), false}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(NetPanelTest, ConnectThatFailsAtOnceIsShownAndRetried)
{
    // A broadcast address, so the connect fails at once.
    WriteScaleList("[IPLIST]\nIP000=255.255.255.255:8000,S.x\n");
    StartPlugin("[TIME]\nTIME_RETRY=100\nTIME_CHECK=60000\n");
    m_plugin.Send(SCALE_ALL, WritePacket('F', 0x10, Pattern(4, 31)), 1);
    ASSERT_TRUE(PumpUntil([&] { return Net()->StatusText().Left(4) == "ROP["; }, 5000));
    ASSERT_FALSE(m_boxes->Texts().empty());
    // rfind at position 0 is a starts-with test.
    EXPECT_EQ(m_boxes->Texts()[0].rfind("Connect Error :", 0), 0u) << m_boxes->Texts()[0];
    EXPECT_EQ(m_boxes->Texts().size(), 1u);  // the retry timer reconnects without a box
    EXPECT_EQ(Net()->StatusText().Left(4), "ROP[");
}

}  // namespace

namespace {

TEST_F(NetPanelTest, NewLinkStartsWithoutTheSilenceOfTheLastTransfer)
{
    // The first transfer stays unanswered until the plug-in gives up, its frame going again a
    // retry period after each; the second gets its answer after 150 ms, before a second check
    // tick, so it must go out once only.
    const Bytes ack = {'G', 'F', 13};
    // Four frames get no answer; the fifth is answered with the acknowledgement after 150 ms.
    RawScale scale(std::vector<RawScale::Reply>{{{}, 0}, {{}, 0}, {{}, 0}, {{}, 0}, {ack, 150}});
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(scale.Port()) + ",S.raw\n");
    StartPlugin("[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n");
    const Bytes first = WritePacket('F', 0x10, Pattern(4, 40));
    m_plugin.Send(SCALE_ALL, first, 1);
    // Four copies of the first frame have arrived: the first send and three resends.
    ASSERT_TRUE(PumpUntil([&] { return scale.Received().size() >= 4 * first.size(); }, 3000));
    // The plug-in gives up, ending every scale.
    m_plugin.SendLocal(LOCAL_DONE, SCALE_ALL);
    const int accepted = scale.Accepted();

    const Bytes second = WritePacket('F', 0x20, Pattern(4, 41));
    const size_t before = scale.Received().size();
    ClearCalls();
    m_plugin.Send(SCALE_ALL, second, 2);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    PumpEvents(50);
    const Bytes received = scale.Received();
    ASSERT_GE(received.size(), before);
    // Everything after the earlier bytes is exactly one copy of the second frame, sent once on one
    // new connection.
    EXPECT_EQ(Bytes(received.begin() + static_cast<long>(before), received.end()), second);
    EXPECT_EQ(scale.Accepted(), accepted + 1);
}

TEST_F(NetPanelTest, ReloadDropsTheLinkOfAScaleThatLeftTheList)
{
    StartWith(1);
    m_plugin.Send(SCALE_ALL, WritePacket('F', 0x30, Pattern(4, 42)), 1);
    ASSERT_TRUE(WaitFor({"CodeSetResult"}, 1));
    ASSERT_NE(Net()->Link(0), nullptr);
    ASSERT_EQ(m_sim->OpenConnections(0), 1);
    // The only entry now has another address, so scale 0 is no longer in the list.
    WriteScaleList("[IPLIST]\nIP000=10.1.0.9:8000,S.new\n");
    m_plugin.SendLocal(LOCAL_RELOAD, SCALE_ALL);
    // The reload drops the old link and resets the state, and the simulator then sees its
    // connection closed.
    EXPECT_EQ(Net()->Link(0), nullptr);
    EXPECT_EQ(Net()->Scale(0).state, SCALE_CLOSED);
    EXPECT_TRUE(PumpUntil([&] { return m_sim->OpenConnections(0) == 0; }, 2000));
}

}  // namespace

namespace {

TEST_F(NetPanelTest, WritesTheSystemCannotTakeYetAreKeptInOrder)
{
    // A peer that reads nothing until Release.
    RawScale scale(std::vector<RawScale::Reply>{}, true);
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(scale.Port()) + ",S.raw\n");
    StartPlugin("[TIME]\nTIME_RETRY=60000\nTIME_CHECK=60000\n");
    Bytes all = WritePacket('F', 0, Pattern(8, 50));
    m_plugin.Send(SCALE_ALL, all, 1);
    // Start the flood only after the first frame has gone out.
    ASSERT_TRUE(PumpUntil([&] { return Net()->Scale(0).state == SCALE_COMMAND_SENT; }, 2000));

    // On until the system holds no more for a peer that reads nothing, then a few beyond.
    int beyond = -1;
    // 1000-byte frames until the link holds bytes back: beyond is then 0, and it goes on until
    // beyond reaches 50, or until 8000 frames have been sent.
    for (int i = 0; i < 8000 && beyond < 50; ++i) {
        const Bytes frame = WritePacket('F', static_cast<std::uint32_t>(i) * 1000, Pattern(1000, i));
        all.insert(all.end(), frame.begin(), frame.end());
        m_plugin.Send(0, frame, static_cast<std::uint32_t>(i));
        if (beyond >= 0 || Net()->Link(0)->Unsent() > 0)
            ++beyond;
    }
    ASSERT_GE(beyond, 50);
    EXPECT_GT(Net()->Link(0)->Unsent(), 0u);
    // After Release, every byte arrives in the order sent and nothing is left unsent.
    scale.Release();
    EXPECT_TRUE(PumpUntil([&] { return scale.ReceivedSize() >= all.size(); }, 5000));
    EXPECT_EQ(scale.Received(), all);
    EXPECT_EQ(Net()->Link(0)->Unsent(), 0u);
}

}  // namespace
