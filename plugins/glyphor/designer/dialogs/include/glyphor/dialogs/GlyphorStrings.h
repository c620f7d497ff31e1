// Glyphor's own string table (UTF-8), keyed by its resource numbers.
#pragma once

#include <string>

#include "glyphor/model/LabelFiles.h"
#include "platform/strings.h"

enum GlyphorStringId : unsigned {
    IDS_SOCKETS_FAILED = 1,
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
    IDS_KIND_BARCODE = 63,
    IDS_KIND_LINE = 64,
    IDS_KIND_BOX = 65,
    IDS_KIND_GRAPHIC = 66,
    IDS_SCALE_COLUMN = 68,
    IDS_FORMAT_POSX = 69,
    IDS_FORMAT_POSY = 70,
    IDS_FORMAT_LABEL_WIDTH = 71,
    IDS_FORMAT_LABEL_HEIGHT = 72,
    // The names of the data-field choices, slot 1 to 57.
    IDS_FIELD_CHOICE_FIRST = 73,
    IDS_FIELD_CHOICE_LAST = 129,
    IDS_TRANSFER_DONE = 180,
    IDS_TRANSFER_CLOSE = 181,
    IDS_TRANSFER_SENDING = 182,
    IDS_TRANSFER_STOPPING = 183,
    IDS_SAVE_CAPTION = 184,
    IDS_SAVE_CHANGES = 185,
    IDS_NO_UPLOAD = 186,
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
    IDS_DEFAULT_LABEL_NAME = 265,
    IDS_WRITE_FAILED = 274,
    IDS_NOT_READY = 275,
    IDS_READ_FAILED = 276,
    IDS_ASK_SAVE = 277,
    IDS_SAVED = 278,
    IDS_KEY_SERVICE_CAPTION = 279,
    IDS_LAST_LABEL_MISSING = 280,
    IDS_LAST_LABEL_CAPTION = 281,
    IDS_INFO_CAPTION_1 = 282,
    IDS_INFO_CAPTION_2 = 283,
    IDS_INFO_CAPTION_3 = 284,
    IDS_INFO_CAPTION_4 = 285,
    IDS_INFO_TAB = 286,
    IDS_ASK_SHRINK = 287,
    IDS_TRANSFER_STOPPED = 288,
    IDS_STATE_COLUMN = 292,
    // Glyphor's own texts, beyond the system's numbers.
    IDS_PICTURE_WRITE_FAILED = 61000,
    IDS_RANGE_INT = 61001,
    IDS_LABEL_NAME_BAD = 61002,
    IDS_TRANSFER_STOP = 61003,
    IDS_TRANSFER_STATUS = 61004,
    IDS_LABEL_NUMBER_REFUSED = 61005,
    IDS_PICTURE_NUMBER_REFUSED = 61006,
    IDS_TRANSFER_FAILED = 61020,
    IDS_TRANSFER_NO_ANSWER = 61021,
    IDS_TRANSFER_REFUSED_NONE = 61022,  // "%s" the scale, "%d" its code
    IDS_TRANSFER_REFUSED_PART = 61023,  // "%s" the scale, "%d" its code
    IDS_TRANSFER_UNREACHABLE = 61024,   // "%s" the scales
    IDS_TRANSFER_DAMAGED = 61025,       // "%s" the scales
    IDS_TRANSFER_CLOSED = 61026,        // "%s" the scales
    IDS_DLG_X = 61040,
    IDS_DLG_Y = 61041,
    IDS_DLG_HEIGHT = 61042,
    IDS_DLG_WIDTH = 61043,
    IDS_DLG_GUARD = 61044,
    IDS_DLG_TYPE = 61045,
    IDS_DLG_BAR_WIDTH = 61046,
    IDS_DLG_DATA = 61047,
    IDS_DLG_TEXT = 61048,
    IDS_DLG_DIRECTION = 61049,
    IDS_DLG_THICKNESS = 61050,
    IDS_DLG_FILL = 61051,
    IDS_TITLE_BARCODE_ITEM = 61052,
    IDS_TITLE_TEXT_ITEM = 61053,
    IDS_TITLE_LINE_ITEM = 61054,
    IDS_TITLE_BOX_ITEM = 61055,
    IDS_DLG_NAME = 61056,
    IDS_DLG_NUMBER = 61057,
    IDS_DLG_WIDTH_MM = 61058,
    IDS_DLG_HEIGHT_MM = 61059,
    IDS_TITLE_LABEL_PICTURE = 61061,
    IDS_DLG_OPEN = 61062,
    IDS_DLG_THRESHOLD = 61063,
    IDS_DLG_DITHERING = 61064,
    IDS_DLG_PICTURE_NUMBER = 61065,
    IDS_TITLE_PICTURE_ITEM = 61066,
    IDS_DLG_PICTURE_FILE = 61067,
    IDS_DLG_NEW_PICTURE = 61068,
    IDS_TITLE_PRINTER_FONT = 61069,
    IDS_DLG_FONT = 61070,
    IDS_DLG_HANGUL_FONT = 61071,
    IDS_DLG_MAGNIFY_X = 61072,
    IDS_DLG_MAGNIFY_Y = 61073,
    IDS_DLG_OUTPUT = 61074,
    // Why a label file could not be read or written; "%s" is the file.
    IDS_FILE_NO_PROGRAM_FOLDER = 300,
    IDS_FILE_LABEL_TOO_LARGE = 301,
    IDS_FILE_NOT_WRITTEN = 302,
    IDS_FILE_NO_LABEL_FILE = 303,
    IDS_FILE_TOO_LARGE = 304,
    IDS_FILE_NOT_READ = 305,
    IDS_FILE_TOO_SHORT = 306,
    IDS_FILE_NOT_A_LABEL = 307,
    IDS_FILE_BAD_VERSION = 308,
    IDS_FILE_WORK_NOT_WRITTEN = 309,
};

const StringTable& GlyphorStringTable();
// The text of id in Glyphor's table, or empty.
std::string GlyphorText(unsigned id);
// A data-field choice as the lists show it (UTF-8): its name in the program's language and
// the number of the field it stands for, "name:number"; the choice text of the label's
// table ("...:number") gives the number. Empty for a text without one.
std::string FieldChoiceShown(const std::string& choice);
// Why a label file could not be read or written, in the program's language, naming the file
// readably whatever bytes name it; empty when nothing went wrong.
std::string LabelFileProblemText(const CLabelFiles::Result& result);
