// The label editor's windows as a user meets them: the info panel through every road that
// opens a window over it, the texts each dialog takes from our tables in the Korean edition,
// and Save As over a label named by the older program.
#include "GlyphorTestSupport.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "ChooserSupport.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "platform/textconv.h"

namespace {

// A top-level window as the X server has it.
struct ServerWindow {
    bool viewable = false;
    wxRect rect;        // on the screen
    int stacking = -1;  // among the screen's windows, bottom first
};

Window TopWindowOf(wxWindow* window)
{
    auto* widget = static_cast<GtkWidget*>(wxGetTopLevelParent(window)->GetHandle());
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    return gdk != nullptr && GDK_IS_X11_WINDOW(gdk) ? GDK_WINDOW_XID(gdk) : 0;
}

ServerWindow OnServer(wxWindow* window)
{
    ServerWindow out;
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const Window xid = TopWindowOf(window);
    if (xid == 0)
        return out;
    XSync(display, False);
    XWindowAttributes attr{};
    if (XGetWindowAttributes(display, xid, &attr) == 0)
        return out;
    out.viewable = attr.map_state == IsViewable;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, xid, attr.root, 0, 0, &x, &y, &child);
    out.rect = wxRect(x, y, attr.width, attr.height);
    // The window's own ancestor among the root's children (a window manager's frame, if any).
    Window top = xid;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, top, &root, &parent, &children, &count) == 0)
            return out;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        top = parent;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, attr.root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top)
                out.stacking = static_cast<int>(i);
        if (children != nullptr)
            XFree(children);
    }
    return out;
}

class GlyphorWindows : public GlyphorFixture {
protected:
    // Where the editor places its info panel: right edge by the vertical scroll bar as the
    // host's view has it, top 2 pixels below the view's top.
    wxRect PlacedInfoPanel() const
    {
        const wxRect host = View()->FormWindow()->GetScreenRect();
        const wxRect bar = Control(IDC_VSCROLL)->GetScreenRect();
        const wxSize size = Dlg()->InfoPanel()->GetSize();
        const int right = bar.GetLeft() + (host.GetRight() - bar.GetRight());
        return wxRect(right - size.x, host.GetTop() + 2, size.x, size.y);
    }

    // The info panel is on the screen where it belongs, above the host's window. "" when it
    // is, else what is wrong.
    std::string InfoPanelProblem() const
    {
        CToolPanelDlg* panel = Dlg()->InfoPanel();
        if (panel == nullptr)
            return "there is no info panel";
        if (!panel->IsShown())
            return "the toolkit has the panel hidden";
        const ServerWindow shown = OnServer(panel);
        const ServerWindow host = OnServer(m_frame);
        if (!shown.viewable)
            return "the panel is not on the screen";
        const wxRect placed = PlacedInfoPanel();
        if (shown.rect != placed)
            return "the panel lies at " + std::to_string(shown.rect.x) + "," + std::to_string(shown.rect.y) + " " +
                   std::to_string(shown.rect.width) + "x" + std::to_string(shown.rect.height) + ", placed at " +
                   std::to_string(placed.x) + "," + std::to_string(placed.y) + " " + std::to_string(placed.width) +
                   "x" + std::to_string(placed.height);
        if (shown.stacking <= host.stacking)
            return "the host's window covers the panel";
        return std::string();
    }

    bool InfoPanelShown() const
    {
        return PumpUntil([&] { return InfoPanelProblem().empty(); }, 5000);
    }
};

// The info panel stays where it is placed, above the host's window, through every road that
// opens a window over the editor: New, Open, every item dialog, the font dialog and the
// label's own properties, each dialog shown and answered through the X server.
TEST_F(GlyphorWindows, TheInfoPanelStaysThroughEveryRoad)
{
    WritePicture(1);
    StartGlyphor();
    ASSERT_TRUE(InfoPanelShown()) << InfoPanelProblem();
    const auto okThroughServer = [](wxDialog* dlg) {
        ASSERT_TRUE(PumpUntil([&] { return dlg->IsShownOnScreen(); }, 5000));
        ASSERT_TRUE(XInput::Click(dlg->FindWindow(wxID_OK)));
        PumpUntil([&] { return !dlg->IsModal(); }, 5000);
    };
    // Each road shows one dialog, answered OK.
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"New", [&] { Command(ID_FILE_NEW_PLUGIN); }},
        {"a box", [&] { Click(IDC_TOOL_BOX); Drag(DotX(10), DotY(10), DotX(60), DotY(40)); }},
        {"a line", [&] { Click(IDC_TOOL_LINE); Drag(DotX(10), DotY(100), DotX(160), DotY(104)); }},
        {"a barcode", [&] { Click(IDC_TOOL_BARCODE); Drag(DotX(200), DotY(10), DotX(300), DotY(120)); }},
        {"a data field", [&] { Click(IDC_TOOL_FIELD_TEXT); Drag(DotX(10), DotY(200), DotX(120), DotY(230)); }},
        {"a picture", [&] { Click(IDC_TOOL_GRAPHIC); Drag(DotX(300), DotY(200), DotX(310), DotY(210)); }},
        {"the printer fonts", [&] { Click(IDC_FIRST_LEFT_TOOL + 4); }},
        {"the label's properties",
         [&] {
             Model().Deselect(1, 0, -1);
             Mouse(wxEVT_LEFT_DCLICK, DotX(440), DotY(300));
         }},
    };
    for (const auto& [what, take] : roads) {
        SCOPED_TRACE(what);
        LiveDialogs dialogs(okThroughServer);
        take();
        EXPECT_EQ(dialogs.Entered(), 1);
        EXPECT_EQ(dialogs.LeftOpen(), 0);
        EXPECT_TRUE(InfoPanelShown()) << InfoPanelProblem();
    }
    EXPECT_EQ(Model().ItemCount(), 5);

    // Saved, then opened again through the toolkit's own file dialog.
    NewBoxes();
    Command(ID_FILE_SAVE_PLUGIN);
    const fs::path saved = m_dir / "Label" / "Label.lfm";
    ASSERT_TRUE(fs::exists(saved));
    SetFileDialogHook(nullptr);
    std::string failure;
    const CallLater drive([&] {
        GtkWidget* dlg = Chooser::WaitShown(20000);
        if (dlg == nullptr) {
            failure = "no file dialog came up";
            return;
        }
        // A folder of one label may have it chosen already; a click chooses it otherwise.
        const bool listed = PumpUntil([&] { return !Chooser::Listed(dlg).empty(); }, 20000);
        if (!listed || !Chooser::TakeKeyboard(dlg) ||
            (Chooser::Selected(dlg) != saved.string() && !Chooser::ClickListed(dlg, "Label.lfm")) ||
            !Chooser::ReturnUntilHidden(dlg))
        {
            failure = "the label could not be chosen";
            Chooser::Cancel(dlg);
        }
    });
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(Dlg()->CurrentFile(), saved.string());
    EXPECT_TRUE(InfoPanelShown()) << "after Open: " << InfoPanelProblem();
    EXPECT_TRUE(WaitForWindowSize(Dlg()->InfoPanel(), 5000));
    EXPECT_FALSE(SaveScreenshot(m_frame, "glyphor-info-panel-after-dialogs", {Dlg()->InfoPanel()}).empty());
}

wxNotebook* TabsOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* tabs = dynamic_cast<wxNotebook*>(child))
            return tabs;
        if (wxNotebook* inner = TabsOf(child))
            return inner;
    }
    return nullptr;
}

wxString EditValue(wxDialog* dlg, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
    return edit != nullptr ? edit->GetValue() : wxString("<no edit>");
}

wxString ChoiceEntry(wxDialog* dlg, int id, unsigned entry)
{
    auto* choice = dynamic_cast<wxChoice*>(dlg->FindWindow(id));
    return choice != nullptr && entry < choice->GetCount() ? choice->GetString(entry) : wxString("<no entry>");
}

wxString PageText(wxDialog* dlg, std::size_t page)
{
    wxNotebook* tabs = TabsOf(dlg);
    return tabs != nullptr && page < tabs->GetPageCount() ? tabs->GetPageText(page) : wxString("<no page>");
}

// Every dialog of the editor in the Korean edition, opened on its own road: the texts it takes
// from our table (UTF-8) and the label's own texts (code page 949) each reach its controls as
// they are stored, read back from the controls. New proposes the table's name for a label,
// and accepting it saves the label under that name.
TEST_F(GlyphorWindows, KoreanDialogsShowTheirTextsAsStored)
{
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    SetUiLanguage(UiLanguage::Korean);
    WritePicture(1);
    StartGlyphor();
    const std::string apple = "\xEC\x82\xAC\xEA\xB3\xBC";  // 사과, a fixed text's own
    int fixedText = 0;
    struct Case {
        const char* road;
        std::function<void()> take;
        std::function<wxString(wxDialog*)> read;
        std::string shown;  // UTF-8
    };
    const Case cases[] = {
        {"New: the name proposed", [&] { Command(ID_FILE_NEW_PLUGIN); },
         [](wxDialog* d) { return EditValue(d, IDC_LABEL_NAME); }, "라벨"},
        {"a box: its shapes", [&] { Click(IDC_TOOL_BOX); Drag(DotX(10), DotY(10), DotX(60), DotY(40)); },
         [](wxDialog* d) { return ChoiceEntry(d, IDC_FILL, 1); }, "채운 상자"},
        {"a line: its directions", [&] { Click(IDC_TOOL_LINE); Drag(DotX(10), DotY(100), DotX(160), DotY(104)); },
         [](wxDialog* d) { return ChoiceEntry(d, IDC_DIRECTION, 0); }, "가로"},
        {"a barcode: its pages", [&] { Click(IDC_TOOL_BARCODE); Drag(DotX(200), DotY(10), DotX(300), DotY(120)); },
         [](wxDialog* d) { return PageText(d, 1); }, "속성"},
        {"a picture: its page", [&] { Click(IDC_TOOL_GRAPHIC); Drag(DotX(300), DotY(200), DotX(310), DotY(210)); },
         [](wxDialog* d) { return PageText(d, 0); }, "일반"},
        {"the printer fonts: the output", [&] { Click(IDC_FIRST_LEFT_TOOL + 4); },
         [](wxDialog* d) { return ChoiceEntry(d, IDC_FONT_SPARE, 1); }, "화면"},
        {"a fixed text: its own text",
         [&] { Mouse(wxEVT_LEFT_DCLICK, DotX(21), DotY(301)); },
         [](wxDialog* d) { return EditValue(d, IDC_FIELD_TEXT); }, apple},
        {"the label's properties: its name",
         [&] { Model().Deselect(1, 0, -1); Mouse(wxEVT_LEFT_DCLICK, DotX(440), DotY(300)); },
         [](wxDialog* d) { return EditValue(d, IDC_LABEL_NAME); }, "라벨"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        if (fixedText == 0 && Canvas()->IsShown() && std::string(c.road).rfind("a fixed text", 0) == 0)
            fixedText = MakeFixedText(20, 300, apple);
        wxString seen;
        DialogScript script([&](wxDialog* dlg) {
            seen = c.read(dlg);
            return PressOk(dlg);
        });
        c.take();
        ASSERT_EQ(script.Entered(), 1);
        EXPECT_EQ(seen.utf8_string(), c.shown);
    }
    ASSERT_NE(fixedText, 0);
    // The label took the proposed name, in code page 949, and is saved under it.
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, Cp949("라벨"));
    NewBoxes();
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_SAVED)});
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(m_dir / "Label"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"라벨.lfm"});
    EXPECT_EQ(ReadFileBytes(m_dir / "Label" / "라벨.lfm").substr(32, 5), Cp949("라벨") + std::string(1, '\0'));
}

// A label the older program saved under the code page 949 bytes of its name, opened and saved
// with Save As under the name the dialog offers, through the toolkit's own dialog: the question
// comes, the same file is written over, and the folder keeps one file of that name, holding
// the new label.
TEST_F(GlyphorWindows, SaveAsOfACp949NamedLabelWritesThatFile)
{
    StartGlyphor();
    NewLabel("Lama");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40));
    Command(ID_FILE_SAVE_PLUGIN);
    const fs::path labels = m_dir / "Label";
    const fs::path older = labels / (Cp949("라마") + ".lfm");
    fs::rename(labels / "Lama.lfm", older);
    AnswerFileDialogs({older.string()});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Dlg()->CurrentFile(), older.string());
    ASSERT_EQ(Model().ItemCount(), 1);
    ASSERT_TRUE(MakeItem(IDC_TOOL_LINE, 10, 100, 160, 104));

    SetFileDialogHook(nullptr);
    std::string offered, failure;
    const CallLater drive([&] {
        GtkWidget* dlg = Chooser::WaitShown(20000);
        if (dlg == nullptr) {
            failure = "no file dialog came up";
            return;
        }
        PumpUntil([&] { return Chooser::Loaded(dlg); }, 20000);
        offered = Chooser::OfferedName(dlg);
        if (!Chooser::TakeKeyboard(dlg) || !Chooser::ReturnUntilHidden(dlg)) {
            failure = "the offered name could not be taken";
            Chooser::Cancel(dlg);
        }
    });
    NewBoxes();
    m_boxes->Answer(IDYES);
    Command(ID_FILE_SAVE_AS_PLUGIN);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(offered, "라마.lfm");
    ASSERT_EQ(m_boxes->Texts().size(), 2u) << ::testing::PrintToString(m_boxes->Texts());
    EXPECT_NE(m_boxes->Texts()[0].find("라마.lfm"), std::string::npos) << "the question before replacing";
    EXPECT_EQ(m_boxes->Shown()[0].type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(m_boxes->Texts()[1], GlyphorText(IDS_SAVED));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(labels))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{older.filename().string()}) << "one file for one name";
    const std::string bytes = ReadFileBytes(older);
    ASSERT_GE(bytes.size(), 58u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[56]) | static_cast<unsigned char>(bytes[57]) << 8, 2)
        << "the file holds the new label";
    EXPECT_EQ(Dlg()->CurrentFile(), older.string());
    EXPECT_EQ(Setting("LABELEDITOR", "LAST_LABEL"), older.string());
    EXPECT_FALSE(Dlg()->IsModified());
}

// Save As of a new label in the Korean edition, after a start that opened the label used
// last, through the toolkit's own dialog, in ten starts: the dialog opens in the label folder
// and the name it offers is written there, where Open lists it, never in the folder the
// program was started in (a desktop starts it in the user's home), even when the chooser
// moves itself there as it comes up.
TEST_F(GlyphorWindows, SaveAsOfANewLabelOpensInTheLabelFolder)
{
    const KoreanEdition korean;
    const fs::path labels = m_dir / "Label";
    const fs::path home = m_dir / "home";
    fs::create_directories(home);
    const Chooser::WorkingFolder startedIn(home.string());
    StartGlyphor();
    NewLabel("Last");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40));
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string last = (labels / "Last.lfm").string();
    ASSERT_EQ(Setting("LABELEDITOR", "LAST_LABEL"), last);
    Stop();
    SetFileDialogHook(nullptr);
    // Dialogs with a header bar, as a desktop's window manager has them.
    struct HeaderBars {
        gboolean before = FALSE;
        HeaderBars()
        {
            g_object_get(gtk_settings_get_default(), "gtk-dialogs-use-header", &before, nullptr);
            g_object_set(gtk_settings_get_default(), "gtk-dialogs-use-header", TRUE, nullptr);
        }
        ~HeaderBars() { g_object_set(gtk_settings_get_default(), "gtk-dialogs-use-header", before, nullptr); }
    } headerBars;
    const fs::path made = labels / "라벨.lfm";
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE(start);
        StartGlyphor("[LABELEDITOR]\nLAST_LABEL=" + last + "\n");
        ASSERT_EQ(Dlg()->CurrentFile(), last);
        {
            DialogScript name([](wxDialog* dlg) { return PressOk(dlg); });
            Command(ID_FILE_NEW_PLUGIN);
            ASSERT_EQ(name.Entered(), 1);
        }
        ASSERT_EQ(Dlg()->CurrentFile(), made.string());
        std::string folder, offered, failure;
        const CallLater drive([&] {
            GtkWidget* dlg = Chooser::WaitShown(20000);
            if (dlg == nullptr) {
                failure = "no file dialog came up";
                return;
            }
            // Every other start the chooser moves itself to the home folder as it comes up, as
            // it did under a window manager, before the user has done anything.
            if (start % 2 == 0)
                gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dlg), home.c_str());
            PumpUntil([&] { return Chooser::Loaded(dlg) && Chooser::Folder(dlg) == labels.string(); }, 5000);
            folder = Chooser::Folder(dlg);
            offered = Chooser::OfferedName(dlg);
            if (!Chooser::TakeKeyboard(dlg) || !Chooser::ReturnUntilHidden(dlg)) {
                failure = "the offered name could not be taken";
                Chooser::Cancel(dlg);
            }
        });
        NewBoxes();
        Command(ID_FILE_SAVE_AS_PLUGIN);
        ASSERT_EQ(failure, "");
        EXPECT_EQ(folder, labels.string());
        EXPECT_EQ(offered, "라벨.lfm");
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_SAVED)});
        EXPECT_TRUE(fs::is_regular_file(made));
        EXPECT_TRUE(fs::is_empty(home)) << "a label was saved in the program's starting folder";
        EXPECT_EQ(Setting("LABELEDITOR", "LAST_LABEL"), made.string());
        fs::remove(made);
        for (const auto& entry : fs::directory_iterator(home))
            fs::remove_all(entry.path());
        Stop();
    }
}

// Label files get one extension case: a name typed in Save As gets ".lfm", as New's does; a
// label saved earlier as ".LFM" is still listed, opened, and saved over under its own name.
TEST_F(GlyphorWindows, LabelFilesGetOneExtensionCase)
{
    StartGlyphor();
    NewLabel("Plain");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40));
    const fs::path labels = m_dir / "Label";
    struct Case {
        const char* typed;
        const char* written;
    };
    // "Older" lies there as ".LFM": the extension the dialog adds is that file's.
    std::ofstream(labels / "Older.LFM") << "older";
    const Case cases[] = {{"Typed", "Typed.lfm"}, {"Older", "Older.LFM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        AnswerFileDialogs({(labels / c.typed).string()});
        NewBoxes();
        m_boxes->Answer(IDYES);
        Command(ID_FILE_SAVE_AS_PLUGIN);
        ASSERT_FALSE(m_fileRequests.empty());
        EXPECT_EQ(m_fileRequests.back().defaultExt, "lfm");
        EXPECT_EQ(Dlg()->CurrentFile(), (labels / c.written).string());
        EXPECT_EQ(m_boxes->Texts().back(), GlyphorText(IDS_SAVED));
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(labels))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Older.LFM", "Typed.lfm"})) << "New's label was never saved";
    // Open offers the pattern on disk and opens a ".LFM" label.
    AnswerFileDialogs({(labels / "Older.LFM").string()});
    Command(ID_FILE_OPEN_PLUGIN);
    EXPECT_EQ(m_fileRequests.back().fileName, "*.lfm");
    EXPECT_EQ(m_fileRequests.back().defaultExt, "lfm");
    EXPECT_EQ(Dlg()->CurrentFile(), (labels / "Older.LFM").string());
    EXPECT_EQ(Model().ItemCount(), 1);
}

}  // namespace
