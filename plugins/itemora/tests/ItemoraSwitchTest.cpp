// Switching between Itemora and an editor that is not there, many times in one run: each
// CodeExit must leave nothing of Itemora behind (its windows would crash or leak under the
// sanitizers once the library is gone).
#include "ItemoraTestSupport.h"
#include "itemora/model/PluFile.h"

namespace {

using namespace itemora;

class ItemoraSwitching : public ItemoraFixture {};

TEST_F(ItemoraSwitching, TwentyRoundTripsLeaveNothingRunning)
{
    StartItemora();
    // The added row is offered each time and dropped; then the missing editor is told.
    for (int i = 0; i < 20; ++i) {
        m_boxes->Answer(IDNO);
        m_boxes->Answer(IDOK);
    }
    for (int i = 0; i < 20; ++i) {
        // Some work in the editor before it goes.
        Click(IDC_ADD);
        ClickHeader(PluList(), 0);
        Command(ID_TOOL_PADRIX);  // not installed
        ASSERT_EQ(View()->CurrentEditor(), 0);
        EXPECT_TRUE(View()->FormWindow()->GetChildren().empty());
        // Really gone from the process, not just forgotten by the host.
        EXPECT_EQ(dlopen((m_dir / "Itemora.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
        PumpEvents(5);
        Command(ID_TOOL_PLU);
        ASSERT_EQ(View()->CurrentEditor(), 1);
        ASSERT_NE(Dlg(), nullptr);
        EXPECT_EQ(View()->FormWindow()->GetChildren().size(), 1u);
        EXPECT_EQ(ScaleList()->GetItemCount(), 3);
        EXPECT_TRUE(Rows().empty());
        PumpEvents(5);
    }
    PumpEvents(50);
    ASSERT_EQ(m_boxes->Shown().size(), 40u);
    EXPECT_EQ(m_boxes->Shown()[0].text, "데이터가 변경 되었습니다. 저장 하시겠습니까?");
    EXPECT_EQ(m_boxes->Shown()[1].text, "DLL Padrix.so not found");
}

TEST_F(ItemoraSwitching, UnsavedRowsAreOfferedBeforeTheEditorGoes)
{
    StartItemora();
    const std::string path = WriteRows("kept.plu", {MakeRow(1), MakeRow(2)});
    AnswerFileDialogs({path});
    Command(ID_FILE_OPEN_PLUGIN);
    Click(IDC_ADD);
    // Cancel keeps Itemora and its rows.
    m_boxes->Answer(IDCANCEL);
    Command(ID_TOOL_PADRIX);
    EXPECT_EQ(View()->CurrentEditor(), 1);
    EXPECT_EQ(Rows().size(), 3u);
    ASSERT_EQ(m_boxes->Texts(), std::vector<std::string>{"데이터가 변경 되었습니다. 저장 하시겠습니까?"});
    // Yes saves them, then the switch goes on.
    m_boxes->Answer(IDYES);
    Command(ID_TOOL_PADRIX);
    EXPECT_EQ(View()->CurrentEditor(), 0);
    PluFileHeader header{};
    std::vector<PluRecord> records;
    ASSERT_TRUE(LoadPluRecords(path, header, records).ok());
    EXPECT_EQ(records.size(), 3u);
}

}  // namespace
