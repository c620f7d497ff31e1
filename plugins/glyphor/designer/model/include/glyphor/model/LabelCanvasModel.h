// CLabelCanvasModel: the design canvas without its window. It owns the
// label's items, their back-to-front order, the groups, the selection, the
// label-level properties and the engine that draws each item into its own
// dot image. The window (CLabelCanvas) owns one, passes it window points and
// paints what it holds; every rule about items lives here.
#pragma once

#include "glyphor/model/FormatInterpreter.h"
#include "glyphor/model/LabelFiles.h"
#include "glyphor/model/LabelItem.h"

#include <glyphor/render/LabelPrintEngine.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// left and top inside, right and bottom outside.
struct CanvasRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

// An item as drawn: a bitmap of width x height, of which only the part on
// the engine's dot canvas can hold black dots; those rows are kept, Stride()
// bytes each, leftmost dot in bit 7, 1 = black.
struct ItemDots {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bits;

    int Columns() const { return std::min(width, DotCanvas::kWidth); }
    int Rows() const { return std::min(height, DotCanvas::kRows); }
    int Stride() const { return (Columns() + 7) / 8; }
    bool Dot(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= Columns() || y >= Rows())
            return false;
        return (bits[static_cast<std::size_t>(y) * Stride() + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
};

enum CanvasHitCode : int {
    HIT_NONE = 1001,  // a rubber band starts here
    HIT_MOVE = 1002,  // on a selected item
    HIT_NO_ACTION = 1003,
    HIT_LEFT = 1004,
    HIT_TOP = 1005,
    HIT_RIGHT = 1006,
    HIT_BOTTOM = 1007,
    HIT_TOP_LEFT = 1008,
    HIT_TOP_RIGHT = 1009,
    HIT_BOTTOM_RIGHT = 1010,
    HIT_BOTTOM_LEFT = 1011,
};

// Kind classes of SelectionKindMask.
enum KindClass : int {
    CLASS_OTHER = 0x01,  // texts and boxes
    CLASS_BARCODE = 0x02,
    CLASS_GRAPHIC = 0x04,
    CLASS_LINE = 0x08,
};

class CLabelCanvasModel {
public:
    static constexpr int kMaxItemId = 1000;
    static constexpr int kFirstGroupId = 1001;
    // The label's dot (0, 0) lies at this pixel of the canvas bitmap.
    static constexpr int kOriginX = 18, kOriginY = 2;
    static constexpr int kLabelNameLength = 15;

    CLabelCanvasModel();
    ~CLabelCanvasModel();
    CLabelCanvasModel(const CLabelCanvasModel&) = delete;
    CLabelCanvasModel& operator=(const CLabelCanvasModel&) = delete;

    // ---- set by the editor dialog ----
    CLabelPrintEngine& Engine() { return m_engine; }
    // The label folder, and the program directory whose "\Image" holds the
    // working files and the picture library. Without a program directory
    // nothing is written.
    void SetFolders(std::string labelFolder, std::string programDir);
    const std::string& LabelFolder() const { return m_labelFolder; }
    const CLabelFiles& Files() const { return m_files; }
    void SetScroll(int x, int y) { m_scrollX = x, m_scrollY = y; }
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }
    // The canvas window's client size, and whether it is shown.
    void SetClientSize(int width, int height) { m_clientWidth = width, m_clientHeight = height; }
    void SetShown(bool shown) { m_shown = shown; }
    void SetToolMode(int mode) { m_toolMode = mode; }
    int GetToolMode() const { return m_toolMode; }

    // ---- items ----
    // A new item with the lowest free id, last in the list, topmost, and the
    // only one selected; 0 when the label has 1,000 items.
    int AddItem(int kind);
    int NextItemId() const;  // 0 when every id is taken
    // Never an id given before on this label (a stale selection entry must not
    // pick up a new group).
    int NextGroupId() const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    CLabelItem* GetItem(int index) const;
    CLabelItem* FindItem(int id) const;
    int IndexOfItem(int id) const;
    const ItemDots* GetItemDots(int index) const;

    int DeleteItems(int all, int id, int index);
    int Deselect(int all, int id, int index);
    int RemoveFromZOrder(int all, int id, int index);
    int Ungroup(int all, int groupId, int groupIndex);
    int SendToBack(int id);
    int BringToFront(int id);
    int GroupSelection(int groupId);

    const std::vector<std::uint16_t>& Selection() const { return m_selection; }
    const std::vector<std::uint16_t>& ZOrder() const { return m_zOrder; }
    struct Group {
        int id = 0;
        std::vector<std::uint16_t> members;
    };
    const std::vector<Group>& Groups() const { return m_groups; }

    std::vector<std::uint16_t> ExpandSelection() const;
    int SelectionKindMask(const std::vector<std::uint16_t>& ids) const;
    static int KindClassOf(int kind);
    // The item's rectangle in label dots, turned when its Rotation is 1 or 3.
    CanvasRect GetItemRect(int id, int index) const;
    int GetGroupBounds(int groupId, CanvasRect& out) const;
    // The eight handles of an item (label dots) and which of them are shown.
    std::array<CanvasRect, 8> HandleRects(int index) const;
    static bool HandleShown(const CLabelItem& item, int handle);

    // ---- what the mouse and the keys do (window points) ----
    int HitTest(int x, int y) const;
    void SelectInRect(int x0, int y0, int x1, int y1);
    int OnItemDoubleClick(int x, int y, int wantId) const;
    int MoveSelection(int x0, int y0, int x1, int y1);
    int NudgeSelection(std::string_view keyName);
    void ResizeSelection(int x0, int y0, int x1, int y1, int code);
    // The end of a drag that began with hit-test code `code`, both points in
    // canvas window pixels: a band selects, a move moves, a handle resizes.
    // 0 when a move was refused (the window beeps), else 1.
    int FinishDrag(int code, int x0, int y0, int x1, int y1);
    // The rectangles (window pixels, before clamping) that a drag from
    // (x0, y0) to (x1, y1) outlines: HIT_MOVE for a move, a resize code for a
    // resize; none when that resize does not apply to the selection.
    std::vector<CanvasRect> DragOutlines(int x0, int y0, int x1, int y1, int code) const;
    void CycleSelection(int forward);

    // ---- drawing ----
    // Draws one item alone with the engine and keeps its dots; keepInView
    // keeps an item just made inside the window.
    void DrawItem(int id, int index, int keepInView);
    // Items in painting order: item-list indexes, back to front (listOrder 0)
    // or in list order.
    std::vector<int> PaintOrder(int listOrder) const;

    // ---- text attributes ----
    void SetTextAttributes(int id, int index, int singleByteFont, int doubleByteFont, int magnifyX, int magnifyY,
                           int doubleByteText);
    void ApplyToSelection(int singleByteFont, int doubleByteFont, int magnifyX, int magnifyY, int doubleByteText);
    void ToggleTextStyle(int action);

    // ---- the label ----
    int GetLabelProperty(std::string_view name, std::string* text = nullptr) const;
    int SetLabelPropertyString(std::string_view name, std::string_view text);
    int SetLabelPropertyInt(std::string_view name, std::int32_t value);
    const std::vector<ItemProperty>& LabelProperties() const { return m_labelProperties; }
    CanvasRect GetLabelRectDots() const;
    // The first five pictures in list order: {item index, ImageNumber}.
    std::vector<std::pair<int, int>> CollectImages() const;

    void ResetLabel();
    // New: an empty label of that name, number and size (each refused value
    // keeps the old one); the opened label's pictures are forgotten.
    void NewLabel(std::string_view name, int number, int widthMm, int heightMm);

    // ---- files ----
    // The working label file; a label too large leaves none.
    CLabelFiles::Result WriteLabelFile() const;
    CLabelFiles::Result WriteLabelFileTo(const std::string& path) const;
    // Reads a label file into the emptied canvas. A bad file is refused with
    // a message before anything of the open label changes.
    CLabelFiles::Result LoadLabelFile(const std::string& path);
    const std::string& LabelFilePath() const { return m_labelFilePath; }
    // Builds and draws the items of a label-format command stream on the
    // canvas, as an opening does after its reset; returns the items made.
    int RunFormatStream(const std::uint8_t* data, std::size_t length);
    LabelFile::LabelContents Contents() const;

private:
    struct Entry {
        std::unique_ptr<CLabelItem> item;
        ItemDots dots;
    };
    class Loader;

    int IndexOfEntry(int id, int index) const;
    Group* FindGroup(int groupId);
    void DissolveGroup(std::size_t groupIndex);
    bool CanMoveSelection(int dx, int dy) const;
    int ShiftSelection(int dx, int dy);
    // The rectangle an item has after a resize by `code`; false when the code
    // does not resize that kind.
    bool ResizedRect(const CLabelItem& item, const CanvasRect& turned, int dx, int dy, int code,
                     CanvasRect& out) const;
    bool ResizeApplies(const std::vector<std::uint16_t>& ids) const;
    void DrawEntry(Entry& entry, int keepInView);
    void RebuildGroupsFromItems();
    int LabelDotX(int x) const { return m_scrollX + x - kOriginX; }
    int LabelDotY(int y) const { return m_scrollY + y - kOriginY; }

    CLabelPrintEngine m_engine;
    std::vector<ItemProperty> m_labelProperties;
    std::vector<Entry> m_items;
    std::vector<Group> m_groups;
    std::vector<std::uint16_t> m_selection;
    std::vector<std::uint16_t> m_zOrder;
    int m_lastGroupId = kFirstGroupId - 1;
    int m_toolMode = 0;
    std::string m_labelFilePath;
    int m_scrollX = 0, m_scrollY = 0;
    int m_clientWidth = 0, m_clientHeight = 0;
    bool m_shown = false;
    std::string m_labelFolder, m_programDir;
    CLabelFiles m_files{""};
};
