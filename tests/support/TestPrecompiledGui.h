// The tests' shared headers with the toolkit's, for the tests that link it.
#pragma once

#include "TestPrecompiled.h"

#include <wx/wx.h>
#include <wx/listctrl.h>
