// Key table download and upload end to end over RS-232C: Morvane's frame, view and serial
// panel, Padrix.so, and a simulated scale on a pseudo-terminal that COM1 is mapped to.
#include "PadrixTransferSupport.h"
#include "SerialPanel.h"

namespace {

using namespace padrix;

// The fixture's StartSerial makes the port the editor's one scale, checked and out of sight.
class PadrixSerialTransfer : public PadrixTransferFixture {};

TEST_F(PadrixSerialTransfer, TheTableDownAndBackOverThePort)
{
    StartSerial();
    const KeyTable keys = SampleKeys(4242);
    OpenKeys(keys);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "다운로드 완료");
    EXPECT_EQ(ScaleTable(0), TableBytes(keys));
    EXPECT_EQ(AroundTable(0), std::vector<std::uint8_t>(8, 0));
    const auto frames = m_sim->Frames(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, 'W');
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_EQ(frames[0].bytes.size(), 445u);
    // The serial panel reports the end with index 255; the editor beeps while its dialog shows.
    const int beepsAfterDownload = Beeps(1200, 200);
    EXPECT_GT(beepsAfterDownload, 0);

    // Into an empty editor, the scale's table rejected once on the way.
    Stop();
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(Editor()->Keys(), KeyTable{});
    m_sim->ClearFrames(0);
    m_sim->SetFault(0, {scalesim::Fault::Reject, 1, 1});
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(ProgressText(), "업로드 완료");
    EXPECT_EQ(Editor()->Keys(), keys);
    EXPECT_EQ(KeyLabels(), ExpectedLabels(keys));
    ASSERT_EQ(m_sim->Frames(0).size(), 2u);
    for (const auto& f : m_sim->Frames(0))
        EXPECT_EQ(f.command, 'R');
    EXPECT_GT(Beeps(1200, 200), beepsAfterDownload);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

}  // namespace
