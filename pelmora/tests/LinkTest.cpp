// Pelmora's link panel end to end: the main window in-process against the simulated older
// scale on a pseudo-terminal that Config/ComPorts.ini maps COM1 to.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <wx/dcclient.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "BuildPaths.h"
#include "Controls.h"
#include "GuiTestSupport.h"
#include "PelmoraWindowTest.h"
#include "TimeFactor.h"
#include "StringTableCheck.h"
#include "common/ResString.h"
#include "MainFrame.h"
#include "PelmoraApp.h"
#include "Resources.h"
#include "ScaleSimProgram.h"
#include "Views.h"
#include "pelmora/model/PluFiles.h"
#include "pelmora/model/SaleRecords.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "scalesim/OlderScale.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kWait = 20000;  // generous: the suite may share a busy machine

PluRow Row(bool checked, int number, const std::string& name, int price)
{
    PluRow row;
    row.checked = checked;
    row.cells = {std::to_string(number), name, "", std::to_string(price), "3", "12", "1", "2", "0"};
    return row;
}

// What a row becomes on the scale: its packed record after the byte moves.
Bytes BodyOf(const PluRow& row)
{
    std::uint8_t packed[kWireRecordSize] = {};
    if (PackPluRecord(row, packed, sizeof packed, GetPluFieldTable()) <= 0)
        std::memset(packed, 0, sizeof packed);
    const ScalePluBody body = MakeScalePluBody(packed);
    return Bytes(body.begin(), body.end());
}

class PelmoraLink : public PelmoraWindowTest {
protected:
    void SetUp() override
    {
        PelmoraWindowTest::SetUp();
        m_path = m_scale.Start();
        ASSERT_FALSE(m_path.empty());
        fs::create_directories(m_dir / "Config");
        WritePrivateProfileString("PORTS", "COM1", m_path.c_str(), (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
    }
    void TearDown() override
    {
        PelmoraWindowTest::TearDown();
        m_scale.Stop();
    }
    // Starts the window and connects COM1 at 9600.
    Cscale_edit_left* Start()
    {
        OpenMainWindow();
        Cscale_edit_left* link = m_frame->LinkPanel();
        link->PortList()->SetStringSelection("COM1");
        link->SpeedList()->SetStringSelection("9600");
        link->Connect();
        EXPECT_TRUE(link->IsConnected());
        return link;
    }
    // The file keeps no check marks: they are set in the grid as the user would.
    void CheckRows(const std::vector<PluRow>& rows)
    {
        wxGrid* grid = m_frame->PluEdit()->PluGrid();
        ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            grid->SetCellValue(static_cast<int>(r), 1, rows[r].checked ? "1" : "0");
    }
    // Two checked rows go down; returns once the first row is partly on the line.
    Cscale_edit_left* DownloadUntilMidRow(const std::vector<PluRow>& rows)
    {
        EXPECT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
        Cscale_edit_left* link = Start();
        CheckRows(rows);
        link->Download();
        // The download runs on this thread's timers: wait pumping events. Asked of the link,
        // not of the scale, whose reading thread may lag behind the row's end on a busy machine.
        EXPECT_TRUE(PumpUntil([&] { return link->Link().RowOnLine(); }, kWait));
        return link;
    }
    wxString StatusText() const { return m_frame->GetStatusBar()->GetStatusText(0); }
    bool WaitForBox(const std::string& text)
    {
        return PumpUntil(
            [&] {
                for (const std::string& t : m_boxes->Texts())
                    if (t == text)
                        return true;
                return false;
            },
            kWait);
    }

    scalesim::OlderScale m_scale;
    std::string m_path;
};

TEST_F(PelmoraLink, ConnectShowsThePortAndTheLampAndSavesTheSettings)
{
    Cscale_edit_left* link = Start();
    ASSERT_TRUE(link->IsConnected());
    EXPECT_EQ(StatusText(), "COM1:9600");
    EXPECT_FALSE(link->PortList()->IsEnabled());
    EXPECT_TRUE(link->UploadButton()->IsEnabled());
    EXPECT_TRUE(link->DownloadButton()->IsEnabled());
    EXPECT_EQ(LoadCommConfig(m_dir.string()).baudRate, 9600u);
    link->Disconnect();
    EXPECT_FALSE(link->IsConnected());
    EXPECT_TRUE(link->PortList()->IsEnabled());
    EXPECT_EQ(StatusText().utf8_string(), FilledText(IDS_PORT_CLOSED, 1));
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    SetUiLanguage(UiLanguage::Korean);
    link->Connect();
    ASSERT_TRUE(link->IsConnected());
    EXPECT_EQ(StatusText(), "COM1:9600");
    link->Disconnect();
    EXPECT_EQ(StatusText(), wxString::FromUTF8("COM1: 연결 끊김"));
}

TEST_F(PelmoraLink, APortThatDoesNotOpenIsSaidSoInTheProgramsLanguage)
{
    // COM2 leads to a device that is not there.
    WritePrivateProfileString("PORTS", "COM2", (m_dir / "no-such-device").c_str(),
                              (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
    OpenMainWindow();
    Cscale_edit_left* link = m_frame->LinkPanel();
    link->PortList()->SetStringSelection("COM2");
    link->SpeedList()->SetStringSelection("9600");
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    const struct {
        UiLanguage language;
        const char* status;
    } cases[] = {
        {UiLanguage::English, "COM2: the port could not be opened (OpenPort[0001]CREATE_ALWAYS)"},
        {UiLanguage::Korean, "COM2: 포트를 열 수 없습니다 (OpenPort[0001]CREATE_ALWAYS)"},
    };
    for (const auto& c : cases) {
        SetUiLanguage(c.language);
        link->Connect();
        EXPECT_FALSE(link->IsConnected());
        EXPECT_EQ(StatusText(), wxString::FromUTF8(c.status));
    }
}

TEST(PelmoraTexts, EveryTextOfOurOwnHasBothLanguages)
{
    tablecheck::ExpectBothLanguages(ModuleStringTable());
}

TEST_F(PelmoraLink, UploadOfAScaleHoldingOneToThreeAsksOneToNine)
{
    std::vector<PluRow> rows = {Row(true, 1, "APPLE", 1200), Row(true, 2, "PEAR", 900), Row(true, 3, "PLUM", 450)};
    for (int n = 1; n <= 3; ++n)
        m_scale.SetPlu(n, BodyOf(rows[static_cast<std::size_t>(n - 1)]));
    Cscale_edit_left* link = Start();
    link->Upload();
    ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait))
        << " asked " << m_scale.Asked().size() << " status " << StatusText();
    EXPECT_EQ(m_scale.Asked(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    wxGrid* grid = m_frame->PluEdit()->PluGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->GetCellValue(r, 2).Trim().Trim(false), wxString::Format("%d", r + 1));
        EXPECT_EQ(grid->GetCellValue(r, 3).Trim(), wxString(rows[static_cast<std::size_t>(r)].cells[1]));
    }
    EXPECT_EQ(link->UploadButton()->GetLabel(), "Upload");
    EXPECT_TRUE(link->DownloadButton()->IsEnabled());
}

TEST_F(PelmoraLink, TheUploadKeepsItsGridWhenTheIngredientGridIsShownMeanwhile)
{
    m_scale.SetPlu(1, BodyOf(Row(true, 1, "APPLE", 1200)));
    Cscale_edit_left* link = Start();
    link->Upload();
    // Before any answer is handled: answers are taken on this thread.
    m_frame->PluEdit()->ShowEditMode(1);
    ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait));
    EXPECT_EQ(m_scale.Asked().size(), 7u);
    EXPECT_EQ(m_frame->PluEdit()->PluGrid()->GetNumberRows(), 1);
    EXPECT_EQ(m_frame->PluEdit()->PluGrid()->GetCellValue(0, 2).Trim().Trim(false), "1");

    // Shown at the start, the ingredient grid refuses the upload.
    link->Upload();
    EXPECT_FALSE(link->Link().Uploading());
    ASSERT_FALSE(m_boxes->Texts().empty());
    EXPECT_EQ(m_boxes->Texts().back(), "현재 지원되지 않는 기능입니다.");
}

TEST_F(PelmoraLink, AFailedUploadSaysWhatWentWrongAndGivesTheGridBack)
{
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 1200), Row(false, 6, "PEAR", 900)};
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    for (int n = 1; n <= 3; ++n)
        m_scale.SetPlu(n, BodyOf(Row(true, n, "SCALE", 100)));
    Cscale_edit_left* link = Start();
    CheckRows(rows);
    m_frame->PluEdit()->PluGrid()->SetCellValue(1, 0, "Edt");
    const auto before = m_frame->PluEdit()->PluGridCells();
    struct Case {
        scalesim::OlderFault fault;
        UiLanguage language;
        const char* status;
        const char* box;
    };
    const char* const failedEnglish =
        "The upload failed: not every PLU could be read from the scale. The list is as it was before the upload.";
    const char* const failedKorean = "업로드에 실패했습니다. 저울에서 PLU를 모두 읽지 못했습니다. 표는 업로드 전 그대로입니다.";
    const std::vector<Case> cases = {
        {scalesim::OlderFault::Silent, UiLanguage::English, "PLU-UPLOAD [0001] no answer from the scale", failedEnglish},
        {scalesim::OlderFault::Silent, UiLanguage::Korean, "PLU-UPLOAD [0001] 저울의 응답이 없습니다", failedKorean},
        {scalesim::OlderFault::Reject, UiLanguage::English, "PLU-UPLOAD [0001] the scale refused the read", failedEnglish},
        {scalesim::OlderFault::Reject, UiLanguage::Korean, "PLU-UPLOAD [0001] 저울이 읽기를 거부했습니다", failedKorean},
        // The damage falls on the ready answer, the first the scale gives.
        {scalesim::OlderFault::Damage, UiLanguage::English, "PLU-UPLOAD [0001] the scale's answer was garbled",
         failedEnglish},
        {scalesim::OlderFault::Damage, UiLanguage::Korean, "PLU-UPLOAD [0001] 저울의 응답이 깨졌습니다", failedKorean},
        {scalesim::OlderFault::Short, UiLanguage::English, "PLU-UPLOAD [0001] the scale's answer broke off short",
         failedEnglish},
        {scalesim::OlderFault::Short, UiLanguage::Korean, "PLU-UPLOAD [0001] 저울의 응답이 도중에 끊겼습니다", failedKorean},
    };
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SetUiLanguage(c.language);
        m_scale.SetFault(c.fault);
        const std::size_t boxes = m_boxes->Texts().size();
        const auto start = Clock::now();
        link->Upload();
        ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, 3 * kWait))
            << " asked " << m_scale.Asked().size() << " status " << StatusText();
        EXPECT_GE(Clock::now() - start, kAnswerTimeout);
        EXPECT_EQ(StatusText(), wxString::FromUTF8(c.status));
        ASSERT_EQ(m_boxes->Texts().size(), boxes + 1);
        EXPECT_EQ(m_boxes->Texts().back(), c.box);
        EXPECT_EQ(m_boxes->Shown().back().caption, "Pelmora");
        EXPECT_EQ(m_frame->PluEdit()->PluGridCells(), before);
        EXPECT_TRUE(link->DownloadButton()->IsEnabled());
    }
    // What a Save then writes is the grid as it was.
    ASSERT_TRUE(m_frame->PluEdit()->SavePluFile());
    PluFileContents saved;
    ASSERT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), saved));
    ASSERT_EQ(saved.rows.size(), 2u);
}

// The time-out is judged by what the port has received, not by the queue of received bytes:
// a queue that does not come round (a busy loop, a loop of another's) must still let the
// upload of a silent scale end and say why.
TEST_F(PelmoraLink, AnUploadEndsWhileTheQueueOfReceivedBytesIsHeldBack)
{
    m_scale.SetPlu(1, BodyOf(Row(true, 1, "APPLE", 1200)));
    Cscale_edit_left* link = Start();
    m_scale.SetFault(scalesim::OlderFault::Silent);
    {
        struct HeldBack {
            HeldBack() { wxTheApp->SuspendProcessingOfPendingEvents(); }
            ~HeldBack() { wxTheApp->ResumeProcessingOfPendingEvents(); }
        } heldBack;
        const auto start = Clock::now();
        link->Upload();
        ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait))
            << " asked " << m_scale.Asked().size() << " status " << StatusText();
        EXPECT_GE(Clock::now() - start, kAnswerTimeout);
        EXPECT_EQ(StatusText().utf8_string(), FilledText(IDS_UPLOAD_NO_ANSWER, 1));
        ASSERT_EQ(m_boxes->Texts().size(), 1u);
    }
    // What was held back comes round at last and ends nothing twice.
    ASSERT_TRUE(PumpUntil([&] { return !wxTheApp->HasPendingEvents(); }, kWait));
    EXPECT_FALSE(link->Link().Uploading());
    EXPECT_EQ(m_boxes->Texts().size(), 1u);
    EXPECT_TRUE(link->DownloadButton()->IsEnabled());
}

// The window thread held up longer than the answer time-out just after a request went out,
// while the scale answers at once and the queue of received bytes does not come round: the
// answer the port received in time is taken when the deadline comes, and the upload reads
// every record.
TEST_F(PelmoraLink, AnUploadCompletesWhileTheWindowThreadIsHeldUpPastTheTimeOut)
{
    struct Case {
        const char* what;
        std::size_t request;  // the request after which the thread is held up, from 0
    };
    const std::vector<Case> cases = {{"the ready answer", 0}, {"a record", 1}};
    std::vector<PluRow> rows = {Row(true, 1, "APPLE", 1200), Row(true, 2, "PEAR", 900), Row(true, 3, "PLUM", 450)};
    for (int n = 1; n <= 3; ++n)
        m_scale.SetPlu(n, BodyOf(rows[static_cast<std::size_t>(n - 1)]));
    Cscale_edit_left* link = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes->Clear();
        // The rows of the case before are the scale's, kept: nothing to ask about.
        m_frame->PluEdit()->SetModified(false);
        const std::size_t asked = m_scale.Asked().size();
        const std::size_t before = m_scale.Received().size();
        {
            struct HeldBack {
                HeldBack() { wxTheApp->SuspendProcessingOfPendingEvents(); }
                ~HeldBack()
                {
                    wxTheApp->ResumeProcessingOfPendingEvents();
                    wxWakeUpIdle();  // what was queued meanwhile is taken now
                }
            } heldBack;
            link->Upload();
            // Every request is two bytes; until the one held after, answers are taken at
            // their deadlines.
            const std::size_t sent = before + 2 * (c.request + 1);
            ASSERT_TRUE(PumpUntil([&] { return m_scale.Received().size() >= sent || !link->Link().Uploading(); }, kWait));
            ASSERT_TRUE(link->Link().Uploading()) << StatusText().utf8_str().data();
            // Held up past the deadline; the scale has answered at once.
            const Clock::time_point requestAt = m_scale.ReceivedTimes().at(sent - 1);
            std::this_thread::sleep_until(requestAt + kAnswerTimeout + milliseconds(200));
            // The deadline's check takes the answer, and the next request goes out (on a busy
            // machine the rest of the upload may have followed by the time the loop comes round).
            ASSERT_TRUE(PumpUntil([&] { return m_scale.Received().size() > sent || !link->Link().Uploading(); }, kWait));
            EXPECT_GT(m_scale.Received().size(), sent) << StatusText().utf8_str().data();
        }
        ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait));
        const std::vector<int> all = m_scale.Asked();
        EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(asked), all.end()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        wxGrid* grid = m_frame->PluEdit()->PluGrid();
        ASSERT_EQ(grid->GetNumberRows(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(grid->GetCellValue(r, 2).Trim().Trim(false), wxString::Format("%d", r + 1));
            EXPECT_EQ(grid->GetCellValue(r, 3).Trim(), wxString(rows[static_cast<std::size_t>(r)].cells[1]));
        }
        EXPECT_TRUE(m_boxes->Texts().empty()) << m_boxes->Texts().front();
    }
}

// An upload that reads no record keeps the grid (and whether it was changed) as it was and
// says so; an empty list would pass for the scale's, and a Save would empty the file.
TEST_F(PelmoraLink, AnUploadThatReadsNothingKeepsTheGridAndSaysSo)
{
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 1200), Row(false, 6, "PEAR", 900)};
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    struct Case {
        const char* what;
        int onlyPlu;          // 0: the scale holds none
        bool editedBefore;
    } cases[] = {{"an empty scale", 0, false}, {"a scale holding PLU 7 only", 7, true}};
    Cscale_edit_left* link = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onlyPlu != 0)
            m_scale.SetPlu(c.onlyPlu, BodyOf(Row(true, c.onlyPlu, "KIWI", 300)));
        const std::size_t asked = m_scale.Asked().size();
        if (c.editedBefore)
            m_frame->PluEdit()->PluGrid()->SetCellValue(1, FieldColumn(1), "PLUM");
        const auto before = m_frame->PluEdit()->PluGridCells();
        m_boxes->Clear();
        // The edit is asked about first: No lets the upload replace it.
        if (c.editedBefore)
            m_boxes->Answer(IDNO);
        link->Upload();
        ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait));
        // Five empty answers and one more end it, before PLU 7 is asked.
        const std::vector<int> all = m_scale.Asked();
        EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(std::min(asked, all.size())), all.end()),
                  (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(m_frame->PluEdit()->PluGridCells(), before);
        EXPECT_EQ(m_frame->PluEdit()->IsModified(), c.editedBefore);
        std::vector<std::string> said;
        if (c.editedBefore)
            said.push_back(PelmoraText(IDS_ASK_SAVE_PLU));
        said.push_back(PelmoraText(IDS_UPLOAD_NOTHING));
        ASSERT_EQ(m_boxes->Texts(), said);
        EXPECT_EQ(m_boxes->Shown().back().caption, "Pelmora");
        EXPECT_TRUE(link->DownloadButton()->IsEnabled());
    }
}

TEST_F(PelmoraLink, AnAnswerThatKeepsComingSlowlyIsTakenWhole)
{
    m_scale.SetPlu(1, BodyOf(Row(true, 1, "APPLE", 1200)));
    m_scale.SetFault(scalesim::OlderFault::Slow);  // one byte every 30 ms: 74 bytes take 2.2 s
    Cscale_edit_left* link = Start();
    link->Upload();
    ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, 4 * kWait));
    EXPECT_EQ(m_scale.Asked(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    wxGrid* grid = m_frame->PluEdit()->PluGrid();
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(grid->GetCellValue(0, 2).Trim().Trim(false), "1");
    EXPECT_TRUE(m_boxes->Texts().empty());
}

TEST_F(PelmoraLink, DownloadWritesTheCheckedRowsPacedAndTheScaleHoldsExactlyThem)
{
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 1200), Row(true, 1001, "TOO FAR", 1), Row(false, 7, "OFF", 3),
                                      Row(true, 9, "PLUM", 450)};
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    Cscale_edit_left* link = Start();
    CheckRows(rows);
    const auto start = Clock::now();
    // The port is closed and opened again first: the settings file is written anew.
    fs::remove(m_dir / "Config" / "Pelmora.cfg");
    link->Download();
    EXPECT_FALSE(link->IsConnected());
    ASSERT_TRUE(PumpUntil([&] { return link->Progress() != nullptr; }, kWait));
    EXPECT_TRUE(link->IsConnected());
    EXPECT_TRUE(fs::exists(m_dir / "Config" / "Pelmora.cfg"));
    EXPECT_EQ(link->Progress()->Total(), 4);
    ASSERT_TRUE(WaitForBox("Download is complete!"));
    EXPECT_EQ(link->Progress(), nullptr);
    EXPECT_EQ(link->DownloadButton()->GetLabel(), "Download");

    const auto plus = m_scale.Plus();
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_EQ(plus.at(5), BodyOf(rows[0]));
    EXPECT_EQ(plus.at(9), BodyOf(rows[3]));

    // 74 bytes a row, each a pause after the one before, and a longer pause between rows.
    const Bytes received = m_scale.Received();
    const auto times = m_scale.ReceivedTimes();
    ASSERT_EQ(received.size(), 2 * kPluAnswerSize);
    EXPECT_EQ(Bytes(received.begin(), received.begin() + 4), (Bytes{0xA5, 0x02, 0x00, 0x05}));
    EXPECT_EQ(Bytes(received.begin() + 74, received.begin() + 78), (Bytes{0xA5, 0x02, 0x00, 0x09}));
    // A byte may reach the scale late on a busy machine, never before it is due; measured
    // from the start, since the first byte may be read late as well.
    for (std::size_t i = 0; i < times.size(); ++i) {
        const auto due = kBytePause * i + (kRowPause + kStepPause) * (i / kPluAnswerSize);
        EXPECT_GE(times[i] - start, due) << i;
    }
}

// A download that has no row to send says so and never that it is complete; the line is
// left as it was.
TEST_F(PelmoraLink, ADownloadWithNothingToSendSaysSo)
{
    struct Case {
        const char* what;
        std::vector<PluRow> rows;
        bool ingredients;
    } cases[] = {
        {"no row checked", {Row(false, 5, "APPLE", 1200), Row(false, 6, "PEAR", 900)}, false},
        {"checked rows out of range", {Row(true, 1001, "FAR", 1), Row(true, 0, "ZERO", 1)}, false},
        {"no row at all", {}, false},
        {"ingredients out of range", {}, true},
    };
    Cscale_edit_left* link = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SavePluFile(m_dir.string(), c.rows, GetPluFieldTable()).ok());
        m_frame->PluEdit()->LoadPluFile();
        CheckRows(c.rows);
        m_frame->PluEdit()->ShowEditMode(c.ingredients ? 1 : 0);
        if (c.ingredients) {
            wxGrid* grid = m_frame->PluEdit()->IngredientGrid();
            grid->SetCellValue(0, 2, "201");
            grid->SetCellValue(0, 3, "SALT");
        }
        m_boxes->Clear();
        link->Download();
        EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{PelmoraText(IDS_DOWNLOAD_NOTHING)});
        EXPECT_FALSE(link->Downloading());
        EXPECT_EQ(link->Progress(), nullptr);
        EXPECT_TRUE(link->IsConnected());
        EXPECT_EQ(link->DownloadButton()->GetLabel(), FromUtf8("다운로드"));
    }
    EXPECT_TRUE(m_scale.Received().empty());
    EXPECT_TRUE(m_scale.Plus().empty());
}

// A stored container code the scale cannot hold is never sent as another code: the download
// refuses before the first byte and shows the row; put right, every row goes as it stands.
TEST_F(PelmoraLink, AStoredContainerCodeAbove255StopsTheDownloadUntilPutRight)
{
    PluRow wide = Row(true, 6, "PEAR", 900);
    wide.cells[7] = "300";
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 1200), wide, Row(false, 7, "OFF", 3)};
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    Cscale_edit_left* link = Start();
    ASSERT_TRUE(WaitForBox(PelmoraText(IDS_CONTAINER_RANGE)));  // said at load
    CheckRows(rows);
    wxGrid* grid = m_frame->PluEdit()->PluGrid();
    EXPECT_EQ(grid->GetCellValue(1, FieldColumn(7)), "300");

    m_boxes->Clear();
    link->Download();
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{PelmoraText(IDS_CONTAINER_RANGE)});
    EXPECT_FALSE(link->Downloading());
    EXPECT_EQ(grid->GetGridCursorRow(), 1);
    EXPECT_EQ(grid->GetGridCursorCol(), FieldColumn(7));

    // The row not sent does not hold the others back.
    grid->SetCellValue(1, 1, "0");
    m_boxes->Clear();
    link->Download();
    ASSERT_TRUE(WaitForBox("Download is complete!"));
    ASSERT_TRUE(m_scale.WaitUntil([](const scalesim::OlderScale& s) { return s.Plus().size() == 1; }, test_time::Scaled(milliseconds(kWait))));
    EXPECT_EQ(m_scale.Plus().at(5), BodyOf(rows[0]));

    grid->SetCellValue(1, 1, "1");
    grid->SetCellValue(1, FieldColumn(7), "30");
    wide.cells[7] = "30";
    m_boxes->Clear();
    link->Download();
    ASSERT_TRUE(WaitForBox("Download is complete!"));
    ASSERT_TRUE(m_scale.WaitUntil([](const scalesim::OlderScale& s) { return s.Plus().size() == 2; }, test_time::Scaled(milliseconds(kWait))));
    EXPECT_EQ(m_scale.Plus().at(5), BodyOf(rows[0]));
    EXPECT_EQ(m_scale.Plus().at(6), BodyOf(wide));
    EXPECT_EQ(m_scale.Plus().at(6)[67], 30);  // the container byte of the body
}

TEST_F(PelmoraLink, IngredientDownloadSendsTheFourLinesAsTheyStand)
{
    Cscale_edit_left* link = Start();
    m_frame->PluEdit()->ShowEditMode(1);
    wxGrid* grid = m_frame->PluEdit()->IngredientGrid();
    if (grid->GetNumberRows() < 2)
        grid->AppendRows(2 - grid->GetNumberRows());
    grid->SetCellValue(0, 2, "3");
    for (int c = 3; c <= 6; ++c)
        grid->SetCellValue(0, c, wxString::Format("LINE %d", c - 2));
    grid->SetCellValue(1, 2, "201");  // past the last ingredient number
    link->Download();
    ASSERT_TRUE(WaitForBox("Download is complete!"));
    const auto texts = m_scale.Ingredients();
    ASSERT_EQ(texts.size(), 1u);
    Bytes expected(kIngredientLineSize * kIngredientLineCount, 0);
    for (int k = 0; k < 4; ++k) {
        const std::string line = "LINE " + std::to_string(k + 1);
        std::memcpy(&expected[static_cast<std::size_t>(k) * kIngredientLineSize], line.data(), line.size());
    }
    EXPECT_EQ(texts.at(3), expected);
    EXPECT_TRUE(m_scale.Plus().empty());
    EXPECT_EQ(m_scale.Received().size(), 164u);
}

// A cell still being typed into goes down with what it shows, from either grid, whether the
// panel's button or the menu started the download.
TEST_F(PelmoraLink, AnEditStillOpenIsDownloadedAsShown)
{
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 99999999)};
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    Cscale_edit_left* link = Start();
    CheckRows(rows);
    const auto typeInto = [](wxGrid* grid, int row, int col, const char* text) {
        grid->SetGridCursor(row, col);
        grid->EnableCellEditControl();
        ASSERT_TRUE(grid->IsCellEditControlEnabled());
        wxGridCellEditorPtr editor(grid->GetCellEditor(row, col));
        auto* edit = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        ASSERT_NE(edit, nullptr);
        edit->SetValue(text);
    };
    const auto download = [&](bool menu) {
        m_boxes->Clear();
        if (menu) {
            Command(ID_FILE_PLU_DOWNLOAD);
        } else {
            wxCommandEvent click(wxEVT_BUTTON, link->DownloadButton()->GetId());
            click.SetEventObject(link->DownloadButton());
            link->DownloadButton()->ProcessWindowEvent(click);
        }
        return WaitForBox("Download is complete!");
    };
    wxGrid* plu = m_frame->PluEdit()->PluGrid();
    for (const auto& [menu, price] : {std::pair{false, "555"}, std::pair{true, "777"}}) {
        SCOPED_TRACE(price);
        typeInto(plu, 0, FieldColumn(3), price);
        ASSERT_TRUE(download(menu));
        EXPECT_FALSE(plu->IsCellEditControlEnabled());
        EXPECT_EQ(plu->GetCellValue(0, FieldColumn(3)), price);
        PluRow shown = rows[0];
        shown.cells[3] = price;
        EXPECT_EQ(m_scale.Plus().at(5), BodyOf(shown));
    }

    m_frame->PluEdit()->ShowEditMode(1);
    wxGrid* ingredients = m_frame->PluEdit()->IngredientGrid();
    if (ingredients->GetNumberRows() < 1)
        ingredients->AppendRows(1);
    ingredients->SetCellValue(0, 2, "4");
    for (const auto& [menu, line] : {std::pair{false, "FIRST"}, std::pair{true, "SECOND"}}) {
        SCOPED_TRACE(line);
        typeInto(ingredients, 0, 3, line);
        ASSERT_TRUE(download(menu));
        Bytes expected(kIngredientLineSize * kIngredientLineCount, 0);
        std::memcpy(expected.data(), line, std::strlen(line));
        EXPECT_EQ(m_scale.Ingredients().at(4), expected);
    }
}

// A text typed into a name cell takes the bytes its field has, and the scale stores it whole.
TEST_F(PelmoraLink, NamesTypedAtTheByteLimitReachTheScaleWhole)
{
    const std::vector<PluRow> rows = {Row(true, 6, "X", 100)};
    ASSERT_TRUE(SavePluFile(m_dir.string(), rows, GetPluFieldTable()).ok());
    Cscale_edit_left* link = Start();
    CheckRows(rows);
    wxGrid* plu = m_frame->PluEdit()->PluGrid();
    const std::string limit = Cp949LimitMessage(GetPluFieldTable()[1].length);
    struct Case {
        const char* typed;
        const char* kept;
        bool refused;
    } cases[] = {
        {"가나다라마바사아자차카타파하", "가나다라마바사아자차카타파하", false},  // 28 bytes
        {"가나다라마바사아자차카타파하가", "가나다라마바사아자차카타파하", true},
        {"A가나다라마바사아자차카타파하", "A가나다라마바사아자차카타파", true},  // 27, no half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes->Clear();
        plu->SetGridCursor(0, FieldColumn(1));
        plu->EnableCellEditControl();
        wxGridCellEditorPtr editor(plu->GetCellEditor(0, FieldColumn(1)));
        auto* edit = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        ASSERT_NE(edit, nullptr);
        edit->ChangeValue(wxString());
        for (wxUniChar ch : wxString::FromUTF8(c.typed))
            edit->WriteText(wxString(ch));
        EXPECT_EQ(edit->GetValue().utf8_string(), c.kept);
        EXPECT_EQ(m_boxes->Texts(), c.refused ? std::vector<std::string>{limit} : std::vector<std::string>{});
        m_boxes->Clear();
        link->Download();
        ASSERT_TRUE(WaitForBox("Download is complete!"));
        PluRow shown = rows[0];
        shown.cells[1] = Cp949(c.kept);
        EXPECT_EQ(m_scale.Plus().at(6), BodyOf(shown));
    }
}

TEST_F(PelmoraLink, DisconnectDuringADownloadFinishesTheRowOnTheLineFirst)
{
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 1200), Row(true, 6, "PEAR", 900)};
    Cscale_edit_left* link = DownloadUntilMidRow(rows);
    link->Disconnect();
    EXPECT_TRUE(link->IsConnected());  // until the row is out
    EXPECT_EQ(StatusText(), "COM1:9600");
    ASSERT_TRUE(WaitForBox(PelmoraText(IDS_DOWNLOAD_FAILED)));
    for (const std::string& t : m_boxes->Texts())
        EXPECT_NE(t, "Download is complete!");
    EXPECT_FALSE(link->Downloading());
    EXPECT_FALSE(link->IsConnected());
    // The pane no longer names a port and speed that are not in use.
    EXPECT_EQ(StatusText().utf8_string(), FilledText(IDS_PORT_CLOSED, 1));
    // The scale's reading thread may still be taking the row's last bytes.
    ASSERT_TRUE(m_scale.WaitUntil([](const scalesim::OlderScale& s) { return s.Plus().size() == 1; }, test_time::Scaled(milliseconds(kWait))));
    EXPECT_EQ(m_scale.Plus().at(5), BodyOf(rows[0]));
    EXPECT_EQ(m_scale.Received().size(), kPluAnswerSize);
}

TEST_F(PelmoraLink, ExitDuringADownloadFinishesTheRowOnTheLineAndThenCloses)
{
    const std::vector<PluRow> rows = {Row(true, 5, "APPLE", 1200), Row(true, 6, "PEAR", 900)};
    DownloadUntilMidRow(rows);
    // A failed wait leaves the window to the teardown, which destroys it after this body has
    // returned: the handler holds its own flag.
    const auto destroyed = std::make_shared<bool>(false);
    m_frame->Bind(wxEVT_DESTROY, [destroyed, frame = m_frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            *destroyed = true;
        event.Skip();
    });
    Command(ID_APP_EXIT);
    EXPECT_FALSE(*destroyed);
    ASSERT_TRUE(PumpUntil([&] { return *destroyed; }, kWait));
    m_frame = nullptr;
    ASSERT_TRUE(m_scale.WaitUntil([](const scalesim::OlderScale& s) { return s.Plus().size() == 1; }, test_time::Scaled(milliseconds(kWait))));
    EXPECT_EQ(m_scale.Plus().at(5), BodyOf(rows[0]));
    EXPECT_EQ(m_scale.Received().size(), kPluAnswerSize);
    for (const std::string& t : m_boxes->Texts())
        EXPECT_NE(t, "Download is complete!");
}

TEST_F(PelmoraLink, ClosingTheWindowWhileItCannotWaitStillFinishesTheRow)
{
    DownloadUntilMidRow({Row(true, 5, "APPLE", 1200), Row(true, 6, "PEAR", 900)});
    m_frame->Close(true);  // a close that cannot be refused
    m_frame = nullptr;
    PumpEvents(20);
    ASSERT_TRUE(m_scale.WaitUntil([](const scalesim::OlderScale& s) { return s.Plus().size() == 1; }, test_time::Scaled(milliseconds(kWait))));
    EXPECT_EQ(m_scale.Received().size(), kPluAnswerSize);
}

TEST_F(PelmoraLink, SaleFramesInOneBlockAllReachTheReportAndTheRecordFile)
{
    Cscale_edit_left* link = Start();
    ASSERT_TRUE(link->IsConnected());
    Bytes block;
    for (std::uint8_t k : {1, 2, 3}) {
        // PLU number k; the second frame holds 0xA5 in its data.
        Bytes data(kSaleFrameBytes - 1, 0);
        data[0] = 0;
        data[1] = k;
        if (k == 2)
            data[20] = 0xA5;
        const Bytes frame = scalesim::OlderScale::SaleFrame(data);
        block.insert(block.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(m_scale.Send(block));
    wxGrid* report = m_frame->Report()->Grid();
    ASSERT_TRUE(PumpUntil([&] { return report->GetNumberRows() >= 4; }, kWait));
    EXPECT_EQ(report->GetNumberRows(), 4);  // three and the empty last row
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(report->GetCellValue(r, 2).Trim().Trim(false), wxString::Format("%d", r + 1)) << r;
    EXPECT_EQ(fs::file_size(SaleRecordPath(m_dir.string())), 3 * kSaleRecordSize);
}

// A sale frame of the scale: PLU number, item code, names padded with spaces, prices.
Bytes Sale(int plu, const std::string& name = "ITEM", std::uint32_t price = 1200)
{
    Bytes data;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(plu), 2);
    put(4321, 4);
    for (const std::string& n : {name, std::string()}) {
        std::string field = n;
        field.resize(28, ' ');
        data.insert(data.end(), field.begin(), field.end());
    }
    for (std::uint32_t v : {price, 7u, 500u, 3u, 0u})
        put(v, v == price ? 4 : 2);
    put(1500, 4);
    put(price * 3 / 2, 4);
    return scalesim::OlderScale::SaleFrame(data);
}

Bytes Head(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)); }

TEST_F(PelmoraLink, TheReportGetsExactlyTheRealSales)
{
    struct Case {
        const char* name;
        std::vector<Bytes> writes;  // the scale's bytes
        std::vector<int> plus;      // the sales the report must get
        std::size_t dropped;        // the frames lost on the way, counted under the report
        bool silence = false;       // each part a write of its own, a silence between them
    };
    const Bytes a5Name = Sale(165, "\xB0\xA5\xC0\xDA", 0xA5A5);  // 0xA5 in the number, a name and the price
    Bytes nulNames = Sale(61, "", 2500);
    std::fill(nulNames.begin() + 7, nulNames.begin() + 63, 0);
    Bytes wide = Sale(5);
    std::fill(wide.begin() + 3, wide.begin() + 7, 0xFF);
    std::fill(wide.begin() + 63, wide.begin() + 83, 0xFF);
    const std::vector<Case> cases = {
        {"a stray 0xA5, then a sale", {Bytes{0xA5}, Sale(1)}, {1}, 1},
        {"a stray 0xA5, a silence, then a sale", {Bytes{0xA5}, Sale(8)}, {8}, 1, true},
        {"stray bytes with the sale", {[] {
                                           Bytes b{0xA5, 0x00, 0x05, 0x13};
                                           const Bytes f = Sale(2);
                                           b.insert(b.end(), f.begin(), f.end());
                                           return b;
                                       }()},
         {2}, 1},
        {"0xA5 in a sale's data", {a5Name}, {165}, 0},
        {"a sale cut short, then a whole one", {Head(Sale(3), 50), Sale(4)}, {4}, 1},
        {"a sale cut short, then at once one with names of NUL bytes", {Head(Sale(60), 40), nulNames}, {61}, 1},
        {"a sale cut short, a silence, then a whole one", {Head(Sale(3), 80), Sale(9)}, {9}, 1, true},
        {"two sales back to back", {Sale(6), Sale(7)}, {6, 7}, 0},
        {"a sale with every number wide", {wide}, {5}, 0},
    };
    Cscale_edit_left* link = Start();
    wxGrid* report = m_frame->Report()->Grid();
    wxStaticText* droppedLine = m_frame->Report()->DroppedLine();
    EXPECT_EQ(droppedLine->GetLabel().utf8_string(), FilledText(IDS_SALES_DROPPED, 0UL));
    std::vector<int> expected;
    std::size_t dropped = 0;
    for (const Case& c : cases) {
        // Without a silence, in one write: how the reader then splits them is the kernel's
        // (every split is in the link's own tests), and a busy machine must not make a pause.
        std::vector<Bytes> writes = c.writes;
        if (!c.silence) {
            Bytes all;
            for (const Bytes& w : c.writes)
                all.insert(all.end(), w.begin(), w.end());
            writes = {all};
        }
        for (std::size_t w = 0; w < writes.size(); ++w) {
            const std::size_t pending = link->Link().Pending();
            const std::size_t droppedBefore = link->Link().DroppedSales();
            ASSERT_TRUE(m_scale.Send(writes[w]));
            if (w + 1 < writes.size()) {
                // Taken in, then a silence on the line before the next write. The silence is
                // judged from when the bytes came: they may be settled as soon as they are taken.
                const int rows = report->GetNumberRows();
                ASSERT_TRUE(PumpUntil(
                    [&] {
                        return link->Link().Pending() != pending || report->GetNumberRows() != rows ||
                               link->Link().DroppedSales() != droppedBefore;
                    },
                    kWait))
                    << c.name;
                const auto quiet = Clock::now() + 3 * kSilenceFloor;
                PumpUntil([&] { return Clock::now() >= quiet; }, kWait);
            }
        }
        expected.insert(expected.end(), c.plus.begin(), c.plus.end());
        const int rows = static_cast<int>(expected.size()) + 1;
        ASSERT_TRUE(PumpUntil([&] { return report->GetNumberRows() >= rows; }, kWait)) << c.name;
        // Everything of the case taken in and settled; the line under the report then says
        // every loss.
        ASSERT_TRUE(PumpUntil([&] { return link->Link().Pending() == 0; }, kWait)) << c.name;
        dropped += c.dropped;
        EXPECT_EQ(droppedLine->GetLabel().utf8_string(), FilledText(IDS_SALES_DROPPED, static_cast<unsigned long>(dropped))) << c.name;
    }
    EXPECT_TRUE(droppedLine->IsShownOnScreen());
    EXPECT_GT(droppedLine->GetSize().GetHeight(), 0);
    ASSERT_EQ(report->GetNumberRows(), static_cast<int>(expected.size()) + 1);
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(report->GetCellValue(static_cast<int>(r), 2).Trim().Trim(false), wxString::Format("%d", expected[r])) << r;
    EXPECT_EQ(fs::file_size(SaleRecordPath(m_dir.string())), expected.size() * kSaleRecordSize);
}

// The simulated older scale as its program: asked for sales, it sends them, and the report
// shows each, as a user sees it.
TEST_F(PelmoraLink, TheReportShowsTheSalesTheScaleSimProgramSends)
{
    ScaleSimProgram program(std::string(PROGRAM_DIR_BUILD) + "/scalesim", {"--older-pty", "--sales", "4"});
    ASSERT_TRUE(program.Started());
    const std::string prefix = "scalesim: older scale on ";
    const std::string line = program.ReadLine();
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    WritePrivateProfileString("PORTS", "COM1", line.substr(prefix.size()).c_str(),
                              (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
    Cscale_edit_left* link = Start();
    ASSERT_TRUE(link->IsConnected());
    ASSERT_TRUE(program.Input("\n"));
    wxGrid* report = m_frame->Report()->Grid();
    ASSERT_TRUE(PumpUntil([&] { return report->GetNumberRows() >= 5 && link->Link().Pending() == 0; }, kWait));
    EXPECT_EQ(report->GetNumberRows(), 5);  // four and the empty last row
    const char* names[] = {"APPLE", "PEAR", "PLUM", "APPLE"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(report->GetCellValue(r, 2).Trim().Trim(false), wxString::Format("%d", 1 + r % 3)) << r;
        EXPECT_EQ(report->GetCellValue(r, 4).Trim().Trim(false), names[r]) << r;
    }
    // Every cell shows whole, left-aligned: its column is as wide as the text the cell holds
    // (trailing spaces and all) in the font that draws it.
    wxClientDC dc(report->GetGridWindow());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < report->GetNumberCols(); ++c) {
            dc.SetFont(report->GetCellFont(r, c));
            const wxString text = report->GetCellValue(r, c);
            EXPECT_GE(report->GetColSize(c), dc.GetTextExtent(text).x + 4) << r << "," << c << ": " << text;
            int horizontal = 0, vertical = 0;
            report->GetCellAlignment(r, c, &horizontal, &vertical);
            if (c >= 2) {
                EXPECT_EQ(horizontal, wxALIGN_LEFT) << r << "," << c;
            }
        }
    EXPECT_FALSE(SaveScreenshot(m_frame, "pelmora-sale-report").empty());
    EXPECT_EQ(m_frame->Report()->DroppedLine()->GetLabel().utf8_string(), FilledText(IDS_SALES_DROPPED, 0UL));
    EXPECT_EQ(fs::file_size(SaleRecordPath(m_dir.string())), 4 * kSaleRecordSize);
    EXPECT_EQ(program.ReadLine(), "scalesim: 4 sales sent");
    link->Disconnect();
    EXPECT_EQ(program.Wait(SIGTERM), 0);
}

TEST_F(PelmoraLink, TheDroppedCountIsSaidInTheProgramsLanguage)
{
    struct Case {
        UiLanguage language;
        const char* line;  // after the case's loss
    };
    const std::vector<Case> cases = {
        {UiLanguage::Korean, "버려진 판매 프레임: 1"},
        {UiLanguage::English, "Sale frames dropped: 2"},
    };
    struct EnglishAfter {
        ~EnglishAfter() { SetUiLanguage(UiLanguage::English); }
    } englishAfter;
    Cscale_edit_left* link = Start();
    wxGrid* report = m_frame->Report()->Grid();
    int rows = report->GetNumberRows();
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        // A sale cut short, then a whole one at once.
        Bytes bytes = Head(Sale(3), 50);
        const Bytes whole = Sale(4);
        bytes.insert(bytes.end(), whole.begin(), whole.end());
        ASSERT_TRUE(m_scale.Send(bytes));
        ++rows;
        ASSERT_TRUE(PumpUntil([&] { return report->GetNumberRows() == rows && link->Link().Pending() == 0; }, kWait));
        EXPECT_EQ(m_frame->Report()->DroppedLine()->GetLabel(), wxString::FromUTF8(c.line));
    }
}

}  // namespace
