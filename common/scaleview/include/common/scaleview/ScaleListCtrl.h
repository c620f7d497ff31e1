// The editor plug-ins' scale list: columns "A" (check box), "ID" (the address) and a status
// column of state icons. Rows of the kind flag show "--" and cannot be checked; all other rows
// start checked. A click on the "A" header checks or unchecks them all in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "common/PluginApi.h"

class CScaleListCtrl : public wxListCtrl {
public:
    CScaleListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The host's list (SetNetList): mode 1 is one serial row, checked and hidden; mode 2 the
    // scales of the network. A second list replaces the first.
    void Fill(int mode, int count, const ScaleEntry* entries, const wxString& statusTitle);
    // False when the row already showed that state.
    bool ShowState(int index, int state);

    int CountChecked() const;
    // The list indices of the checked rows (the host's scale indices), in list order.
    std::vector<int> CheckedIndices() const;
    int CheckedAddresses(std::uint32_t* out, int capacity) const;
    // The row's address text in code page 949, "0" for no such row.
    std::string AddressText(int row) const;

private:
    void OnChecked(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);

    std::vector<bool> m_kinds;
    int m_headerToggle = 0;
};
