// Glyphor's own string table (UTF-8), keyed by its resource numbers.
#pragma once

#include <string>

#include "platform/strings.h"

enum GlyphorStringId : unsigned {
    IDS_TAB_GENERAL = 50,
    IDS_TAB_PROPERTIES = 51,
    IDS_SHAPE_BOX = 52,
    IDS_SHAPE_FILLED_BOX = 53,
    IDS_COLUMN_PROPERTY = 54,
    IDS_COLUMN_VALUE = 55,
    IDS_LINE_HORIZONTAL = 56,
    IDS_LINE_VERTICAL = 57,
    IDS_TITLE_DATA_FIELD = 59,
    IDS_TITLE_PRICE_FIELD = 60,
    IDS_TITLE_WEIGHT_FIELD = 61,
    IDS_TITLE_DATE_FIELD = 62,
};

const StringTable& GlyphorStringTable();
// The text of id in Glyphor's table, or empty.
std::string GlyphorText(unsigned id);
