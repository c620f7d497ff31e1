// The label download end to end: Morvane's frame, view and network panel, Glyphor.so and
// simulated scales on loopback TCP. The transfer dialog runs without a modal loop here
// (GLYPHOR_MODELESS_PROGRESS) and closes itself once the transfer has finished.
#include "GlyphorTransferSupport.h"

#include <cstring>
#include <filesystem>

#include <wx/image.h>
#include <wx/imagpng.h>

#include "ScriptedScale.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "glyphor/dialogs/PictureDialogs.h"
#include "glyphor/model/LabelFile.h"

namespace fs = std::filesystem;

namespace {

using scalesim::Fault;
using scalesim::FaultPlan;

class GlyphorTransfer : public GlyphorTransferFixture {
protected:
    // Picture 2 of 200 x 100 dots in the library, and the label that shows it.
    void MakeLabelWithPicture()
    {
        m_picture = {2, 200, 100, PatternRows(200, 100, 5)};
        WritePicture(m_picture.number, m_picture.width, m_picture.height, m_picture.rows);
        MakeSampleLabel(m_picture.number);
    }
    std::vector<Chunk> Expected() const { return ExpectedChunks(Record(), LabelNumber(), {m_picture}); }
    // The state icon a row of the scale list shows.
    int ShownIcon(int row) const { return ::ShownIcon(Dlg()->ScaleListPanel()->List(), row, 2); }
    // A frame index's write in the expected order: 12 of the record, the header, 10 of rows.
    static constexpr std::size_t kFrames = 12 + 1 + 10;
    static constexpr std::size_t kHeaderFrame = 12;

    SentPicture m_picture;
};

TEST_F(GlyphorTransfer, ThreeScalesHoldTheRecordThePictureHeaderAndItsRows)
{
    StartWithScales(3);
    MakeLabelWithPicture();
    const LabelRecord::Bytes record = Record();
    const int number = LabelNumber();
    const std::uint32_t base = ScaleLabelMemory::LabelRecordAddress(number);
    // The record is the label's: the later fixed text holds slot 0, the box ends one past its
    // last dot, the graphic record names the picture.
    auto i16 = [&record](int at) { return static_cast<int>(record[at] | record[at + 1] << 8); };
    EXPECT_EQ(i16(2), 60);
    EXPECT_EQ(record[LabelRecord::kLineOffset + 6], 110);
    EXPECT_EQ(record[LabelRecord::kLineOffset + 8], 150);
    EXPECT_EQ(record[LabelRecord::kGraphicOffset + 4], 2);
    EXPECT_NE(record[LabelRecord::kBarcodeBarsOffset + 32 + 21], 0) << "barcode 1's bars";

    std::vector<int> percents;
    auto script = Script({[&] {
                              percents.push_back(Transfer().Percent());
                              return !Progress().IsOpen();
                          }});
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut());
    // The watchdog ran on the settings' tick, and stopped with the transfer.
    EXPECT_EQ(Progress().Tick(), 200);
    EXPECT_FALSE(Progress().IsWatchdogRunning());
    EXPECT_FALSE(Progress().TimedOut());
    EXPECT_EQ(Transfer().FinishText(), "100%");
    EXPECT_EQ(Transfer().Percent(), 100);
    EXPECT_EQ(Dlg()->Transfer().Done(), Dlg()->Transfer().Total());
    EXPECT_EQ(Dlg()->Transfer().Total(), 3u * (3040 + 6 + 2500));
    EXPECT_EQ(Dlg()->TransferState(), 9);
    for (int p : percents)
        EXPECT_LE(p, 100);

    const std::vector<Chunk> expected = Expected();
    ASSERT_EQ(expected.size(), kFrames);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        ExpectScaleHolds(s, expected);
        EXPECT_EQ(m_sim->ReadMemory(s, base, 3040), Bytes(record.begin(), record.end()));
        // Nothing beside the areas written.
        EXPECT_EQ(m_sim->ReadMemory(s, base - 4, 4), Bytes(4, 0));
        EXPECT_EQ(m_sim->ReadMemory(s, base + 3040, 4), Bytes(4, 0));
        EXPECT_EQ(m_sim->ReadMemory(s, ScaleLabelMemory::PictureHeaderAddress(1), 6), Bytes(6, 0));
        EXPECT_EQ(m_sim->ReadMemory(s, ScaleLabelMemory::PictureHeaderAddress(3), 6), Bytes(6, 0));
        EXPECT_EQ(m_sim->ReadMemory(s, ScaleLabelMemory::PictureRowsAddress(2) + 2500, 4), Bytes(4, 0));
        // Each write once, in order: 12 record frames (the first 269 bytes long), then the
        // header and the rows; a copy that a late answer made legitimate is not another write.
        const auto frames = Requests(s);
        ASSERT_EQ(frames.size(), kFrames);
        EXPECT_EQ(frames[0].bytes.size(), 269u);
        EXPECT_EQ(frames[0].bytes, m_sim->Frames(0)[0].bytes);
        EXPECT_EQ(frames[11].length, 224);
        EXPECT_EQ(ReceivedChunks(s), expected);
        // Network frames carry the tag 1; the host stopped every link at the end.
        const std::uint32_t tag = Net()->Scale(s).commandTag;  // a packed field: copied first
        EXPECT_EQ(tag, 1u);
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED);
        // The states kept while the transfer ran are shown once it is over.
        wxListItem icon;
        icon.SetId(s);
        icon.SetColumn(2);
        icon.SetMask(wxLIST_MASK_IMAGE);
        ASSERT_TRUE(Dlg()->ScaleListPanel()->List()->GetItem(icon));
        EXPECT_EQ(icon.GetImage(), SCALE_STOPPED) << s;
    }
    EXPECT_TRUE(m_boxes->Shown().empty());

    // The same label again, into scales that hold it already: the same writes.
    m_sim->ClearFrames(1);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Transfer().FinishText(), "100%");
    EXPECT_EQ(ReceivedChunks(1), expected);
}

// Each fault on one scale of three: every scale still holds exactly the label, and the faulty
// one received each write in order, resends of a frame being the same bytes to the same place.
TEST_F(GlyphorTransfer, RejectionsDroppedLinksAndDuplicatedRepliesStillEndWithExactMemories)
{
    auto after = [](FaultPlan plan, int frames) {
        plan.after = frames;
        return plan;
    };
    const struct {
        const char* name;
        int scale;
        FaultPlan plan;
        std::size_t frames;  // the faulty scale receives, resends included; 0: not fixed
    } cases[] = {
        {"first frame rejected twice", 1, {Fault::Reject, 1, 2}, kFrames + 2},
        {"a record frame rejected", 0, after({Fault::Reject, 2, 1}, 5), kFrames + 1},
        {"the picture header rejected", 2, after({Fault::Reject, 1, 1}, kHeaderFrame), kFrames + 1},
        {"a row frame rejected", 1, after({Fault::Reject, 1, 1}, kHeaderFrame + 3), kFrames + 1},
        {"link dropped on the first frame", 0, {Fault::Drop, 1, 1}, kFrames + 1},
        {"link dropped on a row frame", 2, after({Fault::Drop, 1, 1}, kHeaderFrame + 2), kFrames + 1},
        {"every reply twice", 1, {Fault::Duplicate}, kFrames},
        {"a damaged reply", 2, after({Fault::Damage, 1, 1}, 3), kFrames + 1},
        // Stray bytes may read as a rejection or damage a reply: resends, as many as they ask.
        {"noise before the replies", 0, {Fault::Noise}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(3);
        MakeLabelWithPicture();
        m_sim->SetFault(c.scale, c.plan);
        Command(ID_COMM_DOWNLOAD);
        EXPECT_EQ(Transfer().FinishText(), "100%");
        EXPECT_EQ(Transfer().Percent(), 100);
        const std::vector<Chunk> expected = Expected();
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            ExpectScaleHolds(s, expected);
            EXPECT_EQ(ReceivedChunks(s), expected);
        }
        if (c.frames != 0) {
            EXPECT_EQ(FrameCount(c.scale), c.frames);
        }
        if (c.plan.after == static_cast<int>(kHeaderFrame)) {
            // The rejected header went again as a header, not as rows.
            const auto frames = m_sim->Frames(c.scale);
            ASSERT_GT(frames.size(), kHeaderFrame + 1);
            EXPECT_EQ(frames[kHeaderFrame + 1].bytes, frames[kHeaderFrame].bytes);
            EXPECT_EQ(frames[kHeaderFrame + 1].address, ScaleLabelMemory::PictureHeaderAddress(2));
            EXPECT_EQ(frames[kHeaderFrame + 1].length, 6);
        }
        EXPECT_TRUE(m_boxes->Shown().empty());
        StopAll();
    }
}

// A rejection with code 6 ends the transfer for every scale at once: the dialog says so, the
// host stops every link, and no scale is sent anything more.
TEST_F(GlyphorTransfer, CodeSixStopsEveryScale)
{
    StartWithScales(3);
    MakeLabelWithPicture();
    FaultPlan plan(Fault::Reject, 6, 1);
    plan.after = 4;
    m_sim->SetFault(1, plan);
    // The others answer slowly, so that they are still at work when scale 1 refuses.
    for (int s : {0, 2})
        m_sim->SetFault(s, {Fault::Slow, 0, -1, std::chrono::milliseconds(150)});
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Transfer().FinishText(), "Error#6");
    EXPECT_FALSE(Dlg()->Transfer().Running());
    EXPECT_EQ(FrameCount(1), 5u);
    std::size_t counts[3];
    for (int s = 0; s < 3; ++s) {
        counts[s] = FrameCount(s);
        EXPECT_LT(counts[s], kFrames) << s;
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED) << s;
    }
    // Scale 1 stored the four frames it took and nothing after.
    EXPECT_EQ(m_sim->ReadMemory(1, ScaleLabelMemory::LabelRecordAddress(LabelNumber()) + 1024, 256), Bytes(256, 0));
    // Late replies send nothing.
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    for (int s = 0; s < 3; ++s) {
        ack(s, 'G', 'F', 'G');
        ack(s, 'N', 1, 'N');
    }
    // Longer than a slow reply takes: an open link would have answered by now.
    PumpEvents(400);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(FrameCount(s), counts[s]) << s;
    EXPECT_EQ(Transfer().FinishText(), "Error#6");
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Replies that the scales do not send themselves, one at a time: an acknowledgement sends that
// scale's next frame, a late, repeated or rejected reply of a scale that has finished counts
// nothing and ends nobody else's transfer, and the progress never passes 100%.
TEST_F(GlyphorTransfer, RepliesOfAFinishedScaleCountNothing)
{
    StartWithScales(2, kQuietTimes);
    m_sim->SetFault(0, {Fault::Silent});
    m_sim->SetFault(1, {Fault::Silent});
    NewLabel("Plain");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 60));
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    ASSERT_NE(ack, nullptr);

    std::vector<int> percents;
    std::vector<std::uint64_t> done;
    std::vector<TransferSteps::Step> steps;
    steps.push_back([&] { return FrameCount(0) == 1 && FrameCount(1) == 1; });
    steps.push_back([&] {
        // The first frame went to both at once.
        done.push_back(Dlg()->Transfer().Done());
        return true;
    });
    // Scale 0 through its twelve frames.
    for (std::size_t k = 1; k <= 12; ++k) {
        steps.push_back([&] {
            ack(0, 'G', 'F', 'G');
            return true;
        });
        if (k < 12)
            steps.push_back([&, k] { return FrameCount(0) == k + 1; });
    }
    steps.push_back([&] {
        done.push_back(Dlg()->Transfer().Done());
        percents.push_back(Transfer().Percent());
        // Scale 0 is done: these count nothing, send nothing, end nothing.
        ack(0, 'G', 'F', 'G');
        ack(0, 'G', 'F', 'G');
        ack(0, 'N', 1, 'N');
        ack(0, 'N', 6, 'N');
        done.push_back(Dlg()->Transfer().Done());
        percents.push_back(Transfer().Percent());
        EXPECT_TRUE(Dlg()->Transfer().Running());
        EXPECT_EQ(Dlg()->Transfer().ScalesRunning(), 1);
        EXPECT_TRUE(Transfer().FinishText().empty());
        // A reply of a scale that takes no part.
        ack(7, 'G', 'F', 'G');
        // Scale 1: a rejection sends the same frame again, and takes back what it had counted.
        ack(1, 'N', 1, 'N');
        return true;
    });
    steps.push_back([&] { return FrameCount(1) == 2; });
    for (std::size_t k = 1; k <= 12; ++k) {
        steps.push_back([&] {
            ack(1, 'G', 'F', 'G');
            percents.push_back(Transfer().Percent());
            return true;
        });
        if (k < 12)
            steps.push_back([&, k] { return FrameCount(1) == k + 2; });
    }
    auto script = Script(steps);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut()) << script.StepsDone();
    EXPECT_EQ(FrameCount(0), 12u);
    EXPECT_EQ(FrameCount(1), 13u);
    EXPECT_EQ(m_sim->Frames(1)[1].bytes, m_sim->Frames(1)[0].bytes);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0], 512u);
    EXPECT_EQ(done[1], 512u + 2784u);
    EXPECT_EQ(done[2], done[1]);
    for (int p : percents)
        EXPECT_LE(p, 100);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(Transfer().FinishText(), "100%");
    EXPECT_EQ(Dlg()->Transfer().Done(), 2u * 3040u);

    // Over: nothing more goes out, whatever comes.
    ack(0, 'N', 1, 'N');
    ack(1, 'G', 'F', 'G');
    PumpEvents(200);
    EXPECT_EQ(FrameCount(0), 12u);
    EXPECT_EQ(FrameCount(1), 13u);
}

// The button ends the transfer: its texts, the host told to cancel and then to stop every
// scale, and nothing sent afterwards.
TEST_F(GlyphorTransfer, TheButtonEndsTheTransfer)
{
    StartWithScales(2, kQuietTimes);
    m_sim->SetFault(0, {Fault::Silent});
    m_sim->SetFault(1, {Fault::Silent});
    NewLabel("Plain");
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    std::string status;
    auto script = Script({
                                          [&] { return FrameCount(0) == 1 && FrameCount(1) == 1; },
                                          [&] {
                                              ack(1, 'G', 'F', 'G');
                                              return true;
                                          },
                                          [&] { return FrameCount(1) == 2; },
                                          [&] {
                                              PressButton(Progress().Window()->FindWindow(
                                                  CTransferProgressDlg::IDC_END_BUTTON));
                                              status = ProgressControl(CTransferProgressDlg::IDC_STATUS_TEXT);
                                              return true;
                                          },
                                      });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(Transfer().StoppedByButton());
    EXPECT_EQ(status, GlyphorText(IDS_TRANSFER_STOPPING));
    EXPECT_EQ(ProgressControl(CTransferProgressDlg::IDC_WATCH_LINE), GlyphorText(IDS_TRANSFER_STOPPED));
    EXPECT_EQ(ProgressBar(), 1000);
    EXPECT_EQ(Dlg()->TransferState(), 9);
    EXPECT_TRUE(Transfer().FinishText().empty());
    for (int s = 0; s < 2; ++s) {
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED) << s;
    }
    ack(0, 'G', 'F', 'G');
    ack(1, 'N', 1, 'N');
    PumpEvents(200);
    EXPECT_EQ(FrameCount(0), 1u);
    EXPECT_EQ(FrameCount(1), 2u);
}

// Escape closes the dialog at once, without the button's texts and without telling the host
// to cancel; the transfer ends all the same.
TEST_F(GlyphorTransfer, EscapeEndsTheTransferWithoutTheButtonsTexts)
{
    StartWithScales(2, kQuietTimes);
    m_sim->SetFault(0, {Fault::Silent});
    m_sim->SetFault(1, {Fault::Silent});
    NewLabel("Plain");
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    auto script = Script({
                                          [&] { return FrameCount(0) == 1 && FrameCount(1) == 1; },
                                          [&] {
                                              auto* dlg = static_cast<wxDialog*>(Progress().Window());
                                              PressKey(dlg, WXK_ESCAPE, dlg);
                                              return true;
                                          },
                                      });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_FALSE(Progress().IsOpen());
    EXPECT_FALSE(Transfer().StoppedByButton());
    EXPECT_EQ(ProgressControl(CTransferProgressDlg::IDC_STATUS_TEXT), GlyphorText(IDS_TRANSFER_SENDING));
    EXPECT_NE(ProgressControl(CTransferProgressDlg::IDC_WATCH_LINE), GlyphorText(IDS_TRANSFER_STOPPED));
    EXPECT_EQ(Dlg()->TransferState(), 9);
    for (int s = 0; s < 2; ++s) {
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED) << s;
    }
    ack(0, 'G', 'F', 'G');
    PumpEvents(200);
    EXPECT_EQ(FrameCount(0), 1u);
}

// What cannot be written is refused with a message before anything is sent; without a
// checked scale nothing happens at all.
TEST_F(GlyphorTransfer, RefusedBeforeAnythingIsSent)
{
    StartWithScales(2);
    WritePicture(1);
    NewLabel("Refused");
    ASSERT_TRUE(MakeItem(IDC_TOOL_GRAPHIC, 10, 10, 20, 20));
    Model().GetItem(0)->SetPropertyByte("ImageNumber", static_cast<std::uint8_t>(6));
    Command(ID_COMM_DOWNLOAD);
    char text[256];
    std::snprintf(text, sizeof text, GlyphorText(IDS_PICTURE_NUMBER_REFUSED).c_str(), 6);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{text});
    EXPECT_EQ(Progress().Window(), nullptr) << "no dialog opened";

    Model().GetItem(0)->SetPropertyByte("ImageNumber", static_cast<std::uint8_t>(1));
    for (int s = 0; s < 2; ++s)
        Dlg()->ScaleListPanel()->List()->CheckItem(s, false);
    NewBoxes();
    Command(ID_COMM_DOWNLOAD);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(Progress().Window(), nullptr);
    PumpEvents(100);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(FrameCount(s), 0u) << s;
        EXPECT_EQ(m_sim->AcceptedConnections(s), 0) << s;
    }
    EXPECT_EQ(Dlg()->TransferState(), 0);
}

// The mode is the host's: with the scale list panel out of sight the label still goes to the
// checked scales, tagged. (The host picks the scales by address, and the simulated ones all
// listen on 127.0.0.1, so every row stays checked here.)
TEST_F(GlyphorTransfer, TheHostsModeDecidesNotThePanelsVisibility)
{
    StartWithScales(3);
    NewLabel("Hidden");
    ASSERT_TRUE(MakeItem(IDC_TOOL_BOX, 10, 10, 60, 60));
    Dlg()->ScaleListPanel()->Hide();
    EXPECT_EQ(Dlg()->NetMode(), 2);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Transfer().FinishText(), "100%");
    const std::vector<Chunk> expected = ExpectedChunks(Record(), LabelNumber(), {});
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(ReceivedChunks(s), expected) << s;
        ExpectScaleHolds(s, expected);
        const std::uint32_t tag = Net()->Scale(s).commandTag;
        EXPECT_EQ(tag, 1u) << s;
    }
}

}  // namespace

namespace {

// The label's picture as the canvas shows it: black where the rows say so.
int DotsUnlike(const wxImage& canvas, int x0, int y0, const SentPicture& p)
{
    const int row = (p.width + 7) / 8;
    int differ = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool black = (p.rows[static_cast<std::size_t>(y * row + x / 8)] >> (7 - x % 8)) & 1;
            const bool shown = canvas.GetRed(x0 + x + 18, y0 + y + 2) == 0;
            differ += black != shown;
        }
    return differ;
}

}  // namespace

// A label opened from its file carries its own picture; replaced in the picker, the new picture
// is the one drawn, saved and written into the scale.
TEST_F(GlyphorTransfer, APictureReplacedAfterOpeningIsDrawnSavedAndSent)
{
    StartWithScales(1);
    MakeLabelWithPicture();  // picture 2 at label dot (10, 160)
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string saved = Dlg()->CurrentFile();
    ASSERT_TRUE(fs::exists(saved));
    // Another label, then this one opened again: its picture comes from its file.
    NewLabel("Other");
    AnswerFileDialogs({saved});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Model().ItemCount(), 6);
    EXPECT_EQ(DotsUnlike(Canvas()->Composed().ConvertToImage(), 10, 160, m_picture), 0);

    // The picture item's dialog, its picker: a new picture 2 from a PNG file, left half
    // black, written over the library's ("Replace it?" Yes).
    SentPicture fresh{2, 40, 20, {}};
    wxImage png(fresh.width, fresh.height);
    for (int y = 0; y < fresh.height; ++y)
        for (int x = 0; x < fresh.width; ++x) {
            const unsigned char v = x < 20 ? 0 : 255;
            png.SetRGB(x, y, v, v, v);
        }
    const std::string pngPath = (m_dir / "new picture.png").string();
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(png.SaveFile(pngPath, wxBITMAP_TYPE_PNG));
    for (int y = 0; y < fresh.height; ++y)
        fresh.rows.insert(fresh.rows.end(), {0xFF, 0xFF, 0xF0, 0x00, 0x00});
    NewBoxes();
    m_boxes->Answer(IDYES);
    int picked = 0;
    DialogScript script([&](wxDialog* dlg) {
        auto* graphic = dynamic_cast<CGraphicItemDlg*>(dlg);
        if (graphic == nullptr)
            return static_cast<int>(wxID_CANCEL);
        CImagePickDlg& picker = graphic->Picker();
        picker.SetProgramDir(m_dir.string());
        picker.OnInitDialog();
        picked = picker.LoadPicture(pngPath);
        picker.NumberField()->ChangeValue("2");
        picker.OnOk();
        return PressOk(dlg);
    });
    Mouse(wxEVT_LEFT_DCLICK, DotX(15), DotY(165));
    ASSERT_EQ(script.Entered(), 1);
    ASSERT_EQ(picked, 1);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_NE(m_boxes->Shown()[0].text.find("Replace it?"), std::string::npos) << m_boxes->Shown()[0].text;

    // Drawn.
    EXPECT_EQ(DotsUnlike(Canvas()->Composed().ConvertToImage(), 10, 160, fresh), 0);
    // Saved.
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string file = ReadFileBytes(saved);
    const Bytes bytes(file.begin(), file.end());
    const LabelFile::ReadResult parsed = LabelFile::Parse(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(LabelFile::PictureBlock(parsed, bytes.data(), bytes.size(), 2), fresh.rows);
    // Sent.
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Transfer().FinishText(), "100%");
    EXPECT_EQ(ReceivedChunks(0), ExpectedChunks(Record(), LabelNumber(), {fresh}));
}

// The picture work file cannot be made as a label opens: the open is refused with a message,
// and the label on screen stays as it was, pictures and all.
TEST_F(GlyphorTransfer, AnOpenWhosePictureWorkFileCannotBeWrittenIsRefused)
{
    StartWithScales(1);
    MakeLabelWithPicture();
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string first = Dlg()->CurrentFile();
    // A second label with another picture 2.
    NewLabel("Second");
    WritePicture(2, 16, 4, PatternRows(16, 4, 9));
    ASSERT_TRUE(MakeGraphic(10, 160, 2));
    Command(ID_FILE_SAVE_PLUGIN);
    const std::string second = Dlg()->CurrentFile();
    ASSERT_NE(first, second);
    AnswerFileDialogs({first});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(Model().ItemCount(), 6);
    const auto items = Model().ItemCount();
    const wxImage before = Canvas()->Composed().ConvertToImage();

    // A folder where the copy would go.
    const fs::path work = m_dir / "Image" / "Image.tmp";
    fs::remove(work);
    fs::create_directories(work / "in the way");
    NewBoxes();
    AnswerFileDialogs({second});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Shown()[0].text.find(GlyphorText(IDS_READ_FAILED)), 0u);
    EXPECT_NE(m_boxes->Shown()[0].text.find("Image.tmp"), std::string::npos);
    EXPECT_EQ(Dlg()->CurrentFile(), first);
    EXPECT_EQ(Model().ItemCount(), items);
    const wxImage after = Canvas()->Composed().ConvertToImage();
    ASSERT_EQ(after.GetSize(), before.GetSize());
    EXPECT_EQ(std::memcmp(after.GetData(), before.GetData(), before.GetWidth() * before.GetHeight() * 3), 0);
    EXPECT_EQ(DotsUnlike(after, 10, 160, m_picture), 0);
}

// Three scales on one address, the middle one unchecked: it is sent nothing, the other two
// receive the whole label and its picture.
TEST_F(GlyphorTransfer, OnlyTheCheckedScalesAreWrittenWhateverTheirAddresses)
{
    StartWithScales(3);
    MakeLabelWithPicture();
    Dlg()->ScaleListPanel()->List()->CheckItem(1, false);
    int checked[MAX_CHECKED_SCALES] = {};
    ASSERT_EQ(Entry<int (*)(int*)>("GetCheckedScales")(checked), 2);
    EXPECT_EQ(checked[0], 0);
    EXPECT_EQ(checked[1], 2);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Transfer().FinishText(), "100%");
    EXPECT_EQ(Transfer().FinishPermille(), 1000);
    EXPECT_EQ(Transfer().FinishStatus(), GlyphorText(IDS_TRANSFER_DONE));
    for (int s : {0, 2}) {
        EXPECT_EQ(ReceivedChunks(s), Expected()) << s;
        ExpectScaleHolds(s, Expected());
    }
    EXPECT_TRUE(m_sim->Frames(1).empty());
    EXPECT_EQ(m_sim->ReadMemory(1, ScaleLabelMemory::LabelRecordAddress(LabelNumber()), 256), Bytes(256, 0));
}

// Code 6 from one scale stops every scale: the ending names each one left holding part of the
// label (the refusing one too), and none that had the whole label already.
TEST_F(GlyphorTransfer, CodeSixNamesEveryScaleLeftIncomplete)
{
    StartWithScales(4);
    MakeLabelWithPicture();
    // Scale 0 runs through; the others fall silent at different frames, and the host resends
    // their last frame on its timer until scale 2 refuses it with code 6.
    const std::size_t silentAfter[] = {0, 2, 5, 14};
    for (int s : {1, 2, 3}) {
        FaultPlan plan(Fault::Silent);
        plan.after = static_cast<int>(silentAfter[s]);
        m_sim->SetFault(s, plan);
    }
    auto script = Script({[&] {
                              // Scale 0 done, every other one waiting on its silent frame.
                              if (Dlg()->Transfer().ScalesRunning() != 3)
                                  return false;
                              for (int s : {1, 2, 3})
                                  if (FrameCount(s) <= silentAfter[s])
                                      return false;
                              m_sim->SetFault(2, FaultPlan(Fault::Reject, 6));
                              return true;
                          },
                          [&] { return !Dlg()->Transfer().Running(); }});
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(Transfer().FinishText(), "Error#6");
    EXPECT_EQ(Dlg()->Transfer().FailedScale(), 2);
    EXPECT_EQ(Dlg()->Transfer().IncompleteScales(), (std::vector<int>{1, 2, 3}));
    const std::string status = Transfer().FinishStatus();
    EXPECT_NE(status.find("Scale 3 (127.0.0.1) refused"), std::string::npos) << status;
    EXPECT_NE(status.find(": 2 (127.0.0.1), 3 (127.0.0.1), 4 (127.0.0.1)."), std::string::npos) << status;
    EXPECT_EQ(status.find("1 (127.0.0.1)"), std::string::npos) << "scale 1 holds the whole label: " << status;

    // What the ending says is what the scales hold: the whole label on scale 0 only.
    const std::vector<Chunk> expected = Expected();
    ExpectScaleHolds(0, expected);
    const std::uint32_t base = ScaleLabelMemory::LabelRecordAddress(LabelNumber());
    const LabelRecord::Bytes record = Record();
    for (int s : {1, 2, 3}) {
        SCOPED_TRACE(s);
        const Bytes held = m_sim->ReadMemory(s, base, 3040);
        const Bytes rows = m_sim->ReadMemory(s, ScaleLabelMemory::PictureRowsAddress(m_picture.number),
                                             m_picture.rows.size());
        EXPECT_TRUE(held != Bytes(record.begin(), record.end()) || rows != m_picture.rows);
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED);
    }
}

// A rejection with code 6 reads as a failure naming the scale, with the bar where it stopped,
// shown whole in the dialog's modal loop as the user has it.
TEST_F(GlyphorTransfer, CodeSixEndsWithAFailureNamingTheScale)
{
    StartWithScales(3);
    MakeLabelWithPicture();
    FaultPlan plan(Fault::Reject, 6, 1);
    plan.after = 4;
    m_sim->SetFault(2, plan);
    for (int s : {0, 1})
        m_sim->SetFault(s, {Fault::Slow, 0, -1, std::chrono::milliseconds(150)});
    std::string shown, cut = "<not seen>";
    int iconWhileShown = -1;
    auto script = Script({[&] { return Transfer().FinishText() == "Error#6"; },
                          [&] {
                              iconWhileShown = ShownIcon(2);
                              wxWindow* text = Progress().Window()->FindWindow(CTransferProgressDlg::IDC_STATUS_TEXT);
                              if (!WaitForWindowSize(text, 5000))
                                  return false;
                              shown = text->GetLabel().utf8_string();
                              cut = CutLabelText(text);
                              SaveScreenshot(Progress().Window(), "glyphor_code6_ending");
                              PressButton(Progress().Window()->FindWindow(CTransferProgressDlg::IDC_END_BUTTON));
                              return true;
                          }});
    unsetenv("GLYPHOR_MODELESS_PROGRESS");
    Command(ID_COMM_DOWNLOAD);
    setenv("GLYPHOR_MODELESS_PROGRESS", "1", 1);
    EXPECT_FALSE(script.TimedOut()) << script.StepsDone();
    EXPECT_EQ(Transfer().FinishText(), "Error#6");
    const std::string status = Transfer().FinishStatus();
    const int bar = Transfer().FinishPermille();
    EXPECT_NE(status.find("Scale 3 (127.0.0.1)"), std::string::npos) << status;
    EXPECT_NE(status.find("Error#6"), std::string::npos) << status;
    EXPECT_EQ(status.find(GlyphorText(IDS_TRANSFER_DONE)), std::string::npos) << status;
    EXPECT_GT(bar, 0);
    EXPECT_LT(bar, 1000);
    // The whole of it shows, the scales left with part of the label too.
    EXPECT_EQ(shown, status);
    EXPECT_EQ(cut, "");
    EXPECT_EQ(iconWhileShown, SCALE_CONNECT_ERROR) << "the failure shows only once the dialog has closed";
    // The list shows which scale refused once it shows the others stopped by the host.
    EXPECT_TRUE(PumpUntil([this] { return ShownIcon(0) == SCALE_STOPPED && ShownIcon(1) == SCALE_STOPPED; }, 10000));
    EXPECT_EQ(Dlg()->FailedScaleRows(), std::vector<int>{2});
    EXPECT_EQ(ShownIcon(2), SCALE_CONNECT_ERROR);
}

// A scale that refuses every write with a code other than 6: it gets the same frame again each
// time, the others take the whole label, and the watchdog ends the download naming that scale,
// its refusal and that it holds nothing of the label.
TEST_F(GlyphorTransfer, ScaleRefusingEveryWriteEndsByTheWatchdog)
{
    const RefusingScale cases[] = {
        {"one scale", 1, 0, scalesim::REJECT_BAD_FRAME},
        {"the second of three", 3, 1, scalesim::REJECT_OUT_OF_RANGE},
    };
    for (const RefusingScale& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(c.scales, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", c.refusing);
        MakeLabelWithPicture();
        const std::vector<Chunk> expected = Expected();
        // It answered every time, and took nothing.
        const std::string named = "Scale " + std::to_string(c.refusing + 1) + " (127.0.0.1) refused the label (code " +
                                  std::to_string(c.code) + ") and holds none of it.";
        const auto whole = [&](int s) {
            for (const Chunk& chunk : expected)
                if (m_sim->ReadMemory(s, chunk.address, chunk.data.size()) != chunk.data)
                    return false;
            return true;
        };
        ExpectRefusalEndsByTheWatchdog(c, ScaleList(), kCommErrorText + "\n\n" + named,
                                       [this] { Command(ID_COMM_DOWNLOAD); }, whole);
        EXPECT_TRUE(Progress().TimedOut());
        EXPECT_TRUE(Transfer().FinishText().empty());
        EXPECT_EQ(Dlg()->FailedScaleRows(), std::vector<int>{c.refusing});
        StopAll();
    }
}

// When the watchdog ends a download, each scale it had not finished with is named by what it
// did, in the edition's language: one that refused after taking part of the label, one that
// could not be reached, one that stopped answering.
TEST_F(GlyphorTransfer, WatchdogNamesEachScaleByWhatItDid)
{
    const struct Case {
        UiLanguage language;
        std::string named;  // after the communication error's text
    } cases[] = {
        {UiLanguage::English,
         "Scale 2 (127.0.0.1) refused the label (code 2) and holds only part of it.\n"
         "These scales could not be reached: 4 (127.0.0.1).\n"
         "These scales did not answer and hold only part of the label: 3 (127.0.0.1)."},
        {UiLanguage::Korean,
         "저울 2 (127.0.0.1)이(가) 라벨을 거부했습니다 (코드 2). 라벨의 일부만 가지고 있습니다.\n"
         "연결할 수 없는 저울: 4 (127.0.0.1).\n"
         "응답하지 않아 라벨의 일부만 가진 저울: 3 (127.0.0.1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const UiLanguage language = c.language;
        m_sim = std::make_unique<scalesim::ScaleSimulator>();
        std::string list = AddNetScales(*m_sim, 3);
        ASSERT_TRUE(m_sim->Start());
        // Connects there are refused, and nobody else is given the port meanwhile.
        const RefusingPort closed;
        ASSERT_NE(closed.Port(), 0);
        list += "IP003=127.0.0.1:" + std::to_string(closed.Port()) + ",Scale.Gone\n";
        WriteSettings(NetSettings(3, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
        WriteScaleList(list);
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Dlg(), nullptr);
        MakeLabelWithPicture();
        FaultPlan refuses(Fault::Reject, scalesim::REJECT_OUT_OF_RANGE);
        refuses.after = 4;
        m_sim->SetFault(1, refuses);
        FaultPlan silent(Fault::Silent);
        silent.after = 4;
        m_sim->SetFault(2, silent);
        SetUiLanguage(language);
        m_boxes->Clear();
        Command(ID_COMM_DOWNLOAD);
        SetUiLanguage(UiLanguage::English);
        EXPECT_TRUE(Progress().TimedOut());
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kCommErrorText + "\n\n" + c.named});
        ExpectScaleHolds(0, Expected());
        EXPECT_EQ(Dlg()->FailedScaleRows(), (std::vector<int>{1, 2, 3}));
        StopAll();
    }
}

// A scale that stops answering ends the download by the progress dialog's watchdog on the
// settings' tick, in the dialog's modal loop: the communication box names that scale, the others
// hold the whole label, and the list shows the silent scale's failure after the host has stopped
// every scale, until the next download starts.
TEST_F(GlyphorTransfer, SilentScaleEndsByTheWatchdogAndKeepsItsMarkUntilTheNextDownload)
{
    StartWithScales(3, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n");
    MakeLabelWithPicture();
    FaultPlan plan(Fault::Silent);
    plan.after = 8;
    m_sim->SetFault(1, plan);
    bool modal = false;
    // Should the watchdog never end it, the script's limit does.
    auto script = Script({[&] {
                              modal = Progress().Window() != nullptr && Progress().Window()->IsModal();
                              return true;
                          },
                          [&] { return !Progress().IsOpen(); }},
                         std::chrono::seconds(60));
    unsetenv("GLYPHOR_MODELESS_PROGRESS");
    Command(ID_COMM_DOWNLOAD);
    setenv("GLYPHOR_MODELESS_PROGRESS", "1", 1);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(Progress().TimedOut());
    EXPECT_EQ(Dlg()->TransferState(), 9);
    EXPECT_TRUE(Transfer().FinishText().empty());
    const std::string format = GlyphorText(IDS_TRANSFER_NO_ANSWER);
    const std::string named = format.substr(0, format.find("%s")) + "2 (127.0.0.1)" + format.substr(format.find("%s") + 2);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Shown()[0].text,
              "Communication Error Occured.\n\rCheck Scale and Communication Line\n\n" + named);
    EXPECT_TRUE(m_boxes->Shown()[0].type & MB_ICONERROR);
    // The others took the whole label; the silent one no more than it stored before.
    for (int s : {0, 2})
        ExpectScaleHolds(s, Expected());
    EXPECT_EQ(ReceivedChunks(1).size(), 9u);
    const LabelRecord::Bytes record = Record();
    EXPECT_NE(m_sim->ReadMemory(1, ScaleLabelMemory::LabelRecordAddress(LabelNumber()), 3040),
              Bytes(record.begin(), record.end()));
    for (int s = 0; s < 3; ++s) {
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED) << s;
    }
    // The host has stopped every scale and says so; the silent one keeps its mark.
    EXPECT_TRUE(PumpUntil([this] { return ShownIcon(0) == SCALE_STOPPED && ShownIcon(2) == SCALE_STOPPED; }, 10000));
    EXPECT_EQ(Dlg()->FailedScaleRows(), std::vector<int>{1});
    EXPECT_EQ(ShownIcon(1), SCALE_CONNECT_ERROR);

    // The next download forgets it as it starts, and ends whole.
    m_sim->SetFault(1, FaultPlan());
    m_boxes->Clear();
    std::vector<int> marksAtStart{-1};
    int iconAtStart = -1;
    auto again = Script({[&] {
        marksAtStart = Dlg()->FailedScaleRows();
        iconAtStart = ShownIcon(1);
        return true;
    }});
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(again.TimedOut());
    EXPECT_TRUE(marksAtStart.empty());
    EXPECT_NE(iconAtStart, SCALE_CONNECT_ERROR);
    EXPECT_EQ(Transfer().FinishText(), "100%");
    EXPECT_FALSE(Progress().TimedOut());
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_TRUE(Dlg()->FailedScaleRows().empty());
    EXPECT_EQ(ShownIcon(1), SCALE_STOPPED);
    ExpectScaleHolds(1, Expected());
}
