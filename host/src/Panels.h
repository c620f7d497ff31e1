// The communication panels that the frame places in its tool bar's last slot.
#pragma once

#include <wx/control.h>

#include "CommPanel.h"
#include "NetPanel.h"
#include "SerialPanel.h"

// Shown when no communication is configured.
class CLogoPanel : public wxControl {
public:
    explicit CLogoPanel(wxWindow* parent);
};

