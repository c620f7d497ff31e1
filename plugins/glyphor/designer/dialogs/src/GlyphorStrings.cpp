#include "glyphor/dialogs/GlyphorStrings.h"

namespace {
const ResString kStrings[] = {
    {IDS_SOCKETS_FAILED, "The network support could not be started."},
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
    {IDS_KIND_BARCODE, "Barcode"},
    {IDS_KIND_LINE, "Line"},
    {IDS_KIND_BOX, "Box"},
    {IDS_KIND_GRAPHIC, "Picture"},
    {IDS_SCALE_COLUMN, "Scale"},
    {IDS_FORMAT_POSX, "X : %d"},
    {IDS_FORMAT_POSY, "Y : %d"},
    {IDS_FORMAT_LABEL_WIDTH, "Width : %d mm"},
    {IDS_FORMAT_LABEL_HEIGHT, "Height : %d mm"},
    {IDS_TRANSFER_DONE, "The label has been written."},
    {IDS_TRANSFER_CLOSE, "Close"},
    {IDS_TRANSFER_SENDING, "Writing the label ..."},
    {IDS_TRANSFER_STOPPING, "Stopping ..."},
    {IDS_SAVE_CAPTION, "Label Editor"},
    {IDS_SAVE_CHANGES, "The label has changed. Save it?"},
    {IDS_NO_UPLOAD, "Labels cannot be read back from a scale."},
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
    {IDS_DEFAULT_LABEL_NAME, "Label"},
    {IDS_WRITE_FAILED, "The label file could not be written."},
    {IDS_NOT_READY, "The label folder or the printer font file was not found. Check [PATH] LABEL and FONT in the settings."},
    {IDS_READ_FAILED, "The label file could not be read."},
    {IDS_ASK_SAVE, "Save the label?"},
    {IDS_SAVED, "The label was saved."},
    {IDS_KEY_SERVICE_CAPTION, "Keyboard"},
    {IDS_LAST_LABEL_MISSING, "The label used last was not found."},
    {IDS_LAST_LABEL_CAPTION, "Last Label"},
    {IDS_INFO_CAPTION_1, "Label"},
    {IDS_INFO_CAPTION_2, "Width"},
    {IDS_INFO_CAPTION_3, "Height"},
    {IDS_INFO_CAPTION_4, "Position"},
    {IDS_INFO_TAB, "Info"},
    {IDS_ASK_SHRINK, "The label becomes smaller; items may lie outside it. Go on?"},
    {IDS_TRANSFER_STOPPED, "Stopped"},
    {IDS_STATE_COLUMN, "St"},
    {IDS_LABEL_NAME_BAD, "A label name has at most 15 characters and no \"/\", \"\\\" or \"..\"."},
    {IDS_PICTURE_WRITE_FAILED, "The picture could not be written to %s."},
    {IDS_RANGE_INT, "Please enter an integer between %d and %d."},
    {IDS_TRANSFER_STOP, "Stop"},
    {IDS_TRANSFER_STATUS, "Status"},
    {IDS_LABEL_NUMBER_REFUSED, "A scale keeps labels 0 to 113; label number %d cannot be written. Nothing was sent."},
    {IDS_PICTURE_NUMBER_REFUSED, "A scale keeps pictures 1 to 5; picture number %d cannot be written. Nothing was sent."},
    {IDS_TRANSFER_FAILED, "Scale %d (%s) refused the label (Error#%d). The transfer was stopped on every scale; these hold only part of the label: %s."},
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
