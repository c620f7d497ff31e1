// Switching between Padrix and an editor that is not there, many times in one run: each
// CodeExit must leave nothing of Padrix behind (its windows would crash or leak under the
// sanitizers once the library is gone).
#include "PadrixTestSupport.h"

namespace {

using namespace padrix;

class PadrixSwitching : public PadrixFixture {};

TEST_F(PadrixSwitching, TwentyRoundTripsLeaveNothingRunning)
{
    StartPadrix();
    for (int i = 0; i < 20; ++i) {
        // Some work in the editor before it goes: the question about unsaved keys is
        // answered as the box's recorder does (OK: neither save nor stay).
        Click(IDC_DEFAULT);
        ASSERT_TRUE(Editor()->IsChanged());
        Command(ID_TOOL_PLU);  // not installed
        ASSERT_EQ(View()->CurrentEditor(), 0);
        EXPECT_TRUE(View()->FormWindow()->GetChildren().empty());
        // Really gone from the process, not just forgotten by the host.
        EXPECT_EQ(dlopen((m_dir / "Padrix.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
        PumpEvents(5);
        Command(ID_TOOL_PADRIX);
        ASSERT_EQ(View()->CurrentEditor(), 2);
        ASSERT_NE(Dlg(), nullptr);
        EXPECT_EQ(View()->FormWindow()->GetChildren().size(), 1u);
        EXPECT_EQ(ScaleList()->GetItemCount(), 3);
        EXPECT_EQ(Editor()->Keys(), KeyTable{});
        PumpEvents(5);
    }
    PumpEvents(50);
    ASSERT_EQ(m_boxes->Shown().size(), 40u);
    EXPECT_EQ(m_boxes->Shown()[0].text, "단축키가 변경되었습니다. 저장하시겠습니까?");
    EXPECT_EQ(m_boxes->Shown()[1].text, "DLL Itemora.so not found");
}

}  // namespace
