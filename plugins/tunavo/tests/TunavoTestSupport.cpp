/*
 * Test support for TunavoFixture. SetUp installs a DialogScript that answers, in place of a user,
 * each modal dialog the editor opens, and records one Seen per dialog in m_dialogs. The item
 * dialog is answered with OK, the Input dialog with OK or Cancel depending on m_inputAnswer, and
 * any other dialog with Cancel. Column, Shown and Show read and write the editor's lists and
 * edits, converting between the controls' Unicode and the code page 949 bytes that
 * ParameterSettings holds. DoubleClick selects one row and delivers a double click to the list's
 * item window, which is what opens the Input dialog.
 */
#include "TunavoTestSupport.h"

#include <fstream>
#include <iterator>
#include <typeinfo>

#include <wx/app.h>
#include <wx/settings.h>

#include "platform/textconv.h"

using namespace tunavo;

void TunavoFixture::SetUp()
{
    EditorFixture::SetUp();
    m_script = std::make_unique<DialogScript>([this](wxDialog* dialog) {
        // The text, taken count and box states start empty and are filled in only for the dialogs
        // that have them.
        Seen seen{dialog->GetId(), dialog->GetTitle().utf8_string(), "", 0, {}, {}};
        seen.width = dialog->GetSize().x;
        const wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
        // Measured in the bold default GUI font, so that tests can compare the title's width with
        // the dialog's width.
        dialog->GetTextExtent(dialog->GetTitle(), &seen.titleWidth, nullptr, nullptr, nullptr, &bold);
        if (dialog->GetId() == IDD_DOWNLOAD_ITEM) {
            for (int id : {IDC_ITEM_TITLE, IDC_ITEM_SHOP, IDC_ITEM_SYMBOL, IDC_ITEM_MONTH, IDC_ITEM_WEEKDAY}) {
                auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
                if (box == nullptr)
                    continue;
                // A box counts as checked only if it is also shown. The states are recorded before
                // m_uncheck clears any box, so they are what the dialog opened with.
                seen.boxes.emplace_back(id, box->IsShown() && box->GetValue());
                for (int off : m_uncheck)
                    if (off == id)
                        box->SetValue(false);
            }
            // The time of the answer, kept with each item dialog.
            seen.answered = std::chrono::steady_clock::now();
            m_dialogs.push_back(seen);
            return static_cast<int>(wxID_OK);
        }
        if (dialog->GetId() == IDD_INPUT) {
            auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_INPUT_EDIT));
            if (edit != nullptr) {
                seen.text = edit->GetValue().utf8_string();
                // Typed as a user would: what goes beyond the limit is not taken.
                edit->ChangeValue(wxString());
                for (wxUniChar c : wxString::FromUTF8(m_inputAnswer))
                    edit->WriteText(wxString(c));
                // Counted in characters, not bytes: seven Hangul give 7.
                seen.taken = static_cast<int>(edit->GetValue().length());
            }
            m_dialogs.push_back(seen);
            // An empty m_inputAnswer stands for Cancel.
            return static_cast<int>(m_inputAnswer.empty() ? wxID_CANCEL : wxID_OK);
        }
        m_dialogs.push_back(seen);
        return static_cast<int>(wxID_CANCEL);
    });
}

void TunavoFixture::TearDown()
{
    EditorFixture::TearDown();
    // The script goes only after EditorFixture::TearDown has finished, so it is in place for all
    // of it.
    m_script.reset();
}

std::vector<std::string> TunavoFixture::Column(int id, int column) const
{
    std::vector<std::string> texts;
    wxListCtrl* list = List(id);
    // A list that is not found gives an empty vector rather than a crash.
    for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i)
        texts.push_back(list->GetItemText(i, column).utf8_string());
    return texts;
}

ParameterSettings TunavoFixture::Shown() const
{
    ParameterSettings s;
    // Column 1 holds the values; column 0 holds the row names.
    const auto value = [&](int id, int row) { return ToCp949(List(id)->GetItemText(row, 1)); };
    for (int i = 0; i < kMonthCount; ++i)
        s.months[static_cast<std::size_t>(i)] = value(IDC_MONTH_LIST, i);
    for (int i = 0; i < kWeekdayCount; ++i)
        s.weekdays[static_cast<std::size_t>(i)] = value(IDC_WEEKDAY_LIST, i);
    for (int i = 0; i < kSymbolCount; ++i)
        s.symbols[static_cast<std::size_t>(i)] = value(IDC_SYMBOL_LIST, i);
    s.head1 = ToCp949(Edit(IDC_HEAD1)->GetValue());
    s.head2 = ToCp949(Edit(IDC_HEAD2)->GetValue());
    s.shop1 = ToCp949(Edit(IDC_SHOP1)->GetValue());
    s.shop2 = ToCp949(Edit(IDC_SHOP2)->GetValue());
    return s;
}

void TunavoFixture::Show(const ParameterSettings& s)
{
    const auto set = [&](int id, int row, const std::string& bytes) { List(id)->SetItem(row, 1, FromCp949(bytes)); };
    for (int i = 0; i < kMonthCount; ++i)
        set(IDC_MONTH_LIST, i, s.months[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kWeekdayCount; ++i)
        set(IDC_WEEKDAY_LIST, i, s.weekdays[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kSymbolCount; ++i)
        set(IDC_SYMBOL_LIST, i, s.symbols[static_cast<std::size_t>(i)]);
    // ChangeValue sends no text event, unlike SetValue.
    Edit(IDC_HEAD1)->ChangeValue(FromCp949(s.head1));
    Edit(IDC_HEAD2)->ChangeValue(FromCp949(s.head2));
    Edit(IDC_SHOP1)->ChangeValue(FromCp949(s.shop1));
    Edit(IDC_SHOP2)->ChangeValue(FromCp949(s.shop2));
}

void TunavoFixture::DoubleClick(int listId, long row)
{
    wxListCtrl* list = List(listId);
    ASSERT_NE(list, nullptr);
    for (long i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    for (wxWindow* child : list->GetChildren()) {
        // The list's own window does not receive the mouse event, so the item window is found
        // among its children by its runtime type name.
        if (std::string(typeid(*child).name()).find("wxListMainWindow") == std::string::npos)
            continue;
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetEventObject(child);
        // Processed at once, so the Input dialog has been answered by the time DoubleClick
        // returns.
        child->GetEventHandler()->ProcessEvent(event);
        return;
    }
    ADD_FAILURE() << "no item window in list " << listId;
}

