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
    IDS_SCALE_COLUMN = 68,
    IDS_FONT_SPARE_1 = 187,
    IDS_FONT_SPARE_2 = 188,
    IDS_PICTURE_REFUSED = 190,
    IDS_PICTURE_BAD_NUMBER = 191,
    IDS_PICTURE_NONE = 192,
    IDS_DITHER_NONE = 193,
    IDS_DITHER_FLOYD = 194,
    IDS_DITHER_BAYER4 = 195,
    IDS_DITHER_BAYER8 = 196,
    IDS_DITHER_ATKINSON = 197,
    IDS_DITHER_JARVIS = 216,
    IDS_DITHER_STUCKI = 217,
    IDS_PICTURE_REPLACE = 218,
    IDS_LABEL_WIDTH_RANGE = 219,
    IDS_LABEL_EXISTS = 220,
    IDS_TITLE_LABEL_PROPERTIES = 221,
    IDS_TITLE_NEW_LABEL = 222,
    IDS_STATE_COLUMN = 292,
    // Glyphor's own texts, beyond the system's numbers.
    IDS_PICTURE_WRITE_FAILED = 61000,
    IDS_RANGE_INT = 61001,
    IDS_LABEL_NAME_BAD = 61002,
};

const StringTable& GlyphorStringTable();
// The text of id in Glyphor's table, or empty.
std::string GlyphorText(unsigned id);
