// Switching between Itemora and Glyphor many times in one run: each CodeExit must leave
// nothing of Glyphor behind (its windows, its key filter or its events would crash or leak
// under the sanitizers once the library is gone).
#include "GlyphorTestSupport.h"

#include <fstream>

#include <wx/toplevel.h>

#include "platform/keyevents.h"

namespace {

class GlyphorSwitching : public GlyphorFixture {};

TEST_F(GlyphorSwitching, AHundredRoundTripsLeaveNothingRunning)
{
    StartGlyphor();
    const std::size_t topLevels = wxTopLevelWindows.GetCount();
    for (int i = 0; i < 100; ++i) {
        // Some work in the editor before it goes, with a picture work file to forget.
        NewLabel("Switch");
        Model().SetToolMode(TOOL_NEW_FIXED_TEXT);
        ClickAt(DotX(20), DotY(20));
        Mouse(wxEVT_LEFT_DOWN, DotX(22), DotY(22));
        Mouse(wxEVT_MOTION, DotX(40), DotY(30));  // left in the middle of a drag
        std::ofstream(m_dir / "Image" / "Image.tmp") << "picture work file";
        m_boxes->Answer(IDNO);
        Command(ID_TOOL_PLU);
        ASSERT_EQ(View()->CurrentEditor(), 1) << i;
        EXPECT_FALSE(KeyEventService::IsRunning()) << i;
        EXPECT_FALSE(fs::exists(m_dir / "Image" / "Image.tmp")) << i;
        EXPECT_EQ(dlopen((m_dir / "Glyphor.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << i;
        // A key after the unload reaches no one.
        Key(WXK_DELETE, false, View()->FormWindow());
        PumpEvents(5);
        Command(ID_TOOL_LABEL);
        ASSERT_EQ(View()->CurrentEditor(), 3) << i;
        ASSERT_NE(Dlg(), nullptr);
        EXPECT_EQ(View()->FormWindow()->GetChildren().size(), 1u);
        EXPECT_TRUE(KeyEventService::IsRunning());
        EXPECT_EQ(wxTopLevelWindows.GetCount(), topLevels) << i << ": the panels went with the editor";
        PumpEvents(5);
    }
    PumpEvents(50);
}

}  // namespace
