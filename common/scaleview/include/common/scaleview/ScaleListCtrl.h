// The editor plug-ins' scale list: columns "A" (check box), "ID" (the address) and a status
// column of state icons. Rows of the kind flag show "--" and cannot be checked; all other rows
// start checked. A click on the "A" header checks or unchecks them all in turn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/timer.h>

#include "common/PluginApi.h"
#include "common/scaleview/FailedScales.h"

class CScaleListCtrl : public wxListCtrl {
public:
    CScaleListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The host's list (SetNetList): mode 1 is one serial row, checked and hidden; mode 2 the
    // scales of the network. A second list replaces the first.
    void Fill(int mode, int count, const ScaleEntry* entries, const wxString& statusTitle);
    // Shows the row's state icon. True when the row was drawn anew now; false when it already
    // showed that state, or when the state is kept to be shown later.
    bool ShowState(int index, int state);
    // The host reports a scale after every reply byte, and a row drawn anew (its check box
    // above all) costs milliseconds. With an interval, states are kept and shown together that
    // long after the first that changed; 0 (the default) shows each at once.
    void SetStateInterval(int milliseconds) { m_stateInterval = milliseconds; }
    // While a transfer runs, states are shown at most every kHeldInterval: a short transfer
    // ends where it began (every scale stopped) and draws nothing. Releasing shows the states
    // kept meanwhile at once.
    void HoldStates(bool hold);
    void ShowKeptStates();
    // A transfer starts: the failures of the last one are forgotten, and states are held.
    void BeginTransfer();
    // It has ended: the held states show, and the scales that failed keep showing it.
    void EndTransfer(const std::vector<int>& failed);
    // Rows whose transfer failed keep the failure mark until ClearFailed, when the next
    // transfer starts.
    void MarkFailed(const std::vector<int>& rows);
    void ClearFailed() { m_failed.Clear(this); }
    std::vector<int> FailedRows() const { return m_failed.Marked(); }
    // FailedRows into out, at most capacity; the count.
    int FailedIndices(int* out, int capacity) const;
    // The state icon the row shows, -1 for none.
    int ShownState(int index) const;
    static constexpr int kHeldInterval = 500;  // milliseconds

    // The width that shows every column whole, the widest address there can be too, with a
    // vertical scroll bar beside them.
    int FullWidth() const;

    int CountChecked() const;
    // The list indices of the checked rows (the host's scale indices), in list order.
    std::vector<int> CheckedIndices() const;
    int CheckedAddresses(std::uint32_t* out, int capacity) const;
    // The row's address text in code page 949, "0" for no such row.
    std::string AddressText(int row) const;
    // The scale as a box names it: its number and address, or the port ("COM:n") while the
    // list is hidden for a serial link.
    std::string ScaleName(int row) const;

private:
    void FitColumns(int count, const ScaleEntry* entries);
    void OnChecked(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);

    std::vector<bool> m_kinds;
    std::map<int, int> m_keptStates;  // row -> image
    CFailedScales m_failed;
    int m_stateInterval = 0;
    bool m_holding = false;
    wxTimer m_stateTimer;
    int m_headerToggle = 0;
};
