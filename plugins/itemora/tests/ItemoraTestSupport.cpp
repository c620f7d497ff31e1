#include "ItemoraTestSupport.h"

#include <fstream>
#include <iterator>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "itemora/model/PluFile.h"
#include "platform/textconv.h"

using namespace itemora;

void ItemoraFixture::SetUp()
{
    HostFixture::SetUp();
    const fs::path built = fs::path(PROGRAM_DIR_BUILD) / "Itemora.so";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::create_symlink(built, m_dir / "Itemora.so");
    SetBeepHook([this](const BeepCall& call) { m_beeps.push_back(call); });
    SetFileDialogHook([this](const FileDialogRequest& request, std::string& path) {
        m_fileRequests.push_back(request);
        if (m_fileAnswers.empty())
            return false;
        path = m_fileAnswers.front();
        m_fileAnswers.erase(m_fileAnswers.begin());
        return !path.empty();
    });
}

void ItemoraFixture::TearDown()
{
    HostFixture::TearDown();
    SetBeepHook(nullptr);
    SetFileDialogHook(nullptr);
}

void ItemoraFixture::StartItemora(const std::string& extraSettings)
{
    WriteSettings("[STARTUP]\nLASTID=1\n[COMMUNICATION]\nNetwork Type=1\n" + extraSettings);
    WriteScaleList("[IPLIST]\nIP000=127.0.0.1:15001,Scale.One\nIP001=10.0.0.2:15002,Counter.Two\n"
                   "IP002=10.0.0.3:15003,Scale.Three\n");
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(View()->CurrentEditor(), 1);
    ASSERT_NE(Dlg(), nullptr);
}

wxWindow* ItemoraFixture::Dlg() const
{
    wxWindow* form = View() != nullptr ? View()->FormWindow() : nullptr;
    return form != nullptr ? form->FindWindow(IDD_PLU_LIST) : nullptr;
}

wxListCtrl* ItemoraFixture::PluList() const { return dynamic_cast<wxListCtrl*>(Control(IDC_PLU_LIST)); }
wxListCtrl* ItemoraFixture::ScaleList() const { return dynamic_cast<wxListCtrl*>(Control(IDC_SCALE_LIST)); }

wxWindow* ItemoraFixture::Control(int id) const
{
    wxWindow* dlg = Dlg();
    return dlg != nullptr ? dlg->FindWindow(id) : nullptr;
}

void ItemoraFixture::Click(int id) { PressButton(Control(id)); }

void ItemoraFixture::ClickHeader(wxListCtrl* list, int column)
{
    wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
    event.SetEventObject(list);
    event.SetColumn(column);
    list->GetEventHandler()->ProcessEvent(event);
}

void ItemoraFixture::Activate(long row)
{
    wxListCtrl* list = PluList();
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.SetEventObject(list);
    event.SetIndex(row);
    list->GetEventHandler()->ProcessEvent(event);
}

std::vector<PluRow> ItemoraFixture::Rows() const
{
    std::vector<PluRow> rows;
    wxListCtrl* list = PluList();
    for (int i = 0; i < list->GetItemCount(); ++i) {
        PluRow row;
        for (int c = 0; c < kPluColumnCount; ++c)
            row[static_cast<std::size_t>(c)] = ToCp949(list->GetItemText(i, c));
        rows.push_back(row);
    }
    return rows;
}

std::vector<bool> ItemoraFixture::Checks(wxListCtrl* list) const
{
    std::vector<bool> checks;
    for (int i = 0; i < list->GetItemCount(); ++i)
        checks.push_back(list->IsItemChecked(i));
    return checks;
}

std::string ItemoraFixture::CountText() const
{
    auto* count = dynamic_cast<wxStaticText*>(Control(IDC_ROW_COUNT));
    return count != nullptr ? count->GetLabel().utf8_string() : "<none>";
}

std::string ItemoraFixture::WriteRows(const std::string& name, const PluRows& rows) const
{
    const fs::path path = m_dir / "Data" / name;
    std::vector<PluRecord> records;
    for (const PluRow& row : rows)
        records.push_back(RowToFileRecord(row, DecimalSettings{}));
    PluFileHeader header{};
    StampPluFileHeader(header, static_cast<std::uint16_t>(records.size()));
    const PluFileResult result = SavePluRecords(path.string(), header, records);
    EXPECT_TRUE(result.ok()) << result.message;
    return path.string();
}

void ItemoraFixture::OpenRows(const PluRows& rows)
{
    AnswerFileDialogs({WriteRows("rows.plu", rows)});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(PluList()->GetItemCount(), static_cast<int>(rows.size()));
}

void ItemoraFixture::AnswerFileDialogs(std::vector<std::string> paths) { m_fileAnswers = std::move(paths); }

PluRow MakeRow(int plu, const std::string& name1, int department, const std::string& price)
{
    PluRow row;
    row[0] = std::to_string(plu);
    row[1] = name1;
    row[4] = price;
    row[7] = std::to_string(department);
    return row;
}

