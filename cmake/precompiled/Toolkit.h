// Headers that nearly every unit of the libraries and plug-ins that use the toolkit parses: the
// toolkit's and the standard library's. Precompiled once per build (see morvane_precompiled_builds).
#pragma once

#include <wx/wx.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
