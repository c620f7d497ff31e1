// The label editor inside the real host: start-up, the file commands and their faults, a
// whole editing session with the mouse and the keys, the scale list panel, screenshots.
#include "GlyphorTestSupport.h"

#include <wx/app.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <fstream>

#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ChooserSupport.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "glyphor/model/LabelFile.h"
#include "platform/keyevents.h"
#include "platform/textconv.h"

namespace {

class GlyphorEditor : public GlyphorFixture {
protected:
    const CLabelItem* Item(int id) const { return Model().FindItem(id); }
    int Pos(int id, const char* name) const { return Item(id)->GetPropertyInt(name); }
    // Selects the topmost item under a label dot, as a click does.
    void SelectAt(int x, int y) { ClickAt(DotX(x), DotY(y)); }
    std::string LabelBytes(const std::string& path) const { return ReadFileBytes(path); }
    // Every item's kind and record, back to front: what a label file keeps of them.
    std::vector<std::string> ItemRecords() const
    {
        std::vector<std::string> out;
        for (std::uint16_t id : Model().ZOrder()) {
            const CLabelItem* item = Model().FindItem(id);
            std::vector<std::uint8_t> record;
            item->Serialize(record);
            out.push_back(std::to_string(item->m_kind) + ":" + std::to_string(item->m_groupId != 0) + ":" +
                          std::string(record.begin(), record.end()));
        }
        return out;
    }
};

TEST_F(GlyphorEditor, StartsReadyWithItsToolsAndPanelsLaidOut)
{
    StartGlyphor();
    CLabelEditDlg* dlg = Dlg();
    EXPECT_TRUE(dlg->IsReady());
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_TRUE(fs::is_directory(m_dir / "Label")) << "the label folder is made at start";
    EXPECT_TRUE(KeyEventService::IsRunning());
    // The two columns of buttons, 24 pixels apart, every one with a picture.
    struct Place { int id, x, y; };
    for (const Place& p : {Place{2003, 3, 7}, Place{2017, 3, 343}, Place{2022, 33, 7}, Place{2026, 33, 103},
                           Place{2031, 33, 127}, Place{2032, 33, 151}, Place{2034, 33, 175}, Place{2035, 33, 199}}) {
        auto* button = dynamic_cast<wxBitmapButton*>(Control(p.id));
        ASSERT_NE(button, nullptr) << p.id;
        EXPECT_EQ(button->GetPosition(), wxPoint(p.x, p.y)) << p.id;
        EXPECT_EQ(button->GetSize(), wxSize(24, 24)) << p.id;
        EXPECT_TRUE(button->GetBitmapLabel().IsOk()) << p.id;
        EXPECT_TRUE(button->IsEnabled()) << p.id;
    }
    EXPECT_EQ(Control(2033), nullptr) << "the fixed-text tool has no button";
    // No label yet: the canvas waits for New or Open, and Save does nothing.
    EXPECT_FALSE(Canvas()->IsShown());
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_TRUE(m_boxes->Shown().empty());
    ASSERT_NE(dlg->InfoPanel(), nullptr);
    EXPECT_EQ(InfoText(IDC_INFO_READOUT_FIRST), "X : 0");
    EXPECT_EQ(dlg->InfoPanel()->Tabs()->GetPageText(0).utf8_string(), GlyphorText(IDS_INFO_TAB));
    // The info panel floats at the top right corner of the host's view, left of the scroll
    // bar by the view's margin beside it, and follows the host's window.
    CToolPanelDlg* info = dlg->InfoPanel();
    const wxPoint before = info->GetPosition();
    const wxRect view = View()->FormWindow()->GetScreenRect();
    const wxRect bar = Control(IDC_VSCROLL)->GetScreenRect();
    EXPECT_EQ(before.y, view.GetTop() + 2);
    EXPECT_EQ(info->GetScreenRect().GetRight() + 1, bar.GetLeft() + (view.GetRight() - bar.GetRight()));
    const wxPoint frameAt = m_frame->GetPosition();
    m_frame->Move(frameAt + wxPoint(40, 30));
    EXPECT_TRUE(PumpUntil([&] { return info->GetPosition() == before + wxPoint(40, 30); }, 5000))
        << info->GetPosition().x << "," << info->GetPosition().y;
    // Disabled scroll bars until a label needs them.
    EXPECT_FALSE(Control(IDC_HSCROLL)->IsEnabled());
    EXPECT_FALSE(Control(IDC_VSCROLL)->IsEnabled());
}

// The info panel and the scale list panel show their texts whole in the toolkit's font: the
// label's size, an item's kind and place, the pointer's readouts, the scale addresses beside
// their check boxes.
TEST_F(GlyphorEditor, PanelsShowTheirTextsWhole)
{
    StartGlyphor();
    NewLabel("Test", "60", "40");
    CToolPanelDlg* info = Dlg()->InfoPanel();
    ASSERT_NE(info, nullptr);
    const auto expectWhole = [&](const char* what) {
        const wxWindow* page = info->Tabs()->GetPage(0);
        for (int i = 0; i < 4; ++i)
            for (wxStaticText* text : {info->CaptionText(i), info->ReadoutText(i)}) {
                EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetLabel()).x) << what << ": " << text->GetLabel();
                EXPECT_LE(text->GetRect().GetRight(), page->GetClientSize().x) << what << ": " << text->GetLabel();
                EXPECT_LE(text->GetRect().GetBottom(), page->GetClientSize().y) << what << ": " << text->GetLabel();
            }
    };
    EXPECT_EQ(InfoText(IDC_INFO_CAPTION_FIRST + 1), "Width : 60 mm");
    Mouse(wxEVT_MOTION, DotX(447), DotY(319));  // the pointer readouts
    expectWhole("the label");
    const int box = MakeItem(IDC_TOOL_BOX, 10, 10, 300, 400);
    ASSERT_NE(box, 0);
    EXPECT_EQ(InfoText(IDC_INFO_CAPTION_FIRST), GlyphorText(IDS_KIND_BOX));
    expectWhole("a box");
    // A text longer than any caption shows whole where the mouse rests.
    const std::string longText = "Fresh from the farm this morning, picked by hand";
    const int text = MakeFixedText(20, 300, longText);
    ASSERT_NE(text, 0);
    SelectAt(21, 301);
    ASSERT_EQ(InfoText(IDC_INFO_CAPTION_FIRST), longText);
    EXPECT_EQ(info->CaptionText(0)->GetToolTipText().utf8_string(), longText);
    EXPECT_EQ(info->CaptionText(1)->GetToolTipText(), "");
    SelectAt(400, 300);  // nothing selected: the label again
    EXPECT_EQ(InfoText(IDC_INFO_CAPTION_FIRST), "Test");
    expectWhole("the label again");

    CLabelListDlg* panel = Dlg()->ScaleListPanel();
    ASSERT_NE(panel, nullptr);
    wxListCtrl* scales = panel->List();
    ASSERT_EQ(scales->GetItemCount(), 3);
    EXPECT_LE(ListCheckBoxRight(scales), scales->GetColumnWidth(0)) << "the check box covers the address";
    EXPECT_EQ(CutListTexts(scales, {2}), std::vector<std::string>{});
    EXPECT_TRUE(PumpUntil([&] {
        int columns = 0;
        for (int c = 0; c < scales->GetColumnCount(); ++c)
            columns += scales->GetColumnWidth(c);
        return columns <= scales->GetClientSize().x;
    }, 5000)) << "the columns are wider than the panel";

    EXPECT_TRUE(WaitForWindowSize(info, 5000));
    EXPECT_TRUE(WaitForWindowSize(panel, 5000));
    EXPECT_FALSE(SaveScreenshot(m_frame, "glyphor_editor_panels", {info, panel}).empty());
    EXPECT_FALSE(SaveScreenshot(info, "glyphor_info_panel").empty());
    EXPECT_FALSE(SaveScreenshot(panel, "glyphor_scale_list_panel").empty());
}

TEST_F(GlyphorEditor, WithoutAFontFileTheEditorStaysDisabled)
{
    fs::remove(m_dir / "Fonts" / "DOD-FNT-00-ENG-01.rom");
    StartGlyphor();
    EXPECT_FALSE(Dlg()->IsReady());
    ASSERT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_NOT_READY)});
    EXPECT_FALSE(Control(2003)->IsEnabled());
    EXPECT_FALSE(Control(2035)->IsEnabled());
    EXPECT_EQ(Dlg()->InfoPanel(), nullptr);
    DialogScript script([](wxDialog*) { return wxID_OK; });
    Command(ID_FILE_NEW_PLUGIN);
    EXPECT_EQ(script.Entered(), 0) << "New does nothing";
    EXPECT_FALSE(Canvas()->IsShown());
}

TEST_F(GlyphorEditor, NewLabelShowsTheCanvasAtItsSize)
{
    StartGlyphor();
    NewLabel("Fresh", "50", "30");
    ASSERT_TRUE(Canvas()->IsShown());
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, "Fresh");
    EXPECT_EQ(Model().GetLabelProperty("Width"), 50);
    EXPECT_EQ(Model().GetLabelProperty("Height"), 30);
    EXPECT_EQ(Model().GetLabelProperty("LabelNumber"), 1);
    EXPECT_EQ(Dlg()->CurrentFile(), (m_dir / "Label" / "Fresh.lfm").string());
    EXPECT_FALSE(fs::exists(Dlg()->CurrentFile())) << "New writes nothing";
    EXPECT_FALSE(Dlg()->IsModified());
    // 50 x 30 mm is 400 x 240 dots, with the margins 404 x 244 pixels.
    EXPECT_EQ(Canvas()->Composed().GetWidth(), 404);
    EXPECT_EQ(Canvas()->Composed().GetHeight(), 244);
    EXPECT_EQ(Canvas()->GetPosition(), wxPoint(63, 3));
    EXPECT_EQ(InfoText(IDC_INFO_CAPTION_FIRST), "Fresh");
}

// The label name must be a file of the folder the label is saved in, and a name that would
// leave that folder or not fit the label is refused.
TEST_F(GlyphorEditor, NewLabelNamesAreCheckedWhereTheLabelIsSaved)
{
    StartGlyphor("[PATH]\nLABEL=Shop\\Labels\n");
    const fs::path folder = m_dir / "Shop" / "Labels";
    ASSERT_TRUE(fs::is_directory(folder)) << "every missing folder of the path is made";
    std::ofstream(folder / "Taken.lfm") << "kept";
    struct Case { const char* name; unsigned message; };
    for (const Case& c : {Case{"Taken", IDS_LABEL_EXISTS}, Case{"a/b", IDS_LABEL_NAME_BAD},
                          Case{"a\\b", IDS_LABEL_NAME_BAD}, Case{"..", IDS_LABEL_NAME_BAD},
                          Case{".", IDS_LABEL_NAME_BAD}, Case{"*", IDS_LABEL_NAME_BAD}, Case{"Fish?", IDS_LABEL_NAME_BAD},
                          Case{"SixteenCharsLong", IDS_LABEL_NAME_BAD}}) {
        NewBoxes();
        int result = -1;
        DialogScript script([&](wxDialog* dlg) {
            SetText(dlg, 11028, c.name);
            result = PressOk(dlg);
            return wxID_CANCEL;
        });
        Command(ID_FILE_NEW_PLUGIN);
        EXPECT_EQ(result, wxID_CANCEL) << c.name << ": the dialog stays open";
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(c.message)}) << c.name;
        EXPECT_FALSE(Canvas()->IsShown()) << c.name;
    }
    EXPECT_EQ(ReadFileBytes(folder / "Taken.lfm"), "kept");
    // A free name is accepted and the label goes to that folder.
    NewLabel("Fresh");
    EXPECT_EQ(Dlg()->CurrentFile(), (folder / "Fresh.lfm").string());
    NewBoxes();
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_TRUE(fs::exists(folder / "Fresh.lfm"));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_SAVED)});
}

// The name typed into the live New dialog and OK clicked, through the X server: a name the
// label folder cannot hold as a plain file is refused with the dialog left open on the text,
// and no file of it is ever written; a sound name then closes the dialog and is saved.
TEST_F(GlyphorEditor, TypedLabelNamesThatAreNoPlainFileAreRefusedThroughTheServer)
{
    StartGlyphor();
    const fs::path folder = m_dir / "Label";
    struct Typed { const char* name; bool stays; };
    const Typed typed[] = {{"Ham*", true}, {"?", true}, {"a/b", true}, {"Ham", false}};
    std::vector<std::string> shown, names;
    std::vector<bool> open;
    LiveDialogs dialogs([&](wxDialog* dlg) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(11028));
        ASSERT_NE(edit, nullptr);
        for (const Typed& t : typed) {
            NewBoxes();
            ASSERT_TRUE(XInput::Focus(edit)) << t.name;
            edit->SelectAll();
            wxUIActionSimulator keys;
            ASSERT_TRUE(keys.Text(t.name)) << t.name;
            ASSERT_TRUE(PumpUntil([&] { return edit->GetValue() == t.name; }, 5000))
                << t.name << ": typed " << edit->GetValue().utf8_string();
            ASSERT_TRUE(XInput::Click(dlg->FindWindow(wxID_OK))) << t.name;
            // A refusal shows its message; a sound name ends the modal run.
            PumpUntil([&] { return !m_boxes->Shown().empty() || !dlg->IsModal(); }, 5000);
            const std::vector<std::string> texts = m_boxes->Texts();
            shown.push_back(texts.empty() ? std::string() : texts.front());
            names.push_back(edit->GetValue().utf8_string());
            open.push_back(dlg->IsModal());
            if (!dlg->IsModal())
                break;
        }
    });
    Command(ID_FILE_NEW_PLUGIN);
    EXPECT_EQ(shown.size(), std::size(typed)) << "the dialog ended early";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Typed& t = typed[i];
        EXPECT_EQ(shown[i], t.stays ? GlyphorText(IDS_LABEL_NAME_BAD) : std::string()) << t.name;
        EXPECT_EQ(open[i], t.stays) << t.name;
        EXPECT_EQ(names[i], t.name) << t.name << ": the text stays as typed";
    }
    EXPECT_EQ(dialogs.LeftOpen(), 0);
    ASSERT_TRUE(Canvas()->IsShown());
    NewBoxes();
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_SAVED)});
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(entry.path().lexically_relative(folder).string());
    EXPECT_EQ(files, std::vector<std::string>{"Ham.lfm"});
}

// What a file dialog lists in the folder of a request under the filter's pattern: each file
// under the name the toolkit shows (its name read as UTF-8; empty when it is not UTF-8),
// with its path.
std::vector<std::pair<wxString, std::string>> DialogListing(const FileDialogRequest& request)
{
    // The filter's first pattern, "*.ext", matched in any case as the system's dialogs did.
    const std::size_t bar = request.filter.find('|');
    const std::string pattern = request.filter.substr(bar + 1, request.filter.find('|', bar + 1) - bar - 1);
    EXPECT_EQ(pattern.substr(0, 2), "*.");
    const auto lower = [](std::string t) {
        for (char& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string ext = lower(pattern.substr(1));
    std::vector<std::pair<wxString, std::string>> out;
    const fs::path folder = request.folder.empty() ? fs::path(request.fileName).parent_path() : fs::path(request.folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string raw = entry.path().filename().string();
        if (!entry.is_regular_file() || raw.size() < ext.size() || lower(raw.substr(raw.size() - ext.size())) != ext)
            continue;
        out.emplace_back(wxString::FromUTF8(raw.data(), raw.size()), entry.path().string());
    }
    return out;
}

// A label named in Korean is saved under a name every dialog shows as typed: the Open dialog
// lists it and it opens. One saved earlier under the name's code page 949 bytes is still
// found (its name is not given twice), opened and saved in place, also at start.
TEST_F(GlyphorEditor, KoreanLabelNamesAreListedAndOpened)
{
    StartGlyphor();
    const char* apple = "\xEC\x82\xAC\xEA\xB3\xBC\xEB\x9D\xBC\xEB\xB2\xA8";  // 사과라벨
    NewLabel(apple);
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, Cp949(apple)) << "the label keeps its name in code page 949";
    const fs::path named = m_dir / "Label" / (std::string(apple) + ".lfm");
    EXPECT_EQ(Dlg()->CurrentFile(), named.string());
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40));
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_TRUE(fs::exists(named));
    const std::string saved = ReadFileBytes(named);
    EXPECT_EQ(saved.substr(32, 9), Cp949(apple) + std::string(1, '\0')) << "the header keeps the code page 949 name";

    // Listed by the Open dialog under its name, chosen there, and opened.
    NewLabel("Other");
    // The hook stays until the teardown when an assertion ends this body: it holds its own list.
    const auto listedHeld = std::make_shared<std::vector<wxString>>();
    const std::vector<wxString>& listed = *listedHeld;
    SetFileDialogHook([this, listedHeld, apple](const FileDialogRequest& request, std::string& path) {
        m_fileRequests.push_back(request);
        for (const auto& [shown, at] : DialogListing(request)) {
            listedHeld->push_back(shown);
            if (shown == wxString::FromUTF8(std::string(apple) + ".lfm"))
                path = at;
        }
        return !path.empty();
    });
    Command(ID_FILE_OPEN_PLUGIN);
    EXPECT_NE(std::find(listed.begin(), listed.end(), wxString::FromUTF8(std::string(apple) + ".lfm")), listed.end());
    ASSERT_EQ(Dlg()->CurrentFile(), named.string());
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, Cp949(apple));
    EXPECT_EQ(Model().ItemCount(), 1);
    EXPECT_EQ(Setting("LABELEDITOR", "LAST_LABEL"), named.string());

    // A label saved earlier under the code page 949 bytes of its name (배라벨).
    const std::string pear = Cp949("\xEB\xB0\xB0\xEB\x9D\xBC\xEB\xB2\xA8");
    const fs::path earlier = m_dir / "Label" / (pear + ".lfm");
    {
        std::string bytes = saved;
        bytes.replace(32, 16, (pear + std::string(16, '\0')).substr(0, 16));
        std::ofstream(earlier, std::ios::binary) << bytes;
    }
    const std::string earlierBytes = ReadFileBytes(earlier);
    // Found: a new label of that name is refused, as for any label of the folder.
    NewBoxes();
    int result = -1;
    {
        DialogScript script([&](wxDialog* dlg) {
            SetText(dlg, 11028, FromCp949(pear).utf8_string());
            result = PressOk(dlg);
            return wxID_CANCEL;
        });
        Command(ID_FILE_NEW_PLUGIN);
    }
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_LABEL_EXISTS)});
    // Opened where the dialog gives it, and saved back in place, byte for byte.
    AnswerFileDialogs({earlier.string()});
    SetFileDialogHook([this](const FileDialogRequest& request, std::string& path) {
        m_fileRequests.push_back(request);
        path = m_fileAnswers.empty() ? std::string() : m_fileAnswers.front();
        m_fileAnswers.clear();
        return !path.empty();
    });
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Dlg()->CurrentFile(), earlier.string());
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, pear);
    NewBoxes();
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_EQ(ReadFileBytes(earlier), earlierBytes);
    EXPECT_FALSE(fs::exists(m_dir / "Label" / (FromCp949(pear).utf8_string() + ".lfm"))) << "no second file";
    // One that cannot be read (a folder of a label's name) is named readably in the message.
    const fs::path folder = m_dir / "Label" / (Cp949("\xEA\xB9\xA8\xEC\xA7\x90") + ".lfm");  // 깨짐
    fs::create_directory(folder);
    NewBoxes();
    AnswerFileDialogs({folder.string()});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(m_boxes->Texts().size(), 1u);
    EXPECT_EQ(m_boxes->Texts()[0].find(GlyphorText(IDS_READ_FAILED)), 0u);
    EXPECT_NE(m_boxes->Texts()[0].find("/\xEA\xB9\xA8\xEC\xA7\x90.lfm"), std::string::npos) << m_boxes->Texts()[0];
    EXPECT_EQ(Dlg()->CurrentFile(), earlier.string());
    // The Korean edition says it in Korean, naming the file the same way.
    NewBoxes();
    SetUiLanguage(UiLanguage::Korean);
    AnswerFileDialogs({folder.string()});
    Command(ID_FILE_OPEN_PLUGIN);
    SetUiLanguage(UiLanguage::English);
    ASSERT_EQ(m_boxes->Texts().size(), 1u);
    EXPECT_EQ(m_boxes->Texts()[0],
              "라벨 파일을 읽을 수 없습니다.\n라벨 파일 " + PathForDisplay(folder.string()) + "이(가) 없습니다.");
    EXPECT_NE(m_boxes->Texts()[0].find("/\xEA\xB9\xA8\xEC\xA7\x90.lfm"), std::string::npos) << m_boxes->Texts()[0];
    // And opened at start as the last label.
    Stop();
    NewBoxes();
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(Dlg()->CurrentFile(), earlier.string());
    EXPECT_EQ(Model().ItemCount(), 1);
}

// File > Open through the toolkit's own dialog, browsed as a user browses: the label folder
// lists the label saved under the code page 949 bytes of its name readably, beside the UTF-8
// ones, and a click on it and Return open it.
TEST_F(GlyphorEditor, OpenBrowsesToACp949NamedLabelThroughTheChooser)
{
    StartGlyphor();
    NewLabel("Pear");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40));
    Command(ID_FILE_SAVE_PLUGIN);
    const fs::path labels = m_dir / "Label";
    const fs::path utf8 = labels / "Pear.lfm";
    ASSERT_TRUE(fs::exists(utf8));
    const std::string apple = "\xEC\x82\xAC\xEA\xB3\xBC.lfm";  // 사과.lfm
    const fs::path cp949 = labels / (Cp949("\xEC\x82\xAC\xEA\xB3\xBC") + ".lfm");
    fs::copy_file(utf8, cp949);
    NewLabel("Other");
    NewBoxes();
    SetFileDialogHook(nullptr);
    std::vector<std::string> listed;
    std::string failure;
    const CallLater drive([&] {
        GtkWidget* dlg = Chooser::WaitShown(20000);
        if (dlg == nullptr) {
            failure = "no file dialog came up";
            return;
        }
        PumpUntil([&] { return (listed = Chooser::Listed(dlg)).size() >= 2; }, 20000);
        if (!Chooser::TakeKeyboard(dlg) || !Chooser::ClickListed(dlg, apple) || !Chooser::ReturnUntilHidden(dlg)) {
            failure = "the label could not be chosen from the list";
            Chooser::Cancel(dlg);
        }
    });
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(failure, "");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Pear.lfm", apple}));
    EXPECT_EQ(Dlg()->CurrentFile(), cp949.string());
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, "Pear");
    EXPECT_EQ(Model().ItemCount(), 1);
    EXPECT_TRUE(m_boxes->Shown().empty()) << ::testing::PrintToString(m_boxes->Texts());
}

// Save As through the toolkit's own dialog, as a user answers it: it opens where the label
// lies, in the label folder, offering the label's name; a typed wildcard only filters the
// list; the name typed is written there.
TEST_F(GlyphorEditor, SaveAsOpensInTheLabelFolderThroughTheChooser)
{
    StartGlyphor();
    NewLabel("Shop");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40));
    SetFileDialogHook(nullptr);
    Chooser::SaveSeen seen;
    const CallLater drive([&] { Chooser::SaveThroughChooser("*.txt", "copy1", seen); });
    NewBoxes();
    Command(ID_FILE_SAVE_AS_PLUGIN);
    const fs::path labels = m_dir / "Label";
    Chooser::ExpectSaveRoad(seen, labels.string());
    EXPECT_EQ(seen.offered, "Shop.lfm");
    EXPECT_EQ(seen.filter, "LabelFormat (*.lfm)");
    EXPECT_EQ(Dlg()->CurrentFile(), (labels / "copy1.lfm").string());
    EXPECT_TRUE(fs::exists(labels / "copy1.lfm"));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_SAVED)});
}

TEST_F(GlyphorEditor, SaveAsTakesANewNameAndAsksBeforeReplacing)
{
    StartGlyphor();
    NewLabel("First");
    const int box = MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40);
    ASSERT_NE(box, 0);
    EXPECT_TRUE(Dlg()->IsModified());
    const fs::path fresh = m_dir / "Label" / "Copy.lfm";
    AnswerFileDialogs({fresh.string()});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    ASSERT_TRUE(fs::exists(fresh)) << "a name that does not exist yet is taken";
    EXPECT_EQ(Dlg()->CurrentFile(), fresh.string());
    EXPECT_FALSE(Dlg()->IsModified());
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_FALSE(m_fileRequests[0].open);
    EXPECT_EQ(m_fileRequests[0].filter, "LabelFormat (*.lfm)|*.lfm||");

    // Over an existing file: No keeps it, Yes replaces it.
    const fs::path other = m_dir / "Label" / "Other.lfm";
    std::ofstream(other) << "someone else's";
    NewBoxes();
    m_boxes->Answer(IDNO);
    AnswerFileDialogs({other.string()});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    EXPECT_EQ(ReadFileBytes(other), "someone else's");
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_NE(m_boxes->Shown()[0].text.find("Other.lfm"), std::string::npos);
    EXPECT_EQ(Dlg()->CurrentFile(), fresh.string());
    NewBoxes();
    m_boxes->Answer(IDYES);
    AnswerFileDialogs({other.string()});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    EXPECT_EQ(ReadFileBytes(other), ReadFileBytes(fresh));
    EXPECT_EQ(Setting("LABELEDITOR", "LAST_LABEL"), other.string());
}

TEST_F(GlyphorEditor, DataCheckSaveAnswersWithTheSystemsNumbers)
{
    StartGlyphor();
    auto check = Entry<int (*)()>("DataCheckSave");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check(), IDYES) << "nothing changed: no question";
    EXPECT_TRUE(m_boxes->Shown().empty());
    NewLabel("Ask");
    MakeItem(IDC_TOOL_BOX, 10, 10, 60, 40);
    ASSERT_TRUE(Dlg()->IsModified());
    m_boxes->Answer(IDNO);
    EXPECT_EQ(check(), IDNO);
    EXPECT_FALSE(fs::exists(Dlg()->CurrentFile()));
    m_boxes->Answer(IDCANCEL);
    EXPECT_EQ(check(), IDCANCEL);
    // Cancel keeps Glyphor when the host switches editors.
    m_boxes->Answer(IDCANCEL);
    Command(ID_TOOL_PLU);
    EXPECT_EQ(View()->CurrentEditor(), 3);
    NewBoxes();
    m_beeps.clear();
    m_boxes->Answer(IDYES);
    EXPECT_EQ(check(), IDYES);
    EXPECT_TRUE(fs::exists(Dlg()->CurrentFile()));
    EXPECT_FALSE(Dlg()->IsModified());
    ASSERT_EQ(m_boxes->Shown().size(), 2u);
    EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(m_boxes->Shown()[0].caption, GlyphorText(IDS_SAVE_CAPTION));
    EXPECT_EQ(m_boxes->Shown()[1].text, GlyphorText(IDS_SAVED));
    ASSERT_EQ(m_beeps.size(), 1u);
    EXPECT_EQ(m_beeps[0].frequency, 1200u);
    EXPECT_EQ(m_beeps[0].milliseconds, 10u);
}

TEST_F(GlyphorEditor, TheLastLabelOpensAtStart)
{
    StartGlyphor();
    NewLabel("Kept");
    MakeItem(IDC_TOOL_BOX, 20, 20, 120, 70);
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string saved = Dlg()->CurrentFile();
    EXPECT_EQ(Setting("LABELEDITOR", "LAST_LABEL"), saved);
    const auto records = ItemRecords();
    Stop();
    NewBoxes();
    ASSERT_NE(Start(), nullptr);
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_TRUE(Canvas()->IsShown());
    EXPECT_EQ(Dlg()->CurrentFile(), saved);
    EXPECT_EQ(ItemRecords(), records);
    // A last label that is gone is reported with its own caption.
    Stop();
    fs::remove(saved);
    NewBoxes();
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Shown()[0].text, GlyphorText(IDS_LAST_LABEL_MISSING));
    EXPECT_EQ(m_boxes->Shown()[0].caption, GlyphorText(IDS_LAST_LABEL_CAPTION));
    EXPECT_FALSE(Canvas()->IsShown());
}

// A data field made with a click shows its sample text at once, drawn by the engine in the
// fonts it starts with; one dragged taller keeps the height it was made with.
TEST_F(GlyphorEditor, NewDataFieldShowsItsTextAtTheSizeItIsMadeWith)
{
    StartGlyphor();
    NewLabel("Fields");
    struct Case { int button, dragHeight, height; };
    const Case cases[] = {{IDC_TOOL_FIELD_TEXT, 2, 0}, {IDC_TOOL_FIELD_9, 2, 0}, {IDC_TOOL_FIELD_10, 0, 0},
                          {IDC_TOOL_FIELD_11, 2, 0},   {IDC_TOOL_FIELD_TEXT, 60, 60}};
    int y = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 100 + c.dragHeight);
        const int id = MakeItem(c.button, 12, y, 14, y + c.dragHeight);
        ASSERT_NE(id, 0);
        const int index = Model().IndexOfItem(id);
        const CLabelItem* item = Item(id);
        EXPECT_EQ(item->GetPropertyInt("Width"), 100);
        if (c.height != 0) {
            EXPECT_EQ(item->GetPropertyInt("Height"), c.height);
        }
        const ItemDots* dots = Model().GetItemDots(index);
        ASSERT_NE(dots, nullptr);
        int black = 0, lowest = -1;
        for (int row = 0; row < dots->Rows(); ++row)
            for (int x = 0; x < dots->Columns(); ++x)
                if (dots->Dot(x, row)) {
                    ++black;
                    lowest = row;
                }
        EXPECT_GT(black, 20) << "the sample text is drawn";
        EXPECT_LT(lowest, item->GetPropertyInt("Height"));
        y += std::max(c.dragHeight, item->GetPropertyInt("Height")) + 10;
    }
    Dlg()->Refresh();
    PumpEvents(100);
    SaveScreenshot(Dlg(), "glyphor-new-data-fields");
}

TEST_F(GlyphorEditor, EachToolMakesItsItemAndCancelTakesItBack)
{
    StartGlyphor();
    NewLabel("Tools");
    struct Case { int button, kind, subKind; };
    const Case cases[] = {{IDC_TOOL_BARCODE, 1, 0},    {IDC_TOOL_GRAPHIC, 6, 0},    {IDC_TOOL_FIELD_TEXT, 3, 3},
                          {IDC_TOOL_FIELD_9, 3, 9},    {IDC_TOOL_FIELD_10, 3, 10},  {IDC_TOOL_FIELD_11, 3, 11},
                          {IDC_TOOL_BOX, 5, 0},        {IDC_TOOL_LINE, 4, 0}};
    int y = 10;
    for (const Case& c : cases) {
        const int id = MakeItem(c.button, 12, y, 92, y + 20);
        ASSERT_NE(id, 0) << c.button;
        const CLabelItem* item = Item(id);
        EXPECT_EQ(item->m_kind, c.kind) << c.button;
        EXPECT_EQ(item->m_subKind, c.subKind) << c.button;
        EXPECT_EQ(item->GetPropertyInt("PosX"), 12) << c.button << ": the press point in dots";
        EXPECT_EQ(item->GetPropertyInt("PosY"), y) << c.button;
        EXPECT_EQ(Model().Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(id)});
        y += 30;
    }
    EXPECT_EQ(Pos(Model().GetItem(6)->m_itemId, "Width"), 80) << "a box takes the drag's size";
    EXPECT_EQ(Pos(Model().GetItem(6)->m_itemId, "Height"), 20);
    EXPECT_TRUE(Dlg()->IsModified());

    // Cancel: the label is as it was, and the select tool is back.
    const auto before = ItemRecords();
    for (const Case& c : cases) {
        EXPECT_EQ(MakeItem(c.button, 300, 10, 350, 30, false), 0) << c.button;
        EXPECT_EQ(ItemRecords(), before) << c.button;
    }

    // A press outside the canvas makes nothing and keeps the tool; the next one inside does.
    DialogScript script([](wxDialog* dlg) { return PressOk(dlg); });
    Click(IDC_TOOL_BOX);
    Drag(30, 500, 40, 510);
    EXPECT_EQ(script.Entered(), 0);
    EXPECT_EQ(Model().GetToolMode(), TOOL_NEW_BOX);
    Drag(DotX(300), DotY(10), DotX(340), DotY(30));
    EXPECT_EQ(script.Entered(), 1);
    EXPECT_EQ(Model().ItemCount(), 9);
    EXPECT_EQ(Model().GetToolMode(), TOOL_SELECT);
    // The working label file follows every change.
    EXPECT_TRUE(fs::exists(m_dir / "Image" / "label.tmp"));
}

// The session the editor is for: items made with the mouse, moved and resized by mouse and
// keys, grouped, ungrouped, restacked and deleted, then saved and opened again.
TEST_F(GlyphorEditor, AnEditingSessionSavesAndReopensTheSameLabel)
{
    WritePicture(1);
    StartGlyphor();
    NewLabel("Session", "60", "40");
    const int box = MakeItem(IDC_TOOL_BOX, 10, 10, 110, 60);
    const int line = MakeItem(IDC_TOOL_LINE, 10, 120, 210, 124);
    // Bars as tall as the guard bars: the engine keeps a guard bar within its bar.
    const int code = MakeItem(IDC_TOOL_BARCODE, 200, 170, 280, 170 + 112);
    const int picture = MakeItem(IDC_TOOL_GRAPHIC, 100, 230, 110, 240);
    const int latin = MakeFixedText(130, 20, "Fresh Apples");
    const int hangul = MakeFixedText(130, 70, "신선한 사과");
    ASSERT_TRUE(box && line && code && picture && latin && hangul);
    EXPECT_EQ(Item(hangul)->GetPropertyString("Text"), ToCp949(wxString::FromUTF8("신선한 사과")));
    EXPECT_GT(Item(code)->m_drawnWidth, 0);
    EXPECT_EQ(Item(picture)->m_drawnWidth, 32) << "the picture of the library, not the default";
    EXPECT_EQ(Item(box)->GetPropertyInt("Width"), 100);

    // Moved by the mouse: a click selects, a drag from inside moves.
    SelectAt(50, 30);
    ASSERT_EQ(Model().Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(box)});
    Drag(DotX(50), DotY(30), DotX(70), DotY(40));
    EXPECT_EQ(Pos(box, "PosX"), 30);
    EXPECT_EQ(Pos(box, "PosY"), 20);
    // Resized by its bottom-right handle (just outside the corner).
    Drag(DotX(132), DotY(72), DotX(142), DotY(77));
    EXPECT_EQ(Pos(box, "Width"), 110);
    EXPECT_EQ(Pos(box, "Height"), 55);
    // The arrow keys nudge one dot; a repeat does too.
    Key(WXK_RIGHT);
    Key(WXK_DOWN, true);
    EXPECT_EQ(Pos(box, "PosX"), 31);
    EXPECT_EQ(Pos(box, "PosY"), 21);

    // A band selects what lies wholly inside it; the box and the Latin text are grouped.
    Drag(DotX(5), DotY(5), DotX(335), DotY(115));
    EXPECT_GE(Model().Selection().size(), 2u);
    Drag(DotX(5), DotY(15), DotX(340), DotY(80));  // the box and the Latin text only
    ASSERT_EQ(Model().Selection().size(), 2u);
    Click(2005);
    ASSERT_EQ(Model().Groups().size(), 1u);
    EXPECT_NE(Item(box)->m_groupId, 0);
    EXPECT_EQ(Item(box)->m_groupId, Item(latin)->m_groupId);
    // Clicked again, the group is selected as one and moves as one.
    SelectAt(400, 300);
    EXPECT_TRUE(Model().Selection().empty());
    SelectAt(60, 40);
    ASSERT_EQ(Model().Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(Item(box)->m_groupId)});
    Drag(DotX(60), DotY(40), DotX(62), DotY(40));
    EXPECT_EQ(Pos(box, "PosX"), 33);
    EXPECT_EQ(Pos(latin, "PosX"), 132);
    Click(2006);
    EXPECT_TRUE(Model().Groups().empty());
    EXPECT_EQ(Item(box)->m_groupId, 0);

    // Z-order: the box to the front, then to the back.
    SelectAt(60, 40);
    Click(2004);
    EXPECT_EQ(Model().ZOrder().back(), box);
    Click(2003);
    EXPECT_EQ(Model().ZOrder().front(), box);

    // Deleted by the Delete key and by the delete button (the last items made, so that the
    // reopened label numbers its items as this one does).
    const int spare = MakeItem(IDC_TOOL_BOX, 10, 200, 60, 230);
    ASSERT_EQ(Model().Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(spare)});
    Key(WXK_DELETE);
    EXPECT_EQ(Item(spare), nullptr);
    const int spare2 = MakeItem(IDC_TOOL_LINE, 10, 200, 60, 230);
    SelectAt(400, 300);
    SelectAt(30, 200);
    ASSERT_EQ(Model().Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(spare2)});
    Click(IDC_TOOL_DELETE);
    EXPECT_EQ(Item(spare2), nullptr);
    ASSERT_EQ(Model().ItemCount(), 6);
    EXPECT_NE(Item(line), nullptr);

    // Laid out and painted before the pictures are taken.
    PumpUntil([this] { return Canvas()->PaintCount() > 0 && !Canvas()->GetUpdateRegion().IsEmpty() == false; }, 2000);
    PumpEvents(100);
    EXPECT_FALSE(SaveScreenshot(m_frame, "glyphor_editor").empty());
    EXPECT_FALSE(SaveScreenshot(Canvas(), "glyphor_canvas").empty());

    Command(ID_FILE_SAVE_PLUGIN);
    const std::string saved = Dlg()->CurrentFile();
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_FALSE(Dlg()->IsModified());
    const std::string bytes = ReadFileBytes(saved);
    const auto records = ItemRecords();

    // Another label, then the saved one opened again: the same items, and saved again
    // elsewhere, the same bytes.
    NewLabel("Other");
    EXPECT_EQ(Model().ItemCount(), 0);
    AnswerFileDialogs({saved});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Model().ItemCount(), 6);
    EXPECT_TRUE(ItemRecords() == records);
    const fs::path again = m_dir / "Label" / "Again.lfm";
    AnswerFileDialogs({again.string()});
    Command(ID_FILE_SAVE_AS_PLUGIN);
    EXPECT_TRUE(ReadFileBytes(again) == bytes) << "the file saved again differs";
    PumpEvents(100);
    EXPECT_FALSE(SaveScreenshot(m_frame, "glyphor_editor_reopened").empty());
}

TEST_F(GlyphorEditor, TheCanvasShowsItemsHandlesAndDragOutlines)
{
    StartGlyphor();
    NewLabel("Look", "40", "30");
    const int box = MakeItem(IDC_TOOL_BOX, 20, 20, 60, 50);
    ASSERT_NE(box, 0);
    const wxImage image = Canvas()->Composed().ConvertToImage();
    auto at = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    EXPECT_EQ(at(20 + 18, 20 + 2), *wxBLACK) << "the box's corner dot";
    EXPECT_EQ(at(30 + 18, 30 + 2), *wxWHITE) << "inside the box";
    EXPECT_EQ(at(5, 100), wxColour(230, 250, 250)) << "the margin strip";
    EXPECT_EQ(at(0, 0), wxColour(100, 100, 100)) << "the frame";
    // The bottom-right handle: a black square outline just outside the corner.
    EXPECT_EQ(at(60 + 18, 50 + 2), *wxBLACK);
    EXPECT_EQ(at(62 + 18, 52 + 2), *wxWHITE);

    // While the mouse drags, outlines follow it; the release paints them away.
    Mouse(wxEVT_LEFT_DOWN, DotX(30), DotY(30));
    EXPECT_EQ(Model().GetToolMode(), HIT_MOVE);
    Mouse(wxEVT_MOTION, DotX(40), DotY(35));
    ASSERT_EQ(Canvas()->Outlines().size(), 1u);
    EXPECT_EQ(Canvas()->Outlines()[0], (CanvasRect{20 + 18 + 10, 20 + 2 + 5, 60 + 18 + 10, 50 + 2 + 5}));
    EXPECT_EQ(InfoText(IDC_INFO_READOUT_FIRST + 2), "W : 10");
    Mouse(wxEVT_LEFT_UP, DotX(40), DotY(35));
    EXPECT_TRUE(Canvas()->Outlines().empty());
    // A band from empty canvas.
    Mouse(wxEVT_LEFT_DOWN, DotX(100), DotY(100));
    EXPECT_EQ(Model().GetToolMode(), HIT_NONE);
    Mouse(wxEVT_MOTION, DotX(120), DotY(110));
    EXPECT_EQ(Canvas()->RubberBand(), (CanvasRect{100 + 18, 100 + 2, 120 + 18, 110 + 2}));
    Mouse(wxEVT_LEFT_UP, DotX(120), DotY(110));
    EXPECT_TRUE(Model().Selection().empty());
    // Without a button the readout shows the pointer's dot.
    Mouse(wxEVT_MOTION, DotX(77), DotY(33));
    EXPECT_EQ(InfoText(IDC_INFO_READOUT_FIRST), "X : 77");
    EXPECT_EQ(InfoText(IDC_INFO_READOUT_FIRST + 1), "Y : 33");
}

TEST_F(GlyphorEditor, DoubleClicksEditAnItemOrTheLabel)
{
    StartGlyphor();
    NewLabel("Props");
    const int box = MakeItem(IDC_TOOL_BOX, 20, 20, 60, 50);
    Command(ID_FILE_SAVE_PLUGIN);
    ASSERT_FALSE(Dlg()->IsModified());
    // On an item: its dialog, not as a new item.
    std::string title;
    DialogScript boxScript([&](wxDialog* dlg) {
        title = dlg->GetTitle().utf8_string();
        SetText(dlg, IDC_POSX, "25");
        return PressOk(dlg);
    });
    Mouse(wxEVT_LEFT_DCLICK, DotX(30), DotY(30));
    EXPECT_EQ(boxScript.Entered(), 1);
    EXPECT_EQ(Pos(box, "PosX"), 25);
    EXPECT_TRUE(Dlg()->IsModified());

    // On empty canvas: the label's own properties. A number the user leaves alone stays.
    ASSERT_EQ(Model().SetLabelPropertyInt("LabelNumber", 113), 1);
    Model().Deselect(1, 0, -1);
    std::string shownNumber;
    DialogScript labelScript([&](wxDialog* dlg) {
        shownNumber = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(11029))->GetValue().utf8_string();
        SetText(dlg, 11028, "Renamed");
        return PressOk(dlg);
    });
    Mouse(wxEVT_LEFT_DCLICK, DotX(300), DotY(200));
    EXPECT_EQ(labelScript.Entered(), 1);
    EXPECT_EQ(shownNumber, "113");
    EXPECT_EQ(Model().GetLabelProperty("LabelNumber"), 113);
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, "Renamed");
}

TEST_F(GlyphorEditor, MakingTheLabelSmallerAsksFirst)
{
    StartGlyphor();
    NewLabel("Shrink", "60", "40");
    m_boxes->Answer(IDNO);
    DialogScript script([](wxDialog* dlg) {
        SetText(dlg, 11028, "Smaller");
        SetText(dlg, 11030, "40");
        return PressOk(dlg);
    });
    Mouse(wxEVT_LEFT_DCLICK, DotX(300), DotY(200));
    ASSERT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_ASK_SHRINK)});
    EXPECT_EQ(Model().GetLabelProperty("Width"), 60) << "No keeps the size";
    std::string name;
    Model().GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, "Smaller") << "but the name is taken";
    m_boxes->Answer(IDYES);
    Mouse(wxEVT_LEFT_DCLICK, DotX(100), DotY(100));
    EXPECT_EQ(Model().GetLabelProperty("Width"), 40);
    EXPECT_EQ(Canvas()->Composed().GetWidth(), 40 * 8 + 4);
    EXPECT_TRUE(Dlg()->IsModified());
}

// The floating panels stand beside the label, never over it: at the host's default size the
// widest label (60 mm) shows whole left of them; in a smaller window its view still ends where
// they begin, and the label scrolls.
TEST_F(GlyphorEditor, ThePanelsStandBesideTheLabel)
{
    StartGlyphor();
    ASSERT_EQ(m_frame->GetSize(), wxSize(800, 640));
    NewLabel("Widest", "60", "40");
    const struct {
        wxSize window;
        bool whole;
    } cases[] = {{wxSize(800, 640), true}, {wxSize(640, 480), false}, {wxSize(800, 640), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.x);
        m_frame->SetSize(c.window);
        ASSERT_TRUE(WaitForWindowSize(Dlg(), 5000));
        PumpEvents(20);
        const wxRect canvas = Canvas()->GetScreenRect();
        for (wxWindow* panel : {static_cast<wxWindow*>(Dlg()->InfoPanel()), static_cast<wxWindow*>(Dlg()->ScaleListPanel())}) {
            ASSERT_NE(panel, nullptr);
            EXPECT_LT(canvas.GetRight(), panel->GetScreenRect().GetLeft());
        }
        EXPECT_EQ(Control(IDC_HSCROLL)->IsEnabled(), !c.whole);
        if (c.whole) {
            EXPECT_EQ(Canvas()->GetSize().x, Canvas()->Composed().GetWidth()) << "the label shows whole";
        }
    }
}

TEST_F(GlyphorEditor, ScrollBarsStopAtTheirEnds)
{
    StartGlyphor();
    m_frame->SetClientSize(400, 300);
    PumpEvents(50);
    NewLabel("Wide", "60", "40");
    auto* bar = dynamic_cast<wxScrollBar*>(Control(IDC_HSCROLL));
    ASSERT_TRUE(bar->IsEnabled()) << "the label is wider than the view";
    // The view ends at the floating panels beside it.
    const int panelsLeft = Dlg()->ScreenToClient(Dlg()->InfoPanel()->GetScreenPosition()).x;
    const int view = std::min(Dlg()->GetClientSize().x - 20, panelsLeft - 4) - 63;
    const int range = bar->GetRange() - bar->GetThumbSize();
    EXPECT_EQ(range, 484 - view);
    EXPECT_EQ(Canvas()->GetSize().x, view);
    auto scroll = [&](wxEventType type, int position = 0) {
        wxScrollEvent event(type, bar->GetId(), position, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    };
    for (int i = 0; i < 100; ++i)
        scroll(wxEVT_SCROLL_PAGEDOWN);
    EXPECT_EQ(Model().ScrollX(), range);
    scroll(wxEVT_SCROLL_LINEUP);
    EXPECT_EQ(Model().ScrollX(), range - 10);
    for (int i = 0; i < 100; ++i)
        scroll(wxEVT_SCROLL_PAGEUP);
    EXPECT_EQ(Model().ScrollX(), 0);
    scroll(wxEVT_SCROLL_THUMBRELEASE, 37);
    EXPECT_EQ(Model().ScrollX(), 37);
    EXPECT_EQ(bar->GetThumbPosition(), 37);
}

TEST_F(GlyphorEditor, TheScaleListPanelKeepsToTheHostsList)
{
    StartGlyphor();
    CLabelListDlg* panel = Dlg()->ScaleListPanel();
    ASSERT_NE(panel, nullptr);
    wxListCtrl* list = panel->List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 1), "10.0.0.2");
    EXPECT_EQ(list->GetItemText(1, 2), "--") << "a counter takes no transfers";
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
    std::uint32_t addresses[200] = {};
    auto getIp = Entry<int (*)(std::uint32_t*)>("GetLocalIP");
    ASSERT_EQ(getIp(addresses), 2);
    EXPECT_EQ(addresses[0], 0x0100007Fu);

    // A list longer than the host's links: every row, those from the 101st on out of reach
    // ("--", never checked); statuses for them, or past the host's list, touch nothing.
    auto setList = Entry<PFN_SetNetList>("SetNetList");
    auto setStatus = Entry<PFN_SetNetStatus>("SetNetStatus");
    ASSERT_TRUE(setList && setStatus);
    ScaleEntry e{};
    for (int i = 0; i < 150; ++i) {
        std::snprintf(e.addressText, sizeof e.addressText, "10.1.%d.%d", i / 250, i % 250);
        setList(2, 150, i, e);
    }
    panel = Dlg()->ScaleListPanel();
    ASSERT_EQ(panel->List()->GetItemCount(), 150);
    for (int row : {100, 149}) {
        EXPECT_EQ(panel->List()->GetItemText(row, 2), "--") << row;
        EXPECT_FALSE(panel->List()->IsItemChecked(row)) << row;
        panel->List()->CheckItem(row, true);
        EXPECT_FALSE(panel->List()->IsItemChecked(row)) << row;
    }
    EXPECT_TRUE(panel->List()->IsItemChecked(99));
    for (int index : {-1, 100, 149, 150, 199, 254, 1000})
        setStatus(index, e, SCALE_CONNECTED);
    for (int row : {100, 149})
        EXPECT_EQ(panel->List()->GetItemText(row, 2), "--") << row;
    setStatus(255, e, SCALE_CONNECTED);
    setStatus(5, e, SCALE_COMMAND_SENT);
    wxListItem item;
    item.SetId(5);
    item.SetColumn(2);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(panel->List()->GetItem(item));
    EXPECT_EQ(item.GetImage(), SCALE_COMMAND_SENT);
    // A shorter list after it: statuses bounded by the new count.
    for (int i = 0; i < 2; ++i)
        setList(2, 2, i, e);
    ASSERT_EQ(Dlg()->ScaleListPanel()->List()->GetItemCount(), 2);
    setStatus(50, e, SCALE_CONNECTED);
    EXPECT_EQ(Dlg()->ScaleListPanel()->List()->GetItemCount(), 2);
}

TEST_F(GlyphorEditor, UploadSaysThereIsNone)
{
    StartGlyphor();
    Entry<PFN_Void>("Upload")();
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{GlyphorText(IDS_NO_UPLOAD)});
    for (const char* absent : {"Delete", "CodeWrite", "PLUImport", "PLUExport", "LocalParameter"})
        EXPECT_EQ(Entry<void*>(absent), nullptr) << absent;
}

}  // namespace
