// The design canvas without its window: ids, groups, z-order, what a press
// hits, what a band selects, moves, nudges and resizes with their limits,
// items drawn into their dots, and labels opened and saved on the canvas.
#include "ModelTestSupport.h"

#include "glyphor/model/LabelCanvasModel.h"
#include "glyphor/model/ScaleLabelMemory.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Ids = std::vector<std::uint16_t>;

struct Canvas : ::testing::Test {
    CLabelCanvasModel model;

    void SetUp() override
    {
        mt::SetUpEngine(model.Engine());
        model.SetClientSize(600, 400);
        model.SetShown(true);
    }

    // A box item (kind 5) at (x, y), w x h dots.
    int Box(int x, int y, int w, int h, int kind = ITEM_BOX)
    {
        const int id = model.AddItem(kind);
        CLabelItem& item = *model.FindItem(id);
        item.SetPropertyInt("PosX", x);
        item.SetPropertyInt("PosY", y);
        item.SetPropertyInt("Width", w);
        item.SetPropertyInt("Height", h);
        if (kind == ITEM_BOX || kind == ITEM_LINE)
            item.SetPropertyInt("Shape", kind == ITEM_BOX ? 2 : 0);
        return id;
    }
    // A barcode or picture, whose size is the one the engine drew it at.
    int Drawn(int kind, int x, int y, int w, int h)
    {
        const int id = model.AddItem(kind);
        CLabelItem& item = *model.FindItem(id);
        item.SetPropertyInt("PosX", x);
        item.SetPropertyInt("PosY", y);
        item.m_drawnWidth = w;
        item.m_drawnHeight = h;
        return id;
    }
    // Window points for label dots (the label's dot (0, 0) at pixel (18, 2)).
    int WinX(int dot) const { return dot + 18 - model.ScrollX(); }
    int WinY(int dot) const { return dot + 2 - model.ScrollY(); }
    int Hit(int dx, int dy) const { return model.HitTest(WinX(dx), WinY(dy)); }
    // A band between two label dots, as the window hands it over.
    void Band(int x0, int y0, int x1, int y1) { model.SelectInRect(x0 + 2, y0 + 2, x1 + 2, y1 + 2); }
    int Prop(int id, const char* name) { return model.FindItem(id)->GetPropertyInt(name); }
};

// ---- ids and groups ----

TEST_F(Canvas, ItemIdsAreTheLowestFreeAndStayWithinAThousand)
{
    EXPECT_EQ(model.NextItemId(), 1);
    EXPECT_EQ(model.NextGroupId(), 1001);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(model.AddItem(ITEM_BOX), i);
    EXPECT_EQ(model.Selection(), Ids{3});  // a new item is the only one selected
    EXPECT_EQ(model.ZOrder(), (Ids{1, 2, 3}));
    EXPECT_EQ(model.DeleteItems(0, 2, -1), 1);
    EXPECT_EQ(model.AddItem(ITEM_LINE), 2);  // not 4: the gap is filled
    EXPECT_EQ(model.IndexOfItem(2), 2);
    EXPECT_EQ(model.ZOrder(), (Ids{1, 3, 2}));
    EXPECT_EQ(model.DeleteItems(0, 3, -1), 1);
    EXPECT_EQ(model.DeleteItems(0, 3, -1), 0);  // unknown id

    while (model.ItemCount() < CLabelCanvasModel::kMaxItemId)
        ASSERT_NE(model.AddItem(ITEM_BOX), 0);
    EXPECT_EQ(model.NextItemId(), 0);
    EXPECT_EQ(model.AddItem(ITEM_BOX), 0);
    EXPECT_EQ(model.ItemCount(), 1000);
    for (int i = 0; i < model.ItemCount(); ++i)
        ASSERT_LE(model.GetItem(i)->m_itemId, 1000);
    const int freed = model.GetItem(500)->m_itemId;
    EXPECT_EQ(model.DeleteItems(0, 0, 500), 1);
    EXPECT_EQ(model.AddItem(ITEM_BOX), freed);
}

TEST_F(Canvas, GroupsAreMadeFromTheSelectionAndTheirIdsNeverRepeat)
{
    const int a = Box(10, 10, 20, 20), b = Box(50, 10, 20, 20), c = Box(90, 10, 20, 20);
    // One entry: refused, nothing changes.
    EXPECT_EQ(model.GroupSelection(0), 0);
    EXPECT_TRUE(model.Groups().empty());

    Band(0, 0, 200, 100);
    EXPECT_EQ(model.Selection(), (Ids{1, 2, 3}));
    ASSERT_EQ(model.GroupSelection(0), 1);
    ASSERT_EQ(model.Groups().size(), 1u);
    EXPECT_EQ(model.Groups()[0].id, 1001);
    EXPECT_EQ(model.Groups()[0].members, (Ids{1, 2, 3}));
    for (int id : {a, b, c})
        EXPECT_EQ(model.FindItem(id)->m_groupId, 1001);

    // A grouped item is not deleted alone.
    EXPECT_EQ(model.DeleteItems(0, b, -1), -1);
    EXPECT_EQ(model.ItemCount(), 3);

    // A band now selects the group; a selection holding a group is not grouped.
    Band(0, 0, 200, 100);
    EXPECT_EQ(model.Selection(), Ids{1001});
    EXPECT_EQ(model.ExpandSelection(), (Ids{1, 2, 3}));
    EXPECT_EQ(model.GroupSelection(0), 0);

    // Dissolved: its entry stays selected and selects nothing.
    EXPECT_EQ(model.Ungroup(0, 0, -1), 1);
    EXPECT_TRUE(model.Groups().empty());
    EXPECT_EQ(model.Selection(), Ids{1001});
    EXPECT_TRUE(model.ExpandSelection().empty());
    EXPECT_EQ(model.FindItem(a)->m_groupId, 0);

    // A new group never takes the dissolved one's id, so the stale entry
    // does not pick it up.
    Band(0, 0, 75, 100);
    ASSERT_EQ(model.GroupSelection(0), 1);
    EXPECT_EQ(model.Groups()[0].id, 1002);
    EXPECT_EQ(model.Groups()[0].members, (Ids{1, 2}));
    EXPECT_EQ(model.NextGroupId(), 1003);

    // Deleting the selection dissolves the groups of what it deletes.
    Band(0, 0, 75, 100);
    EXPECT_EQ(model.DeleteItems(0, 0, -1), 0);
    EXPECT_TRUE(model.Groups().empty());
    EXPECT_TRUE(model.Selection().empty());
    EXPECT_EQ(model.ZOrder(), Ids{3});
    EXPECT_EQ(model.FindItem(c)->m_groupId, 0);

    // Past the last id a group record can carry, the lowest that neither a
    // group nor the selection holds.
    Box(10, 10, 20, 20);
    Band(0, 0, 200, 100);
    EXPECT_EQ(model.GroupSelection(0x10000), 0);  // no group record carries it
    EXPECT_EQ(model.GroupSelection(1000), 0);     // an item id
    ASSERT_EQ(model.GroupSelection(0xFFFF), 1);
    Band(0, 0, 200, 100);
    ASSERT_EQ(model.Selection(), Ids{0xFFFF});
    model.Ungroup(0, 0xFFFF, -1);
    EXPECT_EQ(model.NextGroupId(), 1001);
}

TEST_F(Canvas, ZOrderAndCycling)
{
    for (int i = 0; i < 5; ++i)
        Box(10 + 40 * i, 10, 20, 20);
    model.CycleSelection(1);
    EXPECT_EQ(model.Selection(), Ids{1});  // the selection was item 5: past the top, the bottom
    Band(40, 0, 160, 100);
    EXPECT_EQ(model.Selection(), (Ids{2, 3, 4}));
    model.BringToFront(0);
    EXPECT_EQ(model.ZOrder(), (Ids{1, 5, 2, 3, 4}));
    model.SendToBack(0);
    EXPECT_EQ(model.ZOrder(), (Ids{4, 3, 2, 1, 5}));
    model.BringToFront(4);
    EXPECT_EQ(model.ZOrder(), (Ids{3, 2, 1, 5, 4}));
    model.SendToBack(5);
    EXPECT_EQ(model.ZOrder(), (Ids{5, 3, 2, 1, 4}));

    // Tab walks the z-order from the highest selected position.
    const struct {
        int forward;
        Ids after;
    } steps[] = {{1, {5}}, {1, {3}}, {1, {2}}, {0, {3}}, {0, {5}}, {0, {4}}};
    for (const auto& s : steps) {
        model.CycleSelection(s.forward);
        EXPECT_EQ(model.Selection(), s.after);
    }
    // With nothing selected it starts at the bottom.
    model.Deselect(1, 0, -1);
    model.CycleSelection(0);
    EXPECT_EQ(model.Selection(), Ids{5});
}

// ---- hit tests ----

TEST_F(Canvas, HitTestsByKindHandleAndSelection)
{
    // Box (100, 50) 40 x 20: handles around (100, 50, 140, 70), centre
    // handles at x 117 and y 57.
    const int box = Box(100, 50, 40, 20);
    const int barcode = Drawn(ITEM_BARCODE, 200, 100, 100, 60);  // handles at x 247, y 127
    const int line = Box(20, 200, 100, 0, ITEM_LINE);              // thickness 1: (20, 200, 120, 201)
    CLabelItem& text = *model.FindItem(Box(300, 300, 80, 20, ITEM_FIXED_TEXT));
    text.SetPropertyByte("Rotation", 1);  // turned: (300, 300, 320, 380)
    const int turned = text.m_itemId;

    const struct {
        const char* what;
        std::vector<int> selected;  // item ids, in a band's order
        int x, y;                   // label dots
        int code;
    } cases[] = {
        {"nothing selected, on an item", {}, 110, 60, 1001},
        {"nothing selected, on nothing", {}, 5, 5, 1001},
        {"top-left handle", {box}, 95, 45, 1008},
        {"top handle", {box}, 120, 46, 1005},
        {"top-right handle", {box}, 141, 45, 1009},
        {"right handle, its left edge", {box}, 140, 60, 1006},
        {"bottom-right handle", {box}, 141, 71, 1010},
        {"bottom handle", {box}, 120, 71, 1007},
        {"bottom-left handle", {box}, 95, 71, 1011},
        {"left handle", {box}, 95, 60, 1004},
        {"on the selected item, its top-left dot", {box}, 100, 50, 1002},
        {"beside the item and its handles", {box}, 90, 60, 1001},
        {"selected, on another item", {box}, 210, 110, 1001},
        {"barcode: top and bottom only", {barcode}, 250, 96, 1005},
        {"barcode: no right handle", {barcode}, 302, 130, 1001},
        {"barcode: no corner", {barcode}, 196, 96, 1001},
        {"horizontal line: left handle", {line}, 16, 200, 1004},
        {"horizontal line: right handle", {line}, 122, 200, 1006},
        {"horizontal line: no top handle", {line}, 70, 196, 1001},
        // The corner handle comes first; it is not offered, and the search
        // goes on with the next item, not the next handle.
        {"horizontal line: corner over the left handle", {line}, 16, 198, 1001},
        {"mixed kinds: no handles", {box, barcode}, 95, 45, 1001},
        {"mixed kinds: moves", {box, barcode}, 250, 150, 1002},
        {"turned text: hit over its height", {turned}, 310, 370, 1002},
        {"turned text: not over its width", {turned}, 370, 310, 1001},
        {"turned text: bottom-right handle", {turned}, 322, 382, 1010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.Deselect(1, 0, -1);
        if (!c.selected.empty()) {
            // A band that takes exactly the wanted items: the bounding box of
            // them all, when no other item lies inside.
            CanvasRect all = model.GetItemRect(c.selected[0], -1);
            for (int id : c.selected) {
                const CanvasRect r = model.GetItemRect(id, -1);
                all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                       std::max(all.bottom, r.bottom)};
            }
            Band(all.left - 1, all.top - 1, all.right + 1, all.bottom + 1);
            Ids want(c.selected.begin(), c.selected.end());
            ASSERT_EQ(model.Selection(), want);
        }
        EXPECT_EQ(Hit(c.x, c.y), c.code);
    }

    // A group is hit through any of its items; the scroll offsets count.
    Band(90, 40, 310, 170);
    ASSERT_EQ(model.GroupSelection(0), 1);
    model.Deselect(1, 0, -1);
    Band(90, 40, 310, 170);
    ASSERT_EQ(model.Selection(), Ids{1001});
    model.SetScroll(30, 20);
    EXPECT_EQ(Hit(250, 150), 1002);
    EXPECT_EQ(model.HitTest(250 + 18 - 30, 150 + 2 - 20), 1002);
    EXPECT_EQ(model.HitTest(250 + 18, 150 + 2), 1001);  // without the offsets: past the barcode
}

TEST_F(Canvas, BandsAndClicksSelect)
{
    Box(10, 10, 20, 20);                // 1: (10, 10, 30, 30)
    Box(50, 10, 20, 20);                // 2
    Box(100, 100, 20, 20);              // 3 } group 1001:
    Box(130, 100, 20, 20);              // 4 } (100, 100, 150, 120)
    Box(12, 12, 8, 8);                  // 5, on top of 1
    Band(95, 95, 155, 125);
    ASSERT_EQ(model.GroupSelection(0), 1);

    const struct {
        const char* what;
        int x0, y0, x1, y1;
        Ids selected;
    } cases[] = {
        {"band around one item and the one on it", 0, 0, 40, 40, {1, 5}},
        {"right and bottom edges must lie inside", 0, 0, 30, 30, {5}},
        {"two items, in list order", 0, 0, 80, 40, {1, 2, 5}},
        {"part of a group: nothing", 90, 90, 125, 125, {}},
        {"a whole group, once", 90, 90, 160, 130, {1001}},
        {"drawn backwards", 160, 130, 90, 90, {1001}},
        {"click on an item", 25, 25, 25, 25, {1}},
        {"click on the topmost of two", 15, 15, 15, 15, {5}},
        {"click on a grouped item selects its group", 105, 105, 105, 105, {1001}},
        {"click on nothing", 200, 200, 200, 200, {}},
        {"band inside one item, around nothing", 11, 11, 29, 12, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Band(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(model.Selection(), c.selected);
    }
    // The band's points are the window's less (16, 0), and scroll with it.
    model.SetScroll(40, 8);
    model.SelectInRect(25 + 18 - 40 - 16, 25 + 2 - 8, 25 + 18 - 40 - 16, 25 + 2 - 8);
    EXPECT_EQ(model.Selection(), Ids{1});
}

TEST_F(Canvas, DoubleClickAnswersUngroupedItemsOnly)
{
    const int under = Box(10, 10, 60, 60);
    Box(20, 20, 20, 20);
    Box(50, 50, 20, 20);
    Band(15, 15, 75, 75);  // the two small boxes, grouped over the big one
    ASSERT_EQ(model.GroupSelection(0), 1);
    EXPECT_EQ(model.OnItemDoubleClick(WinX(25), WinY(25), 1), under);
    EXPECT_EQ(model.OnItemDoubleClick(WinX(25), WinY(25), 0), model.IndexOfItem(under));
    EXPECT_EQ(model.OnItemDoubleClick(WinX(200), WinY(200), 1), -1);
    EXPECT_EQ(model.OnItemDoubleClick(-1, 10, 1), -2);
    EXPECT_EQ(model.OnItemDoubleClick(600, 10, 1), -2);
    model.DeleteItems(0, under, -1);
    EXPECT_EQ(model.OnItemDoubleClick(WinX(25), WinY(25), 1), -1);  // only the group is there
    model.SetShown(false);
    EXPECT_EQ(model.OnItemDoubleClick(WinX(25), WinY(25), 1), -2);
}

// ---- moves, nudges, resizes ----

TEST_F(Canvas, MovesStayInsideTheLabel)
{
    const struct {
        const char* what;
        int widthMm, heightMm, dx, dy, result;
    } cases[] = {
        // The box is (100, 100, 140, 120).
        {"56 mm: right edge to 432", 56, 40, 292, 0, 1},
        {"56 mm: not to 433", 56, 40, 293, 0, 0},
        {"58 mm: right edge to 448", 58, 40, 308, 0, 1},
        {"58 mm: not to 449", 58, 40, 309, 0, 0},
        {"60 mm: still 448", 60, 40, 308, 0, 1},
        {"60 mm: not 449", 60, 40, 309, 0, 0},
        {"12 mm: 80 dots, and the box already past them", 12, 40, 0, 0, 0},
        {"12 mm: back inside", 12, 40, -60, 0, 1},
        {"left edge to 0", 56, 40, -100, 0, 1},
        {"not to -1", 56, 40, -101, 0, 0},
        {"top edge to 0", 56, 40, 0, -100, 1},
        {"not above", 56, 40, 0, -101, 0},
        {"40 mm: bottom to 320", 56, 40, 0, 200, 1},
        {"not to 321", 56, 40, 0, 201, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLabelCanvasModel m;
        ASSERT_EQ(m.SetLabelPropertyInt("Width", c.widthMm), 1);
        ASSERT_EQ(m.SetLabelPropertyInt("Height", c.heightMm), 1);
        const int id = m.AddItem(ITEM_BOX);
        CLabelItem& box = *m.FindItem(id);
        box.SetPropertyInt("PosX", 100);
        box.SetPropertyInt("PosY", 100);
        box.SetPropertyInt("Width", 40);
        box.SetPropertyInt("Height", 20);
        EXPECT_EQ(m.MoveSelection(7, 9, 7 + c.dx, 9 + c.dy), c.result);
        EXPECT_EQ(box.GetPropertyInt("PosX"), c.result ? 100 + c.dx : 100);
        EXPECT_EQ(box.GetPropertyInt("PosY"), c.result ? 100 + c.dy : 100);
    }
}

TEST_F(Canvas, MovesAreAllOrNothingAndNudgesMoveOneDot)
{
    const int a = Box(0, 10, 20, 20), b = Box(40, 10, 20, 20);
    Band(-1, 0, 100, 100);
    ASSERT_EQ(model.Selection(), (Ids{1, 2}));
    // Only a would cross the left edge: neither moves.
    EXPECT_EQ(model.MoveSelection(50, 50, 45, 50), 0);
    EXPECT_EQ(Prop(a, "PosX"), 0);
    EXPECT_EQ(Prop(b, "PosX"), 40);
    EXPECT_EQ(model.NudgeSelection("<LEFT>"), 0);

    const struct {
        const char* key;
        int result, x, y;  // a's position afterwards
    } nudges[] = {
        {"<RIGHT>", 1, 1, 10}, {"<DOWN>", 1, 1, 11}, {"<LEFT>", 1, 0, 11},
        {"<LEFT>", 0, 0, 11},  {"<UP>", 1, 0, 10},   {"<TAB>", 1, 0, 10},
    };
    for (const auto& n : nudges) {
        SCOPED_TRACE(n.key);
        EXPECT_EQ(model.NudgeSelection(n.key), n.result);
        EXPECT_EQ(Prop(a, "PosX"), n.x);
        EXPECT_EQ(Prop(a, "PosY"), n.y);
        EXPECT_EQ(Prop(b, "PosX"), n.x + 40);
    }

    // A turned item moves by its turned rectangle: 80 dots down on a 10 mm label.
    CLabelCanvasModel m;
    ASSERT_EQ(m.SetLabelPropertyInt("Height", 10), 1);
    CLabelItem& text = *m.FindItem(m.AddItem(ITEM_FIXED_TEXT));
    text.SetPropertyInt("Width", 80);
    text.SetPropertyInt("Height", 20);
    EXPECT_EQ(m.NudgeSelection("<DOWN>"), 1);
    text.SetPropertyByte("Rotation", 3);
    EXPECT_EQ(m.NudgeSelection("<DOWN>"), 0);
    EXPECT_EQ(m.NudgeSelection("<UP>"), 1);
    EXPECT_EQ(text.GetPropertyInt("PosY"), 0);
}

TEST_F(Canvas, ResizesByHandle)
{
    struct Case {
        const char* what;
        std::function<int()> make;  // the item, selected
        int code, dx, dy;
        int x, y, w, h;  // PosX, PosY, Width, Height afterwards
    };
    const auto box = [this] { return Box(100, 100, 40, 20); };
    const auto turned = [this] {
        const int id = Box(300, 300, 80, 20, ITEM_FIXED_TEXT);
        model.FindItem(id)->SetPropertyByte("Rotation", 1);
        return id;
    };
    const Case cases[] = {
        {"left", box, 1004, -10, 7, 90, 100, 50, 20},
        {"left across the right edge", box, 1004, 50, 0, 140, 100, 10, 20},
        {"top", box, 1005, 3, -5, 100, 95, 40, 25},
        {"right", box, 1006, 10, 0, 100, 100, 50, 20},
        {"bottom, across the top", box, 1007, 0, -30, 100, 90, 40, 10},
        {"top-left", box, 1008, -5, -5, 95, 95, 45, 25},
        {"top-right", box, 1009, 5, -5, 100, 95, 45, 25},
        {"bottom-right", box, 1010, 5, 5, 100, 100, 45, 25},
        {"bottom-left", box, 1011, -5, 5, 95, 100, 45, 25},
        {"no limit at the label's edge", box, 1006, 1000, 0, 100, 100, 1040, 20},
        {"a turned text's right edge is its height", turned, 1006, 10, 0, 300, 300, 80, 30},
        {"and its bottom edge its width", turned, 1007, 0, -20, 300, 300, 60, 20},
        {"horizontal line by its ends", [this] { return Box(20, 200, 100, 0, ITEM_LINE); }, 1006, 20, 0, 20, 200,
         120, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.ResetLabel();
        const int id = c.make();
        model.ResizeSelection(50, 50, 50 + c.dx, 50 + c.dy, c.code);
        EXPECT_EQ(Prop(id, "PosX"), c.x);
        EXPECT_EQ(Prop(id, "PosY"), c.y);
        EXPECT_EQ(Prop(id, "Width"), c.w);
        EXPECT_EQ(Prop(id, "Height"), c.h);
    }

    // Barcodes by their height; EAN and UPC keep half the text in their guard bars.
    for (const auto& [symbology, guard] : {std::pair{0, 72}, std::pair{12, 72}, std::pair{13, 64}}) {
        SCOPED_TRACE(symbology);
        model.ResetLabel();
        const int id = Drawn(ITEM_BARCODE, 200, 100, 100, 60);
        model.FindItem(id)->SetPropertyByte("Symbology", static_cast<std::uint8_t>(symbology));
        model.ResizeSelection(0, 0, 0, 20, 1007);
        EXPECT_EQ(Prop(id, "BarHeight"), 80);
        EXPECT_EQ(Prop(id, "GuardBarHeight"), guard);
        EXPECT_EQ(Prop(id, "PosY"), 100);
        model.ResizeSelection(0, 0, -30, 0, 1004);  // not a barcode's handle
        EXPECT_EQ(Prop(id, "PosX"), 200);
    }

    // No resize with a picture selected, nor across kind classes.
    model.ResetLabel();
    const int a = Box(10, 10, 20, 20);
    Drawn(ITEM_GRAPHIC, 40, 10, 20, 20);
    Band(0, 0, 100, 100);
    model.ResizeSelection(0, 0, 10, 10, 1010);
    EXPECT_EQ(Prop(a, "Width"), 20);
    EXPECT_TRUE(model.DragOutlines(0, 0, 10, 10, 1010).empty());
    model.ResetLabel();
    const int b = Box(10, 10, 20, 20);
    Drawn(ITEM_BARCODE, 40, 10, 20, 20);
    Band(0, 0, 100, 100);
    model.ResizeSelection(0, 0, 0, 10, 1007);
    EXPECT_EQ(Prop(b, "Height"), 20);
}

TEST_F(Canvas, DragsEndAsTheirPressBegan)
{
    const int a = Box(100, 50, 40, 20);
    model.SetScroll(10, 4);
    model.Deselect(1, 0, -1);
    // Press on the item: not selected, so a band; a click selects it.
    const int x = WinX(110), y = WinY(60);
    ASSERT_EQ(model.HitTest(x, y), 1001);
    EXPECT_EQ(model.FinishDrag(1001, x, y, x, y), 1);
    EXPECT_EQ(model.Selection(), Ids{static_cast<std::uint16_t>(a)});
    // Now a move, outlined where it will land (window pixels).
    ASSERT_EQ(model.HitTest(x, y), 1002);
    const std::vector<CanvasRect> moved = {{100 + 5 + 8, 50 - 3 - 2, 140 + 5 + 8, 70 - 3 - 2}};
    EXPECT_EQ(model.DragOutlines(x, y, x + 5, y - 3, 1002), moved);
    EXPECT_EQ(model.FinishDrag(1002, x, y, x + 5, y - 3), 1);
    EXPECT_EQ(Prop(a, "PosX"), 105);
    EXPECT_EQ(Prop(a, "PosY"), 47);
    EXPECT_EQ(model.FinishDrag(1002, x, y, x - 200, y), 0);  // refused: the window beeps
    EXPECT_EQ(Prop(a, "PosX"), 105);
    // A handle resizes.
    const int hx = WinX(145 + 1), hy = WinY(47 + 7);  // right handle
    ASSERT_EQ(model.HitTest(hx, hy), 1006);
    const std::vector<CanvasRect> resized = {{105 + 8, 47 - 2, 155 + 8, 67 - 2}};
    EXPECT_EQ(model.DragOutlines(hx, hy, hx + 10, hy, 1006), resized);
    model.FinishDrag(1006, hx, hy, hx + 10, hy);
    EXPECT_EQ(Prop(a, "Width"), 50);
}

// ---- drawing, text attributes, the label ----

TEST_F(Canvas, ItemsAreDrawnIntoTheirOwnDots)
{
    const int box = Box(30, 40, 10, 20);
    model.FindItem(box)->SetPropertyInt("Shape", 3);  // filled
    model.DrawItem(box, -1, 0);
    const ItemDots& dots = *model.GetItemDots(model.IndexOfItem(box));
    EXPECT_EQ(dots.width, 10);
    EXPECT_EQ(dots.height, 20);
    ASSERT_EQ(dots.bits.size(), 2u * 20u);
    EXPECT_TRUE(dots.Dot(0, 0));
    EXPECT_TRUE(dots.Dot(8, 18));
    EXPECT_FALSE(dots.Dot(9, 0));  // the engine fills dots 0 to 8 of 0..9
    EXPECT_FALSE(dots.Dot(10, 0));
    // Drawn at the label origin whatever its position; nothing past its bitmap.
    for (std::size_t row = 0; row < 20; ++row)
        EXPECT_EQ(dots.bits[row * 2 + 1] & 0x3F, 0);

    // A box of no width has no dots at all, whatever its height.
    const int flat = Box(0, 0, -4, 30);
    model.DrawItem(flat, -1, 0);
    EXPECT_EQ(model.GetItemDots(model.IndexOfItem(flat))->width, 0);
    EXPECT_TRUE(model.GetItemDots(model.IndexOfItem(flat))->bits.empty());
    EXPECT_FALSE(model.GetItemDots(model.IndexOfItem(flat))->Dot(0, 0));

    // A line of another shape takes the label's size.
    const int odd = Box(0, 0, 10, 10, ITEM_LINE);
    model.FindItem(odd)->SetPropertyInt("Shape", 9);
    model.DrawItem(odd, -1, 0);
    EXPECT_EQ(model.GetItemDots(model.IndexOfItem(odd))->width, 56 * 8);
    EXPECT_EQ(model.GetItemDots(model.IndexOfItem(odd))->height, 40 * 8);

    // A barcode the engine refuses keeps its dots and its size.
    const int bc = model.AddItem(ITEM_BARCODE);
    CLabelItem& barcode = *model.FindItem(bc);
    barcode.SetPropertyByte("FieldNumber", 0);
    barcode.SetPropertyString("BarcodeData", "490123456789");
    model.DrawItem(bc, -1, 0);
    const ItemDots before = *model.GetItemDots(model.IndexOfItem(bc));
    const int width = barcode.m_drawnWidth;
    ASSERT_GT(width, 95);
    barcode.SetPropertyString("BarcodeData", "ABC");
    model.DrawItem(bc, -1, 0);
    EXPECT_EQ(barcode.m_drawnWidth, width);
    EXPECT_EQ(model.GetItemDots(model.IndexOfItem(bc))->bits, before.bits);

    // An item just made is kept inside the window: 36 pixels off its right
    // edge, 4 off its bottom.
    model.SetClientSize(300, 200);
    const struct {
        int x, y, w, h, toX, toY;
    } views[] = {{250, 190, 40, 20, 224, 176}, {-5, -8, 40, 20, 0, 0}, {10, 10, 40, 20, 10, 10}};
    for (const auto& v : views) {
        const int id = Box(v.x, v.y, v.w, v.h);
        model.DrawItem(id, -1, 1);
        EXPECT_EQ(Prop(id, "PosX"), v.toX);
        EXPECT_EQ(Prop(id, "PosY"), v.toY);
    }
}

TEST_F(Canvas, TextStylesAndAttributesOnTheSelection)
{
    const int text = model.AddItem(ITEM_FIXED_TEXT);
    ASSERT_EQ(Prop(text, "PlainStyle"), 1);
    model.ToggleTextStyle(6);
    EXPECT_EQ(Prop(text, "PlainStyle"), 0);
    EXPECT_EQ(Prop(text, "Bold"), 1);
    model.ToggleTextStyle(6);
    EXPECT_EQ(Prop(text, "Bold"), 0);
    const struct {
        int action;
        const char* name;
        int value;
    } actions[] = {{7, "Italic", 1},  {8, "Underline", 1},     {58, "StrikeThrough", 1},
                   {10, "Justify", 2}, {11, "Justify", 1},     {9, "Justify", 0},
                   {13, "VerticalCenter", 1}, {12, "VerticalCenter", 0}};
    for (const auto& a : actions) {
        model.ToggleTextStyle(a.action);
        EXPECT_EQ(Prop(text, a.name), a.value) << a.action;
    }
    // Only the selection is styled.
    Box(0, 0, 10, 10);
    model.ToggleTextStyle(10);
    EXPECT_EQ(Prop(text, "Justify"), 0);

    // Fonts and magnification: each value out of range is refused alone.
    model.Deselect(1, 0, -1);
    Band(-1, -1, 200, 200);
    model.ApplyToSelection(5, 4, 3, 9, 1);
    EXPECT_EQ(Prop(text, "SingleByteFont"), 5);
    EXPECT_EQ(Prop(text, "DoubleByteFont"), 4);
    EXPECT_EQ(Prop(text, "MagnifyX"), 3);
    EXPECT_EQ(Prop(text, "MagnifyY"), 1);
}

TEST_F(Canvas, LabelLevelProperties)
{
    std::string name;
    EXPECT_EQ(model.GetLabelProperty("LabelName", &name), 0);
    EXPECT_EQ(name, "Label");
    EXPECT_EQ(model.GetLabelProperty("LabelNumber"), ScaleLabelMemory::kDefaultLabelNumber);
    EXPECT_EQ(model.GetLabelProperty("LabelNumber"), 11);
    EXPECT_EQ(model.GetLabelProperty("Width"), 56);
    EXPECT_EQ(model.GetLabelProperty("Height"), 40);
    EXPECT_EQ(model.GetLabelProperty("width"), 0);  // names are exact
    const struct {
        const char* name;
        int value, result, after;
    } ints[] = {
        {"LabelNumber", 0, 1, 0},    {"LabelNumber", 113, 1, 113}, {"LabelNumber", 114, 0, 113},
        {"LabelNumber", -1, 0, 113}, {"Width", 60, 1, 60},         {"Width", 61, 0, 60},
        {"Height", 120, 1, 120},     {"Height", 121, 0, 120},      {"TopMargin", 5, 0, 0},
        {"LabelName", 3, 0, 0},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.SetLabelPropertyInt(c.name, c.value), c.result);
        EXPECT_EQ(model.GetLabelProperty(c.name), c.after);
    }
    EXPECT_EQ(model.SetLabelPropertyString("LabelName", "Fifteen chars!!"), 1);
    EXPECT_EQ(model.SetLabelPropertyString("LabelName", "Sixteen chars!!!"), 0);
    model.GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, "Fifteen chars!!");
    EXPECT_EQ(model.SetLabelPropertyString("Width", "1"), 0);
    EXPECT_EQ(model.GetLabelRectDots(), (CanvasRect{0, 0, 480, 960}));
    // The scale holds labels 0 to 113 below its picture area.
    EXPECT_EQ(ScaleLabelMemory::LabelRecordAddress(11), 0x1082C0u);
}

TEST_F(Canvas, PicturesForADownloadAreTheFirstFiveInListOrder)
{
    EXPECT_TRUE(model.CollectImages().empty());
    model.AddItem(ITEM_BOX);
    for (int n = 1; n <= 6; ++n)
        model.FindItem(model.AddItem(ITEM_GRAPHIC))->SetPropertyByte("ImageNumber", static_cast<std::uint8_t>(n * 2));
    model.BringToFront(2);
    const std::vector<std::pair<int, int>> want = {{1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}};
    EXPECT_EQ(model.CollectImages(), want);
}

// ---- labels on disk ----

struct CanvasFiles : Canvas {
    std::string dir;
    void SetUp() override
    {
        Canvas::SetUp();
        dir = (fs::temp_directory_path() / ("glyphor_canvas_" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir + "/Image");
        fs::create_directories(dir + "/Labels");
        model.SetFolders(dir + "/Labels", dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::uint8_t> Picture(int number, int width, int height)
    {
        const std::size_t stride = static_cast<std::size_t>((width - 1) / 32 + 1) * 4;
        const std::vector<std::uint8_t> bits(stride * height, 0x00);  // all black
        return LabelImage::BitsToRvx(number, width, height, bits.data(), bits.size());
    }
    void Write(const std::string& path, const std::vector<std::uint8_t>& data)
    {
        ASSERT_TRUE(ReplaceFileContents(path, data.data(), data.size()).ok());
    }
};

// The reset of an opening rewrites the working label file; the opened
// label's pictures are still read from the picture work file after it.
TEST_F(CanvasFiles, AnEmbeddedPictureIsFoundAndDrawnAfterOpening)
{
    const std::string library = dir + "/Image/LabelImage04.rvx";
    Write(library, Picture(4, 16, 8));
    const int id = model.AddItem(ITEM_GRAPHIC);
    model.FindItem(id)->SetPropertyByte("ImageNumber", 4);
    model.FindItem(id)->SetPropertyInt("PosX", 40);
    model.DrawItem(id, -1, 0);
    ASSERT_EQ(model.FindItem(id)->m_drawnWidth, 16);
    const std::string saved = dir + "/Labels/Picture.lfm";
    ASSERT_TRUE(model.WriteLabelFileTo(saved).ok);

    // Closed with New, and the picture gone from the library.
    model.NewLabel("Other", 3, 50, 30);
    EXPECT_EQ(model.ItemCount(), 0);
    fs::remove(library);
    const CLabelFiles::Result r = model.LoadLabelFile(saved);
    ASSERT_TRUE(r.ok) << r.path;
    EXPECT_EQ(model.LabelFilePath(), saved);
    ASSERT_EQ(model.ItemCount(), 1);
    const CLabelItem& picture = *model.GetItem(0);
    EXPECT_EQ(picture.m_kind, ITEM_GRAPHIC);
    EXPECT_EQ(picture.GetPropertyInt("PosX"), 40);
    EXPECT_EQ(picture.m_drawnWidth, 16);
    EXPECT_EQ(picture.m_drawnHeight, 8);
    const ItemDots& dots = *model.GetItemDots(0);
    EXPECT_EQ(dots.width, 16);
    EXPECT_EQ(dots.height, 8);
    EXPECT_TRUE(dots.Dot(0, 0));
    EXPECT_TRUE(dots.Dot(15, 7));
    EXPECT_TRUE(fs::exists(model.Files().PictureWorkPath()));
    // The working label file carries the picture on to the transfer.
    int w = 0, h = 0;
    std::string from;
    EXPECT_EQ(model.Files().ReadLabelImages(4, &from, &w, &h), std::vector<std::uint8_t>(16, 0xFF));
    EXPECT_EQ(from, model.Files().WorkingLabelPath());
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);

    // New forgets it.
    model.NewLabel("Next", 1, 60, 40);
    EXPECT_FALSE(fs::exists(model.Files().PictureWorkPath()));
    EXPECT_TRUE(model.Files().ReadImageBlock(4).empty());
}

TEST_F(CanvasFiles, GroupsAndFixedTextsSurviveAReload)
{
    const int text = Box(0, 0, 50, 16, ITEM_FIXED_TEXT);
    model.FindItem(text)->SetPropertyString("Text", "Fresh \xC0\xAF");
    const int empty = Box(0, 30, 50, 16, ITEM_FIXED_TEXT);
    model.FindItem(empty)->SetPropertyString("Text", "");
    Box(0, 60, 50, 20);
    const int field = Box(100, 0, 80, 16, ITEM_FIELD_TEXT);
    model.FindItem(field)->SetPropertyByte("FieldNumber", 36);
    Band(-1, -1, 60, 100);
    ASSERT_EQ(model.Selection(), (Ids{1, 2, 3}));
    ASSERT_EQ(model.GroupSelection(0), 1);
    model.BringToFront(text);
    ASSERT_TRUE(model.SetLabelPropertyString("LabelName", "Fish"));
    ASSERT_TRUE(model.SetLabelPropertyInt("LabelNumber", 113));
    const std::string saved = dir + "/Labels/Fish.lfm";
    ASSERT_TRUE(model.WriteLabelFileTo(saved).ok);

    CLabelCanvasModel other;
    mt::SetUpEngine(other.Engine());
    other.SetFolders(dir + "/Labels", dir);
    ASSERT_TRUE(other.LoadLabelFile(saved).ok);
    // The empty text is in neither body nor trailer; the rest come back in
    // z-order, with the file's ids, kinds and group.
    ASSERT_EQ(other.ItemCount(), 3);
    const struct {
        int id, kind, group;
    } want[] = {{3, ITEM_BOX, 1001}, {4, ITEM_FIELD_TEXT, 0}, {1, ITEM_FIXED_TEXT, 1001}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(other.GetItem(i)->m_itemId, want[i].id);
        EXPECT_EQ(other.GetItem(i)->m_kind, want[i].kind);
        EXPECT_EQ(other.GetItem(i)->m_groupId, want[i].group);
    }
    EXPECT_EQ(other.ZOrder(), (Ids{3, 4, 1}));
    EXPECT_EQ(other.GetItem(2)->GetPropertyString("Text"), "Fresh \xC0\xAF");
    EXPECT_EQ(other.GetItem(1)->GetPropertyInt("FieldNumber"), 36);
    ASSERT_EQ(other.Groups().size(), 1u);
    EXPECT_EQ(other.Groups()[0].id, 1001);
    EXPECT_EQ(other.Groups()[0].members, (Ids{3, 1}));
    EXPECT_EQ(other.NextGroupId(), 1002);
    EXPECT_EQ(other.GetLabelProperty("LabelNumber"), 113);
    std::string name;
    other.GetLabelProperty("LabelName", &name);
    EXPECT_EQ(name, "Fish");

    // Saved again, it is the same file, byte for byte.
    const std::string again = dir + "/Labels/Again.lfm";
    ASSERT_TRUE(other.WriteLabelFileTo(again).ok);
    std::ifstream a(saved, std::ios::binary), b(again, std::ios::binary);
    const std::string first(std::istreambuf_iterator<char>(a), {}), second(std::istreambuf_iterator<char>(b), {});
    EXPECT_EQ(first, second);
}

// A label opened and saved unchanged is the same file, whoever wrote it: bars
// lower than their guard bars keep their height, a fixed text the kind its
// trailer gives, every item its id. Only ids no label can hold are renumbered.
TEST_F(CanvasFiles, OpenedAndSavedUnchangedIsTheSameFile)
{
    struct Case {
        const char* what;
        int textKind;
        std::vector<int> ids;  // barcode, text, box
        bool sameIds;
    };
    const Case cases[] = {
        {"fixed text of kind 3, ids out of order", ITEM_FIELD_TEXT, {5, 2, 9}, true},
        {"fixed text of kind 2", ITEM_FIXED_TEXT, {1, 2, 3}, true},
        {"ids repeated and 0", ITEM_FIELD_TEXT, {4, 4, 0}, false},
        {"an id above a thousand", ITEM_FIXED_TEXT, {1, 1001, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<CLabelItem>> made;
        const auto add = [&](int kind, int id) {
            made.push_back(std::make_unique<CLabelItem>(kind));
            made.back()->m_itemId = id;
            return made.back().get();
        };
        CLabelItem* code = add(ITEM_BARCODE, c.ids[0]);
        code->SetPropertyInt("BarHeight", 100);  // the guard bars keep their 112
        code->SetPropertyInt("PosX", 40);
        code->m_groupId = 1003;
        CLabelItem* text = add(c.textKind, c.ids[1]);
        text->SetPropertyString("Text", "\xBB\xE7\xB0\xFA");
        text->SetPropertyInt("PosY", 200);
        text->m_groupId = 1003;
        CLabelItem* box = add(ITEM_BOX, c.ids[2]);
        box->SetPropertyInt("Shape", 2);
        std::vector<std::uint8_t> file;
        ASSERT_EQ(LabelFile::Build({3, 60, 40, "Apples", {code, text, box}}, nullptr, file),
                  LabelFile::WriteError::None);
        const std::string path = dir + "/Labels/Apples.lfm";
        Write(path, file);

        ASSERT_TRUE(model.LoadLabelFile(path).ok);
        ASSERT_EQ(model.ItemCount(), 3);
        const CLabelItem& bars = *model.GetItem(0);
        EXPECT_EQ(bars.GetPropertyInt("BarHeight"), 100);
        EXPECT_EQ(bars.GetPropertyInt("GuardBarHeight"), 112);
        EXPECT_EQ(model.GetItem(1)->m_kind, c.textKind);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(model.GetItem(i)->m_itemId, c.sameIds ? c.ids[static_cast<std::size_t>(i)] : i + 1) << i;
        ASSERT_EQ(model.Groups().size(), 1u);
        EXPECT_EQ(model.Groups()[0].members.size(), 2u);

        const std::string again = dir + "/Labels/Again.lfm";
        ASSERT_TRUE(model.WriteLabelFileTo(again).ok);
        std::ifstream in(again, std::ios::binary);
        const std::vector<std::uint8_t> second((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(second.size(), file.size());
        const LabelFile::ReadResult read = LabelFile::Parse(second.data(), second.size());
        ASSERT_EQ(read.trailer.size(), 3u);
        EXPECT_EQ(read.trailer[1].kind, c.textKind);
        const std::uint8_t heights[] = {'H', 0, 100, 0, 112, 0, 16};
        EXPECT_NE(std::search(second.begin(), second.end(), std::begin(heights), std::end(heights)), second.end());
        if (c.sameIds) {
            EXPECT_EQ(second, file);
        } else {
            // Only the trailer's ids differ.
            for (std::size_t i = 0; i < 3; ++i) {
                const std::size_t at = read.header.trailerOffset + i * LabelFile::kTrailerEntrySize;
                file[at] = static_cast<std::uint8_t>(i + 1);
                file[at + 1] = 0;
            }
            EXPECT_EQ(second, file);
        }
    }
}

TEST_F(CanvasFiles, ABadFileLeavesTheOpenLabelAlone)
{
    Box(10, 10, 20, 20);
    ASSERT_TRUE(model.SetLabelPropertyString("LabelName", "Open"));
    const std::string saved = dir + "/Labels/Open.lfm";
    ASSERT_TRUE(model.WriteLabelFileTo(saved).ok);
    std::vector<std::uint8_t> bad(100, 'x');
    Write(dir + "/Labels/Bad.lfm", bad);
    for (const std::string& path : {dir + "/Labels/Bad.lfm", dir + "/Labels/None.lfm", dir + "/Labels"}) {
        SCOPED_TRACE(path);
        const CLabelFiles::Result r = model.LoadLabelFile(path);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.problem, CLabelFiles::Problem::None);
        EXPECT_EQ(model.ItemCount(), 1);
        std::string name;
        model.GetLabelProperty("LabelName", &name);
        EXPECT_EQ(name, "Open");
        EXPECT_EQ(model.LabelFilePath(), "");
    }
    // A label number the scale cannot hold is not taken from a file.
    std::ifstream in(saved, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    file[26] = 114;
    Write(dir + "/Labels/Far.lfm", file);
    ASSERT_TRUE(model.SetLabelPropertyInt("LabelNumber", 7));
    ASSERT_TRUE(model.LoadLabelFile(dir + "/Labels/Far.lfm").ok);
    EXPECT_EQ(model.GetLabelProperty("LabelNumber"), 7);
    EXPECT_EQ(model.ItemCount(), 1);
}

TEST_F(CanvasFiles, EveryDeleteRewritesTheWorkingLabelFile)
{
    const int a = Box(10, 10, 20, 20);
    Box(40, 10, 20, 20);
    model.DeleteItems(0, a, -1);
    std::ifstream in(model.Files().WorkingLabelPath(), std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const LabelFile::ReadResult read = LabelFile::Parse(file.data(), file.size());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.header.itemCount, 1);
    ASSERT_EQ(read.trailer.size(), 1u);
    EXPECT_EQ(read.trailer[0].id, 2);

    // Without a program directory nothing is written anywhere.
    CLabelCanvasModel loose;
    loose.AddItem(ITEM_BOX);
    EXPECT_FALSE(loose.WriteLabelFile().ok);
    EXPECT_EQ(loose.DeleteItems(1, 0, -1), 1);
}

}  // namespace
