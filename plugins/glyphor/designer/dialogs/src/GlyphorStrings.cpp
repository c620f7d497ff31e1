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
