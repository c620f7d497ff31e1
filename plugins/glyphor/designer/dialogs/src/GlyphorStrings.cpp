#include "glyphor/dialogs/GlyphorStrings.h"

namespace {
const ResString kStrings[] = {
    {IDS_TAB_GENERAL, "General"},
    {IDS_TAB_PROPERTIES, "Properties"},
    {IDS_SHAPE_BOX, "Box"},
    {IDS_SHAPE_FILLED_BOX, "Filled box"},
    {IDS_COLUMN_PROPERTY, "Property"},
    {IDS_COLUMN_VALUE, "Value"},
    {IDS_LINE_HORIZONTAL, "Horizontal"},
    {IDS_LINE_VERTICAL, "Vertical"},
    {IDS_TITLE_DATA_FIELD, "Data Field Item"},
    {IDS_TITLE_PRICE_FIELD, "Price Item"},
    {IDS_TITLE_WEIGHT_FIELD, "Weight Item"},
    {IDS_TITLE_DATE_FIELD, "Date Item"},
    {IDS_SCALE_COLUMN, "Scale"},
    {IDS_FONT_SPARE_1, "Printer"},
    {IDS_FONT_SPARE_2, "Screen"},
    {IDS_PICTURE_REFUSED, "This picture cannot be used. A label picture is at most 216 x 216 dots."},
    {IDS_PICTURE_BAD_NUMBER, "Enter a picture number from 1 to 5."},
    {IDS_PICTURE_NONE, "Open a picture first."},
    {IDS_DITHER_NONE, "None"},
    {IDS_DITHER_FLOYD, "Floyd-Steinberg"},
    {IDS_DITHER_BAYER4, "Ordered 4 x 4"},
    {IDS_DITHER_BAYER8, "Ordered 8 x 8"},
    {IDS_DITHER_ATKINSON, "Atkinson"},
    {IDS_DITHER_JARVIS, "Jarvis, Judice and Ninke"},
    {IDS_DITHER_STUCKI, "Stucki"},
    {IDS_PICTURE_REPLACE, "%s already holds this picture number. Replace it?"},
    {IDS_LABEL_WIDTH_RANGE, "The label width must be from 30 to 60 mm."},
    {IDS_LABEL_EXISTS, "A label of this name exists already. Choose another name."},
    {IDS_TITLE_LABEL_PROPERTIES, "Label Properties"},
    {IDS_TITLE_NEW_LABEL, "New Label"},
    {IDS_STATE_COLUMN, "St"},
    {IDS_LABEL_NAME_BAD, "A label name has at most 15 characters and no \"/\", \"\\\" or \"..\"."},
    {IDS_PICTURE_WRITE_FAILED, "The picture could not be written to %s."},
    {IDS_RANGE_INT, "Please enter an integer between %d and %d."},
};
}  // namespace

const StringTable& GlyphorStringTable()
{
    static const StringTable table{kStrings, sizeof kStrings / sizeof kStrings[0]};
    return table;
}

std::string GlyphorText(unsigned id)
{
    const char* text = GlyphorStringTable().Find(id);
    return text != nullptr ? text : "";
}
