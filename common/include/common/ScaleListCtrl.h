// The scale list that every editor plug-in shows: a check box, the address and the state
// icon of each scale the host lists. A scale whose kind flag is set shows "--" and cannot be
// checked; a click on the first column's header checks or unchecks all the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "common/PluginApi.h"

class CScaleListCtrl : public wxListCtrl {
public:
    CScaleListCtrl(wxWindow* parent, int id, const wxPoint& position, const wxSize& size);

    // The host's list replaces the one shown. Mode 1 (serial) is one hidden, checked row
    // "COM:<port>"; mode 2 lists the scales; any other mode leaves the list empty.
    // statusTitle is the UTF-8 title of the state column.
    void Fill(int mode, int count, const ScaleEntry* entries, const std::string& statusTitle);
    // False when the row already showed that state (or there is no such row).
    bool ShowState(int index, int state);

    // How many rows are checked, counting no further than limit.
    int CountChecked(int limit = 2) const;
    // The first checked row, or -1.
    int FirstChecked() const;
    int CheckedAddresses(std::uint32_t* out, int capacity) const;
    int CheckedIndices(int* out, int capacity) const;
    // The address column of a row as code page 949 bytes; "0" for no such row.
    std::string AddressText(int row) const;

private:
    void OnChecked(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);

    // Kind flag of each row: such a scale cannot be checked.
    std::vector<bool> m_kinds;
    int m_headerToggle = 0;
};
