// Rows that came from an import or an upload are the user's unsaved work: every road out of
// the editor asks about them, and a road in that would replace unsaved rows asks first. The
// real host in-process under Xvfb, a simulated scale on loopback for the upload; the roads
// out go through the X server as a keyboard and a mouse send them.
#include <gtk/gtk.h>

#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include "FileImportDlg.h"
#include "ItemoraTransferSupport.h"
#include "TextImportDlgs.h"
#include "XlsxFixture.h"
#include "itemora/model/PluFile.h"
#include "itemora/textimport/TextImport.h"

namespace {

using namespace itemora;

enum class RowsFrom { ExcelSheet, ExcelFolder, DelimitedText, FixedWidthText, Vk1000Text, Upload };
enum class LeaveBy { OtherEditor, Exit, CloseButton, New, Open };

const char* Name(RowsFrom road)
{
    switch (road) {
    case RowsFrom::ExcelSheet: return "workbook import";
    case RowsFrom::ExcelFolder: return "folder import";
    case RowsFrom::DelimitedText: return "delimited text import";
    case RowsFrom::FixedWidthText: return "fixed-width text import";
    case RowsFrom::Vk1000Text: return "VK1000 import";
    case RowsFrom::Upload: return "upload";
    }
    return "";
}

const char* Name(LeaveBy road)
{
    switch (road) {
    case LeaveBy::OtherEditor: return "another editor";
    case LeaveBy::Exit: return "Exit";
    case LeaveBy::CloseButton: return "the close button";
    case LeaveBy::New: return "New";
    case LeaveBy::Open: return "Open";
    }
    return "";
}

const char* Name(int answer) { return answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel"; }

std::string SheetXml(const std::vector<std::vector<std::string>>& rows)
{
    std::string xml;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        xml += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + rows[r][c] + "</t></is></c>";
        }
        xml += "</row>";
    }
    return xml;
}

std::vector<std::string> PluNumbers(const std::vector<PluRow>& rows)
{
    std::vector<std::string> numbers;
    for (const PluRow& row : rows)
        numbers.push_back(row[0]);
    return numbers;
}

class ItemoraUnsaved : public TransferFixture {
protected:
    fs::path DataFile(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = m_dir / "Data" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Nothing in the program sends these: they reach the editor as its own commands.
    void SendToEditor(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        Dlg()->GetEventHandler()->ProcessEvent(event);
    }

    static void Choose(wxDialog* dialog, int id, int index)
    {
        auto* list = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
        ASSERT_NE(list, nullptr) << id;
        list->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(list);
        event.SetInt(index);
        list->GetEventHandler()->ProcessEvent(event);
    }

    // The folder import's dialog: the folder Books double-clicked in the tree, its one
    // workbook picked, the saved column choices taken as they are.
    static int PickWorkbookInBooks(wxDialog* dialog)
    {
        auto* tree = dynamic_cast<wxTreeCtrl*>(dialog->FindWindow(IDC_FOLDER_TREE));
        auto* files = dynamic_cast<wxListBox*>(dialog->FindWindow(IDC_FOLDER_FILES));
        EXPECT_NE(tree, nullptr);
        EXPECT_NE(files, nullptr);
        if (tree == nullptr || files == nullptr)
            return wxID_CANCEL;
        const wxTreeItemId program = tree->GetSelection();
        tree->Expand(program);
        wxTreeItemIdValue cookie;
        wxTreeItemId data;
        for (wxTreeItemId child = tree->GetFirstChild(program, cookie); child.IsOk();
             child = tree->GetNextSibling(child))
            if (tree->GetItemText(child) == "Books")
                data = child;
        EXPECT_TRUE(data.IsOk());
        if (!data.IsOk())
            return wxID_CANCEL;
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, data);
        tree->GetEventHandler()->ProcessEvent(activated);
        EXPECT_TRUE(PumpUntil([&] { return files->GetCount() == 1; }, 10000));
        if (files->GetCount() != 1)
            return wxID_CANCEL;
        files->SetSelection(0);
        wxCommandEvent picked(wxEVT_LISTBOX, IDC_FOLDER_FILES);
        picked.SetEventObject(files);
        picked.SetInt(0);
        files->GetEventHandler()->ProcessEvent(picked);
        PressButton(dialog->FindWindow(wxID_OK));
        return wxID_OK;
    }

    // The road's own file dialogs answered, then those of a save on the way (m_saveAnswers).
    void Answer(std::vector<std::string> paths)
    {
        paths.insert(paths.end(), m_saveAnswers.begin(), m_saveAnswers.end());
        AnswerFileDialogs(paths);
    }
    std::vector<std::string> m_saveAnswers;

    // Takes the road in; the PLU numbers it must have put into the list. The scale holds
    // PLUs 51 and 52 for the upload.
    std::vector<std::string> FillFrom(RowsFrom road)
    {
        switch (road) {
        case RowsFrom::ExcelSheet: {
            const fs::path book = DataFile(
                "book.xlsx", xlsxfixture::Zip(xlsxfixture::Workbook(
                                 {{"Items", SheetXml({{"품번", "상품명 1"}, {"12", "Sheet B"}, {"11", "Sheet A"}})}})));
            DialogScript mapping([](wxDialog*) { return wxID_OK; });
            Answer({book.string()});
            Command(ID_FILE_IMPORT_EXCEL);
            EXPECT_EQ(mapping.Entered(), 1);
            return {"11", "12"};
        }
        case RowsFrom::ExcelFolder: {
            fs::create_directories(m_dir / "Books");
            std::ofstream(m_dir / "Books" / "prices.xlsx", std::ios::binary)
                << xlsxfixture::Zip(xlsxfixture::Workbook(
                       {{"Items", SheetXml({{"PLU No", "Item Name1"}, {"61", "Folder A"}, {"62", "B"}})}}));
            DialogScript folder(PickWorkbookInBooks);
            Answer({});
            SendToEditor(IDM_IMPORT_EXCEL_FROM_FOLDER);
            EXPECT_EQ(folder.Entered(), 1);
            return {"61", "62"};
        }
        case RowsFrom::DelimitedText: {
            const fs::path text = DataFile("sale.plu", "21,Text A\n22,Text B\n");
            DialogScript positions([](wxDialog* dialog) {
                Choose(dialog, IDC_DELIMITER, 1);           // comma
                Choose(dialog, IDC_POSITION_FIRST + 0, 1);  // PLU number: field 1
                Choose(dialog, IDC_POSITION_FIRST + 2, 2);  // item name 1: field 2
                PressButton(dialog->FindWindow(wxID_OK));
                return wxID_OK;
            });
            Answer({text.string()});
            SendToEditor(IDM_IMPORT_DELIMITED_TEXT);
            EXPECT_EQ(positions.Entered(), 1);
            return {"21", "22"};
        }
        case RowsFrom::FixedWidthText: {
            const fs::path text = DataFile("fixed.dat", "00031Fixed A\r\n00032Fixed B\r\n");
            std::vector<textimport::FieldDefinition> defs = textimport::DefaultDefinitions();
            defs[0].start = 0, defs[0].length = 5;  // PLU#
            defs[2].start = 5, defs[2].length = 7;  // NAME
            const std::vector<std::uint8_t> prs = textimport::WriteDefinitions(defs);
            const fs::path prsPath = DataFile("PLUPrs.prs", std::string(prs.begin(), prs.end()));
            DialogScript marks([](wxDialog* dialog) {
                PressButton(dialog->FindWindow(IDC_OPEN_DEFINITIONS));
                PressButton(dialog->FindWindow(wxID_OK));
                return wxID_OK;
            });
            Answer({text.string(), prsPath.string()});
            SendToEditor(IDM_IMPORT_FIXED_WIDTH_TEXT);
            EXPECT_EQ(marks.Entered(), 1);
            return {"00031", "00032"};
        }
        case RowsFrom::Vk1000Text: {
            const fs::path text = DataFile("vk.PLU", "41\tVk A\n42\tVk B\n");
            Answer({text.string()});
            Command(ID_FILE_IMPORT_VK1000);
            return {"41", "42"};
        }
        case RowsFrom::Upload:
            Answer({});
            Command(ID_COMM_UPLOAD);
            return {"51", "52"};
        }
        return {};
    }

    void StartWithStoredPlus()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithScales(1));
        for (int n : {51, 52}) {
            const PluRecord r = RowToRecord(MakeRow(n, "Scale " + std::to_string(n)), DecimalSettings{});
            const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
            m_sim->SetPluRecord(0, n - 51, std::vector<std::uint8_t>(b, b + sizeof r));
        }
    }

    // The tool bar's button of a command, on the screen.
    wxPoint ToolButtonCentre(int id) const
    {
        wxToolBar* bar = m_frame->ToolBar();
        auto* widget = static_cast<GtkWidget*>(bar->GetHandle());
        // The toolkit keeps its tool bar inside a box of its own.
        GtkWidget* toolbar = widget;
        while (toolbar != nullptr && !GTK_IS_TOOLBAR(toolbar))
            toolbar = GTK_IS_BIN(toolbar) ? gtk_bin_get_child(GTK_BIN(toolbar)) : nullptr;
        if (toolbar == nullptr || bar->GetToolPos(id) == wxNOT_FOUND)
            return wxDefaultPosition;
        GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), bar->GetToolPos(id));
        if (item == nullptr)
            return wxDefaultPosition;
        GtkAllocation box;
        gtk_widget_get_allocation(GTK_WIDGET(item), &box);
        int x = 0, y = 0;
        if (!gtk_widget_translate_coordinates(GTK_WIDGET(item), widget, box.width / 2, box.height / 2, &x, &y))
            return wxDefaultPosition;
        return bar->ClientToScreen(wxPoint(x, y));
    }

    // Takes the road out through the X server; true once the toolkit has dispatched what it
    // sent (the editor has answered by then: every road asks inside its own handler).
    bool Leave(LeaveBy road)
    {
        // A control of the editor holds the keyboard, as after the user's last click.
        if (!XInput::Focus(Control(IDC_ADD)))
            return false;
        switch (road) {
        case LeaveBy::OtherEditor: {
            const wxPoint at = ToolButtonCentre(ID_TOOL_PADRIX);
            return at != wxDefaultPosition && XInput::ClickFor(at, wxEVT_TOOL);
        }
        case LeaveBy::Exit:
            return XInput::KeyFor('f', wxMOD_ALT, wxEVT_MENU_OPEN) && XInput::KeyFor('x', wxMOD_NONE, wxEVT_MENU);
        case LeaveBy::CloseButton:
            return XInput::CloseWindow(m_frame);
        case LeaveBy::New:
            return XInput::KeyFor('n', wxMOD_CONTROL, wxEVT_MENU);
        case LeaveBy::Open:
            return XInput::KeyFor('o', wxMOD_CONTROL, wxEVT_MENU);
        }
        return false;
    }

    std::vector<std::string> SavedPluNumbers(const fs::path& path) const
    {
        PluFileHeader header{};
        std::vector<PluRecord> records;
        if (!LoadPluRecords(path.string(), header, records).ok())
            return {"<no file>"};
        std::vector<std::string> numbers;
        for (const PluRecord& r : records)
            numbers.push_back(std::to_string(r.pluNo));
        return numbers;
    }
};

TEST_F(ItemoraUnsaved, EveryRoadOutAsksAfterAnImportOrAnUploadFromTheKeyboardAndMouse)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_unsaved_tests_keys";
    // Each road in meets three roads out, one for each answer; each road out hears every answer.
    const struct {
        RowsFrom in;
        LeaveBy out;
        int answer;
    } cases[] = {
        {RowsFrom::ExcelSheet, LeaveBy::OtherEditor, IDNO},      {RowsFrom::ExcelSheet, LeaveBy::Exit, IDCANCEL},
        {RowsFrom::ExcelSheet, LeaveBy::CloseButton, IDYES},     {RowsFrom::ExcelFolder, LeaveBy::Exit, IDNO},
        {RowsFrom::ExcelFolder, LeaveBy::CloseButton, IDCANCEL}, {RowsFrom::ExcelFolder, LeaveBy::New, IDYES},
        {RowsFrom::DelimitedText, LeaveBy::CloseButton, IDNO},   {RowsFrom::DelimitedText, LeaveBy::New, IDCANCEL},
        {RowsFrom::DelimitedText, LeaveBy::Open, IDYES},         {RowsFrom::FixedWidthText, LeaveBy::New, IDNO},
        {RowsFrom::FixedWidthText, LeaveBy::Open, IDCANCEL},     {RowsFrom::FixedWidthText, LeaveBy::OtherEditor, IDYES},
        {RowsFrom::Vk1000Text, LeaveBy::Open, IDNO},             {RowsFrom::Vk1000Text, LeaveBy::OtherEditor, IDCANCEL},
        {RowsFrom::Vk1000Text, LeaveBy::Exit, IDYES},            {RowsFrom::Upload, LeaveBy::OtherEditor, IDNO},
        {RowsFrom::Upload, LeaveBy::Exit, IDCANCEL},             {RowsFrom::Upload, LeaveBy::CloseButton, IDYES},
        {RowsFrom::Upload, LeaveBy::New, IDNO},                  {RowsFrom::Upload, LeaveBy::Open, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.in) << ", then " << Name(c.out) << ", answered " << Name(c.answer));
        ASSERT_NO_FATAL_FAILURE(StartWithStoredPlus());
        const fs::path opened = WriteRows("other.plu", {MakeRow(900, "Opened")});
        NewBoxes();
        const std::vector<std::string> imported = FillFrom(c.in);
        if (c.in == RowsFrom::Upload) {
            ASSERT_EQ(Editor()->TransferState(), TRANSFER_UPLOAD_DONE);
        }
        ASSERT_EQ(PluNumbers(Rows()), imported);
        ASSERT_TRUE(m_boxes->Shown().empty()) << m_boxes->Texts().front();

        // Rows taken in over a list that has no file of its own: Yes asks for one.
        const fs::path saved = m_dir / "Data" / "saved.plu";
        std::vector<std::string> files;
        if (c.out == LeaveBy::Open)
            files.push_back(opened.string());
        if (c.answer == IDYES)
            files.push_back(saved.string());
        AnswerFileDialogs(files);
        m_boxes->Answer(c.answer);
        const wxWeakRef<wxWindow> frame(m_frame);
        ASSERT_TRUE(Leave(c.out));

        ASSERT_FALSE(m_boxes->Shown().empty());
        EXPECT_EQ(m_boxes->Shown()[0].text, kAskSaveText);
        EXPECT_EQ(m_boxes->Shown()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        // Only the editor that could not be loaded says more.
        EXPECT_EQ(m_boxes->Shown().size(), c.out == LeaveBy::OtherEditor && c.answer != IDCANCEL ? 2u : 1u)
            << testing::PrintToString(m_boxes->Texts());
        // A record keeps the number, not the text it was written with ("00031").
        std::vector<std::string> importedNumbers;
        for (const std::string& text : imported)
            importedNumbers.push_back(std::to_string(std::stoi(text)));
        EXPECT_EQ(SavedPluNumbers(saved), c.answer == IDYES ? importedNumbers : std::vector<std::string>{"<no file>"});
        EXPECT_FALSE(fs::exists(m_dir / "Data" / "plufile.plu")) << "a file the user did not name";

        const bool closing = !frame || frame->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(frame.get());
        const bool programRoad = c.out == LeaveBy::Exit || c.out == LeaveBy::CloseButton;
        EXPECT_EQ(closing, programRoad && c.answer != IDCANCEL);
        if (closing) {
            EXPECT_TRUE(PumpUntil([&] { return !frame; }, 5000));
            m_frame = nullptr;
        } else if (c.answer == IDCANCEL) {
            // The editor stays, with the rows, still unsaved.
            EXPECT_EQ(View()->CurrentEditor(), 1);
            EXPECT_EQ(PluNumbers(Rows()), imported);
            EXPECT_TRUE(Editor()->IsChanged());
        } else if (c.out == LeaveBy::OtherEditor) {
            EXPECT_EQ(View()->CurrentEditor(), 0);
            // Back in the PLU editor, the list starts empty: the rows went where they were told.
            Command(ID_TOOL_PLU);
            ASSERT_EQ(View()->CurrentEditor(), 1);
            EXPECT_TRUE(Rows().empty());
        } else {
            EXPECT_EQ(PluNumbers(Rows()), c.out == LeaveBy::Open ? std::vector<std::string>{"900"}
                                                                 : std::vector<std::string>{});
            EXPECT_EQ(CountText(), std::to_string(PluList()->GetItemCount()));
        }
        StopAll();
        fs::remove(saved);
    }
}

// A row added with the button is the user's work too: leaving asks about it.
TEST_F(ItemoraUnsaved, AnAddedRowIsAskedAboutOnTheWayOut)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "clicks through the display's pointer: runs as itemora_unsaved_tests_keys";
    ASSERT_NO_FATAL_FAILURE(StartWithScales(1));
    ASSERT_TRUE(Rows().empty());
    ASSERT_FALSE(Editor()->IsChanged());
    NewBoxes();
    ASSERT_TRUE(XInput::Click(Control(IDC_ADD)));
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 1; }, 10000));
    EXPECT_EQ(PluNumbers(Rows()), std::vector<std::string>{"1"});
    EXPECT_TRUE(Editor()->IsChanged());

    m_boxes->Answer(IDCANCEL);
    ASSERT_TRUE(Leave(LeaveBy::OtherEditor));
    EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
    EXPECT_EQ(View()->CurrentEditor(), 1);
    EXPECT_EQ(PluNumbers(Rows()), std::vector<std::string>{"1"});
    StopAll();
}

// A road in over rows that are not saved asks first, as New and Open do: Cancel leaves the
// list (and what Save would do with it) untouched and sends nothing to the scale; No replaces
// the rows; Yes saves them, then replaces them. The rows have no file of their own: Yes asks
// for a name as Save As does, in the folder of the PLU lists, and never writes the file the
// list's path only starts from.
TEST_F(ItemoraUnsaved, ARoadInOverUnsavedRowsAsksFirst)
{
    const RowsFrom roads[] = {RowsFrom::ExcelSheet,     RowsFrom::ExcelFolder, RowsFrom::DelimitedText,
                            RowsFrom::FixedWidthText, RowsFrom::Vk1000Text,  RowsFrom::Upload};
    const fs::path current = m_dir / "Data" / "kept.plu";
    for (RowsFrom road : roads) {
        for (int answer : {IDCANCEL, IDNO, IDYES}) {
            SCOPED_TRACE(testing::Message() << Name(road) << ", answered " << Name(answer));
            ASSERT_NO_FATAL_FAILURE(StartWithStoredPlus());
            // Unsaved rows of the user's own: read from a VK1000 file, not saved anywhere.
            const fs::path mine = DataFile("mine.PLU", "7\tMine\n8\tAlso mine\n");
            AnswerFileDialogs({mine.string()});
            Command(ID_FILE_IMPORT_VK1000);
            ASSERT_EQ(PluNumbers(Rows()), (std::vector<std::string>{"7", "8"}));
            ASSERT_TRUE(Editor()->IsChanged());
            m_sim->ClearFrames(0);

            NewBoxes();
            m_boxes->Answer(answer);
            m_saveAnswers = {current.string()};
            const std::size_t requestsBefore = m_fileRequests.size();
            const std::vector<std::string> incoming = FillFrom(road);
            m_saveAnswers.clear();
            std::vector<std::string> saveFolders;
            for (std::size_t r = requestsBefore; r < m_fileRequests.size(); ++r)
                if (!m_fileRequests[r].open)
                    saveFolders.push_back(m_fileRequests[r].folder);
            ASSERT_FALSE(m_boxes->Shown().empty());
            EXPECT_EQ(m_boxes->Texts(), std::vector<std::string>{kAskSaveText});
            const std::vector<std::string> mineNumbers = {"7", "8"};
            EXPECT_EQ(PluNumbers(Rows()), answer == IDCANCEL ? mineNumbers : incoming);
            EXPECT_EQ(CountText(), std::to_string(PluList()->GetItemCount()));
            EXPECT_TRUE(Editor()->IsChanged());
            EXPECT_EQ(SavedPluNumbers(current), answer == IDYES ? mineNumbers : std::vector<std::string>{"<no file>"});
            EXPECT_EQ(saveFolders, answer == IDYES ? std::vector<std::string>{(m_dir / "Data").string()}
                                                   : std::vector<std::string>{});
            EXPECT_FALSE(fs::exists(m_dir / "Data" / "plufile.plu")) << "a file the user did not name";
            if (answer == IDCANCEL) {
                // Save still writes the current file: a cancelled workbook import left no mark.
                EXPECT_FALSE(Editor()->IsExcelImported());
                EXPECT_TRUE(m_sim->Frames(0).empty());
            }
            StopAll();
            fs::remove(current);
        }
    }
}

}  // namespace
