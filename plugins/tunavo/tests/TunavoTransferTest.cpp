// Parameter download and upload end to end: Morvane's frame, view and network panel,
// Tunavo.so and simulated scales on loopback TCP. The progress dialog runs without a modal
// loop here (TUNAVO_MODELESS_PROGRESS) and closes itself once the transfer has finished.
#include <wx/app.h>

#include "TunavoTransferSupport.h"
#include "platform/textconv.h"

namespace {

using namespace tunavo;
using scalesim::Fault;
using scalesim::FaultPlan;

class TunavoTransfer : public TransferFixture {
protected:
    // Only scale keeps its check.
    void CheckOnly(int scale)
    {
        for (int i = 0; i < ScaleList()->GetItemCount(); ++i)
            ScaleList()->CheckItem(i, i == scale);
    }
    bool AllReads(int scale) const
    {
        for (const auto& f : m_sim->Frames(scale))
            if (f.command != 'R')
                return false;
        return true;
    }
};

const std::vector<std::size_t> kAllFrames = {73, 73, 113, 193, 118};

TEST_F(TunavoTransfer, DownloadToThreeScalesThenUploadIntoAnEmptyEditor)
{
    StartWithScales(3);
    const ParameterSettings s = ShopSettings();
    Show(s);
    Command(ID_COMM_DOWNLOAD);

    // The download-item dialog came once, every box checked, the head lines' box out of sight.
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].title, "Select download item");
    // Its title shows whole in the title bar, beside the bar's buttons.
    EXPECT_GE(m_dialogs[0].width, m_dialogs[0].titleWidth + 96);
    EXPECT_EQ(m_dialogs[0].boxes, (std::vector<std::pair<int, bool>>{{IDC_ITEM_TITLE, false},
                                                                       {IDC_ITEM_SHOP, true},
                                                                       {IDC_ITEM_SYMBOL, true},
                                                                       {IDC_ITEM_MONTH, true},
                                                                       {IDC_ITEM_WEEKDAY, true}}));
    EXPECT_EQ(ProgressText(), "Download Complete");
    EXPECT_EQ(ProgressControl(CTransferProgressDlg::IDC_END_BUTTON), "Finish");
    EXPECT_EQ(Transfer().CurrentMode(), ParameterTransfer::Mode::Idle);
    EXPECT_EQ(Transfer().Downloading(), 0);
    const std::vector<std::uint32_t> addresses = {0x163F62, 0x163F9E, 0x163EFE, 0x163FE4, 0x164098};
    for (int scale = 0; scale < 3; ++scale) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(FrameSizes(scale), kAllFrames);
        std::vector<std::uint32_t> sent;
        for (const auto& f : Requests(scale)) {
            sent.push_back(f.address);
            EXPECT_EQ(f.kind, 'F');
            EXPECT_TRUE(f.checksumOk);
        }
        EXPECT_EQ(sent, addresses);
        EXPECT_EQ(Memory(scale), Image(s));
        // Nothing around the image was written.
        EXPECT_EQ(m_sim->ReadMemory(scale, kImageAddress - 1, 1), std::vector<std::uint8_t>{0});
        EXPECT_EQ(m_sim->ReadMemory(scale, kImageAddress + kImageSize, 1), std::vector<std::uint8_t>{0});
        const int state = Net()->Scale(scale).state;
        EXPECT_EQ(state, SCALE_STOPPED);
    }
    EXPECT_TRUE(m_boxes->Shown().empty());

    // Back from the second scale into an editor with nothing in it.
    Show(ParameterSettings{});
    CheckOnly(1);
    for (int scale = 0; scale < 3; ++scale)
        m_sim->ClearFrames(scale);
    Command(ID_COMM_UPLOAD);
    EXPECT_EQ(ProgressText(), "Upload Complete");
    EXPECT_EQ(Shown(), s);
    EXPECT_EQ(Edit(IDC_SHOP1)->GetValue().utf8_string(), "배우리 정육점");
    EXPECT_EQ(Transfer().CurrentMode(), ParameterTransfer::Mode::Idle);
    const auto requests = m_sim->Frames(1);
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t b = 0; b < requests.size(); ++b) {
        EXPECT_EQ(requests[b].command, 'R');
        EXPECT_EQ(requests[b].address, addresses[b]);
        EXPECT_EQ(requests[b].length, kBlocks[b].length);
    }
    EXPECT_TRUE(m_sim->Frames(0).empty());
    EXPECT_TRUE(m_sim->Frames(2).empty());
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Return from the keyboard ends the finished progress dialog of either transfer, as its button
// does, whether the dialog had the focus while the transfer ran or only once it had ended.
TEST_F(TunavoTransfer, ReturnEndsTheFinishedTransferFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as tunavo_transfer_tests_keys";
    // The progress dialog runs for real; the download-item dialog is answered as before.
    m_script = std::make_unique<DialogScript>(
        [](wxDialog* dialog) { return dialog->GetId() == IDD_DOWNLOAD_ITEM ? wxID_OK : wxID_NONE; });
    // A watchdog that outlasts the silence before the test lets the scale answer.
    StartWithScales(1, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=100\n");
    const ParameterSettings s = ShopSettings();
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
        // An upload fills an empty editor; a download sends what it shows.
        Show(c.command == ID_COMM_UPLOAD ? ParameterSettings{} : s);
        CheckOnly(0);
        const ReturnAtTheEnd r = PressReturnAtTheEnd(0, "Finish", c.focusWhileRunning, [&] { Command(c.command); });
        EXPECT_TRUE(r.focused);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.typed);
        EXPECT_TRUE(r.closed) << "Return ends the finished dialog";
        EXPECT_EQ(Memory(0), Image(s));
        EXPECT_EQ(Shown(), s);
    }
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(TunavoTransfer, DownloadSendsTheChosenBlocksOnly)
{
    struct Case {
        const char* name;
        std::vector<int> uncheck;
        unsigned mask;
        std::vector<std::size_t> frames;
    };
    const Case cases[] = {
        {"PCS and month words left out", {IDC_ITEM_SYMBOL, IDC_ITEM_MONTH}, 0x13, {73, 73, 118}},
        // The head lines' box cannot be unchecked by the user: they always go.
        {"every box the user sees left out", {IDC_ITEM_SHOP, IDC_ITEM_SYMBOL, IDC_ITEM_MONTH, IDC_ITEM_WEEKDAY},
         0x01, {73}},
    };
    const std::vector<std::uint8_t> before(kImageSize, 0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(2);
        for (int scale = 0; scale < 2; ++scale)
            m_sim->WriteMemory(scale, kImageAddress, before);
        const ParameterSettings s = ShopSettings();
        Show(s);
        m_uncheck = c.uncheck;
        Command(ID_COMM_DOWNLOAD);
        EXPECT_EQ(ProgressText(), "Download Complete");
        for (int scale = 0; scale < 2; ++scale) {
            EXPECT_EQ(FrameSizes(scale), c.frames) << scale;
            EXPECT_EQ(Memory(scale), Blocks(before, s, c.mask)) << scale;
        }
        StopAll();
    }
}

// Hangul typed at each field's byte limit and one byte past it: the scale stores what the
// editor shows, and no field ends in half a character.
TEST_F(TunavoTransfer, WhatIsTypedWithinTheByteLimitsIsWhatTheScaleStores)
{
    StartWithScales(1);
    Show(DefaultParameterSettings());
    const auto type = [](wxTextCtrl* edit, const char* utf8) {
        edit->ChangeValue(wxString());
        for (wxUniChar c : wxString::FromUTF8(utf8))
            edit->WriteText(wxString(c));
    };
    type(Edit(IDC_SHOP1), "가나다라마바사아자차카타파하가");      // 30 bytes
    type(Edit(IDC_SHOP2), "A가나다라마바사아자차카타파하가");     // one past: cut to 29
    type(Edit(IDC_HEAD1), "가나다라마바사아자차카타파하가나");    // two past
    struct Row {
        int list;
        long row;
        const char* typed;
    } rows[] = {
        {IDC_SYMBOL_LIST, 0, "가나다라"},   // 8 bytes
        {IDC_SYMBOL_LIST, 1, "A가나다라"},  // 9
        {IDC_SYMBOL_LIST, 2, "가나다라마"},  // one past
        {IDC_MONTH_LIST, 0, "일이삼사오육칠"},
        {IDC_MONTH_LIST, 11, "일이삼사오육칠팔"},
        {IDC_WEEKDAY_LIST, 6, "A일이삼사오육칠"},
    };
    for (const Row& r : rows) {
        m_inputAnswer = r.typed;
        DoubleClick(r.list, r.row);
    }
    m_boxes->Clear();
    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(ProgressText(), "Download Complete");
    const std::vector<std::uint8_t> memory = Memory(0);
    const auto field = [&](std::size_t offset, std::size_t size) {
        const std::string bytes(memory.begin() + static_cast<long>(offset),
                                memory.begin() + static_cast<long>(offset + size));
        return bytes.substr(0, bytes.find('\0'));
    };
    const auto listValue = [this](int list, long row) { return ToCp949(List(list)->GetItemText(row, 1)); };
    struct Field {
        std::size_t offset, size;
        std::string shown;
        std::string expected;
    } fields[] = {
        {kShop1Offset, kLineSize, ToCp949(Edit(IDC_SHOP1)->GetValue()), Cp949("가나다라마바사아자차카타파하가")},
        {kShop2Offset, kLineSize, ToCp949(Edit(IDC_SHOP2)->GetValue()), Cp949("A가나다라마바사아자차카타파하")},
        {kHead1Offset, kLineSize, ToCp949(Edit(IDC_HEAD1)->GetValue()), Cp949("가나다라마바사아자차카타파하가")},
        {kSymbolOffset, kSymbolSize, listValue(IDC_SYMBOL_LIST, 0), Cp949("가나다라")},
        {kSymbolOffset + kSymbolSize, kSymbolSize, listValue(IDC_SYMBOL_LIST, 1), Cp949("A가나다라")},
        {kSymbolOffset + 2 * kSymbolSize, kSymbolSize, listValue(IDC_SYMBOL_LIST, 2), Cp949("가나다라")},
        {kMonthOffset, kWordSize, listValue(IDC_MONTH_LIST, 0), Cp949("일이삼사오육칠")},
        {kMonthOffset + 11 * kWordSize, kWordSize, listValue(IDC_MONTH_LIST, 11), Cp949("일이삼사오육칠")},
        {kWeekdayOffset + 6 * kWordSize, kWordSize, listValue(IDC_WEEKDAY_LIST, 6), Cp949("A일이삼사오육")},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(f.shown, f.expected);
        EXPECT_EQ(field(f.offset, f.size), f.shown);
        EXPECT_EQ(cp949::Fit(field(f.offset, f.size), f.size), field(f.offset, f.size));  // no half character
    }
}

// What a scale holds comes back byte for byte, even bytes that are not text, and goes through
// the settings file and back to the scale unchanged.
TEST_F(TunavoTransfer, BytesUploadedAreSavedAndSentBackUnchanged)
{
    StartWithScales(2);
    ParameterSettings s = ShopSettings();
    s.shop1 = Cp949("A가나다라마바사아자차카타파하") + "\xB0";  // 30 bytes, the last half a character
    s.shop2 = "\xff\xfe" "Bad";
    s.head1 = Cp949("가나다라마바사아자차카타파하가");
    s.symbols[0] = "\x80\xC9\xA1\xFE\xFE" "x";  // a stray byte and pairs no character has
    s.months[0] = Cp949("일이삼사오육칠");
    const std::vector<std::uint8_t> image = Image(s);
    m_sim->WriteMemory(0, kImageAddress, image);
    CheckOnly(0);
    Show(ParameterSettings{});
    Command(ID_COMM_UPLOAD);
    ASSERT_EQ(ProgressText(), "Upload Complete");
    EXPECT_EQ(Shown(), s);
    m_boxes->Clear();
    Command(ID_FILE_SAVE_PLUGIN);
    EXPECT_TRUE(m_boxes->Shown().empty());
    const std::string settings = (m_dir / "Config" / "Morvane.ini").string();
    EXPECT_EQ(LoadParameterSettings(settings), s);

    // Read from the file again, shown and sent to the other scale.
    Show(ParameterSettings{});
    Show(LoadParameterSettings(settings));
    EXPECT_EQ(Shown(), s);
    CheckOnly(1);
    Command(ID_COMM_DOWNLOAD);
    ASSERT_EQ(ProgressText(), "Download Complete");
    EXPECT_EQ(Memory(1), image);
}

// Each scale with its own trouble: every scale ends holding exactly the image, once.
TEST_F(TunavoTransfer, DownloadThroughRejectionsDropsDamageAndDuplicates)
{
    StartWithScales(3, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=100\n");
    m_sim->SetFault(0, FaultPlan(Fault::Reject, 1, 3));
    m_sim->SetFault(1, FaultPlan(Fault::Duplicate, 7, -1));
    m_sim->SetFault(2, FaultPlan(Fault::Drop, 7, 2));
    const ParameterSettings s = ShopSettings();
    Show(s);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "Download Complete");
    for (int scale = 0; scale < 3; ++scale)
        EXPECT_EQ(Memory(scale), Image(s)) << scale;
    // Three rejections of the first block: it went four times, the others once.
    EXPECT_EQ(FrameSizes(0), (std::vector<std::size_t>{73, 73, 73, 73, 73, 113, 193, 118}));
    EXPECT_EQ(FrameSizes(1), kAllFrames);  // doubled acknowledgements send nothing more
    EXPECT_GE(m_sim->AcceptedConnections(2), 2);
    EXPECT_TRUE(m_boxes->Shown().empty());
    StopAll();

    // A damaged acknowledgement is dropped; the host sends the block again when it stops
    // waiting, and the block is stored again, not skipped.
    StartWithScales(2, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=500\n");
    m_sim->SetFault(1, FaultPlan(Fault::Damage, 7, 1));
    Show(s);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "Download Complete");
    EXPECT_EQ(FrameSizes(0), kAllFrames);
    EXPECT_EQ(FrameSizes(1), (std::vector<std::size_t>{73, 73, 73, 113, 193, 118}));
    EXPECT_EQ(Memory(0), Image(s));
    EXPECT_EQ(Memory(1), Image(s));
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// An upload through each fault: a rejection asks again and never writes; the editor ends
// showing exactly what the scale holds.
TEST_F(TunavoTransfer, UploadThroughFaultsAsksAgainAndNeverWrites)
{
    const struct {
        const char* name;
        FaultPlan plan;
        std::size_t requests;
    } cases[] = {
        {"rejections", FaultPlan(Fault::Reject, 1, 2), 7},
        {"damaged data", FaultPlan(Fault::Damage, 7, 2), 7},
        {"duplicated data", FaultPlan(Fault::Duplicate, 7, -1), 5},
        {"dropped link", FaultPlan(Fault::Drop, 7, 1), 6},
    };
    const ParameterSettings s = ShopSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(3);
        CheckOnly(2);
        m_sim->WriteMemory(2, kImageAddress, Image(s));
        m_sim->SetFault(2, c.plan);
        Command(ID_COMM_UPLOAD);
        EXPECT_EQ(ProgressText(), "Upload Complete");
        EXPECT_EQ(Shown(), s);
        EXPECT_TRUE(AllReads(2));
        EXPECT_EQ(FrameCount(2), c.requests);
        EXPECT_EQ(Memory(2), Image(s));
        EXPECT_TRUE(m_sim->Frames(0).empty());
        EXPECT_TRUE(m_boxes->Shown().empty());
        StopAll();
    }
}

// Code 6 leaves that scale where it is: the others finish, the watchdog ends the transfer, and
// nothing says it was complete.
TEST_F(TunavoTransfer, RejectionSixHoldsThatScaleUntilTheWatchdog)
{
    StartWithScales(3, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n");
    m_sim->SetFault(1, FaultPlan(Fault::Reject, 6, -1));
    const ParameterSettings s = ShopSettings();
    Show(s);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{"Communication Error Occured.\n\rCheck Scale and Communication "
                                                         "Line\n\nScale 2 (127.0.0.1) refused the parameters (code 6)."});
    EXPECT_NE(ProgressText(), "Download Complete");
    EXPECT_FALSE(ProgressWindow()->IsShown());
    // Tunavo's watchdog line has no format: it stayed empty through the sixteen ticks.
    EXPECT_EQ(ProgressControl(CTransferProgressDlg::IDC_WATCH_LINE), "");
    EXPECT_EQ(Memory(0), Image(s));
    EXPECT_EQ(Memory(2), Image(s));
    EXPECT_EQ(Memory(1), std::vector<std::uint8_t>(kImageSize, 0));
    EXPECT_EQ(Transfer().CurrentMode(), ParameterTransfer::Mode::Idle);
    for (int scale = 0; scale < 3; ++scale) {
        const int state = Net()->Scale(scale).state;
        EXPECT_EQ(state, SCALE_STOPPED) << scale;
    }
    // The list shows which scale held back once it shows the others stopped by the host.
    EXPECT_TRUE(PumpUntil([this] {
        return ShownIcon(ScaleList(), 0, 2) == SCALE_STOPPED && ShownIcon(ScaleList(), 2, 2) == SCALE_STOPPED;
    }, 10000));
    EXPECT_EQ(ShownIcon(ScaleList(), 1, 2), SCALE_CONNECT_ERROR);
}

// A scale that refuses every block with a code other than 6: it gets the same block again each
// time, the others store all of them, and the watchdog ends the download.
TEST_F(TunavoTransfer, ScaleRefusingEveryBlockEndsByTheWatchdog)
{
    const RefusingScale cases[] = {
        {"one scale", 1, 0, scalesim::REJECT_BAD_FRAME},
        {"the first of three", 3, 0, scalesim::REJECT_OUT_OF_RANGE},
        {"the second of three", 3, 1, scalesim::REJECT_BAD_FRAME},
        {"the first of two, silent", 2, 0, 0},
    };
    const ParameterSettings s = ShopSettings();
    for (const RefusingScale& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithScales(c.scales, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", c.refusing);
        Show(s);
        // The box names the scale waited on and why.
        const std::string named = NamedEnding(c, "the parameters");
        ExpectRefusalEndsByTheWatchdog(c, ScaleList(), kCommErrorText + "\n\n" + named,
                                       [this] { Command(ID_COMM_DOWNLOAD); },
                                       [&](int scale) { return Memory(scale) == Image(s); });
        EXPECT_NE(ProgressText(), "Download Complete");
        EXPECT_EQ(Transfer().CurrentMode(), ParameterTransfer::Mode::Idle);
        // The resends move nothing: the bar stays where the others' last block put it.
        if (c.scales > 1) {
            EXPECT_EQ(ProgressBar(), kBlocks[kBlockCount - 1].progress);
        }
        StopAll();
    }
}

// A scale that has stored its last block, acknowledged again (and again), is counted once:
// the transfer goes on for the scale still downloading, and ends when that one is done.
TEST_F(TunavoTransfer, RepeatedAcknowledgementDoesNotEndTheTransferForTheOthers)
{
    StartWithScales(3, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=100\n");
    m_sim->SetFault(1, FaultPlan(Fault::Silent, 7, -1));
    const ParameterSettings s = ShopSettings();
    Show(s);
    const auto codeSetResult = Entry<PFN_CodeSetResult>("CodeSetResult");
    ASSERT_NE(codeSetResult, nullptr);
    int downloadingAfter = -1;
    std::string textAfter;
    WhenReady late([&] { return Transfer().Mask(0) == 0 && Transfer().Mask(2) == 0; },
                   [&] {
                       for (int i = 0; i < 3; ++i) {
                           codeSetResult(0, 'G', 'F', 'G');
                           codeSetResult(2, 'G', 'F', 'G');
                       }
                       codeSetResult(1, 'w', 13, 'N');  // a value reply is no rejection
                       downloadingAfter = Transfer().Downloading();
                       textAfter = ProgressText();
                       m_sim->SetFault(1, FaultPlan());
                   });
    Command(ID_COMM_DOWNLOAD);
    ASSERT_TRUE(late.Done());
    EXPECT_EQ(downloadingAfter, 1);
    EXPECT_NE(textAfter, "Download Complete");
    EXPECT_EQ(ProgressText(), "Download Complete");
    EXPECT_EQ(FrameSizes(0), kAllFrames);
    EXPECT_EQ(FrameSizes(2), kAllFrames);
    for (int scale = 0; scale < 3; ++scale)
        EXPECT_EQ(Memory(scale), Image(s)) << scale;
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Replies that answer nothing: outside any transfer, a data reply during a download, a short
// data reply during an upload. None writes into a scale or into the editor.
TEST_F(TunavoTransfer, StrayRepliesWriteNothing)
{
    // The host does not resend while the slow scale below takes its time.
    StartWithScales(2, "[TIME]\nTIME_RETRY=1000\nTIME_CHECK=3000\n");
    const ParameterSettings s = ShopSettings();
    Show(s);
    const auto codeSetResult = Entry<PFN_CodeSetResult>("CodeSetResult");
    const auto codeWrite = Entry<PFN_CodeWrite>("CodeWrite");
    ASSERT_NE(codeWrite, nullptr);
    std::vector<std::uint8_t> bogus(kImageSize, 'X');

    codeSetResult(0, 'G', 'F', 'G');
    codeSetResult(0, 'N', 1, 'N');
    codeWrite(0, 'W', 0, 0, bogus.data(), 60);
    PumpEvents(200);
    EXPECT_TRUE(m_sim->Frames(0).empty());
    EXPECT_TRUE(m_sim->Frames(1).empty());
    EXPECT_EQ(Shown(), s);

    // During a download, once the first block has gone. The scale answers that block slowly,
    // so that the stray reply comes while the download waits, however fast the rest runs.
    m_sim->SetFault(0, FaultPlan(Fault::Slow, 7, 1, std::chrono::milliseconds(300)));
    WhenReady duringDownload([&] { return !m_sim->Frames(0).empty(); },
                             [&] { codeWrite(0, 'W', 0, 0, bogus.data(), 60); });
    Command(ID_COMM_DOWNLOAD);
    ASSERT_TRUE(duringDownload.Done());
    EXPECT_EQ(ProgressText(), "Download Complete");
    EXPECT_EQ(Shown(), s);
    EXPECT_EQ(FrameSizes(0), kAllFrames);

    // During an upload, a short block while the first one is on its way.
    CheckOnly(0);
    m_sim->ClearFrames(0);
    m_sim->SetFault(0, FaultPlan(Fault::Slow, 7, 1, std::chrono::milliseconds(300)));
    WhenReady short59([&] { return !m_sim->Frames(0).empty(); },
                      [&] { codeWrite(0, 'W', 0, 0, bogus.data(), 59); });
    Show(ParameterSettings{});
    Command(ID_COMM_UPLOAD);
    ASSERT_TRUE(short59.Done());
    EXPECT_EQ(ProgressText(), "Upload Complete");
    EXPECT_EQ(Shown(), s);
    EXPECT_TRUE(AllReads(0));
    EXPECT_EQ(m_sim->Frames(0).size(), 6u);  // the head lines were asked for again
    EXPECT_EQ(m_sim->Frames(1).size(), kAllFrames.size());  // the download's only
    EXPECT_TRUE(m_boxes->Shown().empty());
}

// Without [TIME] TIME_RETRY the watchdog still gives the scales time to answer.
TEST_F(TunavoTransfer, MissingRetryTickDoesNotStopTheTransfer)
{
    StartWithScales(1, "");
    EXPECT_EQ(Dlg()->RetryTick(), 0);
    const ParameterSettings s = ShopSettings();
    Show(s);
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(ProgressText(), "Download Complete");
    EXPECT_EQ(Memory(0), Image(s));
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(TunavoTransfer, StoppedByTheButtonAndLaterRepliesIgnored)
{
    StartWithScales(1);
    m_sim->SetFault(0, FaultPlan(Fault::Silent, 7, -1));
    Show(ShopSettings());
    const CallLater drive([this] {
        if (wxWindow* dlg = ProgressWindow()) {
            wxWindow* button = dlg->FindWindow(CTransferProgressDlg::IDC_END_BUTTON);
            EXPECT_EQ(button->GetLabel(), "Cancel");
            PressButton(button);
        }
    });
    Command(ID_COMM_DOWNLOAD);
    EXPECT_EQ(Transfer().CurrentMode(), ParameterTransfer::Mode::Idle);
    EXPECT_TRUE(m_boxes->Shown().empty());
    const int state = Net()->Scale(0).state;
    EXPECT_EQ(state, SCALE_STOPPED);
    const std::size_t frames = m_sim->Frames(0).size();
    Entry<PFN_CodeSetResult>("CodeSetResult")(0, 'G', 'F', 'G');
    Entry<PFN_CodeSetResult>("CodeSetResult")(0, 'N', 1, 'N');
    PumpEvents(100);
    EXPECT_EQ(m_sim->Frames(0).size(), frames);
    EXPECT_EQ(Memory(0), std::vector<std::uint8_t>(kImageSize, 0));
}

// A scale that answers every block's read with a short record is asked again by the backoff,
// about once a retry period in the end, and named as one that answered with damaged data;
// the editor keeps showing what it showed.
TEST_F(TunavoTransfer, UploadFromAScaleWithShortRecordsIsPaced)
{
    ASSERT_NO_FATAL_FAILURE(StartWithScales(1, "[TIME]\nTIME_RETRY=100\nTIME_CHECK=100\n", 0));
    const ParameterSettings s = ShopSettings();
    Show(s);
    CheckOnly(0);
    ExpectShortRecordsPacedUntilTheWatchdog(
        kCommErrorText + "\n\nThese scales answered with damaged data: 1 (127.0.0.1).",
        [this] { Command(ID_COMM_UPLOAD); });
    EXPECT_EQ(Shown(), s);
}

TEST_F(TunavoTransfer, UploadNeedsExactlyOneCheckedScale)
{
    StartWithScales(2);
    const ParameterSettings s = ShopSettings();
    Show(s);
    for (bool both : {true, false}) {
        m_boxes->Texts();
        for (int i = 0; i < 2; ++i)
            ScaleList()->CheckItem(i, both);
        Command(ID_COMM_UPLOAD);
    }
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>(2, "Confirm IP list. \r\nIt must be selected only one !!"));
    EXPECT_TRUE(m_sim->Frames(0).empty());
    EXPECT_TRUE(m_sim->Frames(1).empty());
    EXPECT_EQ(Shown(), s);
}

}  // namespace
