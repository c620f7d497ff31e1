// Parameter download and upload end to end over RS-232C: Morvane's frame, view and serial
// panel, Tunavo.so, and a simulated scale on a pseudo-terminal that COM1 is mapped to.
#include "SerialPanel.h"
#include "TunavoTransferSupport.h"

namespace {

using namespace tunavo;

class TunavoSerialTransfer : public TransferFixture {
protected:
    void StartSerial()
    {
        ASSERT_NO_FATAL_FAILURE(StartSerialScale());
        ASSERT_EQ(m_frame->NetPanel(), nullptr);
        ASSERT_NE(Dlg(), nullptr);
    }
};

TEST_F(TunavoSerialTransfer, DownAndBackOverThePort)
{
    StartSerial();
    // The port is the one scale, checked and out of sight with its "IP Info" panel.
    ASSERT_EQ(ScaleList()->GetItemCount(), 1);
    EXPECT_TRUE(ScaleList()->IsItemChecked(0));
    EXPECT_FALSE(ScaleList()->IsShown());
    EXPECT_EQ(Dlg()->GetPosition().x, -225);
    EXPECT_EQ(Dlg()->GetSize().x, Dlg()->GetParent()->GetClientSize().x + 225);

    const ParameterSettings s = ShopSettings();
    Show(s);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "Download Complete");
    // One line, nothing resent.
    EXPECT_EQ(FrameSizes(0), (std::vector<std::size_t>{73, 73, 113, 193, 118}));
    EXPECT_EQ(Memory(0), Image(s));
    const int beepsAfterDownload = Beeps(1200, 200);
    EXPECT_GT(beepsAfterDownload, 0);  // the serial panel's end, while the dialog showed

    m_sim->ClearFrames(0);
    Show(ParameterSettings{});
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(ProgressText(), "Upload Complete");
    EXPECT_EQ(Shown(), s);
    const auto requests = m_sim->Frames(0);
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& r : requests)
        EXPECT_EQ(r.command, 'R');
    EXPECT_GT(Beeps(1200, 200), beepsAfterDownload);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

}  // namespace
