// Key table download and upload end to end: Morvane's frame, view and network panel,
// Padrix.so and simulated scales on loopback TCP. The progress dialog runs without a modal
// loop here (PADRIX_MODELESS_PROGRESS) and closes itself once the transfer has finished.
#include <wx/app.h>

#include "PadrixTransferSupport.h"

namespace {

using namespace padrix;
using scalesim::Fault;
using scalesim::FaultPlan;

class PadrixTransfer : public PadrixTransferFixture {};

std::vector<std::uint8_t> WriteFrame(const KeyTable& keys)
{
    std::vector<std::uint8_t> frame(kKeyTableWriteSize + 4, 0);
    frame.resize(static_cast<std::size_t>(BuildKeyTableWrite(keys, frame.data(), frame.size())));
    return frame;
}

TEST_F(PadrixTransfer, ThreeScalesDownloadThenUploadIntoAnEmptyEditor)
{
    StartWithScales(3);
    const KeyTable keys = SampleKeys(1000);
    OpenKeys(keys);
    Command(ID_COMM_DOWNLOAD);

    EXPECT_EQ(ProgressText(), "다운로드 완료");
    EXPECT_EQ(ProgressBar(), 1000);
    EXPECT_FALSE(Editor()->IsDownloading());
    EXPECT_EQ(Editor()->TargetCount(), 3);
    EXPECT_EQ(Editor()->PendingCount(), 0);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(ScaleTable(s), TableBytes(keys));
        EXPECT_EQ(AroundTable(s), std::vector<std::uint8_t>(8, 0));
        // The table went out once, whole, tagged 10.
        const auto frames = m_sim->Frames(s);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].bytes, WriteFrame(keys));
        const std::uint32_t tag = Net()->Scale(s).commandTag;  // a packed field: copied first
        EXPECT_EQ(tag, 10u);
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED);
        // The states kept while the transfer ran are shown once it is over.
        wxListItem icon;
        icon.SetId(s);
        icon.SetColumn(2);
        icon.SetMask(wxLIST_MASK_IMAGE);
        ASSERT_TRUE(ScaleList()->GetItem(icon));
        EXPECT_EQ(icon.GetImage(), SCALE_STOPPED);
    }
    EXPECT_TRUE(m_boxes->Shown().empty());

    Restart();
    CheckOnly(1);
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(ProgressText(), "업로드 완료");
    EXPECT_EQ(Editor()->Keys(), keys);
    EXPECT_EQ(KeyLabels(), ExpectedLabels(keys));
    EXPECT_FALSE(Editor()->IsChanged());
    EXPECT_EQ(Editor()->TransferMode(), TRANSFER_UPLOADED);
    // One read request, to the checked scale only.
    const auto frames = m_sim->Frames(1);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].command, 'R');
    EXPECT_EQ(frames[1].kind, 'F');
    EXPECT_EQ(frames[1].address, kKeyTableAddress);
    EXPECT_EQ(frames[1].length, kKeyTableBytes);
    EXPECT_EQ(FrameCount(0), 1u);
    EXPECT_EQ(FrameCount(2), 1u);

    // A table the scale holds from elsewhere replaces the keys shown.
    const KeyTable other = SampleKeys(-4000);
    m_sim->WriteMemory(2, kKeyTableAddress, TableBytes(other));
    CheckOnly(2);
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(Editor()->Keys(), other);
    EXPECT_EQ(KeyLabels(), ExpectedLabels(other));
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Return from the keyboard ends the finished progress dialog of either transfer, as its button
// does, whether the dialog had the focus while the transfer ran or only once it had ended.
TEST_F(PadrixTransfer, ReturnEndsTheFinishedTransferFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as padrix_transfer_tests_keys";
    // A watchdog that outlasts the silence before the test lets the scale answer.
    StartWithScales(1, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=100\n");
    const KeyTable keys = SampleKeys(1000);
    OpenKeys(keys);
    struct Case {
        const char* what;
        int command;
        bool focusWhileRunning;
    };
    const Case cases[] = {
        {"download, focused while running", ID_COMM_DOWNLOAD, true},
        {"upload, focused while running", ID_COMM_UPLOAD, true},
        {"download, focused at the end", ID_COMM_DOWNLOAD, false},
        {"upload, focused at the end", ID_COMM_UPLOAD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckOnly(0);
        const ReturnAtTheEnd r = PressReturnAtTheEnd(0, "완료", c.focusWhileRunning, [&] { Command(c.command); });
        EXPECT_TRUE(r.focused);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.typed);
        EXPECT_TRUE(r.closed) << "Return ends the finished dialog";
        EXPECT_EQ(ScaleTable(0), TableBytes(keys));
        EXPECT_EQ(Editor()->Keys(), keys);
    }
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(PadrixTransfer, OnlyTheCheckedScalesAreWritten)
{
    StartWithScales(3);
    const KeyTable keys = SampleKeys(31);
    OpenKeys(keys);
    ScaleList()->CheckItem(1, false);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "다운로드 완료");
    EXPECT_EQ(Editor()->TargetCount(), 2);
    EXPECT_EQ(ScaleTable(0), TableBytes(keys));
    EXPECT_EQ(ScaleTable(2), TableBytes(keys));
    EXPECT_EQ(ScaleTable(1), std::vector<std::uint8_t>(kKeyTableBytes, 0));
    EXPECT_EQ(FrameCount(1), 0u);
    EXPECT_EQ(m_sim->AcceptedConnections(1), 0);
}

// Each fault on one scale, first for a download to all three, then for an upload from it.
TEST_F(PadrixTransfer, RejectionsDroppedLinksDamagedAndDuplicatedReplies)
{
    const struct {
        const char* name;
        int scale;
        FaultPlan plan;
        std::size_t writes;  // frames the faulty scale receives in the download
        std::size_t reads;   // and in the upload
    } cases[] = {
        {"rejected twice", 1, {Fault::Reject, 1, 2}, 3, 3},
        {"link dropped on the first frame", 0, {Fault::Drop, 1, 1}, 2, 2},
        {"damaged reply", 2, {Fault::Damage, 1, 1}, 2, 2},
        {"every reply twice", 1, {Fault::Duplicate}, 1, 1},
        {"noise before the replies", 2, {Fault::Noise}, 1, 1},
    };
    int base = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(3);
        const KeyTable keys = SampleKeys(base += 7777);
        OpenKeys(keys);
        m_sim->SetFault(c.scale, c.plan);
        Command(ID_COMM_DOWNLOAD);
        EXPECT_EQ(ProgressText(), "다운로드 완료");
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(ScaleTable(s), TableBytes(keys)) << s;
            EXPECT_EQ(AroundTable(s), std::vector<std::uint8_t>(8, 0)) << s;
            for (const auto& f : m_sim->Frames(s))
                EXPECT_EQ(f.bytes, WriteFrame(keys)) << s;
        }
        EXPECT_EQ(FrameCount(c.scale), c.writes);

        Restart();
        CheckOnly(c.scale);
        m_sim->ClearFrames(c.scale);
        m_sim->SetFault(c.scale, c.plan);
        Command(ID_COMM_UPLOAD);
        EXPECT_EQ(ProgressText(), "업로드 완료");
        EXPECT_EQ(Editor()->Keys(), keys);
        EXPECT_EQ(KeyLabels(), ExpectedLabels(keys));
        EXPECT_EQ(FrameCount(c.scale), c.reads);
        for (const auto& f : m_sim->Frames(c.scale))
            EXPECT_EQ(f.command, 'R');
        // An upload writes nothing into the scale.
        EXPECT_EQ(ScaleTable(c.scale), TableBytes(keys));
        EXPECT_TRUE(m_boxes->Shown().empty());
        StopAll();
    }
}

// Acknowledgements move the bar by thirds; one from a scale that is no longer pending counts
// nothing, a rejection sends the table to that scale again, a data reply writes nothing, and
// once the download is over no reply sends anything.
TEST_F(PadrixTransfer, AcknowledgementsCountOncePerPendingScale)
{
    StartWithScales(3, kQuietTimes);
    for (int s = 0; s < 3; ++s)
        m_sim->SetFault(s, {Fault::Silent});
    const KeyTable keys = SampleKeys(50);
    OpenKeys(keys);
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    const auto write = Entry<PFN_CodeWrite>("CodeWrite");
    ASSERT_NE(ack, nullptr);
    ASSERT_NE(write, nullptr);
    const auto other = TableBytes(SampleKeys(9000));

    std::vector<int> bars;
    std::vector<int> pending;
    std::vector<int> states;
    auto script = Script({
        [&] { return FrameCount(0) == 1 && FrameCount(1) == 1 && FrameCount(2) == 1; },
        [&] {
            ack(0, 'G', 'F', 'G');
            bars.push_back(ProgressBar());
            pending.push_back(Editor()->PendingCount());
            return true;
        },
        // The scale that acknowledged has its link closed.
        [&] { return Net()->Scale(0).state == SCALE_STOPPED; },
        [&] {
            const int sent = Editor()->SentFrames();
            ack(0, 'G', 'F', 'G');  // repeated
            ack(0, 'N', 1, 'N');    // late rejection from a scale that is done
            write(1, 'W', 0, 0, other.data(), kKeyTableBytes);
            EXPECT_EQ(Editor()->SentFrames(), sent);
            bars.push_back(ProgressBar());
            pending.push_back(Editor()->PendingCount());
            ack(2, 'N', 1, 'N');
            EXPECT_EQ(Editor()->SentFrames(), sent + 1);
            return true;
        },
        [&] { return FrameCount(2) == 2; },
        [&] {
            ack(1, 'G', 'F', 'G');
            bars.push_back(ProgressBar());
            states.push_back(Net()->Scale(2).state);
            ack(2, 'G', 'F', 'G');
            bars.push_back(ProgressBar());
            pending.push_back(Editor()->PendingCount());
            return true;
        },
    });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut()) << script.StepsDone();
    EXPECT_EQ(bars, (std::vector<int>{333, 333, 666, 1000}));
    EXPECT_EQ(pending, (std::vector<int>{2, 2, 0}));
    EXPECT_NE(states.at(0), SCALE_STOPPED);  // still waited for after the second scale
    EXPECT_EQ(ProgressText(), "다운로드 완료");
    EXPECT_EQ(Editor()->Keys(), keys);
    EXPECT_EQ(FrameCount(0), 1u);
    EXPECT_EQ(FrameCount(1), 1u);
    EXPECT_EQ(m_sim->Frames(2).at(1).bytes, WriteFrame(keys));

    // Over: replies that come now send nothing and write nothing.
    const int sent = Editor()->SentFrames();
    ack(0, 'N', 1, 'N');
    ack(1, 'G', 'F', 'G');
    write(0, 'W', 0, 0, other.data(), kKeyTableBytes);
    PumpEvents(200);
    EXPECT_EQ(FrameCount(0), 1u);
    EXPECT_EQ(FrameCount(1), 1u);
    EXPECT_EQ(FrameCount(2), 2u);
    EXPECT_EQ(Editor()->SentFrames(), sent);
    EXPECT_EQ(Editor()->Keys(), keys);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Closing the dialog before every scale has answered ends the download: the links close, and
// a scale that answers afterwards is sent nothing, whatever it says.
TEST_F(PadrixTransfer, ClosingTheDialogEndsTheDownload)
{
    StartWithScales(2, kQuietTimes);
    m_sim->SetFault(0, {Fault::Silent});
    m_sim->SetFault(1, {Fault::Silent});
    OpenKeys(SampleKeys(77));
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    auto script = Script({
        [&] { return FrameCount(0) == 1 && FrameCount(1) == 1; },
        [&] {
            ack(1, 'G', 'F', 'G');
            PressButton(ProgressWindow()->FindWindow(CTransferProgressDlg::IDC_END_BUTTON));
            return true;
        },
    });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_FALSE(Editor()->IsDownloading());
    EXPECT_EQ(Editor()->PendingCount(), 1);
    const int state = Net()->Scale(0).state;
    EXPECT_EQ(state, SCALE_STOPPED);
    const int sent = Editor()->SentFrames();
    ack(0, 'N', 1, 'N');
    ack(0, 'G', 'L', 'G');
    ack(0, 'G', 'F', 'G');
    PumpEvents(200);
    EXPECT_EQ(FrameCount(0), 1u);
    EXPECT_EQ(FrameCount(1), 1u);
    EXPECT_EQ(Editor()->SentFrames(), sent);
    EXPECT_EQ(Editor()->PendingCount(), 1);
    // The user stopped it: no scale failed.
    EXPECT_TRUE(PumpUntil([this] {
        return ShownIcon(ScaleList(), 0, 2) == SCALE_STOPPED && ShownIcon(ScaleList(), 1, 2) == SCALE_STOPPED;
    }, 10000));
}

// A scale that never answers: the others take the table, the watchdog ends the download with
// the communication box on the settings' tick, and the list shows which scale did not answer
// after the host has stopped them all.
TEST_F(PadrixTransfer, SilentScaleEndsByTheWatchdogAndKeepsItsMark)
{
    StartWithScales(3, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n");
    m_sim->SetFault(1, {Fault::Silent});
    OpenKeys(SampleKeys(31));
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"Communication Error Occured.\n\rCheck Scale and Communication "
                                                         "Line\n\nThese scales did not answer: 2 (127.0.0.1)."});
    EXPECT_FALSE(Editor()->IsDownloading());
    for (int s = 0; s < 3; ++s) {
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED) << s;
    }
    EXPECT_TRUE(PumpUntil([this] {
        return ShownIcon(ScaleList(), 0, 2) == SCALE_STOPPED && ShownIcon(ScaleList(), 2, 2) == SCALE_STOPPED;
    }, 10000));
    EXPECT_EQ(ShownIcon(ScaleList(), 1, 2), SCALE_CONNECT_ERROR);
}

// A scale that refuses every table: it gets the same table again each time, the others take
// it, and the watchdog ends the download.
TEST_F(PadrixTransfer, ScaleRefusingEveryTableEndsByTheWatchdog)
{
    const RefusingScale cases[] = {
        {"one scale", 1, 0, scalesim::REJECT_BAD_FRAME},
        {"the last of three", 3, 2, scalesim::REJECT_OUT_OF_RANGE},
        {"the second of two, silent", 2, 1, 0},
    };
    const KeyTable keys = SampleKeys(77);
    for (const RefusingScale& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(c.scales, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", c.refusing);
        OpenKeys(keys);
        // The box names the scale waited on and why.
        const std::string named = NamedEnding(c, "the key table");
        ExpectRefusalEndsByTheWatchdog(c, ScaleList(), kCommErrorText + "\n\n" + named,
                                       [this] { Command(ID_COMM_DOWNLOAD); },
                                       [&](int s) { return ScaleTable(s) == TableBytes(keys); });
        EXPECT_FALSE(Editor()->IsDownloading());
        EXPECT_EQ(Editor()->PendingCount(), 1);
        StopAll();
    }
}

// A scale that answers the table's read with a short record is asked again by the backoff,
// about once a retry period in the end, and named as one that answered with damaged data.
TEST_F(PadrixTransfer, UploadFromAScaleWithShortRecordsIsPaced)
{
    ASSERT_NO_FATAL_FAILURE(StartWithScales(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", 0));
    CheckOnly(0);
    const auto before = TableBytes(Editor()->Keys());
    ExpectShortRecordsPacedUntilTheWatchdog(
        kCommErrorText + "\n\nThese scales answered with damaged data: 1 (127.0.0.1).",
        [this] { Command(ID_COMM_UPLOAD); });
    EXPECT_EQ(TableBytes(Editor()->Keys()), before);
}

// During an upload only the reply to the outstanding request counts: a rejection or a reply
// of the wrong length asks again, an acknowledgement or another scale's data is ignored, and
// nothing is ever written into a scale.
TEST_F(PadrixTransfer, UploadTakesOnlyAWholeTableFromItsScale)
{
    StartWithScales(2, kQuietTimes);
    m_sim->SetFault(0, {Fault::Silent});
    m_sim->SetFault(1, {Fault::Silent});
    CheckOnly(0);
    const auto ack = Entry<PFN_CodeSetResult>("CodeSetResult");
    const auto write = Entry<PFN_CodeWrite>("CodeWrite");
    const KeyTable keys = SampleKeys(321);
    const auto good = TableBytes(keys);
    const auto other = TableBytes(SampleKeys(9000));

    std::vector<KeyTable> seen;
    auto script = Script({
        [&] { return FrameCount(0) == 1; },
        [&] {
            const int sent = Editor()->SentFrames();
            ack(0, 'G', 'F', 'G');                               // acknowledges no read
            write(1, 'W', 0, 0, other.data(), kKeyTableBytes);   // not the scale asked
            write(0, 'L', 0, 0, other.data(), kKeyTableBytes);   // not a data reply
            EXPECT_EQ(Editor()->SentFrames(), sent);
            seen.push_back(Editor()->Keys());
            write(0, 'W', 0, 0, other.data(), kKeyTableBytes - 1);  // short: asked again
            return true;
        },
        [&] { return FrameCount(0) == 2; },
        [&] {
            write(0, 'W', 0, 0, other.data(), 512);  // long: asked again
            return true;
        },
        [&] { return FrameCount(0) == 3; },
        [&] {
            ack(0, 'N', 2, 'N');  // rejected: asked again
            return true;
        },
        [&] { return FrameCount(0) == 4; },
        [&] {
            seen.push_back(Editor()->Keys());
            write(0, 'W', 0, 0, good.data(), kKeyTableBytes);
            write(0, 'W', 0, 0, other.data(), kKeyTableBytes);  // a second one is not taken
            return true;
        },
    });
    Command(ID_COMM_UPLOAD);
    EXPECT_FALSE(script.TimedOut()) << script.StepsDone();
    EXPECT_EQ(seen, (std::vector<KeyTable>{KeyTable{}, KeyTable{}}));
    EXPECT_EQ(Editor()->Keys(), keys);
    EXPECT_EQ(ProgressText(), "업로드 완료");
    for (const auto& f : m_sim->Frames(0))
        EXPECT_EQ(f.command, 'R');
    EXPECT_EQ(FrameCount(1), 0u);

    // Over: a rejection asks nothing, a data reply writes nothing.
    const int sent = Editor()->SentFrames();
    ack(0, 'N', 1, 'N');
    write(0, 'W', 0, 0, other.data(), kKeyTableBytes);
    PumpEvents(200);
    EXPECT_EQ(Editor()->SentFrames(), sent);
    EXPECT_EQ(FrameCount(0), 4u);
    EXPECT_EQ(Editor()->Keys(), keys);
}

// Without [TIME] TIME_RETRY the dialog's watchdog keeps the host's default tick rather than
// none: a scale that takes its time is waited for.
TEST_F(PadrixTransfer, AMissingRetryTickDoesNotGiveUpAtOnce)
{
    StartWithScales(1, "");
    m_sim->SetFault(0, {Fault::Slow, 1, -1, std::chrono::milliseconds(300)});
    const KeyTable keys = SampleKeys(5);
    OpenKeys(keys);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "다운로드 완료");
    EXPECT_EQ(ScaleTable(0), TableBytes(keys));
    EXPECT_TRUE(m_boxes->Shown().empty());
}

}  // namespace
