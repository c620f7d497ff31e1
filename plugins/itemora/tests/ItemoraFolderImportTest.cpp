// Itemora's folder-based workbook import in the real host in-process under Xvfb: nothing in
// the program opens it, so the tests send the editor its command and the scripts drive the
// dialog: a folder double-clicked in the tree, a workbook of its list, a sheet, the columns.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "BusyAtEachRead.h"
#include "FileImportDlg.h"
#include "GuiTestSupport.h"
#include "TimeFactor.h"
#include "ItemoraTestSupport.h"
#include "XlsxFixture.h"
#include "platform/profile.h"

namespace {

using namespace itemora;

// A sheet of inline texts, with numbers marked by "#".
std::string SheetXml(const std::vector<std::vector<std::string>>& rows)
{
    std::string xml;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        xml += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            if (v.empty())
                continue;
            if (v[0] == '#')
                xml += "<c r=\"" + ref + "\"><v>" + v.substr(1) + "</v></c>";
            else
                xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v + "</t></is></c>";
        }
        xml += "</row>";
    }
    return xml;
}

// Headers in A1 to J1: the default texts found in all nine, the price's with its currency.
const std::vector<std::string> kHeaders = {"PLU No",     "Item Code", "Item Name1", "Item Name2", "Price (KRW)",
                                           "Valid Date", "G Code",    "Tare",       "Message No", "J Extra"};

std::string PriceBook()
{
    return xlsxfixture::Zip(xlsxfixture::Workbook(
        {{"Items", SheetXml({kHeaders,
                             {"#3", "A7", "Apple", "Red", "#1500", "#5", "#2", "#10", "#4", "x"},
                             {"#1", "B2", "Pear", "", "#900", "#0", "#1", "#0", "#0", "y"}})},
         {"Other", SheetXml({{"Code", "Label", "Price"}, {"#8", "Fig", "#70"}})}}));
}

class ItemoraFolderImport : public ItemoraFixture {
protected:
    fs::path Folder(const std::string& name) const
    {
        const fs::path path = m_dir / name;
        fs::create_directories(path);
        return path;
    }

    static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    // Runs the import; the script gets the dialog.
    int Import(DialogScript::Script script)
    {
        DialogScript dialogs(std::move(script));
        wxCommandEvent event(wxEVT_MENU, IDM_IMPORT_EXCEL_FROM_FOLDER);
        Dlg()->GetEventHandler()->ProcessEvent(event);
        PumpEvents(30);
        return dialogs.Entered();
    }

    static wxTreeCtrl* Tree(wxDialog* dialog) { return dynamic_cast<wxTreeCtrl*>(dialog->FindWindow(IDC_FOLDER_TREE)); }
    static wxListBox* Files(wxDialog* dialog) { return dynamic_cast<wxListBox*>(dialog->FindWindow(IDC_FOLDER_FILES)); }

    static wxTreeItemId Child(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& text)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk(); child = tree->GetNextSibling(child))
            if (tree->GetItemText(child).utf8_string() == text)
                return child;
        return wxTreeItemId();
    }

    // Double-clicks the folder at a path below the item the tree selected.
    static void DoubleClick(wxTreeCtrl* tree, const wxTreeItemId& item)
    {
        wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
        tree->GetEventHandler()->ProcessEvent(event);
    }

    static std::vector<std::string> Entries(wxListBox* list)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            names.push_back(list->GetString(i).utf8_string());
        return names;
    }

    static void Select(wxDialog* dialog, int id, int index)
    {
        wxWindow* window = dialog->FindWindow(id);
        ASSERT_NE(window, nullptr) << id;
        wxCommandEvent event;
        if (auto* list = dynamic_cast<wxListBox*>(window)) {
            list->SetSelection(index);
            event.SetEventType(wxEVT_LISTBOX);
        } else {
            dynamic_cast<wxChoice*>(window)->SetSelection(index);
            event.SetEventType(wxEVT_CHOICE);
        }
        event.SetId(id);
        event.SetEventObject(window);
        event.SetInt(index);
        window->GetEventHandler()->ProcessEvent(event);
    }

    static std::string Chosen(wxDialog* dialog, int id)
    {
        auto* list = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
        return list != nullptr ? list->GetStringSelection().utf8_string() : "<no list>";
    }

    std::string Ini() const { return (m_dir / "Config" / "Morvane.ini").string(); }
};

TEST_F(ItemoraFolderImport, AWorkbookPickedInAFolderIsImportedWithTheChosenColumns)
{
    StartItemora();
    const fs::path data = Folder("Books");
    Write(data / "prices.dat", PriceBook());  // a workbook, whatever its name says
    Write(data / "notes.xlsx", "PLU No,Name\n1,Apple\n");
    Write(data / "empty.xls", "");
    Folder("Books/Old");
    std::vector<std::string> offered;
    std::string startedAt;
    std::vector<std::string> saved, defaults, afterSheet;
    // A folder beside the program directory with a long name, which the tree shows open.
    struct Beside {
        fs::path path;
        ~Beside() { fs::remove_all(path); }
    } beside{m_dir.parent_path() / (m_dir.filename().string() + " a folder beside it with a long name")};
    fs::create_directories(beside.path);
    DialogScript::Script script = [&](wxDialog* dialog) {
        wxTreeCtrl* tree = Tree(dialog);
        EXPECT_NE(tree, nullptr);
        if (tree == nullptr)
            return wxID_CANCEL;
        startedAt = tree->GetItemText(tree->GetSelection()).utf8_string();
        const wxTreeItemId program = tree->GetSelection();
        // The folders down to the program directory show their names whole.
        dialog->Show();
        EXPECT_TRUE(WaitForWindowSize(dialog, 5000));
        const wxTreeItemId besideItem = Child(tree, tree->GetItemParent(program), beside.path.filename().string());
        EXPECT_TRUE(besideItem.IsOk());
        for (wxTreeItemId item = besideItem; item.IsOk(); item = tree->GetItemParent(item)) {
            wxRect text;
            EXPECT_TRUE(tree->GetBoundingRect(item, text, true)) << tree->GetItemText(item);
            EXPECT_GE(text.x, 0) << tree->GetItemText(item);
            EXPECT_LE(text.GetRight(), tree->GetClientSize().x) << tree->GetItemText(item);
        }
        EXPECT_FALSE(SaveScreenshot(dialog, "itemora-folder-import-tree").empty());
        dialog->Hide();
        tree->Expand(program);
        const wxTreeItemId books = Child(tree, program, "Books");
        EXPECT_TRUE(books.IsOk());
        DoubleClick(tree, books);
        EXPECT_TRUE(PumpUntil([&] { return Files(dialog)->GetCount() > 0; }, 10000));
        offered = Entries(Files(dialog));
        Select(dialog, IDC_FOLDER_FILES, 0);
        EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog->FindWindow(IDC_MAP_FILE_NAME))->GetLabel(), "prices.dat");
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog->FindWindow(IDC_MAP_SHEET))->GetCount(), 2u);
        EXPECT_EQ(dynamic_cast<wxChoice*>(dialog->FindWindow(1092))->GetCount(), 10u) << "NONE and A1 to I1";
        for (const FolderColumn& column : kFolderColumnTable)
            saved.push_back(Chosen(dialog, column.listId));
        PressButton(dialog->FindWindow(IDC_MAP_DEFAULT));
        for (const FolderColumn& column : kFolderColumnTable)
            defaults.push_back(Chosen(dialog, column.listId));
        // A choice kept from an earlier import is offered with the next sheet read.
        WritePrivateProfileString("IMPORT", "U/Price", "price", Ini().c_str());
        Select(dialog, IDC_MAP_SHEET, 1);
        Select(dialog, IDC_MAP_SHEET, 0);
        for (const FolderColumn& column : kFolderColumnTable)
            afterSheet.push_back(Chosen(dialog, column.listId));
        Select(dialog, 1095, 0);  // item name 2: NONE
        dialog->Show();
        PumpEvents(80);
        SaveScreenshot(dialog, "itemora-folder-import");
        dialog->Hide();
        PressButton(dialog->FindWindow(wxID_OK));
        return wxID_OK;
    };
    BusyAtEachRead reads;
    ASSERT_EQ(Import(script), 1);
    // The book's sheets and headings read when it is picked, its rows when it is imported:
    // each under the busy cursor.
    EXPECT_GE(reads.Seen().size(), 5u);
    EXPECT_EQ(reads.Seen(), BusyAtEachRead::AllBusy(reads.Seen().size()));
    EXPECT_EQ(startedAt, m_dir.filename().string()) << "the tree opens at the program directory";
    EXPECT_EQ(offered, std::vector<std::string>{"prices.dat"}) << "only workbooks, told by their content";
    // A missing key reads as its own name: "U/Price" begins no header, "Item Name1" is inside one.
    EXPECT_EQ(saved, (std::vector<std::string>{"PLU No", "Item Code", "Item Name1", "Item Name2", "NONE", "Valid Date",
                                               "G Code", "Tare", "Message No"}));
    EXPECT_EQ(defaults, (std::vector<std::string>{"PLU No", "Item Code", "Item Name1", "Item Name2", "Price (KRW)",
                                                  "Valid Date", "G Code", "Tare", "Message No"}));
    EXPECT_EQ(afterSheet[4], "Price (KRW)") << "a saved Price finds Price (KRW), without regard to case";

    const std::vector<PluRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1") << "sorted by PLU number";
    EXPECT_EQ(rows[1][0], "3");
    EXPECT_EQ(rows[1][1], "Apple");
    EXPECT_EQ(rows[1][2], "") << "item name 2 chose NONE";
    EXPECT_EQ(rows[1][4], "1500");
    // The nine choices are kept for the next time.
    char value[64] = {};
    GetPrivateProfileString("IMPORT", "U/Price", "", value, sizeof value, Ini().c_str());
    EXPECT_STREQ(value, "Price (KRW)");
    GetPrivateProfileString("IMPORT", "Item Name2", "", value, sizeof value, Ini().c_str());
    EXPECT_STREQ(value, "NONE");
}

TEST_F(ItemoraFolderImport, BrowsingAWorkbookThatIsRefusedSaysWhyAndKeepsTheRows)
{
    StartItemora();
    OpenRows({MakeRow(5, "Keep")});
    const std::vector<PluRow> before = Rows();
    const fs::path data = Folder("Books");
    // Each refused as soon as it is selected in the list, one box each, nothing more.
    for (const std::string& part : xlsxfixture::kNestedParts)
        Write(data / ("deep" + std::to_string(&part - &xlsxfixture::kNestedParts[0]) + ".xlsx"),
              xlsxfixture::DeeplyNested(part));
    Write(data / "password.xls", ReadFileBytes(xlsxfixture::kFixtures + "/password.xls"));
    NewBoxes();
    std::vector<std::string> offered;
    ASSERT_EQ(Import([&](wxDialog* dialog) {
                  wxTreeCtrl* tree = Tree(dialog);
                  const wxTreeItemId program = tree->GetSelection();
                  tree->Expand(program);
                  DoubleClick(tree, Child(tree, program, "Books"));
                  EXPECT_TRUE(PumpUntil([&] { return Files(dialog)->GetCount() > 0; }, 10000));
                  offered = Entries(Files(dialog));
                  for (int i = 0; i < static_cast<int>(offered.size()); ++i)
                      Select(dialog, IDC_FOLDER_FILES, i);
                  PressButton(dialog->FindWindow(wxID_CANCEL));
                  return wxID_CANCEL;
              }),
              1);
    ASSERT_EQ(offered.size(), xlsxfixture::kNestedParts.size() + 1);
    const std::vector<std::string> texts = m_boxes->Texts();
    ASSERT_EQ(texts.size(), offered.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_NE(texts[i].find(offered[i] == "password.xls" ? "password" : "nested too deeply"), std::string::npos)
            << texts[i];
    EXPECT_EQ(Rows(), before);
}

TEST_F(ItemoraFolderImport, OkWithoutASheetSaysSoAndImportsNothing)
{
    StartItemora();
    OpenRows({MakeRow(5)});
    NewBoxes();
    bool stayed = false;
    ASSERT_EQ(Import([&](wxDialog* dialog) {
                  dialog->Show();
                  PressButton(dialog->FindWindow(wxID_OK));
                  stayed = dialog->IsShown();
                  PressButton(dialog->FindWindow(wxID_CANCEL));
                  return wxID_OK;
              }),
              1);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(m_boxes->Texts().size(), 1u);
    EXPECT_EQ(m_boxes->Texts()[0], "No sheet was selected.");
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0][0], "5");
}

TEST_F(ItemoraFolderImport, TheTreeAndTheFileListFollowTheFolderUntilTheDialogCloses)
{
    StartItemora();
    const fs::path data = Folder("Books");
    bool listed = false, folderShown = false, bookShown = false, goneAfterClose = true, refreshed = false,
         renameShown = false;
    ASSERT_EQ(Import([&](wxDialog* dialog) {
                  wxTreeCtrl* tree = Tree(dialog);
                  const wxTreeItemId program = tree->GetSelection();
                  tree->Expand(program);
                  const wxTreeItemId books = Child(tree, program, "Books");
                  DoubleClick(tree, books);
                  listed = PumpUntil([&] { return Files(dialog)->GetCount() == 0; }, 10000);
                  // Others add a folder and a workbook while the dialog is open.
                  Write(data / "late.txt", "no workbook");
                  fs::create_directories(m_dir / "Fresh");
                  folderShown = PumpUntil([&] { return Child(tree, program, "Fresh").IsOk(); }, 10000);
                  // Written aside and renamed into place, as careful programs save.
                  Write(data / "late.tmp", PriceBook());
                  fs::rename(data / "late.tmp", data / "late.bin");
                  bookShown = PumpUntil(
                      [&] { return Entries(Files(dialog)) == std::vector<std::string>{"late.bin"}; }, 10000);
                  // The toolkit holds a rename back until it reads another change; the tree follows anyway.
                  fs::rename(m_dir / "Fresh", m_dir / "Fresh2");
                  renameShown = PumpUntil(
                      [&] { return Child(tree, program, "Fresh2").IsOk() && !Child(tree, program, "Fresh").IsOk(); },
                      10000);
                  // Once closed, nothing is watched: a folder made now never reaches the tree.
                  PressButton(dialog->FindWindow(wxID_CANCEL));
                  fs::create_directories(m_dir / "Later");
                  goneAfterClose = !PumpUntil([&] { return Child(tree, program, "Later").IsOk(); }, 500);
                  // F5 reads the expanded folders again, and a folder renamed meanwhile follows.
                  fs::rename(m_dir / "Fresh2", m_dir / "Renamed");
                  wxKeyEvent key(wxEVT_KEY_DOWN);
                  key.m_keyCode = WXK_F5;
                  wxTreeEvent refresh(wxEVT_TREE_KEY_DOWN, tree, wxTreeItemId());
                  refresh.SetKeyEvent(key);
                  tree->GetEventHandler()->ProcessEvent(refresh);
                  refreshed = Child(tree, program, "Later").IsOk() && Child(tree, program, "Renamed").IsOk() &&
                              !Child(tree, program, "Fresh2").IsOk();
                  return wxID_CANCEL;
              }),
              1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(folderShown) << "a new folder below an expanded one";
    EXPECT_TRUE(bookShown) << "a new workbook in the folder shown; the text file is not offered";
    EXPECT_TRUE(renameShown) << "a folder renamed while the dialog is open";
    EXPECT_TRUE(goneAfterClose);
    EXPECT_TRUE(refreshed);
}

// Folders the tree has read, or whose workbooks it lists, deleted or moved away by others
// while the dialog is open: the tree lets them go without a word, and a folder made again
// under the same name is followed as a new one.
TEST_F(ItemoraFolderImport, FoldersTheTreeReadGoWhenDeletedAndComeBackWhenMadeAgain)
{
    StartItemora();
    Folder("Read/Inner");
    Write(Folder("Listed") / "book.xlsx", PriceBook());
    Folder("Moved/Inner");
    bool listed = false, gone = false, back = false, followed = false;
    ASSERT_EQ(Import([&](wxDialog* dialog) {
                  wxTreeCtrl* tree = Tree(dialog);
                  const wxTreeItemId program = tree->GetSelection();
                  tree->Expand(program);
                  // Read and collapsed, read and expanded, listed.
                  for (const char* name : {"Read", "Moved"}) {
                      const wxTreeItemId folder = Child(tree, program, name);
                      tree->Expand(folder);
                      tree->Expand(Child(tree, folder, "Inner"));
                  }
                  tree->Collapse(Child(tree, program, "Read"));
                  DoubleClick(tree, Child(tree, program, "Listed"));
                  listed = PumpUntil(
                      [&] { return Entries(Files(dialog)) == std::vector<std::string>{"book.xlsx"}; }, 10000);
                  fs::remove_all(m_dir / "Read");
                  fs::remove_all(m_dir / "Listed");
                  fs::rename(m_dir / "Moved", m_dir / "Elsewhere");
                  gone = PumpUntil(
                      [&] {
                          return !Child(tree, program, "Read").IsOk() && !Child(tree, program, "Listed").IsOk() &&
                                 !Child(tree, program, "Moved").IsOk() && Child(tree, program, "Elsewhere").IsOk();
                      },
                      10000);
                  // The list moves on from the folder that is gone.
                  DoubleClick(tree, Child(tree, program, "Elsewhere"));
                  Folder("Read/Inner");
                  back = PumpUntil([&] { return Child(tree, program, "Read").IsOk(); }, 10000);
                  const wxTreeItemId read = Child(tree, program, "Read");
                  tree->Expand(read);
                  // Read again, and watched again: a folder made inside it now reaches the tree.
                  Folder("Read/Later");
                  followed = PumpUntil([&] { return Child(tree, read, "Later").IsOk(); }, 10000);
                  return wxID_CANCEL;
              }),
              1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(back);
    EXPECT_TRUE(followed);
    EXPECT_TRUE(m_boxes->Shown().empty()) << m_boxes->Shown()[0].caption;
}

// The folder listed stays watched when the tree lets go of the folder above it; deleted
// then, and another folder listed, it goes quietly.
TEST_F(ItemoraFolderImport, AListedFolderDeletedBelowACollapsedOneGoesQuietly)
{
    StartItemora();
    Write(Folder("Listed") / "inside.xlsx", PriceBook());
    // Made beside the program folder once Listed is gone: the toolkit reports the two in order.
    const fs::path marker = m_dir.string() + "-marker";
    bool listed = false, emptied = false, collapsed = false, heard = false, moved = false;
    ASSERT_EQ(Import([&](wxDialog* dialog) {
                  wxTreeCtrl* tree = Tree(dialog);
                  const wxTreeItemId program = tree->GetSelection();
                  tree->Expand(program);
                  DoubleClick(tree, Child(tree, program, "Listed"));
                  listed = PumpUntil(
                      [&] { return Entries(Files(dialog)) == std::vector<std::string>{"inside.xlsx"}; }, 10000);
                  // Emptied first: a change inside would make the list read it again as it goes.
                  fs::remove(m_dir / "Listed" / "inside.xlsx");
                  emptied = PumpUntil([&] { return Files(dialog)->GetCount() == 0; }, 10000);
                  tree->Collapse(program);
                  // A change in the collapsed folder: it is read again when next expanded.
                  Folder("Other");
                  collapsed = PumpUntil([&] { return Child(tree, program, "AAAAA").IsOk(); }, 10000);
                  fs::remove_all(m_dir / "Listed");
                  fs::create_directory(marker);
                  const wxTreeItemId temp = tree->GetItemParent(program);
                  heard = PumpUntil([&] { return Child(tree, temp, marker.filename().string()).IsOk(); }, 10000);
                  fs::remove(marker);
                  Write(m_dir / "book.xlsx", PriceBook());
                  DoubleClick(tree, program);
                  moved = PumpUntil([&] { return Entries(Files(dialog)) == std::vector<std::string>{"book.xlsx"}; },
                                    10000);
                  return wxID_CANCEL;
              }),
              1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(emptied);
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(heard);
    EXPECT_TRUE(moved);
}

// The tree as a mouse and a keyboard reach it through the X server: a double-click on a
// folder lists its workbooks; F5 reads the tree again, so a folder read and then collapsed
// goes back to its placeholder.
TEST_F(ItemoraFolderImport, TreeTakesADoubleClickAndF5FromTheKeyboard)
{
    if (!KeyboardIsOurs())
        GTEST_SKIP() << "types through the display's keyboard: runs as itemora_folder_import_tests_keys";
    StartItemora();
    Folder("Books/Old");
    Write(m_dir / "Books" / "prices.plu", PriceBook());
    bool listed = false, readBeforeF5 = false, refreshed = false;
    LiveDialogs keys([&](wxDialog* dialog) {
        wxTreeCtrl* tree = Tree(dialog);
        const wxTreeItemId program = tree->GetSelection();
        tree->Expand(program);
        const wxTreeItemId books = Child(tree, program, "Books");
        ASSERT_TRUE(books.IsOk());
        const auto listing = [&] { return Entries(Files(dialog)) == std::vector<std::string>{"prices.plu"}; };
        // The tree can still change while the test aims: the file system's news of the folders
        // just made comes when it comes, and a row above "Books" may go. A double-click that
        // the tree took for another folder is aimed again at where "Books" is now; one that
        // reached "Books", or nothing, is not sent again. The test waits for the listing.
        // The tree outlives this script when an assertion ends it: its handler holds what it sets.
        const auto activatedHeld = std::make_shared<wxTreeItemId>();
        wxTreeItemId& activated = *activatedHeld;
        tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [activatedHeld](wxTreeEvent& e) {
            *activatedHeld = e.GetItem();
            e.Skip();
        });
        ASSERT_TRUE(XInput::Focus(tree));
        const auto deadline = std::chrono::steady_clock::now() + test_time::Scaled(std::chrono::seconds(60));
        const auto left = [&] {
            return static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count()));
        };
        while (!listed && left() > 0) {
            tree->EnsureVisible(books);
            // The tree lays itself out when idle: click once the folder stays where it is drawn.
            wxPoint at, before(-1, -1);
            const bool settled = PumpUntil(
                [&] {
                    wxRect rect;
                    int flags = 0;
                    if (!tree->GetBoundingRect(books, rect, true))
                        return false;
                    at = wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
                    const bool still = at == before && tree->HitTest(at, flags) == books;
                    before = at;
                    return still;
                },
                left());
            ASSERT_TRUE(settled);
            activated = wxTreeItemId();
            ASSERT_TRUE(XInput::DoubleClick(tree, at));
            PumpUntil([&] { return listing() || (activated.IsOk() && activated != books); }, left());
            listed = listing();
            if (!listed && (!activated.IsOk() || activated == books))
                break;
        }

        tree->Expand(books);
        tree->Collapse(books);
        readBeforeF5 = Child(tree, books, "Old").IsOk();
        ASSERT_TRUE(XInput::Focus(tree));
        EXPECT_TRUE(XInput::Key(WXK_F5));
        refreshed = PumpUntil([&] { return Child(tree, books, "AAAAA").IsOk() && !Child(tree, books, "Old").IsOk(); },
                              30000);
        dialog->EndModal(wxID_CANCEL);
    });
    wxCommandEvent event(wxEVT_MENU, IDM_IMPORT_EXCEL_FROM_FOLDER);
    Dlg()->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(keys.Entered(), 1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(readBeforeF5);
    EXPECT_TRUE(refreshed);
}

TEST_F(ItemoraFolderImport, ACollapsedFolderIsReadAgainAndAFolderThatIsGoneRefusesToOpen)
{
    StartItemora();
    Folder("Books/Old");
    Folder("Gone");
    NewBoxes();
    std::vector<std::string> collapsedChildren, reread;
    bool gotPlaceholder = false, goneRefused = false;
    ASSERT_EQ(Import([&](wxDialog* dialog) {
                  wxTreeCtrl* tree = Tree(dialog);
                  const wxTreeItemId program = tree->GetSelection();
                  tree->Expand(program);
                  const wxTreeItemId books = Child(tree, program, "Books");
                  tree->Expand(books);
                  tree->Collapse(books);
                  // A change below a folder read but collapsed: it is read again when next expanded.
                  Write(m_dir / "Books" / "new.txt", "x");
                  gotPlaceholder = PumpUntil([&] { return Child(tree, books, "AAAAA").IsOk(); }, 10000);
                  wxTreeItemIdValue cookie;
                  for (wxTreeItemId c = tree->GetFirstChild(books, cookie); c.IsOk(); c = tree->GetNextSibling(c))
                      collapsedChildren.push_back(tree->GetItemText(c).utf8_string());
                  tree->Expand(books);
                  for (wxTreeItemId c = tree->GetFirstChild(books, cookie); c.IsOk(); c = tree->GetNextSibling(c))
                      reread.push_back(tree->GetItemText(c).utf8_string());
                  // A folder removed before the tree heard of it cannot be listed.
                  const wxTreeItemId gone = Child(tree, program, "Gone");
                  fs::remove(m_dir / "Gone");
                  tree->Expand(gone);
                  goneRefused = !tree->IsExpanded(gone);
                  return wxID_CANCEL;
              }),
              1);
    EXPECT_TRUE(gotPlaceholder);
    EXPECT_EQ(collapsedChildren, std::vector<std::string>{"AAAAA"});
    EXPECT_EQ(reread, std::vector<std::string>{"Old"});
    EXPECT_TRUE(goneRefused);
    ASSERT_EQ(m_boxes->Shown().size(), 1u);
    EXPECT_EQ(m_boxes->Shown()[0].caption, ":-Fail in Reading Drive");
    EXPECT_EQ(m_boxes->Shown()[0].text, "");
    EXPECT_EQ(m_boxes->Shown()[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
}

}  // namespace
