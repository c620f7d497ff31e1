#include "ItemoraTestSupport.h"

#include <fstream>
#include <iterator>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "itemora/model/PluFile.h"
#include "platform/textconv.h"

using namespace itemora;

wxListCtrl* ItemoraFixture::PluList() const { return dynamic_cast<wxListCtrl*>(Control(IDC_PLU_LIST)); }
wxListCtrl* ItemoraFixture::ScaleList() const { return dynamic_cast<wxListCtrl*>(Control(IDC_SCALE_LIST)); }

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
    EXPECT_TRUE(result.ok()) << result.reason;
    return path.string();
}

void ItemoraFixture::OpenRows(const PluRows& rows)
{
    AnswerFileDialogs({WriteRows("rows.plu", rows)});
    Command(ID_FILE_OPEN_PLUGIN);
    ASSERT_EQ(PluList()->GetItemCount(), static_cast<int>(rows.size()));
}

PluRow MakeRow(int plu, const std::string& name1, int department, const std::string& price)
{
    PluRow row;
    row[0] = std::to_string(plu);
    row[1] = name1;
    row[4] = price;
    row[7] = std::to_string(department);
    return row;
}

