// PLU download and upload end to end over RS-232C: Morvane's frame, view and serial panel,
// Itemora.so, and a simulated scale on a pseudo-terminal that COM1 is mapped to.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ItemoraTransferSupport.h"
#include "SerialPanel.h"

namespace {

using namespace itemora;

class ItemoraSerialTransfer : public TransferFixture {
protected:
    void StartSerial()
    {
        // The port is the one scale, checked and out of sight.
        ASSERT_NO_FATAL_FAILURE(TransferFixture::StartSerial());
        ASSERT_EQ(m_sim->PtyPath(0), m_ptyPath);
        ASSERT_EQ(m_frame->NetPanel(), nullptr);
    }
    static PluRows TwentyRows()
    {
        PluRows rows;
        const char* names[] = {"사과", "배", "한우 등심", "고등어", "딸기"};
        for (int n = 1; n <= 20; ++n) {
            PluRow row = MakeRow(n * 7, Cp949(names[n % 5]) + " " + std::to_string(n), n % 4, std::to_string(n * 250));
            row[2] = "Item " + std::to_string(n);
            row[6] = std::to_string(770000 + n);
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ItemoraSerialTransfer, TwentyRowsDownAndBackOverThePort)
{
    StartSerial();
    const PluRows rows = TwentyRows();
    const auto records = ExpectedRecords(rows);
    OpenRows(rows);
    CheckAllRows();

    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(Editor()->TransferTotal(), 20);
    EXPECT_EQ(Editor()->TransferDone(), 20);
    EXPECT_TRUE(m_frame->SerialPanel()->IsOpen());
    // One line, nothing resent: every record went out once, in list order.
    const auto written = m_sim->Frames(0);
    ASSERT_EQ(written.size(), rows.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].command, 'W') << i;
        EXPECT_EQ(written[i].kind, 'L') << i;
        EXPECT_TRUE(written[i].checksumOk) << i;
        ASSERT_EQ(written[i].bytes.size(), 173u) << i;
        EXPECT_EQ(std::vector<std::uint8_t>(written[i].bytes.begin() + 10, written[i].bytes.begin() + 170), records[i])
            << i;
    }
    EXPECT_EQ(m_sim->PluCount(0), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto stored = m_sim->PluRecordByNumber(0, static_cast<std::uint32_t>(TextToInt(rows[i][0])));
        ASSERT_TRUE(stored.has_value()) << "PLU " << rows[i][0];
        EXPECT_EQ(*stored, records[i]) << "PLU " << rows[i][0];
    }
    // The serial panel reports the end with index 255, and the editor says so.
    EXPECT_EQ(ProgressText(), "전송완료");
    const int endBeepsAfterDownload = Beeps(1200, 200);

    m_sim->ClearFrames(0);
    // The rows opened are offered before the upload replaces them.
    m_boxes->Answer(IDNO);
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    const auto requests = m_sim->Frames(0);
    ASSERT_EQ(requests.size(), 2000u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ASSERT_EQ(requests[i].command, 'R') << i;
        ASSERT_EQ(requests[i].address, i);
        ASSERT_EQ(requests[i].length, 160) << i;
    }
    const std::vector<PluRow> shown = Rows();
    EXPECT_EQ(shown, UploadedRows(records));
    ASSERT_EQ(shown.size(), rows.size());
    // Sent in PLU order, so back in the same order, the Hangul names as they went.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shown[i][0], rows[i][0]) << i;
        EXPECT_EQ(shown[i][1], rows[i][1]) << i;
    }
    EXPECT_EQ(CountText(), "20");
    EXPECT_EQ(ProgressText(), "전송완료");
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
    // The port opened once for both transfers; each end was beeped by the editor.
    EXPECT_EQ(Beeps(1000, 200), 1);
    EXPECT_GT(endBeepsAfterDownload, 0);
    EXPECT_GT(Beeps(1200, 200), endBeepsAfterDownload);
}

// Over the line, the faults a line can recover from, mixed at random: slow answers, stray bytes,
// rejections and doubled replies. The line is never asked twice for one frame by the host, so
// an answer is credited to the frame it answers: the scale ends holding exactly the rows, the
// list exactly the scale's records.
TEST_F(ItemoraSerialTransfer, TwoHundredRowsThroughMixedFaults)
{
    using scalesim::Fault;
    StartSerial();
    PluRows rows;
    for (int n = 1; n <= 200; ++n)
        rows.push_back(MakeRow(n * 3, Cp949("사과") + " " + std::to_string(n), n % 5, std::to_string(n * 10)));
    const auto records = ExpectedRecords(rows);
    OpenRows(rows);
    CheckAllRows();
    const std::vector<Fault> mix = {Fault::Slow, Fault::Noise, Fault::Reject, Fault::Duplicate};
    m_sim->SetFault(0, {Fault::Mixed, 1, -1, std::chrono::milliseconds(150), mix, 4, 5});
    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(m_sim->PluCount(0), 200);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(m_sim->PluRecordByNumber(0, static_cast<std::uint32_t>(TextToInt(rows[i][0]))), records[i]) << i;

    m_sim->SetFault(0, {Fault::Mixed, 1, -1, std::chrono::milliseconds(150), mix, 4, 6});
    m_boxes->Answer(IDNO);  // the rows opened are offered first
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    EXPECT_EQ(Rows(), UploadedRows(records));
    EXPECT_EQ(CountText(), "200");
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
    std::map<Fault, int> seen;
    for (const auto& f : m_sim->Frames(0))
        ++seen[f.fault];
    EXPECT_EQ(seen.size(), 5u);
}

// Rows taken over the line are counted as they are shown, while the upload runs and after it.
// The scale stops answering after its third record: the upload ends by the watchdog, keeps
// the three rows and says that it is incomplete.
TEST_F(ItemoraSerialTransfer, CountFollowsTheRowsShownAndASilenceEndsTheUploadShort)
{
    StartSerial();
    const PluRows rows = TwentyRows();
    const auto records = ExpectedRecords({rows.begin(), rows.begin() + 3});
    for (int i = 0; i < 3; ++i)
        m_sim->SetPluRecord(0, i, records[static_cast<std::size_t>(i)]);
    scalesim::FaultPlan silent(scalesim::Fault::Silent);
    silent.after = 3;
    m_sim->SetFault(0, silent);
    // The rows reach the list while the upload runs, as they come (on a busy machine one may
    // come alone): the count beside it says each time what the list shows.
    std::vector<std::pair<long, std::string>> seen;
    auto script = Script({[&] {
        if (Editor()->TransferState() != TRANSFER_UPLOADING)
            return false;
        const long shown = PluList()->GetItemCount();
        if (shown != 0 && (seen.empty() || seen.back().first != shown))
            seen.emplace_back(shown, CountText());
        return shown == 3;
    }});
    Command(ID_COMM_UPLOAD);
    EXPECT_TRUE(script.Done());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, 3);
    for (const auto& [shown, counted] : seen)
        EXPECT_EQ(counted, std::to_string(shown));
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    EXPECT_EQ(Rows(), UploadedRows(records));
    EXPECT_EQ(CountText(), "3");
    EXPECT_TRUE(Editor()->IsChanged());
    EXPECT_EQ(m_boxes->Texts(),
              (std::vector<std::string>{
                  kCommErrorText,
                  "The upload is incomplete: scale COM:1 did not answer. The list holds only the 3 PLUs read."}));
}

// Over the port too, a scale that refuses every record, or answers every read damaged or with
// a record of the wrong length, is asked again no more than once a retry period after the
// backoff's first steps, and nothing goes out once the watchdog has
// declared the transfer failed, while its box is still open.
TEST_F(ItemoraSerialTransfer, AFailingScaleIsAskedOnceARetryPeriod)
{
    const struct Case {
        const char* name;
        bool upload;
        bool damage;         // else refused
        int dataLength;      // of the records it answers; -1 as asked
        const char* ending;  // the box after the communication error, if any
    } cases[] = {
        {"download refused", false, false, -1, nullptr},
        {"upload answered damaged", true, true, -1,
         "The upload failed: scale COM:1 answered with damaged data. The list is as it was."},
        {"upload answered with 20-byte records", true, false, 20,
         "The upload failed: scale COM:1 answered with damaged data. The list is as it was."},
    };
    const PluRecord record = RowToRecord(MakeRow(101, "rec"), DecimalSettings{});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartSerialScripted("[TIME]\nTIME_RETRY=200\nTIME_CHECK=200\n"));
        ASSERT_NE(Dlg(), nullptr);
        ASSERT_EQ(m_frame->NetPanel(), nullptr);
        ScriptedScale::Script script;
        script.answered = 0;
        script.refuseWrites = !c.damage;
        script.damageData = c.damage;
        script.dataLength = c.dataLength;
        m_scripted->SetRecord('L', 0, std::vector<std::uint8_t>(bytes, bytes + sizeof record));
        m_scripted->SetScript(script);
        if (!c.upload) {
            OpenRows({MakeRow(1), MakeRow(2)});
            CheckAllRows();
        }
        NewBoxes();
        Declared declared;
        WatchTheBox(declared);
        Command(c.upload ? ID_COMM_UPLOAD : ID_COMM_DOWNLOAD);
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
        ASSERT_FALSE(m_boxes->Texts().empty());
        EXPECT_EQ(m_boxes->Texts().front(), kCommErrorText);
        if (c.ending != nullptr) {
            EXPECT_EQ(m_boxes->Texts(), (std::vector<std::string>{kCommErrorText, c.ending}));
        }
        const auto frames = m_scripted->Frames();
        ASSERT_GT(frames.size(), 2u);
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(),
                                [&](const ScriptedScale::Frame& f) { return f.bytes == frames.front().bytes; }));
        ExpectPacedAndEndedWithTheFailure(declared);
        StopAll();
    }
}

}  // namespace
