// The label download end to end over RS-232C: Morvane's frame, view and serial panel,
// Glyphor.so, and a simulated scale on a pseudo-terminal that COM1 is mapped to.
#include "GlyphorTransferSupport.h"
#include "SerialPanel.h"

namespace {

class GlyphorSerialTransfer : public GlyphorTransferFixture {
protected:
    void StartSerial()
    {
        ASSERT_NO_FATAL_FAILURE(StartSerialScale());
        ASSERT_NE(Dlg(), nullptr);
        // The port is the one scale, checked and out of sight.
        ASSERT_EQ(Dlg()->NetMode(), 1);
        ASSERT_NE(Dlg()->ScaleListPanel(), nullptr);
        ASSERT_EQ(Dlg()->ScaleListPanel()->List()->GetItemCount(), 1);
        ASSERT_FALSE(Dlg()->ScaleListPanel()->IsShown());
    }
};

TEST_F(GlyphorSerialTransfer, TheLabelAndItsPictureOverThePort)
{
    StartSerial();
    const SentPicture picture{3, 120, 60, PatternRows(120, 60, 9)};
    WritePicture(picture.number, picture.width, picture.height, picture.rows);
    MakeSampleLabel(picture.number);
    const std::vector<Chunk> expected = ExpectedChunks(Record(), LabelNumber(), {picture});
    // 12 record frames, the header and 4 frames of 900 row bytes.
    ASSERT_EQ(expected.size(), 17u);

    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Dlg()->TransferDialog().FinishText(), "100%");
    ExpectScaleHolds(0, expected);
    EXPECT_EQ(ReceivedChunks(0), expected);
    EXPECT_EQ(FrameCount(0), expected.size());
    // Serial frames go without a tag: the bytes after the last frame held none.
    EXPECT_EQ(m_frame->SerialPanel()->CommandTag(0), 0);
    EXPECT_TRUE(m_boxes->Shown().empty());

    // Again, with the picture header rejected once on the way: sent again as a header.
    m_sim->ClearFrames(0);
    m_sim->WriteMemory(0, ScaleLabelMemory::PictureHeaderAddress(3), Bytes(6, 0));
    scalesim::FaultPlan plan(scalesim::Fault::Reject, 1, 1);
    plan.after = 12;
    m_sim->SetFault(0, plan);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Dlg()->TransferDialog().FinishText(), "100%");
    ExpectScaleHolds(0, expected);
    EXPECT_EQ(ReceivedChunks(0), expected);
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), expected.size() + 1);
    EXPECT_EQ(frames[13].bytes, frames[12].bytes);
    EXPECT_EQ(frames[13].length, 6);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

}  // namespace
