// What the label editor's sources share: where the canvas lies in the editor window and how
// the editor's texts are made. Only the editor's own sources include it.
#pragma once

#include <cstdio>
#include <string>

#include <wx/string.h>

#include "LabelCanvas.h"
#include "glyphor/dialogs/GlyphorStrings.h"
#include "platform/textconv.h"

namespace labeledit {

inline constexpr int kStripWidth = 60;
inline constexpr int kButtonSize = 24;
inline constexpr int kCanvasX = 63, kCanvasY = 3;
// A dialog point to the label's dots: the canvas lies at (63, 3) and the
// label's dot (0, 0) at its pixel (18, 2).
inline constexpr int kDotX = kCanvasX + CLabelCanvasModel::kOriginX;
inline constexpr int kDotY = kCanvasY + CLabelCanvasModel::kOriginY;
inline constexpr int kScrollStep = 10;
inline constexpr int kScrollThumb = 10;
// Between the label's view and the floating panels beside it.
inline constexpr int kPanelGap = 4;
inline constexpr unsigned kBeepHz = 1200;

inline wxString Ui(unsigned id) { return FromUtf8(GlyphorText(id)); }

inline std::string Format(unsigned id, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, GlyphorText(id).c_str(), value);
    return text;
}

// A text of the table with its values, however long.
template <class... Values>
std::string FormatText(const std::string& format, Values... values)
{
    const int n = std::snprintf(nullptr, 0, format.c_str(), values...);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), values...);
    return text;
}

}  // namespace labeledit
