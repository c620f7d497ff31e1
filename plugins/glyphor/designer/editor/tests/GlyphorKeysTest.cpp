// The editor's keys as the keyboard service delivers them: only for the host's window,
// key-down for every key, repeats for the arrows only, and a refused nudge beeps.
#include "GlyphorTestSupport.h"

#include <optional>

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "glyphor/dialogs/GlyphorStrings.h"
#include "platform/keyevents.h"

namespace {

class GlyphorKeys : public GlyphorFixture {
protected:
    // Two boxes side by side on the label, 40 x 20 dots, at x 20 and 120; their ids.
    std::vector<int> AddTwoBoxes()
    {
        CLabelCanvasModel& model = Model();
        std::vector<int> boxes;
        for (int x : {20, 120}) {
            const int id = model.AddItem(5);
            CLabelItem* item = model.FindItem(id);
            item->SetPropertyInt("PosX", x);
            item->SetPropertyInt("PosY", 20);
            item->SetPropertyInt("Width", 40);
            item->SetPropertyInt("Height", 20);
            model.DrawItem(id, -1, 0);
            boxes.push_back(id);
        }
        return boxes;
    }
};

TEST_F(GlyphorKeys, TheKeyLayerActsOnlyWhereAndWhenItShould)
{
    StartGlyphor();
    // A second top-level window with a title of its own.
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other");
    auto* otherEdit = new wxTextCtrl(other, wxID_ANY);
    other->Show();

    struct Case {
        const char* what;
        int code;
        bool repeat;
        wxEventType type;
        bool otherWindow;
        bool select;     // the box selected first
        int startX;      // the box's PosX before the key
        int dx, dy;      // how the box moves
        int count;       // items left
        bool modified;
        bool beep;
    };
    const Case cases[] = {
        {"right arrow", WXK_RIGHT, false, wxEVT_KEY_DOWN, false, true, 20, 1, 0, 2, true, false},
        {"up arrow", WXK_UP, false, wxEVT_KEY_DOWN, false, true, 20, 0, -1, 2, true, false},
        {"repeated left arrow", WXK_LEFT, true, wxEVT_KEY_DOWN, false, true, 20, -1, 0, 2, false, false},
        {"arrow let go", WXK_RIGHT, false, wxEVT_KEY_UP, false, true, 20, 0, 0, 2, false, false},
        {"another window's arrow", WXK_RIGHT, false, wxEVT_KEY_DOWN, true, true, 20, 0, 0, 2, false, false},
        {"another window's delete", WXK_DELETE, false, wxEVT_KEY_DOWN, true, true, 20, 0, 0, 2, false, false},
        {"repeated delete", WXK_DELETE, true, wxEVT_KEY_DOWN, false, true, 20, 0, 0, 2, false, false},
        {"arrow with nothing selected", WXK_RIGHT, false, wxEVT_KEY_DOWN, false, false, 20, 0, 0, 2, true, false},
        {"delete with nothing selected", WXK_DELETE, false, wxEVT_KEY_DOWN, false, false, 20, 0, 0, 2, false, false},
        {"nudge past the label's edge", WXK_LEFT, false, wxEVT_KEY_DOWN, false, true, 0, 0, 0, 2, true, true},
        {"repeat past the label's edge", WXK_UP, true, wxEVT_KEY_DOWN, false, true, 0, 0, 0, 2, false, true},
        {"a letter", 'A', false, wxEVT_KEY_DOWN, false, true, 20, 0, 0, 2, false, false},
        {"delete", WXK_DELETE, false, wxEVT_KEY_DOWN, false, true, 20, 0, 0, 1, true, false},
        {"keypad delete", WXK_NUMPAD_DELETE, false, wxEVT_KEY_DOWN, false, true, 20, 0, 0, 1, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        NewLabel("Keys" + std::to_string(++n));
        CLabelCanvasModel& model = Model();
        const int box = model.AddItem(5);
        CLabelItem* item = model.FindItem(box);
        item->SetPropertyInt("PosX", c.startX);
        item->SetPropertyInt("PosY", c.startX);
        item->SetPropertyInt("Width", 40);
        item->SetPropertyInt("Height", 20);
        model.DrawItem(box, -1, 0);
        model.AddItem(5);  // a second item, never selected
        model.Deselect(1, 0, -1);
        if (c.select)
            ClickAt(DotX(c.startX + 5), DotY(c.startX + 5));
        Command(ID_FILE_SAVE_PLUGIN);  // not modified from here on
        NewBoxes();
        ASSERT_FALSE(Dlg()->IsModified()) << c.what;
        m_beeps.clear();

        // A repeat comes only while the key is held: it went down in the other window.
        if (c.repeat)
            KeyEvent(c.code, false, otherEdit, wxEVT_KEY_DOWN);
        KeyEvent(c.code, c.repeat, c.otherWindow ? otherEdit : Control(IDC_TOOL_SELECT), c.type);
        if (c.type == wxEVT_KEY_DOWN)
            KeyEvent(c.code, false, otherEdit, wxEVT_KEY_UP);

        EXPECT_EQ(model.ItemCount(), c.count) << c.what;
        if (const CLabelItem* still = model.FindItem(box)) {
            EXPECT_EQ(still->GetPropertyInt("PosX"), c.startX + c.dx) << c.what;
            EXPECT_EQ(still->GetPropertyInt("PosY"), c.startX + c.dy) << c.what;
        }
        EXPECT_EQ(Dlg()->IsModified(), c.modified) << c.what;
        ASSERT_EQ(m_beeps.size(), c.beep ? 1u : 0u) << c.what;
        if (c.beep) {
            EXPECT_EQ(m_beeps[0].frequency, 1200u) << c.what;
            EXPECT_EQ(m_beeps[0].milliseconds, 100u) << c.what;
        }
    }
    other->Destroy();
}

TEST_F(GlyphorKeys, TabCyclesAndEnterOpensTheSelection)
{
    StartGlyphor();
    NewLabel("Cycle");
    CLabelCanvasModel& model = Model();
    const int first = model.AddItem(5);
    const int second = model.AddItem(5);
    model.Deselect(1, 0, -1);
    Key(WXK_TAB);
    EXPECT_EQ(model.Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(first)});
    Key(WXK_TAB);
    EXPECT_EQ(model.Selection(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(second)});
    EXPECT_EQ(model.GetToolMode(), TOOL_SELECT);
    // Enter on one item opens its dialog; on a group, the label's own properties.
    std::vector<std::string> opened;
    DialogScript script([&](wxDialog* dlg) {
        opened.push_back(dlg->FindWindow(11028) != nullptr ? "label" : "item");
        return wxID_CANCEL;
    });
    Key(WXK_RETURN);
    Key(WXK_TAB);
    Key(WXK_TAB);
    model.SelectInRect(0, 0, 600, 600);  // both: a group needs two
    ASSERT_EQ(model.GroupSelection(0), 1);
    model.Deselect(1, 0, -1);
    model.SelectInRect(0, 0, 600, 600);
    ASSERT_EQ(model.Selection().size(), 1u);
    Key(WXK_RETURN);
    EXPECT_EQ(opened, (std::vector<std::string>{"item", "label"}));
    EXPECT_FALSE(Dlg()->IsModified());
}

// The Part's keys as a keyboard sends them, through the X server and the toolkit: the
// arrows nudge, Tab moves the selection on, Enter opens the selected item, Delete deletes.
TEST_F(GlyphorKeys, TheKeysThroughTheServer)
{
    StartGlyphor();
    NewLabel("Server");
    CLabelCanvasModel& model = Model();
    const std::vector<int> boxes = AddTwoBoxes();
    model.Deselect(1, 0, -1);
    const auto pos = [&](int id) {
        const CLabelItem* item = model.FindItem(id);
        return item != nullptr ? std::make_pair(item->GetPropertyInt("PosX"), item->GetPropertyInt("PosY"))
                               : std::make_pair(-1, -1);
    };
    const auto selection = [&] { return model.Selection(); };
    using Ids = std::vector<std::uint16_t>;
    // A click on the first box, through the server too (canvas pixel = dot + (18, 2)).
    ASSERT_TRUE(XInput::Click(Canvas(), wxPoint(20 + 5 + 18, 20 + 5 + 2)));
    ASSERT_EQ(selection(), Ids{static_cast<std::uint16_t>(boxes[0])});
    m_beeps.clear();  // a click is a move of nothing, which the canvas refuses
    Command(ID_FILE_SAVE_PLUGIN);  // not modified from here on
    ASSERT_FALSE(Dlg()->IsModified());

    // The keys go to whichever control has the focus; the service tells the editor of each.
    const auto key = [&](int code) {
        EXPECT_TRUE(XInput::Focus(Control(IDC_TOOL_SELECT))) << code;
        const std::size_t beeps = m_beeps.size();
        EXPECT_TRUE(XInput::Key(code)) << code;
        EXPECT_EQ(m_beeps.size(), beeps) << "key " << code << " refused";
    };
    key(WXK_RIGHT);
    key(WXK_RIGHT);
    key(WXK_DOWN);
    EXPECT_EQ(pos(boxes[0]), std::make_pair(22, 21)) << "one dot for every press";
    EXPECT_TRUE(Dlg()->IsModified());

    key(WXK_TAB);
    EXPECT_EQ(selection(), Ids{static_cast<std::uint16_t>(boxes[1])});
    EXPECT_EQ(model.GetToolMode(), TOOL_SELECT);

    std::vector<int> opened;
    {
        DialogScript script([&](wxDialog*) {
            opened.push_back(model.Selection().empty() ? 0 : model.Selection()[0]);
            return wxID_CANCEL;
        });
        key(WXK_RETURN);
        key(WXK_RETURN);
    }
    EXPECT_EQ(opened, (std::vector<int>{boxes[1], boxes[1]})) << "Enter opens the selected item's dialog each time";

    key(WXK_DELETE);
    EXPECT_EQ(model.ItemCount(), 1);
    EXPECT_EQ(model.FindItem(boxes[1]), nullptr);
    EXPECT_EQ(pos(boxes[0]), std::make_pair(22, 21));
    // Pressed again, Delete takes the other one once it is selected.
    key(WXK_TAB);
    key(WXK_DELETE);
    EXPECT_EQ(model.ItemCount(), 0);
}

// A change made with a tool button is a change like any other: leaving then asks. A button
// that changes nothing (a style on a box, nothing selected) leaves nothing to ask about.
TEST_F(GlyphorKeys, ToolButtonChangesMakeLeavingAsk)
{
    StartGlyphor();
    NewLabel("Buttons");
    CLabelCanvasModel& model = Model();
    const auto add = [&](int kind, int x, int y) {
        const int id = model.AddItem(kind);
        CLabelItem* item = model.FindItem(id);
        item->SetPropertyInt("PosX", x);
        item->SetPropertyInt("PosY", y);
        item->SetPropertyInt("Width", 100);
        item->SetPropertyInt("Height", 30);
        if (kind == ITEM_BOX)
            item->SetPropertyInt("Shape", 2);
        else
            item->SetPropertyString("Text", "Sale");
        model.DrawItem(id, -1, 0);
        return id;
    };
    const int text = add(ITEM_FIXED_TEXT, 20, 20);
    const int box = add(ITEM_BOX, 160, 20);
    auto check = Entry<int (*)()>("DataCheckSave");
    ASSERT_NE(check, nullptr);

    // Clicks through the server on label dots (canvas pixel = dot + (18, 2)): one on the empty
    // label lets go of the selection, one on an item selects it (or its group).
    const auto select = [&](int x, int y) {
        EXPECT_TRUE(XInput::Click(Canvas(), wxPoint(400 + 18, 200 + 2)));
        EXPECT_TRUE(XInput::Click(Canvas(), wxPoint(x + 18, y + 2)));
    };
    struct Case {
        const char* what;
        int button;
        int selectX;  // -1: nothing selected; -2: both items by a band
        bool changes;
    };
    const Case cases[] = {
        {"bold", 2008, 30, true},
        {"italic", 2009, 30, true},
        {"underline", 2010, 30, true},
        {"strike-through", 2011, 30, true},
        {"centred", 2013, 30, true},
        {"right-aligned", 2014, 30, true},
        {"left-aligned", 2012, 30, true},
        {"centred vertically", 2016, 30, true},
        {"bold on a box", 2008, 170, false},
        {"underline with nothing selected", 2010, -1, false},
        {"to the front", 2004, 30, true},
        {"to the front again", 2004, 30, false},
        {"grouped", 2005, -2, true},
        {"ungrouped", 2006, 30, true},
    };
    const RoadOut roads[] = {RoadOut::SwitchEditor, RoadOut::ExitCommand, RoadOut::WindowClose};
    int changed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.selectX == -2) {
            Drag(DotX(5), DotY(5), DotX(300), DotY(80));
            ASSERT_EQ(model.Selection().size(), 2u);
        } else {
            select(c.selectX < 0 ? 400 : c.selectX, 30);
            ASSERT_EQ(model.Selection().empty(), c.selectX < 0);
        }
        NewBoxes();
        Command(ID_FILE_SAVE_PLUGIN);  // a click on an item is a move of nothing, which counts
        ASSERT_FALSE(Dlg()->IsModified());
        const std::string before = ReadFileBytes(Dlg()->CurrentFile());
        ASSERT_TRUE(XInput::Click(Control(c.button)));
        EXPECT_EQ(Dlg()->IsModified(), c.changes);
        NewBoxes();
        if (!c.changes) {
            EXPECT_EQ(check(), IDYES);
            EXPECT_TRUE(m_boxes->Shown().empty()) << "nothing changed, nothing asked";
            continue;
        }
        // Each road out of the host asks in turn; Cancel keeps the editor and the change.
        const RoadOut road = roads[changed++ % 3];
        SCOPED_TRACE(RoadName(road));
        m_boxes->Answer(IDCANCEL);
        ASSERT_FALSE(TakeRoadOut(road));
        ExpectAskedOnlyWhenChanged(IDCANCEL, GlyphorText(IDS_SAVE_CHANGES));
        EXPECT_TRUE(Dlg()->IsModified());
        // Saved, the change is in the file.
        NewBoxes();
        Command(ID_FILE_SAVE_PLUGIN);
        EXPECT_NE(ReadFileBytes(Dlg()->CurrentFile()), before);
    }
    EXPECT_EQ(model.FindItem(text)->GetPropertyInt("Bold"), 1);
    EXPECT_EQ(model.FindItem(text)->GetPropertyInt("Justify"), 0);
    EXPECT_EQ(model.FindItem(text)->GetPropertyInt("VerticalCenter"), 1);
    EXPECT_EQ(model.FindItem(box)->m_groupId, 0);
    EXPECT_EQ(model.ZOrder().back(), text);
}

// Tab and Enter as a keyboard sends them, with the focus left wherever they put it: they
// cycle and open the selection, and never also press the tool button that has the focus, so
// the next click on the canvas makes nothing.
TEST_F(GlyphorKeys, TabThenEnterArmNoToolThroughTheServer)
{
    StartGlyphor();
    NewLabel("TabEnter");
    CLabelCanvasModel& model = Model();
    AddTwoBoxes();
    struct Case {
        const char* what;
        int focus;  // the tool button that has the focus before the keys
        std::vector<int> keys;
        int opened;  // item dialogs that the keys open
    };
    const Case cases[] = {
        {"Tab, Enter from the select tool", IDC_TOOL_SELECT, {WXK_TAB, WXK_RETURN}, 1},
        {"Tab, Tab, Enter", IDC_TOOL_SELECT, {WXK_TAB, WXK_TAB, WXK_RETURN}, 1},
        {"Tab, keypad Enter", IDC_TOOL_SELECT, {WXK_TAB, WXK_NUMPAD_ENTER}, 1},
        {"Tab, Enter from the barcode tool", IDC_TOOL_BARCODE, {WXK_TAB, WXK_RETURN}, 1},
        {"Enter on the graphic tool, nothing selected", IDC_TOOL_GRAPHIC, {WXK_RETURN}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.Deselect(1, 0, -1);
        ASSERT_EQ(model.GetToolMode(), TOOL_SELECT);
        int opened = 0;
        {
            DialogScript script([&](wxDialog*) {
                ++opened;
                return wxID_CANCEL;
            });
            ASSERT_TRUE(XInput::Focus(Control(c.focus)));
            for (int key : c.keys) {
                EXPECT_TRUE(XInput::Key(key)) << key;
                if (key == WXK_TAB) {
                    EXPECT_EQ(wxWindow::FindFocus(), Control(IDC_TOOL_SELECT)) << "Tab returns to the select tool";
                }
            }
            EXPECT_EQ(opened, c.opened);
            EXPECT_EQ(model.GetToolMode(), TOOL_SELECT);
            // A click on empty canvas, through the server too: it selects, it makes nothing.
            // Each case clicks elsewhere: two clicks on one spot would be a double-click.
            ASSERT_TRUE(XInput::Click(Canvas(), wxPoint(200 + 30 * n++ + 18, 150 + 2)));
            EXPECT_EQ(opened, c.opened) << "no new item's dialog";
        }
        EXPECT_EQ(model.ItemCount(), 2);
        EXPECT_TRUE(model.Selection().empty());
    }
}

// The text dialog's data-field list names what each field shows, in the edition's language.
TEST_F(GlyphorKeys, TheDataFieldChoicesReadAsWhatTheyShow)
{
    const struct {
        int tool;
        const char* shot;
        std::vector<std::string> english;  // among the entries
        std::vector<std::string> korean;
    } tools[] = {
        {IDC_TOOL_FIELD_TEXT, "glyphor-data-fields", {"PLU number:2", "Item code:3", "Origin:41"},
         {"PLU 번호:2", "상품 코드:3", "원산지:41"}},
        {IDC_TOOL_FIELD_9, "glyphor-data-fields-price", {"Unit price:36", "Total price:37"}, {"단가:36", "금액:37"}},
        {IDC_TOOL_FIELD_10, "glyphor-data-fields-weight", {"Weight:24", "Pieces:25"}, {"중량:24", "개수:25"}},
        {IDC_TOOL_FIELD_11, "glyphor-data-fields-date", {"Packing date:17", "Packing time:18", "Sell-by date:19"},
         {"포장일:17", "포장 시각:18", "유효일:19"}},
    };
    for (const bool korean : {false, true}) {
        // Each edition as its program starts, its dialogs made in its language.
        std::optional<KoreanEdition> edition;
        if (korean)
            edition.emplace();
        StartGlyphor();
        NewLabel("Fields");
        for (const auto& t : tools) {
            const std::string shot = std::string(t.shot) + (korean ? "-korean" : "");
            SCOPED_TRACE(shot);
            std::vector<std::string> entries;
            std::string saved;
            DialogScript script([&](wxDialog* dialog) {
                auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow(2043));
                EXPECT_NE(list, nullptr);
                if (list == nullptr)
                    return wxID_CANCEL;
                for (unsigned i = 0; i < list->GetCount(); ++i)
                    entries.push_back(list->GetString(i).utf8_string());
                dialog->Show();
                PumpEvents(50);
                saved = SaveScreenshot(dialog, shot);
                dialog->Hide();
                return wxID_CANCEL;
            });
            Click(t.tool);
            Drag(DotX(10), DotY(10), DotX(100), DotY(30));
            ASSERT_EQ(script.Entered(), 1);
            EXPECT_FALSE(saved.empty());
            ASSERT_FALSE(entries.empty());
            for (const std::string& want : korean ? t.korean : t.english)
                EXPECT_NE(std::find(entries.begin(), entries.end(), want), entries.end()) << want;
            for (const std::string& e : entries) {
                EXPECT_EQ(e.rfind("Field ", 0), std::string::npos) << e;
                // Every name of the Korean list is Korean: no Latin word but "PLU".
                if (korean)
                    EXPECT_EQ(e.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << e;
            }
        }
        Stop();
    }
}

TEST_F(GlyphorKeys, AKeyServiceThatRefusesIsReportedAndTheEditorRunsOn)
{
    // Another window holds the service: the editor's registration is refused.
    HWND__ holder{nullptr, nullptr, nullptr};
    ASSERT_EQ(KeyEventService::Start(), KeyEventService::ERROR_NONE);
    KeyEventService::Registration record;
    record.message = 0x8064;
    record.window = &holder;
    ASSERT_EQ(KeyEventService::Register(record), KeyEventService::ERROR_NONE);
    StartGlyphor();
    char text[256] = {};
    KeyEventService::ErrorText(KeyEventService::ERROR_ALREADY_REGISTERED, text, 255);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Shown()[0].text, text);
    EXPECT_EQ(m_boxes->Shown()[0].caption, GlyphorText(IDS_KEY_SERVICE_CAPTION));
    EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(Dlg()->IsReady());
    // Its exit leaves the other window's registration alone.
    Command(ID_TOOL_PLU);
    EXPECT_TRUE(KeyEventService::IsRunning());
    KeyEventService::Stop();
}

}  // namespace
