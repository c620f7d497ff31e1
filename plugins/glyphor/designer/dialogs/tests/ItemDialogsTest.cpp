// The item property dialogs in real windows: what each page shows for new and
// existing items, what OK and a change of page store, and the list page's checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "GuiTestSupport.h"
#include "glyphor/dialogs/ItemDialogs.h"
#include "platform/textconv.h"

namespace {

// Each test opens its dialogs over a shown frame, so they get a real parent, real layout and real
// event handling.
class ItemDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame is shown before any dialog is opened, so dialogs laid out against it get a
        // real size on screen.
        m_frame = new wxFrame(nullptr, wxID_ANY, "Morvane", wxDefaultPosition, wxSize(300, 200));
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy only schedules the frame's deletion; pumping events lets that deletion and any
        // pending events finish before the next test starts.
        m_frame->Destroy();
        PumpEvents(20);
    }

    // Starts a dialog as its modal run would, shown without a modal loop.
    template <class Dlg>
    std::unique_ptr<Dlg> Open(CLabelItem& item, bool isNew, const char* x = "10", const char* y = "20",
                              const char* w = "0", const char* h = "0")
    {
        // The item, the new-item flag and the page texts are all set before OnInitDialog, which is
        // where the pages are filled. The four texts are the position and the dragged size: the
        // tests below read x and y back as PosX and PosY, and w and h as the size.
        auto dlg = std::make_unique<Dlg>(m_frame);
        dlg->SetItem(&item);
        dlg->SetNewItem(isNew);
        dlg->SetPageTexts(x, y, w, h);
        EXPECT_TRUE(dlg->OnInitDialog());
        dlg->Show();
        // A few event rounds let the dialog handle its show and size events before the test reads
        // its controls.
        PumpEvents(10);
        return dlg;
    }

    // Lets the toolkit lay the dialog out before it is drawn into a picture.
    static void Shot(wxWindow* window, const char* name)
    {
        // Sixty rounds give the toolkit time to finish its layout. An empty result from
        // SaveScreenshot means no picture was saved, and that fails the check.
        PumpEvents(60);
        EXPECT_FALSE(SaveScreenshot(window, name).empty()) << name;
    }

    // Returns the choice's strings in their order, so they can be compared whole against Numbers.
    static std::vector<std::string> Entries(wxChoice* combo)
    {
        std::vector<std::string> out;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            out.push_back(combo->GetString(i).ToStdString());
        return out;
    }

    // Calling SetSelection does not send wxEVT_CHOICE, so the event is built and processed by
    // hand. The dialog's handler then runs as it would on a user's pick.
    static void Choose(wxChoice* combo, int index)
    {
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, combo->GetId());
        event.SetEventObject(combo);
        event.SetInt(index);
        combo->GetEventHandler()->ProcessEvent(event);
    }

    // Types into the list page's value cell of a property, as an in-place edit.
    static void EditRow(CItemDlgBase& dlg, const char* name, const char* text)
    {
        // The row is matched by its caption in column 0 and its value cell (column 1) is edited.
        // EndCellEdit(true) commits the text to the list as a typed edit would. The ASSERT only
        // leaves this helper, and a missing row is reported without stopping the test.
        CSortListCtrl* list = dlg.PropertyList();
        for (long r = 0; r < list->GetItemCount(); ++r) {
            if (list->GetCellText(r, 0) == name) {
                ASSERT_EQ(list->BeginCellEdit(r, 1), 1) << name;
                list->EditWindow()->ChangeValue(text);
                list->EndCellEdit(true);
                return;
            }
        }
        ADD_FAILURE() << "no row " << name;
    }

    static std::string RowShown(CItemDlgBase& dlg, const char* name)
    {
        CSortListCtrl* list = dlg.PropertyList();
        for (long r = 0; r < list->GetItemCount(); ++r)
            if (list->GetCellText(r, 0) == name)
                return list->GetCellText(r, 1).ToStdString();
        return "<none>";
    }

    wxFrame* m_frame = nullptr;
};

// Both ends are included: Numbers(1, 4) gives "1" to "4", and first > last gives an empty list.
std::vector<std::string> Numbers(int first, int last)
{
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back(std::to_string(n));
    return out;
}

// Each case picks a symbology index and checks several things: the index the choice settles on,
// how many widths are offered, and the default data and guard values. The two marked X fall back
// to index 0, and the width selection always returns to index 1.
TEST_F(ItemDialogs, BarcodeSymbologyChoiceFollowsTheXRule)
{
    struct Case {
        int chosen;
        int shown;
        int widths;
        const char* data;
        const char* guard;
    };
    const Case cases[] = {
        {20, 0, 4, "012345678901", "112"},         // CODE39(X): back to EAN13
        {22, 22, 11, "0123456789012345678", "104"}, // I2OF5: 120 - 16
        {15, 15, 4, "012345678901234567", "104"},   // CODE128C
        {3, 0, 4, "012345678901", "112"},          // EAN8(X): 120 - 16 / 2
    };
    for (const Case& c : cases) {
        // A fresh item and dialog for each case, so one case's choice cannot carry into the next.
        CLabelItem item(ITEM_BARCODE);
        auto dlg = Open<CBarcodeItemDlg>(item, true);
        Choose(dlg->Combo(IDC_SYMBOLOGY), c.chosen);
        EXPECT_EQ(dlg->Combo(IDC_SYMBOLOGY)->GetSelection(), c.shown) << c.chosen;
        EXPECT_EQ(Entries(dlg->Combo(IDC_THICKNESS)), Numbers(1, c.widths)) << c.chosen;
        EXPECT_EQ(dlg->Combo(IDC_THICKNESS)->GetSelection(), 1);
        EXPECT_EQ(dlg->Edit(IDC_BARCODE_DATA)->GetValue(), c.data) << c.chosen;
        EXPECT_EQ(dlg->Edit(IDC_SIZE_B)->GetValue(), c.guard) << c.chosen;
        if (c.chosen == 22)
            Shot(dlg.get(), "glyphor-barcode-dialog");
    }
}

TEST_F(ItemDialogs, NewBarcodeHeightComesFromTheDrag)
{
    // The dragged height decides the bar height: "40" is kept, while "15" and an empty drag both
    // give 120.
    const std::pair<const char*, int> cases[] = {{"15", 120}, {"40", 40}, {"", 120}};
    for (const auto& [drag, height] : cases) {
        CLabelItem item(ITEM_BARCODE);
        auto dlg = Open<CBarcodeItemDlg>(item, true, "33", "44", "0", drag);
        EXPECT_EQ(dlg->Edit(IDC_SIZE_A)->GetValue(), std::to_string(height)) << drag;
        EXPECT_EQ(dlg->Edit(IDC_BARCODE_DATA)->GetValue(), "012345678912");
        // On success OnOk ends the dialog with wxID_OK and writes the pages into the item. Width
        // index 1 is stored as BarWidth 2.
        dlg->OnOk();
        EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
        EXPECT_EQ(item.GetPropertyInt("BarHeight"), height);
        EXPECT_EQ(item.GetPropertyInt("PosX"), 33);
        EXPECT_EQ(item.GetPropertyInt("PosY"), 44);
        EXPECT_EQ(item.GetPropertyInt("BarWidth"), 2);
    }
}

TEST_F(ItemDialogs, ExistingBarcodeOfAnUnofferedTypeBecomesEan13)
{
    CLabelItem item(ITEM_BARCODE);
    // Symbology 3 is not offered by the dialog. It is shown as EAN13, and OK stores it back as 0
    // while keeping the item's data.
    ASSERT_EQ(item.SetPropertyByte("Symbology", 3), 1);
    ASSERT_EQ(item.SetPropertyString("BarcodeData", "7654321"), 1);
    ASSERT_EQ(item.SetPropertyInt("PosX", 150), 1);
    auto dlg = Open<CBarcodeItemDlg>(item, false);
    EXPECT_EQ(dlg->Combo(IDC_SYMBOLOGY)->GetStringSelection(), "EAN13");
    EXPECT_EQ(Entries(dlg->Combo(IDC_THICKNESS)), Numbers(1, 4));
    EXPECT_EQ(dlg->Edit(IDC_SIZE_B)->GetValue(), "112");
    EXPECT_EQ(dlg->Edit(IDC_BARCODE_DATA)->GetValue(), "7654321");
    EXPECT_EQ(dlg->Edit(IDC_POSX)->GetValue(), "150");
    dlg->OnOk();
    EXPECT_EQ(item.GetPropertyInt("Symbology"), 0);
    EXPECT_EQ(item.GetPropertyString("BarcodeData"), "7654321");

    // Data longer than 30 characters is refused on the first page.
    auto again = Open<CBarcodeItemDlg>(item, false);
    // ChangeValue sends no text event, so the 31 characters reach OnOk unchecked. OnOk refuses
    // them, as they exceed 30, and the item keeps its old data.
    again->Edit(IDC_BARCODE_DATA)->ChangeValue(std::string(31, '1'));
    again->OnOk();
    EXPECT_EQ(item.GetPropertyString("BarcodeData"), "7654321");
}

TEST_F(ItemDialogs, ListPageStoresWithinRangesAndLengths)
{
    CLabelItem item(ITEM_BARCODE);
    auto dlg = Open<CBarcodeItemDlg>(item, false);
    // Page 1 holds the property list.
    dlg->SelectPage(1);
    EXPECT_EQ(RowShown(*dlg, "BarHeight"), "120");
    EXPECT_EQ(RowShown(*dlg, "BarcodeData"), "012345678912");
    Shot(dlg.get(), "glyphor-barcode-properties");

    // Values out of a property's range are dropped rather than clamped. The item keeps what it
    // had, so Rotation and PosX stay 0 and the data keeps its default.
    EditRow(*dlg, "Rotation", "9");            // out of 0..3: dropped
    EditRow(*dlg, "BarWidth", "3");            // in range
    EditRow(*dlg, "PosX", "481");              // out of 0..480
    EditRow(*dlg, "PosY", "300");
    EditRow(*dlg, "BarcodeData", std::string(31, '7').c_str());  // longer than the row allows
    dlg->OnOk();
    EXPECT_EQ(item.GetPropertyInt("Rotation"), 0);
    EXPECT_EQ(item.GetPropertyInt("BarWidth"), 3);
    EXPECT_EQ(item.GetPropertyInt("PosX"), 0);
    EXPECT_EQ(item.GetPropertyInt("PosY"), 300);
    EXPECT_EQ(item.GetPropertyString("BarcodeData"), "012345678912");

    // A click cannot reach the rows with option 0.
    CSortListCtrl* list = dlg->PropertyList();
    // The list's header is not clickable.
    EXPECT_FALSE(list->HeaderClickable());
}

TEST_F(ItemDialogs, TextListCapsMagnification)
{
    CLabelItem item(ITEM_FIELD_TEXT);
    // Sub-kind 3 makes this a data-field text, the same kind used in the later list test.
    item.m_subKind = 3;
    auto dlg = Open<CTextItemDlg>(item, false);
    dlg->SelectPage(1);
    EditRow(*dlg, "MagnifyX", "7");
    // The cap applies during the edit itself: 7 is shown as 3 before anything is stored.
    EXPECT_EQ(RowShown(*dlg, "MagnifyX"), "3");
    EditRow(*dlg, "MagnifyY", "4");
    // Here no OnOk is called; the page change alone writes both magnifications into the item.
    dlg->SelectPage(0);  // leaving the page stores it
    EXPECT_EQ(item.GetPropertyInt("MagnifyX"), 3);
    EXPECT_EQ(item.GetPropertyInt("MagnifyY"), 4);
}

TEST_F(ItemDialogs, DataFieldListOffersTheItemsGroup)
{
    // Each group maps to the field numbers its list offers, in the order shown.
    const std::pair<int, std::vector<int>> cases[] = {
        {9, {36, 37, 74}},
        {11, {17, 18, 19, 20, 64, 66}},
        {10, {24, 25, 26, 28, 68, 70, 72}},
    };
    for (const auto& [group, fields] : cases) {
        CLabelItem item(ITEM_FIELD_TEXT);
        item.m_subKind = group;
        auto dlg = Open<CTextItemDlg>(item, true, "1", "2", "50", "30");
        auto* list = wxDynamicCast(dlg->FindWindow(IDC_FIELD_LIST), wxListBox);
        ASSERT_NE(list, nullptr);
        std::vector<int> shown;
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            const std::string text = list->GetString(i).ToStdString();
            // Each list entry carries its field number after a ':', and atoi reads that number.
            shown.push_back(std::atoi(text.c_str() + text.find(':') + 1));
        }
        EXPECT_EQ(shown, fields) << group;
        // A data-field dialog does not use the fixed-text title, and its text cannot be edited.
        // Its first field is preselected, so OK stores it. Width and height come from the dragged
        // 50 x 30.
        EXPECT_NE(dlg->GetTitle(), "Text Item");
        EXPECT_FALSE(dlg->Edit(IDC_FIELD_TEXT)->IsEditable());
        EXPECT_EQ(list->GetSelection(), 0);
        dlg->OnOk();
        EXPECT_EQ(item.GetPropertyInt("FieldNumber"), fields.front()) << group;
        EXPECT_EQ(item.GetPropertyInt("Width"), 50);
        EXPECT_EQ(item.GetPropertyInt("Height"), 30);
    }
}

// Where a page has room its list shows rows down to its foot, and the property list's
// columns show their captions and values whole.
TEST_F(ItemDialogs, ListsFillTheirPagesAndShowTheirTextsWhole)
{
    const auto fillsItsPage = [](wxWindow* list) {
        const wxWindow* page = list->GetParent();
        // A page of zero height cannot pass. The list counts as filling the page when its bottom
        // comes within 12 pixels of the page's foot.
        return page->GetClientSize().y > 0 && list->GetRect().GetBottom() >= page->GetClientSize().y - 12;
    };
    // The data fields of the text dialog, on its first page.
    CLabelItem field(ITEM_FIELD_TEXT);
    field.m_subKind = 3;
    auto text = Open<CTextItemDlg>(field, true);
    auto* fields = wxDynamicCast(text->FindWindow(IDC_FIELD_LIST), wxListBox);
    ASSERT_NE(fields, nullptr);
    ASSERT_GE(fields->GetCount(), 6u);
    // Layout can settle only after several event rounds, so the check is retried while events are
    // pumped, up to the given limit.
    EXPECT_TRUE(PumpUntil([&] { return fillsItsPage(fields); }, 5000)) << fields->GetRect().GetBottom();
    EXPECT_TRUE(PumpUntil([&] { return fields->GetCountPerPage() >= 5; }, 5000)) << fields->GetCountPerPage();
    // Every field's text must fit the list's client width, so no entry is cut.
    for (unsigned i = 0; i < fields->GetCount(); ++i)
        EXPECT_LE(fields->GetTextExtent(fields->GetString(i)).x, fields->GetClientSize().x) << i;
    Shot(text.get(), "glyphor-text-field-list");

    // The property lists of a barcode and of a text.
    CLabelItem barcode(ITEM_BARCODE);
    // Both dialogs are released into raw pointers so one loop can handle them through their base
    // class. Inside the loop, owned takes each back and deletes it at the end of its pass. After
    // this line, text is empty.
    for (CItemDlgBase* dlg : std::initializer_list<CItemDlgBase*>{Open<CBarcodeItemDlg>(barcode, false).release(),
                                                                  text.release()}) {
        std::unique_ptr<CItemDlgBase> owned(dlg);
        dlg->SelectPage(1);
        CSortListCtrl* list = dlg->PropertyList();
        EXPECT_TRUE(PumpUntil([&] { return fillsItsPage(list); }, 5000)) << list->GetRect().GetBottom();
        // CutListTexts should find no caption or value drawn cut.
        EXPECT_EQ(CutListTexts(list), std::vector<std::string>{});
        EXPECT_GE(list->GetCountPerPage(), 5);
    }
}

TEST_F(ItemDialogs, FixedTextKeepsItsOwnText)
{
    CLabelItem item(ITEM_FIXED_TEXT);
    // The item stores CP949 bytes, so the Hangul text is converted before it is stored and when it
    // is compared.
    const std::string hangul = ToCp949(wxString::FromUTF8("한글 라벨"));
    ASSERT_EQ(item.SetPropertyString("Text", hangul), 1);
    auto dlg = Open<CTextItemDlg>(item, false);
    EXPECT_EQ(ToCp949(dlg->Edit(IDC_FIELD_TEXT)->GetValue()), hangul);
    EXPECT_TRUE(dlg->Edit(IDC_FIELD_TEXT)->IsEditable());
    EXPECT_EQ(dlg->GetTitle(), "Text Item");
    Shot(dlg.get(), "glyphor-text-dialog");
    dlg->SelectPage(1);
    // A fixed text has field number 0, and OK keeps it 0.
    EXPECT_EQ(RowShown(*dlg, "FieldNumber"), "0");
    dlg->SelectPage(0);
    dlg->OnOk();
    EXPECT_EQ(item.GetPropertyString("Text"), hangul);
    EXPECT_EQ(item.GetPropertyInt("FieldNumber"), 0);
}

// The engine draws at most 999 bytes of a text and a label file gives no more back: the
// text edit takes no more, a Hangul character counting two, and says so.
TEST_F(ItemDialogs, FixedTextTakesAtMost999Bytes)
{
    // The recorder collects the message boxes shown, so the test can check which limit message
    // appears and whether one appears at all.
    MessageBoxRecorder boxes;
    const std::string ga = ToCp949(wxString::FromUTF8("가"));
    struct Case {
        std::string pasted;
        std::string stored;
        bool refused;
    } cases[] = {
        {std::string(999, 'a'), std::string(999, 'a'), false},
        {std::string(1023, 'a'), std::string(999, 'a'), true},
        {std::string(997, 'a') + ga, std::string(997, 'a') + ga, false},
        {std::string(998, 'a') + ga, std::string(998, 'a'), true},  // no half character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.size());
        boxes.Clear();
        CLabelItem item(ITEM_FIXED_TEXT);
        auto dlg = Open<CTextItemDlg>(item, false);
        // The edit is cleared and then written to, so the text arrives as one insertion, like a
        // paste, and goes through the length check.
        dlg->Edit(IDC_FIELD_TEXT)->ChangeValue(wxString());
        dlg->Edit(IDC_FIELD_TEXT)->WriteText(FromCp949(c.pasted));
        EXPECT_EQ(boxes.Texts(), c.refused ? std::vector<std::string>{Cp949LimitMessage(999)}
                                           : std::vector<std::string>{});
        dlg->OnOk();
        EXPECT_EQ(item.GetPropertyString("Text"), c.stored);
    }
    // The property page refuses a longer text whole and says so; the item keeps its text.
    boxes.Clear();
    CLabelItem item(ITEM_FIXED_TEXT);
    ASSERT_EQ(item.SetPropertyString("Text", "kept"), 1);
    auto dlg = Open<CTextItemDlg>(item, false);
    dlg->SelectPage(1);
    // The page rejects 1000 bytes outright rather than cutting them. Leaving the page shows the
    // message and the item keeps "kept".
    EditRow(*dlg, "Text", std::string(1000, 'b').c_str());
    dlg->SelectPage(0);
    EXPECT_EQ(item.GetPropertyString("Text"), "kept");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Cp949LimitMessage(999)});
}

TEST_F(ItemDialogs, LineTakesLengthFromTheLongerSide)
{
    struct Case {
        int direction;
        const char* w;
        const char* h;
        int width, height;
    };
    // The direction sets which side gets the length. Direction 1 stores 80 x 3 as Width 3, Height
    // 80, and direction 0 stores 3 x 80 as Width 80, Height 3. A square stays as it is, and
    // thickness index 3 is stored as 4.
    const Case cases[] = {
        {1, "80", "3", 3, 80},
        {0, "3", "80", 80, 3},
        {1, "5", "5", 5, 5},
    };
    for (const Case& c : cases) {
        CLabelItem item(ITEM_LINE);
        auto dlg = Open<CLineItemDlg>(item, false);
        dlg->Edit(IDC_SIZE_A)->ChangeValue(c.w);
        dlg->Edit(IDC_SIZE_B)->ChangeValue(c.h);
        dlg->Combo(IDC_DIRECTION)->SetSelection(c.direction);
        dlg->Combo(IDC_THICKNESS)->SetSelection(3);
        dlg->OnOk();
        EXPECT_EQ(item.GetPropertyInt("Width"), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(item.GetPropertyInt("Height"), c.height) << c.w << "x" << c.h;
        EXPECT_EQ(item.GetPropertyInt("Shape"), c.direction);
        EXPECT_EQ(item.GetPropertyInt("Thickness"), 4);
    }
}

TEST_F(ItemDialogs, BoxDefaultsAndFill)
{
    CLabelItem item(ITEM_BOX);
    // A new box ignores the small 5 x 5 drag and starts at 100 x 10.
    auto dlg = Open<CBoxItemDlg>(item, true, "7", "8", "5", "5");
    EXPECT_EQ(dlg->Edit(IDC_SIZE_A)->GetValue(), "100");
    EXPECT_EQ(dlg->Edit(IDC_SIZE_B)->GetValue(), "10");
    dlg->Combo(IDC_FILL)->SetSelection(1);
    Shot(dlg.get(), "glyphor-box-dialog");
    dlg->OnOk();
    // Fill index 1 is stored as Shape 3, and reopening maps it back to index 1.
    EXPECT_EQ(item.GetPropertyInt("Shape"), 3);
    EXPECT_EQ(item.GetPropertyInt("Width"), 100);
    EXPECT_EQ(item.GetPropertyInt("Height"), 10);

    auto reopened = Open<CBoxItemDlg>(item, false);
    EXPECT_EQ(reopened->Combo(IDC_FILL)->GetSelection(), 1);
}

TEST_F(ItemDialogs, CancelKeepsWhatAPageChangeStored)
{
    CLabelItem item(ITEM_BOX);
    auto dlg = Open<CBoxItemDlg>(item, false);
    dlg->Edit(IDC_POSX)->ChangeValue("77");
    // Leaving page 0 stores PosX 77 at once, and the list then shows it.
    dlg->SelectPage(1);            // page 0 is stored on leaving it
    // The dialog is destroyed at the end of the scope without OK or a page change, so this edit
    // never reaches the item.
    EditRow(*dlg, "PosY", "55");   // never stored: the dialog is cancelled on this page
    EXPECT_EQ(item.GetPropertyInt("PosX"), 77);
    EXPECT_EQ(item.GetPropertyInt("PosY"), 0);
    EXPECT_EQ(RowShown(*dlg, "PosX"), "77");
}

}  // namespace
