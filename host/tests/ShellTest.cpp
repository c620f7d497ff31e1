/*
 * Tests the main frame built on HostFixture: which communication panel the Network Type setting
 * makes, the frame's size, bars and menus, the pictures' edges, the Ctrl shortcuts, the tool tips
 * in both languages, and that every way out asks the plug-in's DataCheckSave first. Each test
 * writes its settings and installs plug-ins before Start(), then drives the frame through Command,
 * GTK calls or button states and reads back the test plug-in's log through CallsOf. Tests that
 * start more than once in one body call Stop between runs. A test whose frame has closed itself
 * clears m_frame, so the fixture does not reach for it again. EdgeColours helps the picture tests
 * by counting the colours that border transparent pixels.
 */
#include <gtk/gtk.h>

#include <set>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "Panels.h"
#include "Pictures.h"
#include "Resources.h"
#include "HostFixture.h"
#include "StringTableCheck.h"
#include "common/ResString.h"
#include "platform/strings.h"

namespace {

class Shell : public HostFixture {};

// One row of the Network Type table: the settings text, the comm type the frame reports, the panel
// it made, and the window text the plug-in logged for SetCommandEvent.
struct NetworkTypeCase {
    const char* setting;  // the [COMMUNICATION] section, or "" for none
    int commType;
    const char* panel;        // which panel the frame made
    const char* commandHwnd;  // what the plug-in got with SetCommandEvent
};

class NetworkType : public HostFixture, public ::testing::WithParamInterface<NetworkTypeCase> {};

TEST_P(NetworkType, ChoosesThePanel)
{
    const NetworkTypeCase& c = GetParam();
    WriteSettings(std::string("[STARTUP]\nLASTID=1\n") + c.setting);
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(m_frame->CommType(), c.commType);
    // The panels are checked in this order, and the first one found names what was made.
    const std::string made = m_frame->NetPanel() != nullptr      ? "network"
                             : m_frame->SerialPanel() != nullptr ? "serial"
                             : m_frame->LogoPanel() != nullptr   ? "logo"
                                                                 : "none";
    EXPECT_EQ(made, c.panel);
    // Exactly one panel, in the tool bar.
    ASSERT_NE(m_frame->CommPanelWindow(), nullptr);
    EXPECT_EQ(m_frame->CommPanelWindow()->GetParent(), m_frame->ToolBar());
    // The panel is 120 wide whichever kind it is.
    EXPECT_EQ(m_frame->CommPanelWindow()->GetSize().x, 120);
    const std::vector<std::string> calls = CallsOf({"SetCommandEvent"});
    ASSERT_EQ(calls.size(), 1u);
    // The plug-in hears SetCommandEvent exactly once; with the logo panel it gets a null window
    // rather than the panel.
    EXPECT_EQ(calls[0], std::string("SetCommandEvent ") + c.commandHwnd + " 1056");
}

// 3, -1 and 1 give the network panel with comm type 2; 2 and -2 give the serial panel with type 1;
// 0, no section at all and a value that is not a number give the logo with type 0.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkType,
                         ::testing::Values(NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=3\n", 2, "network", "panel"},
                                           NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=-1\n", 2, "network", "panel"},
                                           NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=1\n", 2, "network", "panel"},
                                           NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=2\n", 1, "serial", "panel"},
                                           NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=-2\n", 1, "serial", "panel"},
                                           NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=0\n", 0, "logo", "null"},
                                           NetworkTypeCase{"", 0, "logo", "null"},
                                           NetworkTypeCase{"[COMMUNICATION]\nNetwork Type=abc\n", 0, "logo", "null"}));

TEST_F(Shell, FrameHasItsBarsAndMenus)
{
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n");
    // One scale in the list, for the network panel to show.
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:15001,Scale.A\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    // Lets the frame lay itself out and paint before the sizes and the screenshot are read.
    PumpEvents(300);

    EXPECT_EQ(m_frame->GetSize(), wxSize(800, 640));
    EXPECT_EQ(m_frame->GetTitle(), "Morvane");
    EXPECT_TRUE(m_frame->IsShown());

    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 4);
    EXPECT_EQ(status->GetStatusText(0), "Ready");

    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* titles[] = {"File(&F)", "Tool(&T)", "Communication(&C)", "View(&V)", "Help(&H)"};
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    ASSERT_NE(bar->FindItem(ID_FILE_NEW_PLUGIN), nullptr);
    EXPECT_EQ(bar->FindItem(ID_FILE_NEW_PLUGIN)->GetItemLabel(), "New(&N)\tCtrl+N");
    EXPECT_EQ(bar->FindItem(ID_TOOL_PARAMETERS)->GetItemLabel(), "Parameters");
    EXPECT_EQ(bar->FindItem(ID_TOOL_CONFIG), nullptr);  // only the tool bar reaches editor 7

    CMainToolBar* tools = m_frame->ToolBar();
    ASSERT_NE(tools, nullptr);
    // The eleven picture buttons, each expected at 36×31.
    const int buttons[] = {ID_FILE_OPEN_PLUGIN, ID_FILE_SAVE_PLUGIN, ID_TOOL_PLU, ID_TOOL_PADRIX,
                           ID_TOOL_LABEL, ID_TOOL_INGREDIENT, ID_TOOL_ORIGIN, ID_TOOL_PARAMETERS,
                           ID_COMM_UPLOAD, ID_COMM_DOWNLOAD, ID_TOOL_CONFIG};
    for (int id : buttons) {
        ASSERT_NE(tools->FindById(id), nullptr) << id;
        EXPECT_EQ(tools->FindById(id)->GetNormalBitmap().GetSize(), wxSize(36, 31)) << id;
    }
    EXPECT_EQ(tools->GetToolsCount(), 16u);  // the panel takes the 16th slot
    // Three image lists, one per form of the buttons, each holding the eleven pictures.
    for (int form = 0; form < 3; ++form)
        EXPECT_EQ(tools->Images(form)->GetImageCount(), 11) << form;

    const std::string shot = SaveScreenshot(m_frame, "morvane_frame");
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(fs::exists(shot));
    // Prints the path so the picture can be found after the run.
    std::printf("screenshot: %s\n", shot.c_str());
}

TEST_F(Shell, ConfigurationButtonSelectsEditorSeven)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    InstallPlugin("Vovaduz");
    ASSERT_NE(Start(), nullptr);
    Command(ID_TOOL_CONFIG);
    EXPECT_EQ(View()->CurrentEditor(), 7);
    EXPECT_TRUE(Checked(ID_TOOL_CONFIG));
    EXPECT_FALSE(Checked(ID_TOOL_PLU));
    // The choice is written back as LASTID 7 straight away.
    EXPECT_EQ(Setting("STARTUP", "LASTID"), "7");
}

TEST_F(Shell, NetworkTypeChangesApplyAtNextStart)
{
    WriteSettings("[COMMUNICATION]\nNetwork Type=1\n");
    ASSERT_NE(Start(), nullptr);
    WriteSettings("[COMMUNICATION]\nNetwork Type=2\n");
    // GetCommType reads the file again, so Network Type=2 now gives 1, while CommType and the
    // panel keep the network choice, type 2, made at start.
    EXPECT_EQ(m_frame->GetCommType(), 1);  // read anew
    EXPECT_NE(m_frame->NetPanel(), nullptr);
    EXPECT_EQ(m_frame->SerialPanel(), nullptr);
    EXPECT_EQ(m_frame->CommType(), 2);
}

TEST_F(Shell, RestartNoticeAndAboutBox)
{
    ASSERT_NE(Start(), nullptr);
    // Counted from here, because starting may already have shown boxes.
    const size_t before = m_boxes->Shown().size();
    m_frame->ShowRestartNotice();
    ASSERT_EQ(m_boxes->Shown().size(), before + 1);
    EXPECT_EQ(m_boxes->Shown().back().text, "These changes applied after restart Program");
    EXPECT_EQ(m_boxes->Shown().back().type, static_cast<UINT>(MB_OK));

    CAboutDlg about(m_frame);
    EXPECT_EQ(about.GetTitle(), "Morvane");
    bool foundVersion = false;
    // The version line is one level down, inside a child of the dialog, so both levels are
    // searched.
    for (wxWindow* child : about.GetChildren())
        for (wxWindow* inner : child->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(inner))
                foundVersion |= text->GetLabel().Contains("Morvane 1.12") && text->GetLabel().Contains("- RO17");
    EXPECT_TRUE(foundVersion);
}

TEST_F(Shell, ViewMenuTogglesBars)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(Checked(ID_VIEW_TOOLBAR));
    // Each View command flips its bar; the two commands further down bring both bars back.
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(m_frame->ToolBar()->IsShown());
    EXPECT_FALSE(Checked(ID_VIEW_TOOLBAR));
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(m_frame->GetStatusBar()->IsShown());
    Command(ID_VIEW_TOOLBAR);
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(m_frame->ToolBar()->IsShown());
    EXPECT_TRUE(m_frame->GetStatusBar()->IsShown());
}

TEST_F(Shell, OnlyTheMenusShortcutsReachCommands)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    wxMenuItem* exit = m_frame->GetMenuBar()->FindItem(ID_APP_EXIT);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->GetItemLabel(), "Exit(&X)");
    const struct {
        guint key;
        bool handled;
        const char* call;  // what the plug-in heard, or ""
    } cases[] = {
        {GDK_KEY_q, false, ""},  // Exit has no shortcut
        {GDK_KEY_n, true, "DataNew"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ClearCalls();
        // The frame's accelerators, as GTK runs them for a key press.
        const gboolean handled =
            gtk_accel_groups_activate(G_OBJECT(m_frame->GetHandle()), c.key, GDK_CONTROL_MASK);
        EXPECT_EQ(handled != FALSE, c.handled);
        // If the key had ended the program, m_frame is cleared so the fixture does not touch a
        // frame that is being deleted.
        if (m_frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(m_frame)) {
            m_frame = nullptr;
            FAIL() << "the program ended";
        }
        PumpEvents(20);
        EXPECT_EQ(CallsOf({"DataNew", "DataCheckSave"}),
                  c.call[0] != '\0' ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

TEST_F(Shell, EveryRoadOutAsksThePlugInFirst)
{
    enum Road { EXIT_COMMAND, WINDOW_CLOSE };
    const struct {
        Road road;
        const char* answer;  // DataCheckSave's result
        bool closes;
    } cases[] = {
        {EXIT_COMMAND, "2", false}, {WINDOW_CLOSE, "2", false},
        {EXIT_COMMAND, "0", true},  {WINDOW_CLOSE, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "road " << c.road << " answer " << c.answer);
        WriteSettings("[STARTUP]\nLASTID=1\n");
        InstallPlugin("Itemora");
        ASSERT_NE(Start(), nullptr);
        // Set after Start, so the plug-in's DataCheckSave returns this answer when the close asks.
        setenv("TESTPLUGIN_CHECKSAVE", c.answer, 1);
        ClearCalls();
        if (c.road == EXIT_COMMAND)
            Command(ID_APP_EXIT);
        else
            gtk_window_close(GTK_WINDOW(m_frame->GetHandle()));  // the window manager's close button
        // The weak reference turns null once the frame is destroyed, so going can still be called
        // after that.
        const wxWeakRef<wxWindow> frame(m_frame);
        const auto going = [&frame] {
            return !frame || frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame.get());
        };
        ASSERT_TRUE(PumpUntil([&] { return !CallsOf({"DataCheckSave"}).empty(); }, 5000));
        EXPECT_EQ(CallsOf({"DataCheckSave"}), std::vector<std::string>{std::string("DataCheckSave ") + c.answer});
        // A frame that must stay open is watched for only 200 ms; one that must close gets up to 5
        // s.
        EXPECT_EQ(PumpUntil(going, c.closes ? 5000 : 200), c.closes);
        // The plug-in stays loaded at the end: no CodeExit.
        EXPECT_TRUE(CallsOf({"CodeExit"}).empty());
        if (c.closes) {
            PumpEvents(20);
            m_frame = nullptr;  // gone with its own close
        } else {
            EXPECT_TRUE(m_frame->IsShown());
            // The editor chosen at start is still the current one.
            EXPECT_EQ(View()->CurrentEditor(), 1);
        }
        unsetenv("TESTPLUGIN_CHECKSAVE");
        Stop();
    }
}

// The tool tips are ours: the Korean edition shows them in Korean.
TEST_F(Shell, ToolTipsSpeakTheEditionsLanguage)
{
    // Puts English back when the test ends, even when a failed assertion leaves the body early.
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    struct Case {
        UiLanguage language;
        const char* config;
        const char* padrix;
    };
    const Case cases[] = {
        {UiLanguage::English, "Configuration", "Padrix"},
        {UiLanguage::Korean, "환경 설정", "단축키"},
    };
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        Start();
        CMainToolBar* tools = m_frame->ToolBar();
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->FindById(ID_TOOL_CONFIG)->GetShortHelp(), wxString::FromUTF8(c.config));
        EXPECT_EQ(tools->FindById(ID_TOOL_PADRIX)->GetShortHelp(), wxString::FromUTF8(c.padrix));
        Stop();
    }
}

TEST(HostTexts, EveryTextOfOurOwnHasBothLanguages)
{
    tablecheck::ExpectBothLanguages(ModuleStringTable());
}

TEST_F(Shell, ToolBarShowsTheCurrentEditorPressed)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    InstallPlugin("Vovaduz");
    ASSERT_NE(Start(), nullptr);
    CMainToolBar* tools = m_frame->ToolBar();
    const int editors[] = {ID_TOOL_PLU,    ID_TOOL_PADRIX, ID_TOOL_LABEL,     ID_TOOL_INGREDIENT,
                           ID_TOOL_ORIGIN, ID_TOOL_CONFIG, ID_TOOL_PARAMETERS};
    // The editor buttons that are pressed now, in the order of editors.
    const auto pressed = [&] {
        std::vector<int> out;
        for (int id : editors)
            if (tools->GetToolState(id))
                out.push_back(id);
        return out;
    };
    const struct {
        int command;  // 0: as started
        std::vector<int> pressed;
    } cases[] = {
        {0, {ID_TOOL_PLU}},
        {ID_TOOL_CONFIG, {ID_TOOL_CONFIG}},
        {ID_TOOL_PLU, {ID_TOOL_PLU}},
        {ID_TOOL_LABEL, {}},  // no such library: no editor is current
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.command != 0)
            Command(c.command);
        // Waits up to 3 s, because the pressed state may change only after events are handled.
        EXPECT_TRUE(PumpUntil([&] { return pressed() == c.pressed; }, 3000));
        if (c.command == ID_TOOL_CONFIG) {
            EXPECT_FALSE(SaveScreenshot(tools, "toolbar_current_editor").empty());
        }
    }
    // Open, Save, Upload and Download are plain buttons.
    for (int id : {ID_FILE_OPEN_PLUGIN, ID_FILE_SAVE_PLUGIN, ID_COMM_UPLOAD, ID_COMM_DOWNLOAD})
        EXPECT_FALSE(tools->FindById(id)->CanBeToggled()) << id;
}

// The distinct colours of the picture's shown pixels that touch a transparent one: where an
// edge blended into the transparent colour, each shade of the blend is one more colour.
std::set<unsigned long> EdgeColours(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    std::set<unsigned long> colours;
    const int w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (image.IsTransparent(x, y))
                continue;
            // A shown pixel is an edge when any of its four direct neighbours inside the image is
            // transparent; neighbours that fall off the image do not count.
            bool edge = false;
            for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nx = x + dx, ny = y + dy;
                edge |= nx >= 0 && ny >= 0 && nx < w && ny < h && image.IsTransparent(nx, ny);
            }
            if (edge)
                colours.insert(static_cast<unsigned long>(image.GetRed(x, y)) << 16 | image.GetGreen(x, y) << 8 |
                               image.GetBlue(x, y));
        }
    return colours;
}

TEST_F(Shell, PicturesShowNoTransparentColourAtTheirEdges)
{
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=2\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    CMainToolBar* tools = m_frame->ToolBar();
    const int buttons[] = {ID_FILE_OPEN_PLUGIN, ID_FILE_SAVE_PLUGIN, ID_TOOL_PLU, ID_TOOL_PADRIX,
                           ID_TOOL_LABEL, ID_TOOL_INGREDIENT, ID_TOOL_ORIGIN, ID_TOOL_PARAMETERS,
                           ID_COMM_UPLOAD, ID_COMM_DOWNLOAD, ID_TOOL_CONFIG};
    for (int id : buttons) {
        // One rounded frame around each button picture, in one colour.
        EXPECT_EQ(EdgeColours(tools->FindById(id)->GetNormalBitmap()).size(), 1u) << id;
        EXPECT_EQ(EdgeColours(tools->FindById(id)->GetDisabledBitmap()).size(), 1u) << id;
    }
    // The port pictures: the connector's outline, the lamp and the capture mark.
    for (int id : {IDB_PORT_CLOSED, IDB_PORT_OPEN, IDB_PORT_CAPTURE}) {
        const std::set<unsigned long> edges = EdgeColours(MakeSerialPicture(id));
        // Between two and three edge colours, one for each outlined part.
        EXPECT_GE(edges.size(), 2u) << id;
        EXPECT_LE(edges.size(), 3u) << id;
    }
}

TEST_F(Shell, SerialButtonsFitTheirPanelAndKeepTheirFrames)
{
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=2\n");
    InstallPlugin("Itemora");
    ASSERT_NE(Start(), nullptr);
    PumpEvents(100);
    CSerialPanel* panel = m_frame->SerialPanel();
    ASSERT_NE(panel, nullptr);
    // The panel lies whole inside the tool bar, the buttons whole inside the panel, one above the other.
    const wxRect bar(m_frame->ToolBar()->GetClientSize());
    EXPECT_TRUE(bar.Contains(panel->GetRect())) << panel->GetRect().height << " in " << bar.height;
    CImageButton* connect = panel->ConnectButton();
    CImageButton* disconnect = panel->DisconnectButton();
    // Connect's last row lies above Disconnect's first row, so the two buttons do not overlap.
    EXPECT_LE(connect->GetRect().GetBottom(), disconnect->GetRect().GetTop() - 1);
    // The strip's height is the least height each state picture may have.
    const int stripHeight = MakeButtonStrip(kConnectButtonStrip).GetHeight();
    for (CImageButton* button : {connect, disconnect}) {
        SCOPED_TRACE(button->GetLabel());
        EXPECT_TRUE(wxRect(panel->GetClientSize()).Contains(button->GetRect()));
        for (int which : {CImageButton::PICTURE_NORMAL, CImageButton::PICTURE_PRESSED, CImageButton::PICTURE_FOCUSED}) {
            const wxImage picture = button->StatePicture(which).ConvertToImage();
            const int w = picture.GetWidth(), h = picture.GetHeight();
            ASSERT_GE(h, stripHeight);
            // The frame runs unbroken along the top and the bottom, and the face behind the
            // caption is filled: no transparent pixel between the rounded corners.
            int holes = 0;
            // Five pixels are skipped at each end for the rounded corners; with w = 100, x runs
            // from 5 to 94 on the top, middle and bottom rows.
            for (int x = 5; x < w - 5; ++x)
                for (int y : {0, h / 2, h - 1})
                    holes += picture.IsTransparent(x, y);
            // The same check down the left edge, the middle column and the right edge, again
            // leaving five pixels at each end.
            for (int y = 5; y < h - 5; ++y)
                holes += picture.IsTransparent(0, y) + picture.IsTransparent(w / 2, y) + picture.IsTransparent(w - 1, y);
            EXPECT_EQ(holes, 0) << which;
        }
    }
    EXPECT_FALSE(SaveScreenshot(m_frame->ToolBar(), "serial_panel_toolbar").empty());
}

}  // namespace
