// Whether the program showed the toolkit's busy cursor at each workbook read while it lives:
// the opening of a workbook and each range read of it.
#pragma once

#include <vector>

#include <wx/utils.h>

#include "platform/ui.h"

class BusyAtEachRead {
public:
    BusyAtEachRead()
    {
        SetWorkbookReadHook([this] { m_busy.push_back(wxIsBusy()); });
    }
    ~BusyAtEachRead() { SetWorkbookReadHook(nullptr); }
    BusyAtEachRead(const BusyAtEachRead&) = delete;
    BusyAtEachRead& operator=(const BusyAtEachRead&) = delete;

    // One entry a read, in order: true where the cursor was busy.
    const std::vector<bool>& Seen() const { return m_busy; }
    // What Seen() is when every one of count reads was busy.
    static std::vector<bool> AllBusy(std::size_t count) { return std::vector<bool>(count, true); }

private:
    std::vector<bool> m_busy;
};
