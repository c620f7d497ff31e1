// The roads out of Pelmora (File > Exit, the window's close button) with rows the PLU file does
// not hold: after an edit typed at the keyboard, an import and an upload from the simulated
// older scale, the window asks; Yes saves, No leaves the file as it was, Cancel keeps the
// window and its rows. Ingredient texts, which no file keeps, go only when the user says.
// The roads that replace the rows (Upload, an import) ask the same question. Keys and clicks
// go through the X server: the program has a display of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include <wx/weakref.h>

#include "ExcelDialogs.h"
#include "ChooserSupport.h"
#include "GuiTestSupport.h"
#include "PelmoraWindowTest.h"
#include "Resources.h"
#include "Views.h"
#include "pelmora/model/ExcelExchange.h"
#include "pelmora/model/PluFiles.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "scalesim/OlderScale.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmora;
using Cells = std::vector<std::vector<std::string>>;

constexpr int kWait = 20000;

enum class Change { Nothing, CheckMark, Edit, Import, Upload };
enum class Road { ExitCommand, CloseButton };

const char* ChangeName(Change c)
{
    switch (c) {
    case Change::Nothing: return "nothing";
    case Change::CheckMark: return "a check mark";
    case Change::Edit: return "an edit";
    case Change::Import: return "an import";
    case Change::Upload: return "an upload";
    }
    return "";
}

const std::vector<std::string> kFig = {"3", "FIG", "", "300", "2", "33", "1", "4", "6"};
const Cells kKiwi = {{"7", "KIWI", "GOLD", "450", "2", "77", "3", "4", "5"}};

const std::vector<PluRow> kFileRows = {
    {false, {"1", "APPLE", "", "1200", "3", "11", "1", "2", "0"}},
    {false, {"2", "PEAR", "", "900", "3", "12", "1", "2", "0"}},
};

class PelmoraRoadsOut : public PelmoraWindowTest {
protected:
    void SetUp() override
    {
        PelmoraWindowTest::SetUp();
        m_port = m_scale.Start();
        ASSERT_FALSE(m_port.empty());
        fs::create_directories(m_dir / "Config");
        WritePrivateProfileString("PORTS", "COM1", m_port.c_str(), (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
        ASSERT_TRUE(SavePluFile(m_dir.string(), kFileRows, GetPluFieldTable()).ok());
        m_fileBefore = ReadFileBytes(m_dir / "Pelmora.txt");
        m_workbook = (m_dir / "rows.xlsx").string();
        SetFileDialogHook([this](const FileDialogRequest&, std::string& path) {
            path = m_workbook;
            return true;
        });
    }
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        PelmoraWindowTest::TearDown();
        m_scale.Stop();
    }

    Cells GridCells() const
    {
        Cells cells;
        for (const PluRow& row : m_frame->PluEdit()->PluRows())
            cells.push_back(row.cells);
        return cells;
    }
    Cells FileCells() const
    {
        PluFileContents contents;
        EXPECT_TRUE(LoadPluFile(m_dir.string(), GetPluFieldTable(), contents));
        return contents.rows;
    }

    // Makes the change as the user would; the grid then holds other rows than the file.
    void Make(Change change)
    {
        wxGrid* grid = m_frame->PluEdit()->PluGrid();
        switch (change) {
        case Change::Nothing: break;
        case Change::CheckMark: grid->SetCellValue(0, 1, "1"); break;
        case Change::Edit: {
            // The price of the first row, typed: the first key opens the cell's editor.
            grid->SetGridCursor(0, FieldColumn(3));
            ASSERT_TRUE(XInput::Focus(grid));
            for (int key : {int{'4'}, int{'2'}, int{WXK_RETURN}})
                ASSERT_TRUE(XInput::Key(key));
            ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlEnabled(); }, kWait));
            EXPECT_EQ(grid->GetCellValue(0, FieldColumn(3)), "42");
            break;
        }
        case Change::Import: {
            const Cells rows = kKiwi;
            std::string error;
            ASSERT_TRUE(ExportGrid(m_workbook, ExchangeGrid::Plu, rows, error)) << error;
            DialogScript script([](wxDialog* dlg) {
                PressButton(dlg->FindWindow(IDC_IMPORT_BROWSE));
                PressButton(dlg->FindWindow(IDC_IMPORT_RUN));
                return dlg->GetReturnCode();
            });
            Command(ID_FILE_IMPORT_EXCEL);
            ASSERT_EQ(script.Entered(), 1);
            EXPECT_EQ(GridCells(), rows);
            break;
        }
        case Change::Upload: {
            ConnectToScaleHoldingFig();
            if (HasFatalFailure())
                return;
            Cscale_edit_left* link = m_frame->LinkPanel();
            ASSERT_TRUE(XInput::Click(link->UploadButton()));
            ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait));
            ASSERT_EQ(grid->GetNumberRows(), 1);
            EXPECT_EQ(GridCells()[0], kFig);
            break;
        }
        }
    }

    // The simulated older scale holds FIG as PLU 3, and the link panel's port is open on it.
    void ConnectToScaleHoldingFig()
    {
        std::uint8_t packed[kWireRecordSize] = {};
        ASSERT_GT(PackPluRecord({true, kFig}, packed, sizeof packed, GetPluFieldTable()), 0);
        const ScalePluBody body = MakeScalePluBody(packed);
        m_scale.SetPlu(3, std::vector<std::uint8_t>(body.begin(), body.end()));
        Cscale_edit_left* link = m_frame->LinkPanel();
        link->PortList()->SetStringSelection("COM1");
        link->Connect();
        ASSERT_TRUE(link->IsConnected());
    }

    // Runs the PLU import dialog for real, its buttons clicked through the X server: the
    // workbook is browsed to, then each step runs and the import button is clicked, until a
    // message box is shown or the dialog closes. Returns how often it was left open at the end.
    int ImportByClicks(const std::vector<std::function<void(CExcelImportDlg*)>>& steps)
    {
        LiveDialogs clicks([&](wxDialog* dlg) {
            auto* import = dynamic_cast<CExcelImportDlg*>(dlg);
            ASSERT_NE(import, nullptr);
            // Clicks go where the server shows the buttons: once the dialog is on the screen.
            ASSERT_TRUE(PumpUntil([&] { return dlg->IsShownOnScreen(); }, kWait));
            ASSERT_TRUE(XInput::Click(dlg->FindWindow(IDC_IMPORT_BROWSE)));
            ASSERT_TRUE(PumpUntil([&] { return import->Path() == m_workbook; }, kWait));
            for (const auto& step : steps) {
                step(import);
                const std::size_t shown = m_boxes->Shown().size();
                ASSERT_TRUE(XInput::Click(dlg->FindWindow(IDC_IMPORT_RUN)));
                ASSERT_TRUE(PumpUntil([&] { return m_boxes->Shown().size() > shown || !dlg->IsModal(); }, kWait));
                if (!dlg->IsModal())
                    return;
            }
        });
        Command(ID_FILE_IMPORT_EXCEL);
        EXPECT_EQ(clicks.Entered(), 1);
        return clicks.LeftOpen();
    }

    // Takes the road; true when the window went.
    bool Take(Road road)
    {
        const std::size_t asked = m_boxes->Shown().size();
        const auto answered = [&] { return m_boxes->Shown().size() > asked; };
        const wxWeakRef<wxWindow> frame(m_frame);
        // Through the X server as a user takes them: File > Exit from the keyboard where the
        // display's keyboard is this test's, and the window manager's close request.
        if (road == Road::ExitCommand && KeyboardIsOurs()) {
            if (!XInput::KeyFor('f', wxMOD_ALT, wxEVT_MENU_OPEN) || !XInput::KeyFor('x', wxMOD_NONE, wxEVT_MENU))
                return false;
        } else if (road == Road::ExitCommand) {
            Command(ID_APP_EXIT);
        } else if (!XInput::CloseWindow(m_frame)) {
            return false;
        }
        const auto going = [&frame] {
            return !frame || frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame.get());
        };
        // The close button's request comes through the main loop: the window goes, or asks
        // and may stay.
        if (!PumpUntil([&] { return going() || answered(); }, kWait) || !PumpUntil(going, 50))
            return false;
        PumpEvents(20);
        m_frame = nullptr;
        return true;
    }

    scalesim::OlderScale m_scale;
    std::string m_port;
    std::string m_fileBefore;
    std::string m_workbook;
};

TEST_F(PelmoraRoadsOut, EveryRoadOutAsksAfterAChangeFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as pelmora_roads_out_tests_keys";
    struct Case {
        Change change;
        int answer;  // 0: nothing may ask
    };
    const Case cases[] = {
        {Change::Nothing, 0},   {Change::CheckMark, 0},  {Change::Edit, IDYES},   {Change::Edit, IDNO},
        {Change::Edit, IDCANCEL}, {Change::Import, IDYES}, {Change::Import, IDNO}, {Change::Import, IDCANCEL},
        {Change::Upload, IDYES}, {Change::Upload, IDNO},  {Change::Upload, IDCANCEL},
    };
    for (Road road : {Road::ExitCommand, Road::CloseButton}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road == Road::ExitCommand ? "Exit" : "close button") + " after " +
                         ChangeName(c.change) + " answered " + std::to_string(c.answer));
            ASSERT_TRUE(SavePluFile(m_dir.string(), kFileRows, GetPluFieldTable()).ok());
            ASSERT_NE(OpenMainWindow(), nullptr);
            m_boxes.reset();
            m_boxes = std::make_unique<MessageBoxRecorder>();
            Make(c.change);
            if (HasFatalFailure())
                return;
            const Cells shown = GridCells();
            if (c.answer != 0)
                m_boxes->Answer(c.answer);

            const bool went = Take(road);
            if (c.answer == 0) {
                EXPECT_TRUE(m_boxes->Shown().empty()) << "nothing changed, nothing asked";
            } else {
                ASSERT_EQ(m_boxes->Shown().size(), 1u);
                EXPECT_EQ(m_boxes->Shown()[0].text, PelmoraText(IDS_ASK_SAVE_PLU));
                EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
            }
            EXPECT_EQ(went, c.answer != IDCANCEL);
            if (c.answer == IDYES) {
                EXPECT_EQ(FileCells(), shown);  // what the grid showed, to the byte of each cell
            } else {
                EXPECT_EQ(ReadFileBytes(m_dir / "Pelmora.txt"), m_fileBefore);
            }
            if (c.answer == IDCANCEL) {
                ASSERT_NE(m_frame, nullptr);
                EXPECT_TRUE(m_frame->IsShown());
                EXPECT_EQ(GridCells(), shown);
                // Asked again, and again it stays until the user lets it go.
                m_boxes->Answer(IDNO);
                EXPECT_TRUE(Take(road));
                EXPECT_EQ(m_boxes->Shown().size(), 2u);
                EXPECT_EQ(ReadFileBytes(m_dir / "Pelmora.txt"), m_fileBefore);
            }
            if (m_frame != nullptr) {
                m_frame->Destroy();
                PumpEvents(20);
                m_frame = nullptr;
            }
            m_scale.Stop();
            m_port = m_scale.Start();
            WritePrivateProfileString("PORTS", "COM1", m_port.c_str(),
                                      (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
        }
    }
}

// The roads that replace the PLU rows ask the roads out's question when the rows hold an edit
// the file does not: Yes saves the edit and the rows are replaced, No replaces them unsaved,
// Cancel keeps the rows, the file and (for an import) the dialog.
TEST_F(PelmoraRoadsOut, UploadAndImportAskAfterAnEditFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as pelmora_roads_out_tests_keys";
    enum class RoadIn { Upload, Import };
    for (RoadIn road : {RoadIn::Upload, RoadIn::Import}) {
        for (int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(std::string(road == RoadIn::Upload ? "Upload" : "import") + " answered " +
                         std::to_string(answer));
            ASSERT_TRUE(SavePluFile(m_dir.string(), kFileRows, GetPluFieldTable()).ok());
            ASSERT_NE(OpenMainWindow(), nullptr);
            m_boxes.reset();
            m_boxes = std::make_unique<MessageBoxRecorder>();
            Make(Change::Edit);
            if (HasFatalFailure())
                return;
            const Cells edited = GridCells();
            m_boxes->Answer(answer);

            Cells replaced;
            if (road == RoadIn::Upload) {
                ConnectToScaleHoldingFig();
                if (HasFatalFailure())
                    return;
                Cscale_edit_left* link = m_frame->LinkPanel();
                ASSERT_TRUE(XInput::Click(link->UploadButton()));
                // Asked at the click; an upload let go on ends with the scale's rows.
                ASSERT_TRUE(PumpUntil([&] { return !m_boxes->Shown().empty(); }, kWait));
                ASSERT_TRUE(PumpUntil([&] { return !link->Link().Uploading(); }, kWait));
                replaced = {kFig};
            } else {
                std::string error;
                ASSERT_TRUE(ExportGrid(m_workbook, ExchangeGrid::Plu, kKiwi, error)) << error;
                EXPECT_EQ(ImportByClicks({[](CExcelImportDlg*) {}}), answer == IDCANCEL ? 1 : 0);
                replaced = kKiwi;
            }
            ASSERT_EQ(m_boxes->Shown().size(), 1u);
            EXPECT_EQ(m_boxes->Shown()[0].text, PelmoraText(IDS_ASK_SAVE_PLU));
            EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
            if (answer == IDYES)
                EXPECT_EQ(FileCells(), edited);
            else
                EXPECT_EQ(ReadFileBytes(m_dir / "Pelmora.txt"), m_fileBefore);
            EXPECT_EQ(GridCells(), answer == IDCANCEL ? edited : replaced);
            EXPECT_TRUE(m_frame->PluEdit()->IsModified());

            m_frame->Destroy();
            PumpEvents(20);
            m_frame = nullptr;
            m_scale.Stop();
            m_port = m_scale.Start();
            WritePrivateProfileString("PORTS", "COM1", m_port.c_str(),
                                      (m_dir.string() + "\\Config\\ComPorts.ini").c_str());
        }
    }
}

// An import refused for a container code names the first row holding one, as the sheet
// numbers it, and that row's PLU number, in each language; the dialog stays open with the
// user's choices, and once the sheet is put right the same choices import it.
TEST_F(PelmoraRoadsOut, ARefusedImportNamesItsRowAndKeepsTheDialogFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display: runs as pelmora_roads_out_tests_keys";
    const auto sheet = [](const char* kiwiTare, const char* limeTare) {
        return Cells{{"5", "FIG", "RED", "100", "2", "3", "4", "5", "6"},
                     {"6", "KIWI", "GOLD", "100", "2", "3", "4", kiwiTare, "6"},
                     {"7", "LIME", "SOUR", "100", "2", "3", "4", limeTare, "6"}};
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Korean}) {
        SetUiLanguage(language);
        ASSERT_NE(OpenMainWindow(), nullptr);
        m_boxes->Clear();
        const Cells before = GridCells();
        std::string error;
        ASSERT_TRUE(ExportGrid(m_workbook, ExchangeGrid::Plu, sheet("300", "999"), error)) << error;
        const int leftOpen = ImportByClicks({
            // The user's choice: the second name from no column.
            [](CExcelImportDlg* dlg) { ASSERT_TRUE(dlg->SlotList(2)->SetStringSelection("NONE")); },
            [&](CExcelImportDlg* dlg) {
                EXPECT_TRUE(dlg->IsModal());
                EXPECT_EQ(dlg->SlotList(2)->GetStringSelection(), "NONE");
                EXPECT_EQ(dlg->SlotList(1)->GetStringSelection(), "Field2");
                EXPECT_EQ(dlg->Path(), m_workbook);
                EXPECT_EQ(GridCells(), before);
                EXPECT_FALSE(m_frame->PluEdit()->IsModified());
                std::string fixError;
                ASSERT_TRUE(ExportGrid(m_workbook, ExchangeGrid::Plu, sheet("40", "9"), fixError)) << fixError;
            },
        });
        EXPECT_EQ(leftOpen, 0);
        ASSERT_EQ(m_boxes->Texts().size(), 1u);
        const std::string said = m_boxes->Texts()[0];
        EXPECT_EQ(said, PelmoraText(IDS_CONTAINER_RANGE) + "\n" + FilledText(IDS_IMPORT_REFUSED_AT, 3, "6"));
        if (language == UiLanguage::Korean) {
            EXPECT_EQ(said.rfind("용기 코드는 0부터 255까지 입력할 수 있습니다.\n", 0), 0u) << said;
            EXPECT_NE(said.find("3행"), std::string::npos) << said;
        }
        EXPECT_NE(said.find("PLU 6"), std::string::npos) << said;
        Cells taken = sheet("40", "9");
        for (auto& row : taken)
            row[2].clear();
        EXPECT_EQ(GridCells(), taken);
        m_frame->Destroy();
        PumpEvents(20);
        m_frame = nullptr;
    }
    SetUiLanguage(UiLanguage::English);
}

// No file keeps the ingredient texts: with any in the grid, every road out asks whether they
// may go, after the PLU question when the PLU rows changed too.
TEST_F(PelmoraRoadsOut, IngredientTextsTypedFromTheKeyboardGoOnlyWhenTheUserSays)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as pelmora_roads_out_tests_keys";
    struct Case {
        Road road;
        bool pluChanged;
        std::vector<int> answers;
        bool goes;
        bool saved;
    } cases[] = {
        {Road::ExitCommand, false, {IDOK}, true, false},
        {Road::CloseButton, false, {IDCANCEL}, false, false},
        {Road::ExitCommand, true, {IDYES, IDCANCEL}, false, true},
        {Road::CloseButton, true, {IDNO, IDOK}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road == Road::ExitCommand ? "Exit" : "close button") +
                     (c.pluChanged ? " with PLU rows changed" : ""));
        ASSERT_TRUE(SavePluFile(m_dir.string(), kFileRows, GetPluFieldTable()).ok());
        ASSERT_NE(OpenMainWindow(), nullptr);
        m_boxes.reset();
        m_boxes = std::make_unique<MessageBoxRecorder>();
        Command(ID_GENERAL_EDIT_INGREDIENT);
        wxGrid* lines = m_frame->PluEdit()->IngredientGrid();
        lines->SetGridCursor(0, 3);
        ASSERT_TRUE(XInput::Focus(lines));
        for (int key : {int{'1'}, int{'2'}, int{WXK_RETURN}})
            ASSERT_TRUE(XInput::Key(key));
        ASSERT_TRUE(PumpUntil([&] { return !lines->IsCellEditControlEnabled(); }, kWait));
        EXPECT_EQ(lines->GetCellValue(0, 3), "12");
        if (c.pluChanged)
            m_frame->PluEdit()->PluGrid()->SetCellValue(0, FieldColumn(1), "QUINCE");
        for (int answer : c.answers)
            m_boxes->Answer(answer);

        EXPECT_EQ(Take(c.road), c.goes);
        std::vector<std::string> asked;
        if (c.pluChanged)
            asked.push_back(PelmoraText(IDS_ASK_SAVE_PLU));
        asked.push_back(PelmoraText(IDS_ASK_DROP_INGREDIENTS));
        EXPECT_EQ(m_boxes->Texts(), asked);
        EXPECT_EQ(m_boxes->Shown().back().type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
        EXPECT_EQ(FileCells()[0][1], c.saved ? "QUINCE" : "APPLE");
        if (!c.goes) {
            ASSERT_NE(m_frame, nullptr);
            EXPECT_EQ(m_frame->PluEdit()->IngredientGrid()->GetCellValue(0, 3), "12");
            m_frame->Destroy();
            PumpEvents(20);
            m_frame = nullptr;
        }
    }
}

// A Yes whose save fails keeps the window and says so: nothing the user made is dropped.
// The export through the toolkit's own dialog, as a user answers it: given no folder, it opens
// in the current one, offering no name; a typed wildcard only filters the list; the name
// typed is written, with the extension.
TEST_F(PelmoraRoadsOut, ExportThroughTheChooserFromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as pelmora_roads_out_tests_keys";
    ASSERT_NE(OpenMainWindow(), nullptr);
    const fs::path folder = m_dir / "Work";
    fs::create_directory(folder);
    Chooser::WorkingFolder here(folder.string());
    SetFileDialogHook(nullptr);
    Chooser::SaveSeen seen;
    const CallLater drive([&] { Chooser::SaveThroughChooser("*.txt", "book1", seen); });
    Command(ID_FILE_EXPORT_EXCEL);
    Chooser::ExpectSaveRoad(seen, folder.string());
    EXPECT_EQ(seen.filter, "Excel (*.xlsx)");
    EXPECT_TRUE(fs::exists(folder / "book1.xlsx"));
}

TEST_F(PelmoraRoadsOut, AFailedSaveKeepsTheWindow)
{
    ASSERT_NE(OpenMainWindow(), nullptr);
    m_frame->PluEdit()->PluGrid()->SetCellValue(1, FieldColumn(1), "PLUM");
    // A folder where the file should be: it cannot be replaced.
    fs::remove(m_dir / "Pelmora.txt");
    fs::create_directory(m_dir / "Pelmora.txt");
    for (Road road : {Road::ExitCommand, Road::CloseButton}) {
        m_boxes->Clear();
        m_boxes->Answer(IDYES);
        EXPECT_FALSE(Take(road));
        ASSERT_NE(m_frame, nullptr);
        ASSERT_EQ(m_boxes->Texts().size(), 2u);
        EXPECT_EQ(m_boxes->Texts()[0], PelmoraText(IDS_ASK_SAVE_PLU));
        EXPECT_EQ(m_boxes->Texts()[1], PelmoraText(IDS_SAVE_FAILED));
        EXPECT_EQ(m_frame->PluEdit()->PluGrid()->GetCellValue(1, FieldColumn(1)), "PLUM");
    }
}

// Both languages hold every text of ours, and the program's own texts stand as they are.
TEST(PelmoraTexts, OurTextsAreInBothLanguages)
{
    const unsigned ours[] = {IDS_CONTAINER_RANGE, IDS_ASK_SAVE_PLU,     IDS_SAVE_FAILED, IDS_UPLOAD_FAILED,
                             IDS_UPLOAD_NOTHING,  IDS_DOWNLOAD_FAILED,  IDS_DOWNLOAD_NOTHING,
                             IDS_IMPORT_CUT,      IDS_ASK_DROP_INGREDIENTS, IDS_IMPORT_REFUSED_AT,
                             IDS_SAVE_CUT_NAMES,  IDS_ASK_REPLACE_INGREDIENTS, IDS_SAVE_CUT_NAMES_REPLACED};
    for (unsigned id : ours) {
        SetUiLanguage(UiLanguage::English);
        const std::string english = PelmoraText(id);
        SetUiLanguage(UiLanguage::Korean);
        const std::string korean = PelmoraText(id);
        SetUiLanguage(UiLanguage::English);
        EXPECT_FALSE(english.empty()) << id;
        EXPECT_FALSE(korean.empty()) << id;
        EXPECT_NE(english, korean) << id;
        EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << english;
        EXPECT_EQ(english.find("%d") != std::string::npos, korean.find("%d") != std::string::npos) << id;
    }
    SetUiLanguage(UiLanguage::Korean);
    EXPECT_EQ(PelmoraText(IDS_CONTAINER_RANGE), "용기 코드는 0부터 255까지 입력할 수 있습니다.");
    EXPECT_EQ(PelmoraText(IDS_APP_TITLE), "Pelmora");
    SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(PelmoraText(IDS_APP_TITLE), "Pelmora");
}

}  // namespace
