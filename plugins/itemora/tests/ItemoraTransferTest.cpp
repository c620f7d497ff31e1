// PLU download and upload end to end: Morvane's frame, view and network panel, Itemora.so and
// simulated scales on loopback TCP. The progress dialog runs without a modal loop here
// (ITEMORA_MODELESS_PROGRESS) and closes itself once the transfer has finished.
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include <wx/app.h>
#include <wx/stattext.h>

#include "ItemoraTransferSupport.h"
#include "ScriptedScale.h"
#include "TimeFactor.h"
#include "NetSupport.h"

namespace {

using namespace itemora;

class ItemoraTransfer : public TransferFixture {
protected:
    // An upload in the edition's language from a scale that stops after three records: the
    // communication error, then the box that says the list is incomplete; the list keeps them.
    void ExpectUploadCutAfterThree(UiLanguage language, const std::string& ending,
                                   const std::vector<std::vector<std::uint8_t>>& records)
    {
        SetUiLanguage(language);
        NewBoxes();
        Command(ID_COMM_UPLOAD);
        SetUiLanguage(UiLanguage::English);
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
        EXPECT_EQ(m_boxes->Texts(), (std::vector<std::string>{kCommErrorText, ending}));
        EXPECT_EQ(Rows(), UploadedRows({records.begin(), records.begin() + 3}));
    }
};

// The PLU number written by each frame a scale received (-1 for a read request).
std::vector<int> FramePluNumbers(const std::vector<scalesim::ReceivedFrame>& frames)
{
    std::vector<int> numbers;
    for (const auto& f : frames) {
        std::int32_t n = 0;
        if (f.command == 'W' && f.bytes.size() == 173)
            std::memcpy(&n, f.bytes.data() + 11, 4);  // data starts at 10, the PLU number at 1
        numbers.push_back(f.command == 'W' ? n : -1);
    }
    return numbers;
}

TEST_F(ItemoraTransfer, DownloadSchedulesEveryScaleQueue)
{
    struct Case {
        const char* name;
        int rows;
        int scales;
        // Rejections (code 1) of the first frames of one scale.
        int rejectScale;
        int rejects;
        std::vector<std::vector<int>> frames;  // PLU numbers each scale receives, in order
        int total;
        std::vector<int> lastTags;
    };
    const Case cases[] = {
        // The first record goes out once for all; the others get it again after their first ack.
        {"two rows, three scales", 2, 3, -1, 0, {{1, 2}, {1, 1, 2}, {1, 1, 2}}, 6, {181, 181, 181}},
        {"one row, one scale", 1, 1, -1, 0, {{1}}, 1, {110}},
        // A rejection resends the same record, tagged 110 + the code.
        {"rejected once", 1, 1, 0, 1, {{1, 1}}, 1, {111}},
        // The broadcast record rejected by a scale that is not the lowest checked one.
        {"broadcast rejected by the second scale", 2, 2, 1, 1, {{1, 2}, {1, 1, 1, 2}}, 4, {181, 181}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(c.scales);
        if (c.rejectScale >= 0)
            m_sim->SetFault(c.rejectScale, {scalesim::Fault::Reject, 1, c.rejects});
        PluRows rows;
        for (int n = 1; n <= c.rows; ++n)
            rows.push_back(MakeRow(n, "Item " + std::to_string(n)));
        OpenRows(rows);
        CheckAllRows();
        Command(ID_COMM_DOWNLOAD);

        EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
        EXPECT_EQ(Editor()->TransferTotal(), c.total);
        EXPECT_EQ(Editor()->TransferDone(), c.total);
        EXPECT_EQ(ProgressText(), "다운로드 완료");
        for (int s = 0; s < c.scales; ++s) {
            EXPECT_EQ(FramePluNumbers(m_sim->Frames(s)), c.frames[static_cast<std::size_t>(s)]) << s;
            EXPECT_EQ(m_sim->PluCount(s), c.rows) << s;
            const std::uint32_t tag = Net()->Scale(s).commandTag;
            EXPECT_EQ(tag, static_cast<std::uint32_t>(c.lastTags[static_cast<std::size_t>(s)])) << s;
            const int state = Net()->Scale(s).state;
            EXPECT_EQ(state, SCALE_STOPPED) << s;
            // The states kept while the transfer ran are shown once it is over.
            wxListItem icon;
            icon.SetId(s);
            icon.SetColumn(2);
            icon.SetMask(wxLIST_MASK_IMAGE);
            ASSERT_TRUE(ScaleList()->GetItem(icon));
            EXPECT_EQ(icon.GetImage(), SCALE_STOPPED) << s;
        }
        EXPECT_TRUE(m_boxes->Shown().empty());
        StopAll();
    }
}

// It brings no record: the list keeps the rows it had.
TEST_F(ItemoraTransfer, UploadOfAnEmptyScaleAsksForEveryIndexOnce)
{
    StartWithScales(1);
    OpenRows({MakeRow(7, "old")});
    const PluRows old = Rows();
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    EXPECT_EQ(Rows(), old);
    EXPECT_EQ(CountText(), "1");
    EXPECT_EQ(ProgressText(), "완료");
    // "No record here" answers a read: one asked again after its answer came late is no request.
    const auto frames = Requests(0, true);
    ASSERT_EQ(frames.size(), 2000u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i].command, 'R');
        ASSERT_EQ(frames[i].address, i);
        ASSERT_EQ(frames[i].length, 160);
    }
    // Every request after a code 7 carries the rejection's letter "N": 78 + 10 x index.
    const std::uint32_t tag = Net()->Scale(0).commandTag;
    EXPECT_EQ(tag, 78u + 10u * 1999u);
}

TEST_F(ItemoraTransfer, UploadNeedsExactlyOneCheckedScale)
{
    StartWithScales(2);
    OpenRows({MakeRow(1)});
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"IP 리스트를 확인하세요. \r\n한개의 IP만 선택되어야합니다!!"});
    EXPECT_EQ(PluList()->GetItemCount(), 1);
    EXPECT_TRUE(m_sim->Frames(0).empty());
    EXPECT_TRUE(m_sim->Frames(1).empty());
}

// Without [TIME] TIME_RETRY the watchdog still gives the scale time to answer.
TEST_F(ItemoraTransfer, MissingRetryTickDoesNotStopTheTransfer)
{
    StartWithScales(1, "");
    OpenRows({MakeRow(1, "one"), MakeRow(2, "two")});
    CheckAllRows();
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(m_sim->PluCount(0), 2);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// A scale that answers nothing: the others get every record, the watchdog stops the transfer,
// and nothing says it was done.
TEST_F(ItemoraTransfer, SilentScaleEndsWithTheWatchdog)
{
    StartWithScales(3, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n");
    m_sim->SetFault(2, {scalesim::Fault::Silent, 7, -1});
    OpenRows({MakeRow(1), MakeRow(2), MakeRow(3), MakeRow(4), MakeRow(5)});
    CheckAllRows();
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"Communication Error Occured.\n\rCheck Scale and Communication "
                                                         "Line\n\nThese scales did not answer: 3 (127.0.0.1)."});
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    EXPECT_LT(Editor()->TransferDone(), Editor()->TransferTotal());
    EXPECT_NE(ProgressText(), "다운로드 완료");
    EXPECT_NE(ProgressText(), "완료");
    EXPECT_FALSE(ProgressWindow()->IsShown());
    EXPECT_EQ(m_sim->PluCount(0), 5);
    EXPECT_EQ(m_sim->PluCount(1), 5);
    EXPECT_EQ(m_sim->PluCount(2), 0);
    EXPECT_GT(m_sim->Frames(2).size(), 1u);  // the host kept resending
    for (int s = 0; s < 3; ++s) {
        const int state = Net()->Scale(s).state;
        EXPECT_EQ(state, SCALE_STOPPED) << s;
    }
    EXPECT_FALSE(Net()->RetryTimerRunning());
    // The list shows which scale did not answer after the host has stopped them all, until
    // the next download starts.
    EXPECT_TRUE(PumpUntil([this] {
        return ShownIcon(ScaleList(), 0, 2) == SCALE_STOPPED && ShownIcon(ScaleList(), 1, 2) == SCALE_STOPPED;
    }, 10000));
    EXPECT_EQ(ShownIcon(ScaleList(), 2, 2), SCALE_CONNECT_ERROR);
    m_sim->SetFault(2, {});
    m_boxes->Clear();
    int iconAtStart = -1;
    auto script = Script({[&] {
        iconAtStart = ShownIcon(ScaleList(), 2, 2);
        return true;
    }});
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_NE(iconAtStart, SCALE_CONNECT_ERROR);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_TRUE(PumpUntil([this] { return ShownIcon(ScaleList(), 2, 2) == SCALE_STOPPED; }, 10000));
}

// A scale that refuses every record, its memory full or the frame wrong: the same record goes
// to it again each time, the others get every record, and the watchdog ends the download.
TEST_F(ItemoraTransfer, ScaleRefusingEveryRecordEndsByTheWatchdog)
{
    const RefusingScale cases[] = {
        {"one scale", 1, 0, scalesim::REJECT_BAD_FRAME},
        {"the second of three", 3, 1, scalesim::REJECT_OUT_OF_RANGE},
        {"memory full on the lowest checked of two", 2, 0, scalesim::REJECT_NO_RECORD},
    };
    const PluRows rows = {MakeRow(1), MakeRow(2), MakeRow(3), MakeRow(4), MakeRow(5)};
    const auto expected = ExpectedRecords(rows);
    for (const RefusingScale& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(c.scales, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", c.refusing);
        OpenRows(rows);
        CheckAllRows();
        const auto whole = [&](int s) {
            bool all = m_sim->PluCount(s) == static_cast<int>(rows.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                all = all && m_sim->PluRecordByNumber(s, static_cast<std::uint32_t>(i + 1)) == expected[i];
            return all;
        };
        // The box names the scale and its refusal.
        const std::string named = NamedEnding(c, "the record");
        ExpectRefusalEndsByTheWatchdog(c, ScaleList(), kCommErrorText + "\n\n" + named,
                                       [this] { Command(ID_COMM_DOWNLOAD); }, whole);
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
        EXPECT_LT(Editor()->TransferDone(), Editor()->TransferTotal());
        EXPECT_NE(ProgressText(), "다운로드 완료");
        StopAll();
    }
}

// The scale's records at indices 1 to 19; index 0 is empty.
std::vector<std::vector<std::uint8_t>> StoreNineteen(scalesim::ScaleSimulator& sim)
{
    std::vector<std::vector<std::uint8_t>> records;
    for (int n = 1; n <= 19; ++n) {
        const PluRecord r = RowToRecord(MakeRow(100 + n, "rec " + std::to_string(n)), DecimalSettings{});
        const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
        records.emplace_back(b, b + sizeof r);
        sim.SetPluRecord(0, n, records.back());
    }
    return records;
}

// A fault that comes after the first frames.
scalesim::FaultPlan after(scalesim::FaultPlan plan, int frames)
{
    plan.after = frames;
    return plan;
}

// An upload that ends short. Without a record the list is given back as it was (its rows and
// their checks, the change flag, the file Save writes) and the box says why; then Exit with Yes
// writes the user's rows, not an empty list, over the file. With some records the list keeps
// them and the box says the upload is incomplete. The stall ends it by the [TIME] settings.
TEST_F(ItemoraTransfer, UploadThatEndsShortSaysWhyAndNeverCostsTheUsersRows)
{
    using scalesim::Fault;
    using scalesim::FaultPlan;
    const struct Case {
        const char* name;
        FaultPlan fault;
        std::vector<std::string> ending;  // the boxes after the question about the open rows
        int kept;                          // records of the scale in the list; 0: the user's rows
        int state;
    } cases[] = {
        {"never answers", FaultPlan(Fault::Silent),
         {kCommErrorText, "The upload failed: scale 1 (127.0.0.1) did not answer. The list is as it was."}, 0, TRANSFER_CANCELLED},
        {"refuses", FaultPlan(Fault::Reject, 1),
         {kCommErrorText, "The upload failed: scale 1 (127.0.0.1) refused the request (code 1). The list is as it was."}, 0,
         TRANSFER_CANCELLED},
        {"silent after three replies", after(FaultPlan(Fault::Silent), 3),
         {kCommErrorText, "The upload is incomplete: scale 1 (127.0.0.1) did not answer. The list holds only the 2 PLUs read."},
         2, TRANSFER_CANCELLED},
        {"refuses after three replies", after(FaultPlan(Fault::Reject, 2), 3),
         {kCommErrorText,
          "The upload is incomplete: scale 1 (127.0.0.1) refused a request (code 2). The list holds only the 2 PLUs read."},
         2, TRANSFER_CANCELLED},
        {"holds nothing", FaultPlan(), {"The scale holds no PLU. The list is as it was."}, 0, TRANSFER_UPLOAD_DONE},
    };
    const PluRows mine = {MakeRow(7, "mine"), MakeRow(8, "also mine"), MakeRow(9, "third")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartWithScales(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
        std::vector<std::vector<std::uint8_t>> records;
        if (c.state != TRANSFER_UPLOAD_DONE)
            records = StoreNineteen(*m_sim);  // index 0 is empty: its "no record" is the first reply
        m_sim->SetFault(0, c.fault);
        OpenRows(mine);
        const PluRows shown = Rows();
        const std::string file = Editor()->FilePath();
        const std::string before = ReadFileBytes(file);
        ASSERT_GT(before.size(), 48u);
        PluList()->CheckItem(1, true);
        ASSERT_TRUE(Editor()->IsChanged());  // an opened file counts as changed: the upload asks
        NewBoxes();
        m_boxes->Answer(IDNO);
        Command(ID_COMM_UPLOAD);
        EXPECT_EQ(Editor()->TransferState(), c.state);
        std::vector<std::string> boxes = {kAskSaveText};
        boxes.insert(boxes.end(), c.ending.begin(), c.ending.end());
        EXPECT_EQ(m_boxes->Texts(), boxes);
        EXPECT_EQ(Editor()->FilePath(), file);
        EXPECT_TRUE(Editor()->IsChanged());
        EXPECT_EQ(CountText(), std::to_string(PluList()->GetItemCount()));
        if (c.kept == 0) {
            EXPECT_EQ(Rows(), shown);
            EXPECT_EQ(Checks(PluList()), (std::vector<bool>{false, true, false}));
        } else {
            EXPECT_EQ(Rows(), UploadedRows({records.begin(), records.begin() + c.kept}));
        }
        if (c.kept != 0) {
            StopAll();
            continue;
        }
        // Exit, Yes: the file holds the user's rows as before, byte for byte.
        NewBoxes();
        m_boxes->Answer(IDYES);
        ASSERT_TRUE(TakeRoadOut(RoadOut::ExitCommand));
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
        EXPECT_EQ(ReadFileBytes(file), before);
        StopAll();
    }
}

// Every road on which an upload from a scale ends after three records says, before anything
// else can be done, that the list is incomplete, how many PLUs it holds, which scale and why,
// in the edition's language. The list keeps the three records; what Save then writes is the
// user's choice.
TEST_F(ItemoraTransfer, UploadCutAfterThreeRecordsSaysSoOnEveryRoad)
{
    using scalesim::Fault;
    using scalesim::FaultPlan;
    const struct Case {
        const char* name;
        FaultPlan fault;  // after the "no record" of index 0 and three records
        UiLanguage language;
        std::string ending;
    } cases[] = {
        {"silent", after(FaultPlan(Fault::Silent), 4), UiLanguage::English,
         "The upload is incomplete: scale 1 (127.0.0.1) did not answer. The list holds only the 3 PLUs read."},
        {"refusing", after(FaultPlan(Fault::Reject, 2), 4), UiLanguage::English,
         "The upload is incomplete: scale 1 (127.0.0.1) refused a request (code 2). The list holds only the 3 PLUs "
         "read."},
        {"damaged replies", after(FaultPlan(Fault::Damage), 4), UiLanguage::English,
         "The upload is incomplete: scale 1 (127.0.0.1) answered with damaged data. The list holds only the 3 PLUs "
         "read."},
        {"link dropped at each request", after(FaultPlan(Fault::Drop), 4), UiLanguage::English,
         "The upload is incomplete: scale 1 (127.0.0.1) closed the link at each request. The list holds only the 3 PLUs "
         "read."},
        {"silent, Korean", after(FaultPlan(Fault::Silent), 4), UiLanguage::Korean,
         "PLU 받기가 끝나지 않았습니다: 저울 1 (127.0.0.1)이(가) 응답하지 않았습니다. 목록에는 받은 PLU 3개만 "
         "있습니다."},
        {"refusing, Korean", after(FaultPlan(Fault::Reject, 2), 4), UiLanguage::Korean,
         "PLU 받기가 끝나지 않았습니다: 저울 1 (127.0.0.1)이(가) 요청을 거부했습니다 (코드 2). 목록에는 받은 PLU "
         "3개만 있습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartWithScales(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
        const auto records = StoreNineteen(*m_sim);
        m_sim->SetFault(0, c.fault);
        ExpectUploadCutAfterThree(c.language, c.ending, records);
        EXPECT_TRUE(Editor()->IsChanged());
        StopAll();
    }
}

// The same with a scale of our own script, apart from the simulated scales: it answers three
// requests and then falls silent or refuses, over the network or the serial port, in either
// edition.
TEST_F(ItemoraTransfer, ScriptedScaleCutAfterThreeRecordsSaysSoOverEitherLink)
{
    const auto script = [](bool silent, bool refuse) {
        ScriptedScale::Script s;
        s.answered = 3;
        s.silent = silent;
        s.refuseReads = refuse;
        s.code = 3;
        return s;
    };
    const struct Case {
        const char* name;
        bool serial;
        ScriptedScale::Script script;
        UiLanguage language;
        std::string ending;
    } cases[] = {
        {"network, silent", false, script(true, false), UiLanguage::English,
         "The upload is incomplete: scale 1 (127.0.0.1) did not answer. The list holds only the 3 PLUs read."},
        {"network, refusing, Korean", false, script(false, true), UiLanguage::Korean,
         "PLU 받기가 끝나지 않았습니다: 저울 1 (127.0.0.1)이(가) 요청을 거부했습니다 (코드 3). 목록에는 받은 PLU "
         "3개만 있습니다."},
        {"serial, silent, Korean", true, script(true, false), UiLanguage::Korean,
         "PLU 받기가 끝나지 않았습니다: 저울 COM:1이(가) 응답하지 않았습니다. 목록에는 받은 PLU 3개만 있습니다."},
        {"serial, refusing", true, script(false, true), UiLanguage::English,
         "The upload is incomplete: scale COM:1 refused a request (code 3). The list holds only the 3 PLUs read."},
    };
    const std::string times = "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedScale scale(c.script);
        std::vector<std::vector<std::uint8_t>> records;
        for (int i = 0; i < 10; ++i) {
            const PluRecord r = RowToRecord(MakeRow(300 + i, "scripted " + std::to_string(i)), DecimalSettings{});
            const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
            records.emplace_back(b, b + sizeof r);
            scale.SetRecord('L', static_cast<std::uint32_t>(i), records.back());
        }
        if (c.serial) {
            const std::string pty = scale.OpenPty();
            ASSERT_FALSE(pty.empty());
            MapCom1(m_dir, pty);
            WriteSettings(SerialSettings(1, times));
        } else {
            const unsigned short port = scale.ListenTcp();
            ASSERT_NE(port, 0);
            WriteSettings(NetSettings(1, times));
            WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(port) + ",Scale.Front\n");
        }
        ASSERT_NE(Start(), nullptr);
        ASSERT_NE(Dlg(), nullptr);
        ExpectUploadCutAfterThree(c.language, c.ending, records);
        Stop();
    }
}

// A scale that failed keeps its mark when the user goes to another editor and back, until the
// next transfer starts.
TEST_F(ItemoraTransfer, FailedMarkOutlivesSwitchingEditorsUntilTheNextTransfer)
{
    ASSERT_NO_FATAL_FAILURE(StartWithScales(2, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
    m_sim->SetFault(1, scalesim::FaultPlan(scalesim::Fault::Silent));
    OpenRows({MakeRow(1)});
    CheckAllRows();
    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    ASSERT_TRUE(PumpUntil([&] { return ShownIcon(ScaleList(), 1, 2) == SCALE_CONNECT_ERROR; }, 10000));

    // Away (the rows are not saved; the other editor is not installed) and back.
    NewBoxes();
    m_boxes->Answer(IDNO);
    Command(ID_TOOL_PADRIX);
    ASSERT_EQ(View()->CurrentEditor(), 0);
    Command(ID_TOOL_PLU);
    ASSERT_NE(Dlg(), nullptr);
    PumpEvents(50);
    EXPECT_EQ(ShownIcon(ScaleList(), 1, 2), SCALE_CONNECT_ERROR);
    EXPECT_NE(ShownIcon(ScaleList(), 0, 2), SCALE_CONNECT_ERROR);

    // The next transfer starts: the mark goes, and this time the scale answers.
    m_sim->SetFault(1, scalesim::FaultPlan());
    OpenRows({MakeRow(2)});
    CheckAllRows();
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_TRUE(PumpUntil([&] { return ShownIcon(ScaleList(), 1, 2) == SCALE_STOPPED; }, 10000));
}

// A scale that answers again while the watchdog's box is open does not take the box that says
// the upload is incomplete away: the transfer was declared failed when the box came.
TEST_F(ItemoraTransfer, UploadDeclaredFailedStillSaysItIsIncomplete)
{
    ASSERT_NO_FATAL_FAILURE(StartWithScales(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
    StoreNineteen(*m_sim);
    scalesim::FaultPlan silent(scalesim::Fault::Silent);
    silent.after = 4;
    m_sim->SetFault(0, silent);
    std::vector<std::string> texts;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        texts.push_back(call.text);
        if (call.text == kCommErrorText) {
            // The user reads the box; meanwhile the scale answers one more request, if asked.
            scalesim::FaultPlan once(scalesim::Fault::Silent);
            once.after = 1;
            m_sim->SetFault(0, once);
            PumpUntil([&] { return Rows().size() > 3; }, 3000);
        }
        return IDOK;
    });
    Command(ID_COMM_UPLOAD);
    NewBoxes();
    const std::size_t read = Rows().size();
    EXPECT_GE(read, 3u);
    EXPECT_EQ(texts, (std::vector<std::string>{kCommErrorText, "The upload is incomplete: scale 1 (127.0.0.1) did not "
                                                               "answer. The list holds only the " +
                                                                   std::to_string(read) + " PLUs read."}));
}

// The list may name up to 200 scales; the links reach the first 100. With 105 listed, that is
// said once when the list is read, the last five are listed out of reach and cannot be
// checked, and a download to every scale and an upload from the first both finish as with a
// short list, leaving no scale marked as failed.
TEST_F(ItemoraTransfer, ListPastAHundredScalesReachesTheFirstHundred)
{
    ASSERT_NO_FATAL_FAILURE(StartWithScales(105));
    EXPECT_TRUE(PumpUntil([&] { return !m_boxes->Shown().empty(); }, 10000));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"SID number was full"});
    wxListCtrl* scales = ScaleList();
    // The scales beyond the links show "--" at all times, whatever the host reports of them.
    std::vector<std::string> shownOutOfReach;
    const auto outOfReach = [&] {
        for (int s = 100; s < 105; ++s)
            if (ShownIcon(scales, s, 2) != -1 || scales->GetItemText(s, 2) != "--")
                shownOutOfReach.push_back(std::to_string(s) + ": icon " + std::to_string(ShownIcon(scales, s, 2)) +
                                          ", text " + scales->GetItemText(s, 2).utf8_string());
        return false;
    };
    const auto checked = [scales] {
        std::vector<int> rows;
        for (int s = 0; s < scales->GetItemCount(); ++s)
            if (scales->IsItemChecked(s))
                rows.push_back(s);
        return rows;
    };
    for (int s = 100; s < 105; ++s) {
        EXPECT_FALSE(scales->IsItemChecked(s)) << s;
        scales->CheckItem(s, true);
        EXPECT_FALSE(scales->IsItemChecked(s)) << s;
        EXPECT_EQ(scales->GetItemText(s, 2), "--") << s;
    }
    EXPECT_EQ(checked().size(), 100u);

    const PluRows rows = {MakeRow(1, "one"), MakeRow(2, "two")};
    OpenRows(rows);
    CheckAllRows();
    NewBoxes();
    outOfReach();
    const auto download = Script({outOfReach}, std::chrono::seconds(60));
    Command(ID_COMM_DOWNLOAD);
    EXPECT_FALSE(download.TimedOut());
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_TRUE(m_boxes->Texts().empty());
    const auto expected = ExpectedRecords(rows);
    for (int s = 0; s < 105; ++s) {
        if (s < 100) {
            EXPECT_EQ(m_sim->PluRecordByNumber(s, 2), expected[1]) << s;
        } else {
            EXPECT_EQ(m_sim->AcceptedConnections(s), 0) << s;
        }
    }
    // No scale shows the failure mark once the host's stops have been shown.
    EXPECT_TRUE(PumpUntil([&] { return ShownIcon(scales, 0, 2) == SCALE_STOPPED; }, 10000));
    for (int s = 0; s < 100; ++s)
        EXPECT_NE(ShownIcon(scales, s, 2), SCALE_CONNECT_ERROR) << s;

    // The upload from scale 1 alone.
    for (int s = 1; s < 100; ++s)
        scales->CheckItem(s, false);
    ASSERT_EQ(checked(), std::vector<int>{0});
    NewBoxes();
    m_boxes->Answer(IDNO);
    const auto upload = Script({outOfReach}, std::chrono::seconds(60));
    Command(ID_COMM_UPLOAD);
    EXPECT_FALSE(upload.TimedOut());
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
    EXPECT_EQ(Rows(), UploadedRows(expected));
    EXPECT_TRUE(PumpUntil([&] { return ShownIcon(scales, 0, 2) == SCALE_STOPPED; }, 10000));
    outOfReach();
    EXPECT_EQ(shownOutOfReach, std::vector<std::string>{});
}

// Records follow each other faster than the dialog shows them; when the transfer stalls the
// dialog names the record the download waits on, not an older one, nor a record of a scale
// that has finished; the watchdog's box names the scales waited on and why, in the edition's
// language.
TEST_F(ItemoraTransfer, ProgressNamesWhatTheStallWaitsOn)
{
    using scalesim::Fault;
    using scalesim::FaultPlan;
    FaultPlan afterFive(Fault::Silent);
    afterFive.after = 5;
    const struct Case {
        const char* name;
        int scales;
        FaultPlan silent;  // of the last scale
        UiLanguage language;
        std::string text;
        std::string named;
    } cases[] = {
        {"one scale silent at its sixth record", 1, afterFive, UiLanguage::English,
         "[IP:127.0.0.1] PLU 6 다운로드 진행중", "These scales did not answer: 1 (127.0.0.1)."},
        // The first scale takes all six; the second still owes the reply to the first.
        {"the second scale silent from the first record", 2, FaultPlan(Fault::Silent), UiLanguage::English,
         "[IP:127.0.0.1] PLU 1 다운로드 진행중", "These scales did not answer: 2 (127.0.0.1)."},
        {"the same, Korean", 2, FaultPlan(Fault::Silent), UiLanguage::Korean, "[IP:127.0.0.1] PLU 1 다운로드 진행중",
         "응답하지 않은 저울: 2 (127.0.0.1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartWithScales(c.scales, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
        m_sim->SetFault(c.scales - 1, c.silent);
        OpenRows({MakeRow(1), MakeRow(2), MakeRow(3), MakeRow(4), MakeRow(5), MakeRow(6)});
        CheckAllRows();
        NewBoxes();
        SetUiLanguage(c.language);
        Command(ID_COMM_DOWNLOAD);
        SetUiLanguage(UiLanguage::English);
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
        EXPECT_EQ(m_sim->PluCount(0), c.scales == 1 ? 5 : 6);
        EXPECT_EQ(ProgressText(), c.text);
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kCommErrorText + "\n\n" + c.named});
        StopAll();
    }
}

// A scale whose connects fail is named as one that could not be reached.
TEST_F(ItemoraTransfer, ScaleThatCannotBeReachedIsNamedSo)
{
    m_sim = std::make_unique<scalesim::ScaleSimulator>();
    std::string list = AddNetScales(*m_sim, 1);
    ASSERT_TRUE(m_sim->Start());
    // Connects there are refused, and nobody else is given the port meanwhile.
    const RefusingPort closed;
    ASSERT_NE(closed.Port(), 0);
    list += "IP001=127.0.0.1:" + std::to_string(closed.Port()) + ",Scale.Gone\n";
    WriteSettings(NetSettings(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n"));
    WriteScaleList(list);
    ASSERT_NE(Start(), nullptr);
    ASSERT_NE(Dlg(), nullptr);
    OpenRows({MakeRow(1), MakeRow(2)});
    CheckAllRows();
    NewBoxes();
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    EXPECT_EQ(m_sim->PluCount(0), 2);
    EXPECT_EQ(ProgressText(), "[IP:127.0.0.1] PLU 1 다운로드 진행중");
    EXPECT_EQ(m_boxes->Texts(),
              std::vector<std::string>{kCommErrorText + "\n\nThese scales could not be reached: 2 (127.0.0.1)."});
}

TEST_F(ItemoraTransfer, StoppedByTheButton)
{
    StartWithScales(1);
    m_sim->SetFault(0, {scalesim::Fault::Silent, 7, -1});
    OpenRows({MakeRow(1), MakeRow(2)});
    CheckAllRows();
    const CallLater drive([this] {
        if (wxWindow* dlg = ProgressWindow())
            PressButton(dlg->FindWindow(CTransferProgressDlg::IDC_END_BUTTON));
    });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    EXPECT_TRUE(m_boxes->Shown().empty());
    const int state = Net()->Scale(0).state;
    EXPECT_EQ(state, SCALE_STOPPED);
    EXPECT_EQ(Net()->StatusText(), "ACLS");
    // After a stop every reply is ignored.
    const std::size_t frames = m_sim->Frames(0).size();
    Entry<PFN_CodeSetResult>("CodeSetResult")(0, 'G', 'L', 'G');
    Entry<PFN_CodeSetResult>("CodeSetResult")(0, 'N', 1, 'N');
    PumpEvents(100);
    EXPECT_EQ(m_sim->Frames(0).size(), frames);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
}

// The progress dialog's keys as a keyboard sends them: Esc leaves the transfer running, Enter
// stops it.
TEST_F(ItemoraTransfer, StoppedByEnterFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_transfer_tests_keys";
    StartWithScales(1);
    m_sim->SetFault(0, {scalesim::Fault::Silent, 7, -1});
    OpenRows({MakeRow(1), MakeRow(2)});
    CheckAllRows();
    bool escTyped = false, openAfterEsc = false, enterTyped = false;
    const CallLater drive([&] {
        wxWindow* dlg = ProgressWindow();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(XInput::Focus(dlg->FindWindow(CTransferProgressDlg::IDC_END_BUTTON)));
        escTyped = XInput::Key(WXK_ESCAPE);
        openAfterEsc = ProgressWindow() != nullptr && ProgressWindow()->IsShown() &&
                       Editor()->TransferState() != TRANSFER_CANCELLED;
        enterTyped = XInput::Key(WXK_RETURN);
    });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_TRUE(escTyped);
    EXPECT_TRUE(openAfterEsc) << "Esc does nothing";
    EXPECT_TRUE(enterTyped);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    EXPECT_EQ(Net()->Scale(0).state, SCALE_STOPPED);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Once the transfer has ended, Return and Esc each close the box as its button does, whether
// the box had the keyboard while the transfer ran or only at its end (before the end, Esc
// stops nothing: StoppedByEnterFromTheKeyboard).
TEST_F(ItemoraTransfer, TheEndedBoxClosesByReturnOrEscFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_transfer_tests_keys";
    // A watchdog that outlasts the silence before the test lets the scale answer.
    StartWithScales(1, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=100\n");
    OpenRows({MakeRow(1), MakeRow(2)});
    CheckAllRows();
    struct Case {
        const char* what;
        int key;
        bool focusWhileRunning;
    };
    const Case cases[] = {
        {"Esc, focused at the end", WXK_ESCAPE, false},
        {"Esc, focused while running", WXK_ESCAPE, true},
        {"Return, focused at the end", WXK_RETURN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim->ClearFrames(0);
        const ReturnAtTheEnd r =
            PressReturnAtTheEnd(0, "완료", c.focusWhileRunning, [&] { Command(ID_COMM_DOWNLOAD); }, c.key);
        EXPECT_TRUE(r.focused);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.typed);
        EXPECT_TRUE(r.closed) << "the key ends the finished dialog";
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
        EXPECT_EQ(m_sim->PluCount(0), 2);
    }
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Check ticks well below the slow answers; a watchdog that outlasts several resends.
const std::string kMixedFaultTimes = "[TIME]\nTIME_RETRY=300\nTIME_CHECK=50\n";

// The scripted peers answer each block once: the host must not resend while they take their time.
const std::string kSlowReplyTimes = "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=3000\n";

// A scale whose queue is empty may still owe the reply to its last record: the download is
// not over (and its link not closed) until that reply has come.
TEST_F(ItemoraTransfer, WaitsForTheLastReplyOfEveryScale)
{
    const Bytes ack = {'G', 'L', 13};
    RawScale slowFirst({{ack, 200}, {ack, 0}});
    RawScale slowLast({{ack, 0}, {ack, 0}, {ack, 800}});
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n" + kSlowReplyTimes);
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(slowFirst.Port()) +
                   ",Scale.A\nIP001=127.0.0.1:" + std::to_string(slowLast.Port()) + ",Scale.B\n");
    ASSERT_NE(Start(), nullptr);
    OpenRows({MakeRow(1), MakeRow(2)});
    CheckAllRows();
    const auto start = std::chrono::steady_clock::now();
    Command(ID_COMM_DOWNLOAD);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(Editor()->TransferDone(), 4);
    EXPECT_EQ(slowFirst.ReceivedSize(), 2u * 173u);
    EXPECT_EQ(slowLast.ReceivedSize(), 3u * 173u);
    // Scale A was done after some 200 ms; B's last reply came 800 ms after its last record.
    EXPECT_GE(elapsed, std::chrono::milliseconds(800));
    EXPECT_EQ(ProgressText(), "다운로드 완료");
}

// Replies that come late or twice: from a scale that is done, a rejection after its end, a
// data reply in the middle of a download. None sends anything or ends the other scale.
TEST_F(ItemoraTransfer, LateRepliesSendNothing)
{
    const Bytes ack = {'G', 'L', 13};
    RawScale slow({{ack, 300}, {ack, 300}, {ack, 300}});
    m_sim = std::make_unique<scalesim::ScaleSimulator>();
    m_sim->AddScale();
    ASSERT_TRUE(m_sim->Start());
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n" + kSlowReplyTimes);
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:" + std::to_string(m_sim->Port(0)) +
                   ",Scale.A\nIP001=127.0.0.1:" + std::to_string(slow.Port()) + ",Scale.B\n");
    ASSERT_NE(Start(), nullptr);
    OpenRows({MakeRow(1), MakeRow(2)});
    CheckAllRows();
    const auto codeSetResult = Entry<PFN_CodeSetResult>("CodeSetResult");
    const auto codeWrite = Entry<PFN_CodeWrite>("CodeWrite");
    ASSERT_NE(codeSetResult, nullptr);
    ASSERT_NE(codeWrite, nullptr);
    std::size_t framesOfAWhenLate = 0;
    wxTimer late;
    late.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        framesOfAWhenLate = m_sim->Frames(0).size();
        codeSetResult(0, 'G', 'L', 'G');
        codeSetResult(0, 'N', 1, 'N');
        const PluRecord record = RowToRecord(MakeRow(99, "late"), DecimalSettings{});
        codeWrite(1, 'W', 0, 10, &record, sizeof record);
        codeWrite(0, 'W', 0, 10, &record, sizeof record);
    });
    late.StartOnce(450);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(framesOfAWhenLate, 2u);  // scale A was done when the late replies came
    EXPECT_EQ(m_sim->Frames(0).size(), 2u);
    EXPECT_EQ(m_sim->PluCount(0), 2);
    EXPECT_EQ(m_sim->AcceptedConnections(0), 1);
    EXPECT_EQ(slow.ReceivedSize(), 3u * 173u);
    EXPECT_EQ(slow.Accepted(), 1);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(Editor()->TransferDone(), 4);
    EXPECT_EQ(PluList()->GetItemCount(), 2);
    EXPECT_TRUE(m_boxes->Shown().empty());

    // After the end a reply runs the end steps again (the dialog is closed) and sends no frame.
    codeSetResult(1, 'G', 'L', 'G');
    codeSetResult(0, 'N', 7, 'N');
    PumpEvents(100);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_FALSE(Net()->RetryTimerRunning());
    EXPECT_EQ(m_sim->Frames(0).size(), 2u);
    EXPECT_EQ(slow.ReceivedSize(), 3u * 173u);
}

// A damaged acknowledgement reaches Itemora as nothing: the host resends once it gives up
// waiting for the reply (10 s), and the record is then stored once.
TEST_F(ItemoraTransfer, DamagedAcknowledgementIsSentAgain)
{
    StartWithScales(1, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=500\n");
    m_sim->SetFault(0, {scalesim::Fault::Damage, 7, 1});
    OpenRows({MakeRow(1), MakeRow(2), MakeRow(3)});
    CheckAllRows();
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(FramePluNumbers(m_sim->Frames(0)), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(m_sim->PluCount(0), 3);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// A scale that answers slowly: the host asks again on a new link, and the answer to the first
// copy is never taken for the reply to the next record.
TEST_F(ItemoraTransfer, SlowAcknowledgementIsNotTakenForTheNextRecord)
{
    StartWithScales(1);
    // Far beyond the retry time, so that the host asks again first even on a loaded machine.
    m_sim->SetFault(0, {scalesim::Fault::Slow, 7, 1, std::chrono::milliseconds(1500)});
    const PluRows rows = {MakeRow(1, "one"), MakeRow(2, "two"), MakeRow(3, "three"), MakeRow(4, "four")};
    const auto records = ExpectedRecords(rows);
    OpenRows(rows);
    CheckAllRows();
    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(ProgressText(), "다운로드 완료");
    EXPECT_EQ(m_sim->PluCount(0), 4);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(m_sim->PluRecordByNumber(0, static_cast<std::uint32_t>(i + 1)), records[i]) << i;
    EXPECT_GE(m_sim->AcceptedConnections(0), 2);  // the first record went again, on a new link
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// A slow "no record" for index 0 is asked again; its late answer never counts for index 1.
TEST_F(ItemoraTransfer, SlowNoRecordReplyDoesNotSkipTheNextIndex)
{
    StartWithScales(1);
    const auto records = StoreNineteen(*m_sim);
    m_sim->SetFault(0, {scalesim::Fault::Slow, 7, 1, std::chrono::milliseconds(450)});
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    EXPECT_EQ(Rows(), UploadedRows(records));
    EXPECT_EQ(CountText(), "19");
    std::set<std::uint32_t> asked;
    for (const auto& f : m_sim->Frames(0))
        asked.insert(f.address);
    EXPECT_EQ(asked.size(), 2000u);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// The rows taken from a scale reach the list once they stop coming for a moment, not only when
// the upload is over: while a reply takes its time the list shows the rows received so far.
TEST_F(ItemoraTransfer, UploadShowsItsRowsWhileTheScaleTakesItsTime)
{
    StartWithScales(1, kSlowReplyTimes);
    const auto records = StoreNineteen(*m_sim);
    bool slowed = false;
    long shownWhileSlow = 0;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (Editor()->TransferState() != TRANSFER_UPLOADING)
            return;
        // Once a few records have come, the next reply takes a second and a half.
        if (!slowed && m_sim->Frames(0).size() >= 5) {
            m_sim->SetFault(0, {scalesim::Fault::Slow, 7, 1, std::chrono::milliseconds(1500)});
            slowed = true;
        } else if (slowed) {
            shownWhileSlow = std::max(shownWhileSlow, static_cast<long>(PluList()->GetItemCount()));
        }
    });
    watch.Start(20);
    Command(ID_COMM_UPLOAD);
    watch.Stop();
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    ASSERT_TRUE(slowed);
    EXPECT_GE(shownWhileSlow, 3);  // the rows of indices 1 to 3 at least had come by then
    EXPECT_EQ(Rows(), UploadedRows(records));
    EXPECT_EQ(CountText(), "19");
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Two equal records side by side are two answers to two requests: the upload goes on.
TEST_F(ItemoraTransfer, UploadTakesTwoEqualNeighbouringRecords)
{
    // Times long enough that a loaded machine never makes the host ask again: the count of
    // requests below is then exactly one a record.
    StartWithScales(1, "[TIME]\nTIME_RETRY=5000\nTIME_CHECK=5000\n");
    const PluRecord same = RowToRecord(MakeRow(5, "twin"), DecimalSettings{});
    const PluRecord other = RowToRecord(MakeRow(6, "other"), DecimalSettings{});
    const auto bytes = [](const PluRecord& r) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
        return std::vector<std::uint8_t>(b, b + sizeof r);
    };
    m_sim->SetPluRecord(0, 0, bytes(same));
    m_sim->SetPluRecord(0, 1, bytes(same));
    m_sim->SetPluRecord(0, 2, bytes(other));
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_EQ(Requests(0, true).size(), 2000u);
    // The list keeps one row of each PLU number.
    EXPECT_EQ(Rows(), UploadedRows({bytes(same), bytes(other)}));
}

// Names at their 30 bytes, typed in the PLU Edit dialog or read from a scale: the scale stores
// what the dialog shows, and neither keeps half a character.
class ItemoraNameBytes : public TransferFixture {
protected:
    struct NameField {
        int id;
        int column;
        std::size_t offset;
    };
    static constexpr NameField kNames[] = {{IDC_EDIT_NAME1, 1, offsetof(PluRecord, name1)},
                                           {IDC_EDIT_NAME2, 2, offsetof(PluRecord, name2)},
                                           {IDC_EDIT_NAME3, 3, offsetof(PluRecord, name3)}};
    static constexpr std::size_t kField = sizeof(PluRecord::name1);
    // Fifteen syllables: 30 bytes in code page 949 and in Johab.
    const std::string m_fifteen = "가나다라마바사아자차카타파하가";
    const std::string m_fourteen = "가나다라마바사아자차카타파하";

    static bool EndsWhole(const std::string& cp949)
    {
        std::size_t i = 0;
        while (i < cp949.size())
            i += static_cast<unsigned char>(cp949[i]) >= 0x80 ? 2 : 1;
        return i == cp949.size();
    }
    // The name field as the scale holds it.
    std::string Stored(int pluNo, const NameField& f) const
    {
        const auto record = m_sim->PluRecordByNumber(0, static_cast<std::uint32_t>(pluNo));
        if (!record)
            return "<no record>";
        return std::string(record->begin() + static_cast<long>(f.offset),
                           record->begin() + static_cast<long>(f.offset + kField));
    }
    static std::string Padded(std::string bytes)
    {
        bytes.resize(kField, '\0');
        return bytes;
    }
    // What the PLU Edit dialog shows in the field, closed with Cancel.
    std::string Shown(long row, int id)
    {
        std::string text = "<no dialog>";
        DialogScript script([&](wxDialog* dlg) {
            text = EditText(dlg, id);
            PressButton(dlg->FindWindow(IDC_EDIT_CANCEL));
            return dlg->GetReturnCode();
        });
        Activate(row);
        return text;
    }
    // Downloads the list and checks that each name reached the scale as the dialog shows it.
    void ExpectScaleHoldsWhatTheDialogShows(const std::vector<std::pair<int, const NameField*>>& names)
    {
        CheckAllRows();
        Command(ID_COMM_DOWNLOAD);
        ASSERT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto [pluNo, field] = names[i];
            const std::string shown = Shown(static_cast<long>(i), field->id);
            const std::string listed = Rows()[i][static_cast<std::size_t>(field->column)];
            EXPECT_EQ(listed, Cp949(shown.c_str())) << "PLU " << pluNo;
            EXPECT_TRUE(EndsWhole(listed)) << "PLU " << pluNo;
            EXPECT_EQ(Stored(pluNo, *field), Padded(Johab(shown))) << "PLU " << pluNo;
        }
    }
};

TEST_F(ItemoraNameBytes, TypedAtTheLimitAndOneBytePast)
{
    StartWithScales(1);
    const std::string limit = "Enter no more than 30 characters.";
    const struct {
        std::string typed;
        bool refused;
    } cases[] = {
        {m_fifteen, false},         // 30 bytes
        {"A" + m_fifteen, true},    // 31 bytes: refused, the old name stays
        {"A" + m_fourteen, false},  // 29 bytes
    };
    PluRows rows;
    std::vector<std::pair<int, const NameField*>> names;
    for (const NameField& f : kNames)
        for (std::size_t c = 0; c < std::size(cases); ++c) {
            const int pluNo = static_cast<int>(rows.size()) + 1;
            PluRow row = MakeRow(pluNo);
            row[static_cast<std::size_t>(f.column)] = "old";
            rows.push_back(row);
            names.emplace_back(pluNo, &f);
        }
    OpenRows(rows);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& c = cases[i % std::size(cases)];
        const NameField& f = *names[i].second;
        m_boxes->Clear();
        DialogScript script([&](wxDialog* dlg) {
            SetEdit(dlg, f.id, c.typed);
            PressButton(dlg->FindWindow(IDC_EDIT_OK));
            if (dlg->GetReturnCode() == 0)
                PressButton(dlg->FindWindow(IDC_EDIT_CANCEL));
            return dlg->GetReturnCode();
        });
        Activate(static_cast<long>(i));
        EXPECT_EQ(script.Entered(), 1);
        EXPECT_EQ(m_boxes->Texts(), c.refused ? std::vector<std::string>{limit} : std::vector<std::string>{})
            << c.typed;
        EXPECT_EQ(Rows()[i][static_cast<std::size_t>(f.column)], c.refused ? "old" : Cp949(c.typed.c_str()))
            << c.typed;
    }
    m_boxes->Clear();
    ExpectScaleHoldsWhatTheDialogShows(names);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(ItemoraNameBytes, UploadedAtTheLimitAndOneBytePast)
{
    StartWithScales(1);
    const std::string fifteen = Johab(m_fifteen);
    ASSERT_EQ(fifteen.size(), 30u);
    const struct {
        std::string stored;  // the scale's field, zero-filled to its 31 bytes
        std::string shown;
    } cases[] = {
        {fifteen, m_fifteen},
        // The field filled to its last byte has no NUL: the list keeps what 30 bytes hold.
        {"A" + fifteen, "A" + m_fourteen},
        {fifteen + "\x88", m_fifteen},  // a lead byte alone in the last byte
    };
    std::vector<std::pair<int, const NameField*>> names;
    std::vector<std::string> expected;
    for (const NameField& f : kNames)
        for (const auto& c : cases) {
            const int pluNo = static_cast<int>(names.size()) + 1;
            PluRecord record = RowToRecord(MakeRow(pluNo), DecimalSettings{});
            std::memcpy(reinterpret_cast<char*>(&record) + f.offset, Padded(c.stored).data(), kField);
            const auto* b = reinterpret_cast<const std::uint8_t*>(&record);
            m_sim->SetPluRecord(0, pluNo - 1, std::vector<std::uint8_t>(b, b + sizeof record));
            names.emplace_back(pluNo, &f);
            expected.push_back(c.shown);
        }
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
    ASSERT_EQ(Rows().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Shown(static_cast<long>(i), names[i].second->id), expected[i]) << "PLU " << names[i].first;
    ExpectScaleHoldsWhatTheDialogShows(names);
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Three scales on 127.0.0.1, one of them unchecked: it gets nothing.
TEST_F(ItemoraTransfer, UncheckedScaleOnASharedAddressGetsNothing)
{
    StartWithScales(3);
    OpenRows({MakeRow(1), MakeRow(2), MakeRow(3)});
    CheckAllRows();
    ScaleList()->CheckItem(1, false);
    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
    EXPECT_EQ(m_sim->PluCount(0), 3);
    EXPECT_EQ(m_sim->PluCount(2), 3);
    EXPECT_EQ(m_sim->PluCount(1), 0);
    EXPECT_TRUE(m_sim->Frames(1).empty());
    EXPECT_EQ(m_sim->AcceptedConnections(1), 0);
}

// Rows with Hangul names to three scales, and back from one of them.
class ItemoraEndToEnd : public TransferFixture {
protected:
    static PluRows ManyRows(int count)
    {
        PluRows rows;
        const char* names[] = {"사과", "배", "한우 등심", "고등어", "딸기"};
        for (int n = 1; n <= count; ++n) {
            PluRow row = MakeRow(n * 3, Cp949(names[n % 5]) + " " + std::to_string(n), n % 7, std::to_string(n * 100));
            row[2] = "Item " + std::to_string(n);
            row[6] = std::to_string(880000 + n);
            rows.push_back(row);
        }
        return rows;
    }
    void ExpectMemory(int scale, const PluRows& rows, const std::vector<std::vector<std::uint8_t>>& records)
    {
        EXPECT_EQ(m_sim->PluCount(scale), static_cast<int>(rows.size())) << scale;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto stored = m_sim->PluRecordByNumber(scale, static_cast<std::uint32_t>(TextToInt(rows[i][0])));
            ASSERT_TRUE(stored.has_value()) << scale << " PLU " << rows[i][0];
            EXPECT_EQ(*stored, records[i]) << scale << " PLU " << rows[i][0];
        }
    }
    void DownloadAndUpload(const std::string& settings, const std::function<void()>& injectFaults, int count = 50,
                           const std::function<void()>& beforeUpload = [] {})
    {
        StartWithScales(3, settings);
        const PluRows rows = ManyRows(count);
        const auto records = ExpectedRecords(rows);
        OpenRows(rows);
        CheckAllRows();
        injectFaults();
        Command(ID_COMM_DOWNLOAD);
        ASSERT_EQ(Editor()->TransferState(), TRANSFER_DOWNLOAD_DONE);
        EXPECT_EQ(Editor()->TransferDone(), 3 * count);
        EXPECT_EQ(ProgressText(), "다운로드 완료");
        for (int s = 0; s < 3; ++s)
            ExpectMemory(s, rows, records);

        // Back from the second scale only.
        ScaleList()->CheckItem(0, false);
        ScaleList()->CheckItem(2, false);
        beforeUpload();
        // The rows opened are offered before the upload replaces them.
        m_boxes->Answer(IDNO);
        Command(ID_COMM_UPLOAD);
        ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
        EXPECT_EQ(ProgressText(), "완료");
        const std::vector<PluRow> shown = Rows();
        EXPECT_EQ(shown, UploadedRows(records));
        ASSERT_EQ(shown.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(shown[i][1], rows[i][1]) << i;  // the Hangul names came back as they went
        EXPECT_EQ(CountText(), std::to_string(count));
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
    }
};

TEST_F(ItemoraEndToEnd, JohabOfAKnownName) { EXPECT_EQ(Johab("사과"), "\xAC\x61\x89\xC1"); }

TEST_F(ItemoraEndToEnd, FiftyRowsToThreeScalesAndBack)
{
    DownloadAndUpload(kFastTimes, [] {});
}

TEST_F(ItemoraEndToEnd, FiftyRowsThroughFaults)
{
    std::thread later;
    DownloadAndUpload(kFastTimes, [&] {
        using scalesim::Fault;
        m_sim->SetFault(0, {Fault::Reject, 1, 3});
        m_sim->SetFault(1, {Fault::Duplicate, 7, -1});
        m_sim->SetFault(2, {Fault::Drop, 7, 1});
        // Later faults, once the transfer is under way: a rejection for "memory full", a
        // dropped link in the middle, and damaged data replies during the upload.
        later = std::thread([this] {
            using scalesim::Fault;
            if (m_sim->WaitForFrames(0, 10, test_time::Scaled(std::chrono::seconds(10))))
                m_sim->SetFault(0, {Fault::Reject, 7, 2});
            if (m_sim->WaitForFrames(2, 25, test_time::Scaled(std::chrono::seconds(10))))
                m_sim->SetFault(2, {Fault::Drop, 7, 1});
            // The upload from scale 1 starts at its 52nd frame; its replies come twice.
            if (m_sim->WaitForFrames(1, 70, test_time::Scaled(std::chrono::seconds(20)))) {
                m_sim->SetFault(1, {Fault::Reject, 1, 1});
                if (m_sim->WaitForFrames(1, 71, test_time::Scaled(std::chrono::seconds(20))))
                    m_sim->SetFault(1, {Fault::Duplicate, 7, -1});
            }
            if (m_sim->WaitForFrames(1, 90, test_time::Scaled(std::chrono::seconds(20)))) {
                m_sim->SetFault(1, {Fault::Damage, 7, 2});
                if (m_sim->WaitForFrames(1, 110, test_time::Scaled(std::chrono::seconds(20))))
                    m_sim->SetFault(1, {Fault::Duplicate, 7, -1});
            }
        });
    });
    later.join();
    for (int s = 0; s < 3; ++s) {
        int faulted = 0;
        for (const auto& f : m_sim->Frames(s))
            faulted += f.fault != scalesim::Fault::None;
        EXPECT_GT(faulted, 0) << s;
    }
}

// Every fault at once, at random, on every scale: slow answers, stray bytes, rejections,
// silence, dropped links, damaged and doubled replies. Each scale must end holding exactly the
// rows, and the list exactly the scale's records; the transfers say done only then.
TEST_F(ItemoraEndToEnd, TwoHundredRowsThroughEveryFaultMixed)
{
    using scalesim::Fault;
    const std::vector<Fault> all = {Fault::Slow,   Fault::Noise, Fault::Reject,   Fault::Silent,
                                    Fault::Drop,   Fault::Damage, Fault::Duplicate};
    const auto mixed = [&](std::uint32_t seed) {
        return scalesim::FaultPlan{Fault::Mixed, 1, -1, std::chrono::milliseconds(160), all, 2, seed};
    };
    DownloadAndUpload(
        kMixedFaultTimes,
        [&] {
            for (int s = 0; s < 3; ++s)
                m_sim->SetFault(s, mixed(11 + static_cast<std::uint32_t>(s)));
        },
        200, [&] { m_sim->SetFault(1, mixed(29)); });
    for (int s = 0; s < 3; ++s) {
        std::map<Fault, int> seen;
        for (const auto& f : m_sim->Frames(s))
            ++seen[f.fault];
        EXPECT_GT(seen.size(), 3u) << s;
    }
}

// An upload from a scale that fails every read: asked again no more than once a retry period
// after the backoff's first steps, on the one link it has where the scale answered (a refusal,
// a damaged record, a record of the wrong length), and nothing
// at all once the watchdog has declared the upload failed, while its box is still open.
TEST_F(ItemoraTransfer, UploadFromAFailingScaleIsAskedOnceARetryPeriod)
{
    const auto script = [](bool silent, bool refuse, bool damage, int dataLength = -1) {
        ScriptedScale::Script s;
        s.answered = 0;
        s.silent = silent;
        s.refuseReads = refuse;
        s.damageData = damage;
        s.dataLength = dataLength;
        return s;
    };
    const struct Case {
        const char* name;
        ScriptedScale::Script script;
        bool oneLink;  // the scale answered every copy: the link it has carries the next
    } cases[] = {
        {"refuses every read", script(false, true, false), true},
        {"answers every read damaged", script(false, false, true), true},
        {"answers every read with a 20-byte record", script(false, false, false, 20), true},
        {"answers every read with an over-long record", script(false, false, false, 200), true},
        {"never answers", script(true, false, false), false},
    };
    const PluRecord record = RowToRecord(MakeRow(101, "rec"), DecimalSettings{});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartWithScales(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", 0));
        m_scripted->SetRecord('L', 0, std::vector<std::uint8_t>(bytes, bytes + sizeof record));
        m_scripted->SetScript(c.script);
        NewBoxes();
        Declared declared;
        WatchTheBox(declared);
        Command(ID_COMM_UPLOAD);
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
        ASSERT_FALSE(m_boxes->Texts().empty());
        EXPECT_EQ(m_boxes->Texts().front(), kCommErrorText);
        // The same read of record 0 each time.
        const auto frames = m_scripted->Frames();
        ASSERT_GT(frames.size(), 2u);
        for (const auto& f : frames) {
            EXPECT_EQ(f.command, 'R');
            EXPECT_EQ(f.address, 0u);
        }
        ExpectPacedAndEndedWithTheFailure(declared);
        // A link the host had begun before the failure and that reached the scale after it is
        // none of the links the reads went on.
        const std::size_t links = m_scripted->Connections().size() - ConnectionsAfter(declared);
        if (c.oneLink) {
            EXPECT_EQ(links, 1u);
        } else {
            // A read on each link: only the last, made as the failure came (a busy machine
            // declares it between the connection and the write), may carry none.
            std::vector<std::size_t> carried(links, 0);
            for (const auto& f : frames)
                if (f.connection >= 0 && static_cast<std::size_t>(f.connection) < links)
                    ++carried[static_cast<std::size_t>(f.connection)];
            for (std::size_t i = 0; i + 1 < links; ++i)
                EXPECT_GT(carried[i], 0u) << "link " << i << " of " << links << " carried no read";
            EXPECT_LE(links, frames.size() + 1);
        }
        StopAll();
    }
}

// A download to a scale that answers every write with an acknowledgement that came damaged
// ("G?"): the record goes again on the link it has, by the backoff, and the watchdog's box
// names the scale as one that answered with damaged data; the other scale gets every record.
TEST_F(ItemoraTransfer, DownloadToAScaleWithDamagedAcknowledgementsSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(StartWithScales(2, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", 1));
    ScriptedScale::Script script;
    script.answered = 0;
    script.damageAcks = true;
    m_scripted->SetScript(script);
    OpenRows({MakeRow(1), MakeRow(2), MakeRow(3)});
    CheckAllRows();
    NewBoxes();
    Declared declared;
    WatchTheBox(declared);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
    EXPECT_EQ(m_boxes->Texts(),
              std::vector<std::string>{kCommErrorText + "\n\nThese scales answered with damaged data: 2 (127.0.0.1)."});
    EXPECT_EQ(m_sim->PluCount(0), 3);
    const auto frames = m_scripted->Frames();
    ASSERT_GT(frames.size(), 2u);
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [&](const ScriptedScale::Frame& f) {
        return f.command == 'W' && f.bytes == frames.front().bytes;
    }));
    EXPECT_EQ(m_scripted->Connections().size(), 1u);
    ExpectPacedAndEndedWithTheFailure(declared);
}

// A scale's links, as the box names them: one taken and closed at each request closed the
// link; one closed once, with silence on the next, did not answer; a connect that never
// completes could not be reached. The other scale gets every record.
TEST_F(ItemoraTransfer, DownloadNamesWhatBecameOfTheLinks)
{
    const auto script = [](int drops, bool silent) {
        ScriptedScale::Script s;
        s.answered = 0;
        s.dropLinks = drops;
        s.silent = silent;
        return s;
    };
    const struct Case {
        const char* name;
        ScriptedScale::Script script;
        bool accepting;
        const char* named;
    } cases[] = {
        {"taken and closed at each request", script(-1, false), true,
         "These scales closed the link at each request: 2 (127.0.0.1)."},
        {"closed once, then silent", script(1, true), true, "These scales did not answer: 2 (127.0.0.1)."},
        {"no connect completes", script(0, true), false, "These scales could not be reached: 2 (127.0.0.1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartWithScales(2, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", 1));
        m_scripted->SetScript(c.script);
        if (!c.accepting)
            m_scripted->StopAccepting();
        OpenRows({MakeRow(1), MakeRow(2), MakeRow(3)});
        CheckAllRows();
        NewBoxes();
        Command(ID_COMM_DOWNLOAD);
        EXPECT_EQ(Editor()->TransferState(), TRANSFER_CANCELLED);
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kCommErrorText + "\n\n" + c.named});
        EXPECT_EQ(m_sim->PluCount(0), 3);
        if (c.accepting) {
            EXPECT_GE(m_scripted->Connections().size(), 2u);
        } else {
            EXPECT_TRUE(m_scripted->Connections().empty());
        }
        StopAll();
    }
}

}  // namespace
