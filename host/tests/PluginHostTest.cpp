/*
 * Tests of how the host chooses, loads, switches and drives editor plug-ins, all through
 * HostFixture: each test writes the settings and scale list, installs test plug-in builds under
 * editor names, calls Start, then issues menu commands and checks the plug-in calls it recorded,
 * the menu state, message boxes and the stored settings. Some builds lack chosen entry points, so
 * enabling and refusal can be checked. Environment variables set after Start steer the plug-in's
 * answers for the command that follows. Transfer tests check how scales are marked before the
 * plug-in's entry point runs.
 */
#include "Panels.h"
#include "Resources.h"
#include "HostFixture.h"

namespace {

// The seven file commands that each depend on one editor entry point; with no editor loaded every
// one of them must be disabled.
const int kFileCommands[] = {ID_FILE_NEW_PLUGIN,   ID_FILE_OPEN_PLUGIN,  ID_FILE_SAVE_PLUGIN,
                             ID_FILE_SAVE_AS_PLUGIN, ID_FILE_IMPORT_EXCEL, ID_FILE_EXPORT_EXCEL,
                             ID_FILE_IMPORT_VK1000};

class PluginHost : public HostFixture {
protected:
    // Checks the state left when no editor is loaded: editor index 0, all file commands off, the
    // two communication commands still on.
    void ExpectNoEditor()
    {
        EXPECT_EQ(View()->CurrentEditor(), 0);
        for (int id : kFileCommands)
            EXPECT_FALSE(Enabled(id)) << id;
        // Upload and Download stay enabled.
        EXPECT_TRUE(Enabled(ID_COMM_UPLOAD));
        EXPECT_TRUE(Enabled(ID_COMM_DOWNLOAD));
    }
};

struct LastIdCase {
    const char* settings;
    std::vector<std::string> boxes;  // texts shown at start
    int editor;                       // current editor after start
    const char* lastIdAfter;
};

class LastId : public PluginHost, public ::testing::WithParamInterface<LastIdCase> {};

// Itemora and Glyphor are installed, so only those LASTID values can load. A failed load shows a
// box and leaves LASTID as it was, as the cases for 5, 6 and 2 show.
TEST_P(LastId, SelectsTheEditorAtStart)
{
    const LastIdCase& c = GetParam();
    WriteSettings(c.settings);
    InstallPlugin("Itemora");
    InstallPlugin("Glyphor");
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(m_boxes->Texts(), c.boxes);
    EXPECT_EQ(View()->CurrentEditor(), c.editor);
    EXPECT_EQ(Setting("STARTUP", "LASTID"), c.lastIdAfter);
    if (c.editor == 0)
        ExpectNoEditor();
    else
        EXPECT_EQ(CallsOf({"CodeInit"}).size(), 1u);
}

// 65539 is 0x10003; the case expects editor 3 and LASTID rewritten as 3. An empty file, 0 and 12
// all name an empty library, hence "DLL .so not found".
INSTANTIATE_TEST_SUITE_P(
    Cases, LastId,
    ::testing::Values(LastIdCase{"", {"DLL .so not found"}, 0, "<none>"},
                      LastIdCase{"[STARTUP]\nLASTID=5\n", {"DLL upload.so not found"}, 0, "5"},
                      LastIdCase{"[STARTUP]\nLASTID=6\n", {"DLL download.so not found"}, 0, "6"},
                      LastIdCase{"[STARTUP]\nLASTID=65539\n", {}, 3, "3"},
                      LastIdCase{"[STARTUP]\nLASTID=1\n", {}, 1, "1"},
                      LastIdCase{"[STARTUP]\nLASTID=12\n", {"DLL .so not found"}, 0, "12"},
                      LastIdCase{"[STARTUP]\nLASTID=2\n", {"DLL Padrix.so not found"}, 0, "2"},
                      LastIdCase{"[STARTUP]\nLASTID=0\n", {"DLL .so not found"}, 0, "0"}));

TEST_F(PluginHost, CallOrderAfterLoad)
{
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n");
    WriteScaleList("[IPLIST]\nIP000=10.0.0.1:8000,Scale.A\nIP001=bad\nIP003=10.0.0.3:8001,Counter.B\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    // The layout size varies with the display; repeated size calls count once.
    std::vector<std::string> calls;
    // Collapses every CodeSize variant to one name and drops repeats of the call just before, so
    // resize traffic cannot shift the expected order.
    for (std::string c : Calls()) {
        // rfind from position 0 succeeds only when the string starts with the prefix.
        if (c.rfind("CodeSize", 0) == 0)
            c = "CodeSize";
        if (calls.empty() || calls.back() != c)
            calls.push_back(c);
    }
    const std::vector<std::string> expected = {
        "SetWindow window",
        "SetRoot " + m_dir.string(),
        "SetCommandEvent panel 1056",
        "SetLocalEvent 1057",
        "CodeInit",
        "CodeSize",
        "LocalParameter 2 ptr",
        "SetNetList 2 2 0 10.0.0.1 addr=0100000A port=8000 tag=0 kind=0 state=0",
        "SetNetList 2 2 1 10.0.0.3 addr=0300000A port=8001 tag=0 kind=1 state=0",
    };
    // Only the leading calls are compared; more may follow them.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
}

// The "required" build exports only the mandatory entry points; it still loads as editor 1, with
// every file command disabled.
TEST_F(PluginHost, OptionalEntryPointsMayBeMissing)
{
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n");
    WriteScaleList("[IPLIST]\nIP000=10.0.0.1:8000,Scale.A\n");
    InstallPlugin("Itemora", "TestPlugin_required");
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(View()->CurrentEditor(), 1);
    EXPECT_EQ(CallsOf({"SetWindow", "SetRoot", "SetCommandEvent", "CodeInit"}).size(), 4u);
    for (int id : kFileCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    Command(ID_COMM_DOWNLOAD);  // nothing bound: nothing happens, nothing breaks
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_TRUE(Enabled(ID_COMM_DOWNLOAD));
}

struct EnableCase {
    int command;
    const char* entryPoint;
};

class CommandEnabling : public PluginHost, public ::testing::WithParamInterface<EnableCase> {};

// The "no_" build lacks just the named entry point, so only its command is disabled and issuing it
// reaches the plug-in not at all.
TEST_P(CommandEnabling, DisabledWhileItsEntryPointIsMissing)
{
    const EnableCase& c = GetParam();
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora", std::string("TestPlugin_no_") + c.entryPoint);
    ASSERT_NE(Start(), nullptr);
    EXPECT_FALSE(Enabled(c.command));
    for (int id : kFileCommands) {
        if (id != c.command) {
            EXPECT_TRUE(Enabled(id)) << id;
        }
    }
    // Calls are cleared right before each command so Calls() holds only what that command caused.
    ClearCalls();
    Command(c.command);
    EXPECT_TRUE(Calls().empty());

    // The full build forwards the same command to its entry point.
    InstallPlugin("Padrix", "TestPlugin_full");
    Command(ID_TOOL_PADRIX);
    EXPECT_TRUE(Enabled(c.command));
    ClearCalls();
    Command(c.command);
    EXPECT_EQ(CallsOf({c.entryPoint}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandEnabling,
                         ::testing::Values(EnableCase{ID_FILE_NEW_PLUGIN, "DataNew"},
                                           EnableCase{ID_FILE_OPEN_PLUGIN, "DataOpen"},
                                           EnableCase{ID_FILE_SAVE_PLUGIN, "DataSave"},
                                           EnableCase{ID_FILE_SAVE_AS_PLUGIN, "DataSaveAs"},
                                           EnableCase{ID_FILE_IMPORT_EXCEL, "PLUImport"},
                                           EnableCase{ID_FILE_EXPORT_EXCEL, "PLUExport"},
                                           EnableCase{ID_FILE_IMPORT_VK1000, "PLUImport_Vk1000"}));

// Itemora has DataSave and Padrix lacks it; saving beeps once at 1200 Hz for 100 ms only in the
// first case.
TEST_F(PluginHost, SaveBeepsOnlyWhenBound)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    InstallPlugin("Padrix", "TestPlugin_no_DataSave");
    ASSERT_NE(Start(), nullptr);
    std::vector<BeepCall> beeps;
    SetBeepHook([&](const BeepCall& b) { beeps.push_back(b); });
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].frequency, 1200u);
    EXPECT_EQ(beeps[0].milliseconds, 100u);
    Command(ID_TOOL_PADRIX);
    Command(ID_FILE_SAVE_PLUGIN);
    // The hook captures the local vector by reference, so it is removed before the vector goes out
    // of scope.
    SetBeepHook(nullptr);
    EXPECT_EQ(beeps.size(), 1u);
}

// Choosing the editor already loaded asks DataCheckSave and nothing more: no CodeExit, no reload.
TEST_F(PluginHost, ChoosingTheCurrentEditorChangesNothing)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(Checked(ID_TOOL_PLU));
    ClearCalls();
    Command(ID_TOOL_PLU);
    EXPECT_EQ(Calls(), std::vector<std::string>{"DataCheckSave 0"});
    EXPECT_EQ(View()->CurrentEditor(), 1);
    EXPECT_TRUE(Checked(ID_TOOL_PLU));
}

// DataCheckSave answering 2 cancels the switch, leaving editor 1 and LASTID 1; the recorded call
// carries the answer.
TEST_F(PluginHost, DataCheckSaveTwoKeepsTheEditor)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    InstallPlugin("Padrix");
    ASSERT_NE(Start(), nullptr);
    // Set after Start so it steers only the switch that follows.
    setenv("TESTPLUGIN_CHECKSAVE", "2", 1);
    ClearCalls();
    Command(ID_TOOL_PADRIX);
    EXPECT_EQ(Calls(), std::vector<std::string>{"DataCheckSave 2"});
    EXPECT_EQ(View()->CurrentEditor(), 1);
    EXPECT_EQ(Setting("STARTUP", "LASTID"), "1");
    setenv("TESTPLUGIN_CHECKSAVE", "1", 1);  // any other answer lets the selection go on
    Command(ID_TOOL_PADRIX);
    EXPECT_EQ(View()->CurrentEditor(), 2);
}

// Glyphor is not installed: the current editor is asked to save and exited before the load fails,
// so nothing is left loaded, neither tool item is checked and LASTID keeps the last editor that
// loaded.
TEST_F(PluginHost, SwitchToAMissingLibraryLeavesNoEditor)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    ClearCalls();
    Command(ID_TOOL_LABEL);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DataCheckSave 0", "CodeExit"}));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"DLL Glyphor.so not found"});
    ExpectNoEditor();
    EXPECT_EQ(Setting("STARTUP", "LASTID"), "1");
    EXPECT_FALSE(Checked(ID_TOOL_PLU));
    EXPECT_FALSE(Checked(ID_TOOL_LABEL));
}

// A library without the editor exports is reported with the same "not found" text as a missing
// file.
TEST_F(PluginHost, ALibraryThatIsNotAnEditorIsRefused)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora", "TestPlugin_empty");
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"DLL Itemora.so not found"});
    ExpectNoEditor();
    EXPECT_EQ(Setting("STARTUP", "LASTID"), "1");
}

// Scale states as the plug-in last heard them, by index.
std::map<int, int> ReportedStates(const std::vector<std::string>& calls)
{
    // A later report for an index overwrites an earlier one, so the map holds the last state
    // heard.
    std::map<int, int> states;
    for (const std::string& c : calls) {
        int index = 0, state = 0;
        // Two converted fields are the test that the call is a SetNetStatus line.
        if (std::sscanf(c.c_str(), "SetNetStatus %d %d", &index, &state) == 2)
            states[index] = state;
    }
    return states;
}

// name becomes the test name; networkType "1" is network, "2" serial; command 0 stands for delete,
// reached through DeleteOnScales; tagsZeroed tells whether command tags must be cleared.
struct FlowCase {
    const char* name;
    const char* variant;
    const char* networkType;
    int command;
    const char* entryPoint;
    std::map<int, int> states;  // reported states; empty: none reported
    bool tagsZeroed;
};

class TransferFlow : public PluginHost, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(TransferFlow, MarksScalesThenCallsTheEntryPoint)
{
    const FlowCase& c = GetParam();
    WriteSettings(std::string("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=") + c.networkType + "\n");
    WriteScaleList("[IPLIST]\nIP000=10.0.0.1:8000,Scale.A\nIP001=10.0.0.2:8000,Scale.B\nIP002=10.0.0.3:8000,Scale.C\n");
    InstallPlugin("Itemora", c.variant);
    ASSERT_NE(Start(), nullptr);
    setenv("TESTPLUGIN_IPS", "10.0.0.3,10.0.0.1", 1);
    CNetPanel* net = m_frame->NetPanel();
    // With no net panel the setup here and the per-scale checks below are skipped.
    if (net != nullptr)
        for (int i = 0; i < net->ScaleCount(); ++i) {
            // Tags of 100+i and a stopped state make every change by the command visible.
            net->Scale(i).commandTag = 100 + static_cast<std::uint32_t>(i);
            net->Scale(i).state = SCALE_STOPPED;
        }
    ClearCalls();
    if (c.command == 0)
        View()->DeleteOnScales();
    else
        Command(c.command);

    EXPECT_EQ(CallsOf({c.entryPoint}).size(), 1u);
    EXPECT_EQ(ReportedStates(Calls()), c.states);
    // The entry point runs after the marking.
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    // The entry point must be the last call, after every SetNetStatus.
    EXPECT_EQ(calls.back(), c.entryPoint);
    if (net != nullptr) {
        for (int i = 0; i < net->ScaleCount(); ++i) {
            const unsigned tag = net->Scale(i).commandTag;  // packed field: copy before comparing
            EXPECT_EQ(tag, c.tagsZeroed ? 0u : 100u + static_cast<unsigned>(i)) << i;
            // at() throws if a non-empty case lacks an index; each such case lists 0 to 2.
            const int expectedState = c.states.empty() ? SCALE_STOPPED : c.states.at(i);
            EXPECT_EQ(net->Scale(i).state, expectedState) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferFlow,
    ::testing::Values(
        FlowCase{"download", "TestPlugin_full", "1", ID_COMM_DOWNLOAD, "Download", {{0, 0}, {1, 10}, {2, 0}}, true},
        FlowCase{"upload", "TestPlugin_full", "1", ID_COMM_UPLOAD, "Upload", {{0, 0}, {1, 10}, {2, 0}}, false},
        FlowCase{"delete", "TestPlugin_full", "1", 0, "Delete", {{0, 0}, {1, 10}, {2, 0}}, false},
        FlowCase{"no GetLocalIP", "TestPlugin_no_GetLocalIP", "1", ID_COMM_DOWNLOAD, "Download", {}, true},
        FlowCase{"serial download", "TestPlugin_full", "2", ID_COMM_DOWNLOAD, "Download", {}, false},
        FlowCase{"serial upload", "TestPlugin_full", "2", ID_COMM_UPLOAD, "Upload", {}, false}),
    [](const ::testing::TestParamInfo<FlowCase>& info) {
        // Parameter names may hold only letters, digits and underscores, so a name such as "no
        // GetLocalIP" has its space replaced.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Three scales on one address, told apart by their ports: only the checked ones are marked.
struct SharedAddressCase {
    // addresses feeds TESTPLUGIN_IPS and indices TESTPLUGIN_SCALE_INDICES; states holds the
    // expected state of each scale in list order.
    const char* name;
    const char* variant;
    const char* addresses;
    const char* indices;
    std::vector<int> states;
};

class SharedAddress : public PluginHost, public ::testing::WithParamInterface<SharedAddressCase> {};

TEST_P(SharedAddress, MarksOnlyTheCheckedScales)
{
    const SharedAddressCase& c = GetParam();
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n");
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:9001,Scale.A\nIP001=127.0.0.1:9002,Scale.B\n"
                   "IP002=127.0.0.1:9003,Scale.C\n");
    InstallPlugin("Itemora", c.variant);
    ASSERT_NE(Start(), nullptr);
    setenv("TESTPLUGIN_IPS", c.addresses, 1);
    setenv("TESTPLUGIN_SCALE_INDICES", c.indices, 1);
    CNetPanel* net = m_frame->NetPanel();
    ASSERT_NE(net, nullptr);
    for (int i = 0; i < net->ScaleCount(); ++i)
        net->Scale(i).state = SCALE_STOPPED;
    View()->DeleteOnScales();
    // Environment variables outlive the test, so the index list is removed before another test can
    // see it.
    unsetenv("TESTPLUGIN_SCALE_INDICES");
    for (int i = 0; i < net->ScaleCount(); ++i)
        EXPECT_EQ(net->Scale(i).state, c.states[static_cast<std::size_t>(i)]) << i;
}

// "two_addresses" marks 0 and 1, "one_address" only 0; by index "0,2" marks those two, and "7,-1"
// lies outside the list and marks none without failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedAddress,
    ::testing::Values(
        // By address alone each address takes one entry, the first not yet taken.
        SharedAddressCase{"two_addresses", "TestPlugin_full", "127.0.0.1,127.0.0.1", "", {0, 0, 10}},
        SharedAddressCase{"one_address", "TestPlugin_full", "127.0.0.1", "", {0, 10, 10}},
        // By index, exactly the entries the user checked.
        SharedAddressCase{"first_and_last", "TestPlugin_indices", "127.0.0.1,127.0.0.1", "0,2", {0, 10, 0}},
        SharedAddressCase{"middle", "TestPlugin_indices", "127.0.0.1", "1", {10, 0, 10}},
        SharedAddressCase{"outside_the_list", "TestPlugin_indices", "127.0.0.1", "7,-1", {10, 10, 10}}),
    [](const ::testing::TestParamInfo<SharedAddressCase>& info) { return std::string(info.param.name); });

TEST_F(PluginHost, SerialModeGivesOneScale)
{
    // In serial mode the two IP entries are ignored and a single scale is listed.
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=2\n");
    WriteScaleList("[IPLIST]\nIP000=10.0.0.1:8000,Scale.A\nIP001=10.0.0.2:8000,Scale.B\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    // The port the settings name (COM1 without one), before the port is opened.
    EXPECT_EQ(CallsOf({"SetNetList"}),
              std::vector<std::string>{"SetNetList 1 1 0  addr=00000001 port=1 tag=0 kind=0 state=0"});
}

// With no editor a resize must reach nothing; once Itemora is loaded a resize must bring CodeSize.
TEST_F(PluginHost, SizeChangesReachOnlyALoadedEditor)
{
    WriteSettings("");
    ASSERT_NE(Start(), nullptr);  // no editor
    ClearCalls();
    m_frame->SetSize(wxSize(700, 500));
    // Gives pending resize events time to be handled before the call list is read.
    PumpEvents(50);
    EXPECT_TRUE(Calls().empty());

    InstallPlugin("Itemora");
    Command(ID_TOOL_PLU);
    ClearCalls();
    m_frame->SetSize(wxSize(820, 660));
    // Waits up to 1000 ms for the size call, as resize events arrive asynchronously.
    PumpUntil([&] { return !CallsOf({"CodeSize"}).empty(); }, 1000);
    EXPECT_FALSE(CallsOf({"CodeSize"}).empty());
}

}  // namespace
