// The label name dialog's checks, the scale list panel's check boxes and the info dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "GuiTestSupport.h"
#include "StringTableCheck.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "glyphor/dialogs/LabelDialogs.h"
#include "glyphor/sortlist/SortListCtrl.h"
#include "platform/textconv.h"

namespace fs = std::filesystem;

namespace {

class LabelDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("glyphor-labels-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "MyLabels");
        m_frame = new wxFrame(nullptr, wxID_ANY, "Morvane", wxDefaultPosition, wxSize(300, 200));
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpEvents(20);
        fs::remove_all(m_dir);
    }

    std::unique_ptr<CLabelNameDlg> OpenName(bool isNew, const std::string& name, const std::string& number = "11")
    {
        auto dlg = std::make_unique<CLabelNameDlg>(m_frame);
        dlg->SetLabelFolder((m_dir / "MyLabels").string());
        dlg->SetNewLabel(isNew);
        dlg->SetValues(name, number, "56", "40");
        dlg->OnInitDialog();
        dlg->Show();
        PumpEvents(10);
        return dlg;
    }

    // Types into the number field as the user does: each change reaches the dialog.
    static void TypeNumber(CLabelNameDlg& dlg, const char* text)
    {
        dlg.Edit(IDC_LABEL_NUMBER)->SetValue(text);
        PumpEvents(5);
    }

    fs::path m_dir;
    wxFrame* m_frame = nullptr;
};

TEST_F(LabelDialogs, NumberKeepsToTheLabelsAScaleHolds)
{
    auto dlg = OpenName(true, "Sale");
    EXPECT_EQ(dlg->Edit(IDC_LABEL_NUMBER)->GetValue(), "11") << "a number the user did not edit stays";
    EXPECT_EQ(dlg->GetTitle(), FromUtf8(GlyphorText(IDS_TITLE_NEW_LABEL)));
    const std::pair<const char*, const char*> cases[] = {{"12", "12"}, {"113", "113"}, {"114", "113"},
                                                         {"500", "113"}, {"-3", "0"},   {"7", "7"}};
    for (const auto& [typed, kept] : cases) {
        TypeNumber(*dlg, typed);
        EXPECT_EQ(dlg->Edit(IDC_LABEL_NUMBER)->GetValue(), kept) << typed;
    }
}

TEST_F(LabelDialogs, WidthNameAndExistingFileChecks)
{
    MessageBoxRecorder boxes;
    std::ofstream(m_dir / "MyLabels" / "Taken.lfm") << "x";
    fs::create_directories(m_dir / "MyLabels" / "Folder.lfm");

    struct Case {
        const char* name;
        const char* width;
        bool accepted;
        unsigned message;
    };
    const Case cases[] = {
        {"Fresh", "29", false, IDS_LABEL_WIDTH_RANGE},
        {"Fresh", "61", false, IDS_LABEL_WIDTH_RANGE},
        {"Fresh", "30", true, 0},
        {"Fresh", "60", true, 0},
        {"Taken", "40", false, IDS_LABEL_EXISTS},
        {"Folder", "40", true, 0},  // a folder of that name is no label file
        {"a/b", "40", false, IDS_LABEL_NAME_BAD},
        {"..", "40", false, IDS_LABEL_NAME_BAD},
        {"x\\y", "40", false, IDS_LABEL_NAME_BAD},
        // What file dialogs take as a pattern, a dots entry, a control character.
        {"a*b", "40", false, IDS_LABEL_NAME_BAD},
        {"*", "40", false, IDS_LABEL_NAME_BAD},
        {"a?b", "40", false, IDS_LABEL_NAME_BAD},
        {".", "40", false, IDS_LABEL_NAME_BAD},
        {"a\tb", "40", false, IDS_LABEL_NAME_BAD},
        {"v1.2 (new)", "40", true, 0},
        // Dots inside a name make a plain file name.
        {"a..b", "40", true, 0},
        {"v1..2", "40", true, 0},
        {"ABCDEFGHIJKLMNOP", "40", false, IDS_LABEL_NAME_BAD},  // 16 characters
        {"ABCDEFGHIJKLMNO", "40", true, 0},
        {"", "40", false, IDS_LABEL_NAME_BAD},
    };
    for (const Case& c : cases) {
        auto dlg = OpenName(true, c.name);
        dlg->Edit(IDC_LABEL_WIDTH)->ChangeValue(c.width);
        const std::size_t before = boxes.Shown().size();
        EXPECT_EQ(dlg->OnOk(), c.accepted) << c.name << " " << c.width;
        if (c.accepted) {
            EXPECT_EQ(boxes.Shown().size(), before) << c.name;
            EXPECT_EQ(dlg->Width(), c.width);
        } else {
            ASSERT_EQ(boxes.Shown().size(), before + 1) << c.name;
            EXPECT_EQ(boxes.Shown().back().text, GlyphorText(c.message)) << c.name;
        }
    }

    // A label's own name passes when its properties are edited; another taken name does not.
    auto edit = OpenName(false, "Taken");
    EXPECT_EQ(edit->GetTitle(), FromUtf8(GlyphorText(IDS_TITLE_LABEL_PROPERTIES)));
    EXPECT_TRUE(edit->OnOk());
    std::ofstream(m_dir / "MyLabels" / "Other.lfm") << "x";
    auto rename = OpenName(false, "Taken");
    rename->Edit(IDC_LABEL_NAME)->ChangeValue("Other");
    EXPECT_FALSE(rename->OnOk());

    // The check looks where the label is saved, nowhere else.
    std::ofstream(m_dir / "Elsewhere.lfm") << "x";
    auto elsewhere = OpenName(true, "Elsewhere");
    EXPECT_TRUE(elsewhere->OnOk());
    auto hangul = OpenName(true, ToCp949(wxString::FromUTF8("한글라벨")));
    EXPECT_TRUE(hangul->OnOk());
    PumpEvents(40);
    SaveScreenshot(hangul.get(), "glyphor-label-name");
}

// Glyphor's texts are all its own: the Korean edition shows them in Korean, in its dialogs and
// its boxes alike.
TEST_F(LabelDialogs, TheKoreanEditionSpeaksKorean)
{
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    struct Case {
        UiLanguage language;
        const char* title;
        const char* widthCaption;
        const char* message;
    };
    const Case cases[] = {
        {UiLanguage::English, "New Label", "Width (mm)", "The label width must be from 30 to 60 mm."},
        {UiLanguage::Korean, "새 라벨", "너비 (mm)", "라벨 너비는 30에서 60 mm 사이여야 합니다."},
    };
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        MessageBoxRecorder boxes;
        auto dlg = OpenName(true, "Fresh");
        EXPECT_EQ(dlg->GetTitle(), wxString::FromUTF8(c.title));
        bool captionShown = false;
        for (wxWindow* child : dlg->GetChildren())
            if (dynamic_cast<wxStaticText*>(child) != nullptr && child->GetLabel() == wxString::FromUTF8(c.widthCaption))
                captionShown = true;
        EXPECT_TRUE(captionShown) << c.widthCaption;
        dlg->Edit(IDC_LABEL_WIDTH)->ChangeValue("61");
        EXPECT_FALSE(dlg->OnOk());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        if (c.language == UiLanguage::Korean) {
            EXPECT_FALSE(SaveScreenshot(dlg.get(), "glyphor-korean-label-name").empty());
        }
    }
}

TEST(GlyphorTexts, EveryTextHasBothLanguages)
{
    tablecheck::ExpectBothLanguages(GlyphorStringTable());
}

TEST_F(LabelDialogs, ScaleListChecksSkipDashRows)
{
    CLabelListDlg panel(m_frame);
    wxListCtrl* list = panel.List();
    list->InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 20);
    list->InsertColumn(1, "Scale", wxLIST_FORMAT_LEFT, 110);
    list->InsertColumn(2, "St", wxLIST_FORMAT_LEFT, 25);
    const char* states[] = {"0", "--", "0", "0"};
    for (long row = 0; row < 4; ++row) {
        list->InsertItem(row, wxString());
        list->SetItem(row, 1, wxString::Format("192.168.0.%ld", 10 + row));
        list->SetItem(row, 2, states[row]);
        list->CheckItem(row, std::string(states[row]) != "--");
    }
    panel.Show();
    PumpEvents(30);
    SaveScreenshot(&panel, "glyphor-scale-list");

    // The header of column 0 unchecks, then checks, every scale but the "--" one.
    panel.OnColumnClick(0);
    for (long row = 0; row < 4; ++row)
        EXPECT_FALSE(list->IsItemChecked(row)) << row;
    panel.OnColumnClick(1);
    EXPECT_EQ(panel.CheckAllState(), 0) << "other columns do nothing";
    panel.OnColumnClick(0);
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
    EXPECT_TRUE(list->IsItemChecked(3));

    // However the "--" row's box gets set, it is cleared again.
    list->CheckItem(1, true);
    PumpEvents(10);
    EXPECT_FALSE(list->IsItemChecked(1));

    // Space: nothing without a selection; toggles a selected row; a "--" row stays clear.
    wxKeyEvent space(wxEVT_KEY_DOWN);
    space.m_keyCode = WXK_SPACE;
    wxWindow* rows = ListRowsWindow(list);
    ASSERT_NE(rows, nullptr);
    rows->GetEventHandler()->ProcessEvent(space);
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_TRUE(list->IsItemChecked(2));
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    rows->GetEventHandler()->ProcessEvent(space);
    EXPECT_FALSE(list->IsItemChecked(2));
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    rows->GetEventHandler()->ProcessEvent(space);
    EXPECT_FALSE(list->IsItemChecked(1));
}

TEST_F(LabelDialogs, InfoDialogFocusesItsSecondField)
{
    CInfoDlg info(m_frame);
    info.m_second = "two";
    info.Show();
    ASSERT_TRUE(info.OnInitDialog());
    PumpUntil([&] { return wxWindow::FindFocus() == info.FindWindow(IDC_INFO_SECOND); }, 3000);
    EXPECT_EQ(wxWindow::FindFocus(), info.FindWindow(IDC_INFO_SECOND));
    EXPECT_EQ(wxDynamicCast(info.FindWindow(IDC_INFO_SECOND), wxTextCtrl)->GetValue(), "two");
}

}  // namespace
