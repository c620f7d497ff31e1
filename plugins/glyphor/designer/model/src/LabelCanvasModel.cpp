// The design canvas's items, selection, groups and z-order, and what a
// press, a drag or a key does to them.
#include "glyphor/model/LabelCanvasModel.h"

#include "glyphor/model/ItemRenderer.h"
#include "glyphor/model/ScaleLabelMemory.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kHandleSize = 6;
// Hit-test code of handles 0..7: top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left.
constexpr int kHandleCodes[8] = {HIT_TOP_LEFT,     HIT_TOP,    HIT_TOP_RIGHT,   HIT_RIGHT,
                                 HIT_BOTTOM_RIGHT, HIT_BOTTOM, HIT_BOTTOM_LEFT, HIT_LEFT};

bool IsTurned(const CLabelItem& item)
{
    const int rotation = item.GetPropertyInt("Rotation");
    return rotation == 1 || rotation == 3;
}

bool IsTextOrBox(int kind)
{
    return kind == ITEM_FIXED_TEXT || kind == ITEM_FIELD_TEXT || kind == ITEM_BOX;
}

// The item's own rectangle, not turned.
CanvasRect PlainRect(const CLabelItem& item)
{
    CanvasRect r;
    r.left = item.GetPropertyInt("PosX");
    r.top = item.GetPropertyInt("PosY");
    int w = item.GetPropertyInt("Width"), h = item.GetPropertyInt("Height");
    if (item.m_kind == ITEM_BARCODE || item.m_kind == ITEM_GRAPHIC) {
        w = item.m_drawnWidth;
        h = item.m_drawnHeight;
    } else if (item.m_kind == ITEM_LINE) {
        const int shape = item.GetPropertyInt("Shape");
        if (shape == 0)
            h = item.GetPropertyInt("Thickness");
        else if (shape == 1)
            w = item.GetPropertyInt("Thickness");
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// Width and height exchanged about the top-left corner.
CanvasRect Turn(const CanvasRect& r)
{
    return {r.left, r.top, r.left + (r.bottom - r.top), r.top + (r.right - r.left)};
}

CanvasRect TurnedRect(const CLabelItem& item)
{
    const CanvasRect r = PlainRect(item);
    return IsTurned(item) ? Turn(r) : r;
}

// Whether the hit test hands out handle h for this item.
bool HandleAllowed(const CLabelItem& item, int h)
{
    const bool corner = h % 2 == 0;
    const bool topBottom = h == 1 || h == 5;
    if (IsTextOrBox(item.m_kind))
        return true;
    if (item.m_kind == ITEM_BARCODE)
        return topBottom;
    if (item.m_kind == ITEM_LINE && !corner) {
        const int shape = item.GetPropertyInt("Shape");
        return topBottom ? shape == 1 : shape == 0;
    }
    return false;
}

// Whether a resize code changes an item of this kind.
bool ResizeCodeApplies(int kind, int code)
{
    if (kind == ITEM_BARCODE)
        return code == HIT_TOP || code == HIT_BOTTOM;
    if (kind == ITEM_LINE)
        return code >= HIT_LEFT && code <= HIT_BOTTOM;
    return IsTextOrBox(kind) && code >= HIT_LEFT && code <= HIT_BOTTOM_LEFT;
}

using Ids = std::vector<std::uint16_t>;

template <typename T>
bool ContainsValue(const std::vector<T>& list, int value)
{
    return std::find(list.begin(), list.end(), static_cast<T>(value)) != list.end();
}

template <typename T>
void EraseValue(std::vector<T>& list, int value)
{
    list.erase(std::remove(list.begin(), list.end(), static_cast<T>(value)), list.end());
}

// Item ids once each, in first-seen order: an item selected both by its id
// and through its group moves and resizes once.
std::vector<std::uint16_t> Unique(const std::vector<std::uint16_t>& ids)
{
    std::vector<std::uint16_t> out;
    for (std::uint16_t id : ids)
        if (!ContainsValue(out, id))
            out.push_back(id);
    return out;
}

ItemProperty LabelRow(const char* name, const char* caption, int type, std::int32_t minimum, std::int32_t maximum,
                      std::int32_t value, std::int32_t maxLength)
{
    ItemProperty p;
    p.name = name;
    p.caption = caption;
    p.type = type;
    p.minimum = minimum;
    p.maximum = maximum;
    p.intValue = value;
    p.defaultValue = value;
    p.maxLength = maxLength;
    return p;
}

}  // namespace

// What the interpreter needs of the label it loads.
class CLabelCanvasModel::Loader : public LabelFormatTarget {
public:
    explicit Loader(CLabelCanvasModel& model) : m_model(model) {}
    CLabelItem* AddItem(int kind) override
    {
        const int id = m_model.AddItem(kind);
        return id == 0 ? nullptr : m_model.FindItem(id);
    }
    void DrawItem(CLabelItem& item) override { m_model.DrawItem(item.m_itemId, -1, 0); }
    double GetLabelProperty(std::string_view name) const override { return m_model.GetLabelProperty(name); }
    int SetLabelPropertyInt(std::string_view name, std::int32_t value) override
    {
        return m_model.SetLabelPropertyInt(name, value);
    }

private:
    CLabelCanvasModel& m_model;
};

CLabelCanvasModel::CLabelCanvasModel()
{
    ItemProperty name = LabelRow("LabelName", "Label name", PROP_STRING, 0, 0, 0, kLabelNameLength);
    name.stringValue = "Label";
    m_labelProperties.push_back(std::move(name));
    m_labelProperties.push_back(LabelRow("Width", "Width (mm)", PROP_INT, 0, 60, 56, 0));
    m_labelProperties.push_back(LabelRow("Height", "Height (mm)", PROP_INT, 0, 120, 40, 0));
    m_labelProperties.push_back(LabelRow("LabelNumber", "Label number", PROP_INT, ScaleLabelMemory::kFirstLabelNumber,
                                         ScaleLabelMemory::kLastLabelNumber, ScaleLabelMemory::kDefaultLabelNumber,
                                         0));
}

CLabelCanvasModel::~CLabelCanvasModel() = default;

void CLabelCanvasModel::SetFolders(std::string labelFolder, std::string programDir)
{
    m_labelFolder = std::move(labelFolder);
    m_programDir = std::move(programDir);
    m_files = CLabelFiles(m_programDir);
}

// ---- items ----

int CLabelCanvasModel::NextItemId() const
{
    std::vector<bool> used(kMaxItemId + 1, false);
    for (const Entry& e : m_items)
        if (e.item->m_itemId >= 1 && e.item->m_itemId <= kMaxItemId)
            used[e.item->m_itemId] = true;
    for (int id = 1; id <= kMaxItemId; ++id)
        if (!used[id])
            return id;
    return 0;
}

int CLabelCanvasModel::NextGroupId() const
{
    int largest = m_lastGroupId;
    for (const Group& g : m_groups)
        largest = std::max(largest, g.id);
    if (largest < 0xFFFF)
        return largest + 1;
    // The ids a group record can carry are used up: the lowest one that
    // neither a group nor the selection holds.
    for (int id = kFirstGroupId; id <= 0xFFFF; ++id) {
        bool taken = ContainsValue(m_selection, id);
        for (const Group& g : m_groups)
            taken = taken || g.id == id;
        if (!taken)
            return id;
    }
    return 0;
}

int CLabelCanvasModel::AddItem(int kind)
{
    const int id = NextItemId();
    if (id == 0)
        return 0;
    Entry e;
    e.item = std::make_unique<CLabelItem>(kind);
    e.item->m_itemId = id;
    m_items.push_back(std::move(e));
    m_zOrder.push_back(static_cast<std::uint16_t>(id));
    m_selection.assign(1, static_cast<std::uint16_t>(id));
    return id;
}

CLabelItem* CLabelCanvasModel::GetItem(int index) const
{
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].item.get();
}

int CLabelCanvasModel::IndexOfItem(int id) const
{
    for (std::size_t i = m_items.size(); i-- > 0;)
        if (m_items[i].item->m_itemId == id)
            return static_cast<int>(i);
    return -1;
}

CLabelItem* CLabelCanvasModel::FindItem(int id) const
{
    return GetItem(IndexOfItem(id));
}

const ItemDots* CLabelCanvasModel::GetItemDots(int index) const
{
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return &m_items[static_cast<std::size_t>(index)].dots;
}

int CLabelCanvasModel::IndexOfEntry(int id, int index) const
{
    if (id > 0)
        return IndexOfItem(id);
    return index >= 0 && index < ItemCount() ? index : -1;
}

CLabelCanvasModel::Group* CLabelCanvasModel::FindGroup(int groupId)
{
    for (Group& g : m_groups)
        if (g.id == groupId)
            return &g;
    return nullptr;
}

void CLabelCanvasModel::DissolveGroup(std::size_t groupIndex)
{
    for (std::uint16_t member : m_groups[groupIndex].members)
        if (CLabelItem* item = FindItem(member))
            item->m_groupId = 0;
    m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(groupIndex));
}

int CLabelCanvasModel::DeleteItems(int all, int id, int index)
{
    int result = 0;
    if (all != 0) {
        m_selection.clear();
        m_zOrder.clear();
        Ungroup(1, 0, -1);
        m_items.clear();
        // Nothing can name an old group any more.
        m_lastGroupId = kFirstGroupId - 1;
        result = 1;
    } else if (id >= 1 || index >= 0) {
        const int i = id >= 1 ? IndexOfItem(id) : (index < ItemCount() ? index : -1);
        if (i < 0) {
            result = 0;
        } else if (m_items[static_cast<std::size_t>(i)].item->m_groupId != 0) {
            result = -1;
        } else {
            const int itemId = m_items[static_cast<std::size_t>(i)].item->m_itemId;
            EraseValue(m_selection, itemId);
            EraseValue(m_zOrder, itemId);
            m_items.erase(m_items.begin() + i);
            result = 1;
        }
    } else {
        const std::vector<std::uint16_t> ids = ExpandSelection();
        for (std::uint16_t itemId : ids)
            if (const CLabelItem* item = FindItem(itemId); item != nullptr && item->m_groupId != 0)
                Ungroup(0, item->m_groupId, -1);
        for (std::uint16_t itemId : ids) {
            const int i = IndexOfItem(itemId);
            if (i < 0)
                continue;
            EraseValue(m_zOrder, itemId);
            m_items.erase(m_items.begin() + i);
        }
        m_selection.clear();
        result = 0;
    }
    WriteLabelFile();
    return result;
}

int CLabelCanvasModel::Deselect(int all, int id, int index)
{
    if (all != 0)
        m_selection.clear();
    else if (id >= 1)
        EraseValue(m_selection, id);
    else if (index >= 0 && index < static_cast<int>(m_selection.size()))
        m_selection.erase(m_selection.begin() + index);
    else
        return 0;
    return 1;
}

int CLabelCanvasModel::RemoveFromZOrder(int all, int id, int index)
{
    if (all != 0)
        m_zOrder.clear();
    else if (id >= 1)
        EraseValue(m_zOrder, id);
    else if (index >= 0 && index < static_cast<int>(m_zOrder.size()))
        m_zOrder.erase(m_zOrder.begin() + index);
    else
        return 0;
    return 1;
}

int CLabelCanvasModel::Ungroup(int all, int groupId, int groupIndex)
{
    if (all != 0) {
        while (!m_groups.empty())
            DissolveGroup(m_groups.size() - 1);
    } else if (groupId >= 1) {
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            if (m_groups[i].id == groupId) {
                DissolveGroup(i);
                break;
            }
    } else if (groupIndex >= 0) {
        if (groupIndex < static_cast<int>(m_groups.size()))
            DissolveGroup(static_cast<std::size_t>(groupIndex));
    } else {
        // The selected groups; their entries stay in the selection and now
        // match nothing.
        for (std::uint16_t entry : m_selection)
            if (entry >= kFirstGroupId)
                Ungroup(0, entry, -1);
    }
    return 1;
}

int CLabelCanvasModel::BringToFront(int id)
{
    // Id 0: the selection, which keeps its own order on top.
    for (std::uint16_t moved : id == 0 ? ExpandSelection() : Ids{static_cast<std::uint16_t>(id)}) {
        if (!ContainsValue(m_zOrder, moved))
            continue;
        EraseValue(m_zOrder, moved);
        m_zOrder.push_back(moved);
    }
    return 0;
}

int CLabelCanvasModel::SendToBack(int id)
{
    // Id 0: the selection, which ends at the back in reverse order.
    for (std::uint16_t moved : id == 0 ? ExpandSelection() : Ids{static_cast<std::uint16_t>(id)}) {
        if (!ContainsValue(m_zOrder, moved))
            continue;
        EraseValue(m_zOrder, moved);
        m_zOrder.insert(m_zOrder.begin(), moved);
    }
    return 0;
}

int CLabelCanvasModel::GroupSelection(int groupId)
{
    if (m_selection.size() < 2)
        return 0;
    for (std::uint16_t entry : m_selection) {
        if (entry >= kFirstGroupId)
            return 0;
        // An item belongs to one group at most.
        if (const CLabelItem* item = FindItem(entry); item != nullptr && item->m_groupId != 0)
            return 0;
    }
    if (groupId < 1)
        groupId = NextGroupId();
    if (groupId < kFirstGroupId || groupId > 0xFFFF || FindGroup(groupId) != nullptr)
        return 0;
    Group g;
    g.id = groupId;
    for (std::uint16_t entry : m_selection)
        if (CLabelItem* item = FindItem(entry); item != nullptr && !ContainsValue(g.members, entry)) {
            g.members.push_back(entry);
            item->m_groupId = groupId;
        }
    m_groups.push_back(std::move(g));
    m_lastGroupId = std::max(m_lastGroupId, groupId);
    return 1;
}

std::vector<std::uint16_t> CLabelCanvasModel::ExpandSelection() const
{
    std::vector<std::uint16_t> out = m_selection;
    for (;;) {
        const auto it = std::find_if(out.begin(), out.end(), [](std::uint16_t e) { return e >= kFirstGroupId; });
        if (it == out.end())
            break;
        const int groupId = *it;
        out.erase(it);
        for (const Group& g : m_groups)
            if (g.id == groupId) {
                out.insert(out.end(), g.members.begin(), g.members.end());
                break;
            }
    }
    return out;
}

int CLabelCanvasModel::KindClassOf(int kind)
{
    switch (kind) {
    case ITEM_BARCODE:
        return CLASS_BARCODE;
    case ITEM_GRAPHIC:
        return CLASS_GRAPHIC;
    case ITEM_LINE:
        return CLASS_LINE;
    default:
        return CLASS_OTHER;
    }
}

int CLabelCanvasModel::SelectionKindMask(const std::vector<std::uint16_t>& ids) const
{
    int mask = 0;
    for (std::uint16_t id : ids)
        if (const CLabelItem* item = FindItem(id))
            mask |= KindClassOf(item->m_kind);
    return mask;
}

CanvasRect CLabelCanvasModel::GetItemRect(int id, int index) const
{
    const CLabelItem* item = GetItem(IndexOfEntry(id, index));
    return item == nullptr ? CanvasRect{} : TurnedRect(*item);
}

int CLabelCanvasModel::GetGroupBounds(int groupId, CanvasRect& out) const
{
    bool any = false;
    for (const Entry& e : m_items) {
        if (e.item->m_groupId != groupId)
            continue;
        const CanvasRect r = TurnedRect(*e.item);
        if (!any) {
            out = r;
        } else {
            out.left = std::min(out.left, r.left);
            out.top = std::min(out.top, r.top);
            out.right = std::max(out.right, r.right);
            out.bottom = std::max(out.bottom, r.bottom);
        }
        any = true;
    }
    return any ? 1 : 0;
}

std::array<CanvasRect, 8> CLabelCanvasModel::HandleRects(int index) const
{
    std::array<CanvasRect, 8> h{};
    const CLabelItem* item = GetItem(index);
    if (item == nullptr)
        return h;
    const CanvasRect r = TurnedRect(*item);
    const int cx = r.left + (r.right - r.left) / 2 - 3;
    const int cy = r.top + (r.bottom - r.top) / 2 - 3;
    const int lefts[8] = {r.left - kHandleSize, cx, r.right, r.right, r.right, cx, r.left - kHandleSize,
                          r.left - kHandleSize};
    const int tops[8] = {r.top - kHandleSize, r.top - kHandleSize, r.top - kHandleSize, cy, r.bottom, r.bottom,
                         r.bottom, cy};
    for (int i = 0; i < 8; ++i)
        h[static_cast<std::size_t>(i)] = {lefts[i], tops[i], lefts[i] + kHandleSize, tops[i] + kHandleSize};
    return h;
}

bool CLabelCanvasModel::HandleShown(const CLabelItem& item, int handle)
{
    if (item.m_kind != ITEM_LINE)
        return true;
    switch (item.GetPropertyInt("Shape")) {
    case 0:
        return handle == 3 || handle == 7;
    case 1:
        return handle == 1 || handle == 5;
    default:
        return false;
    }
}

// ---- the mouse and the keys ----

int CLabelCanvasModel::HitTest(int x, int y) const
{
    const int lx = LabelDotX(x), ly = LabelDotY(y);
    const std::vector<std::uint16_t> ids = ExpandSelection();
    if (std::popcount(static_cast<unsigned>(SelectionKindMask(ids))) == 1) {
        for (std::uint16_t id : ids) {
            const int index = IndexOfItem(id);
            if (index < 0)
                continue;
            const std::array<CanvasRect, 8> handles = HandleRects(index);
            for (int h = 0; h < 8; ++h) {
                if (!handles[static_cast<std::size_t>(h)].Contains(lx, ly))
                    continue;
                if (HandleAllowed(*GetItem(index), h))
                    return kHandleCodes[h];
                break;  // a handle this kind does not offer: on to the next item
            }
        }
    }
    for (std::size_t z = m_zOrder.size(); z-- > 0;) {
        const CLabelItem* item = FindItem(m_zOrder[z]);
        if (item == nullptr || !TurnedRect(*item).Contains(lx, ly))
            continue;
        if (ContainsValue(m_selection, item->m_itemId) ||
            (item->m_groupId != 0 && ContainsValue(m_selection, item->m_groupId)))
            return HIT_MOVE;
        return HIT_NONE;
    }
    return HIT_NONE;
}

void CLabelCanvasModel::SelectInRect(int x0, int y0, int x1, int y1)
{
    // The band's points stand for label dots two pixels in from the window's
    // left edge; callers pass the window point less (16, 0).
    x0 = m_scrollX + x0 - 2;
    x1 = m_scrollX + x1 - 2;
    y0 = m_scrollY + y0 - 2;
    y1 = m_scrollY + y1 - 2;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    const CanvasRect band{x0, y0, x1, y1};
    const auto inside = [&](const CanvasRect& r) {
        return band.Contains(r.left, r.top) && band.Contains(r.right, r.bottom);
    };
    m_selection.clear();
    for (const Entry& e : m_items) {
        if (!inside(TurnedRect(*e.item)))
            continue;
        const int group = e.item->m_groupId;
        if (group == 0) {
            m_selection.push_back(static_cast<std::uint16_t>(e.item->m_itemId));
        } else if (CanvasRect bounds; GetGroupBounds(group, bounds) && inside(bounds) &&
                                      !ContainsValue(m_selection, group)) {
            m_selection.push_back(static_cast<std::uint16_t>(group));
        }
    }
    if (!m_selection.empty())
        return;
    // A click, or a band around nothing: the topmost item under both corners.
    for (std::size_t z = m_zOrder.size(); z-- > 0;) {
        const CLabelItem* item = FindItem(m_zOrder[z]);
        if (item == nullptr)
            continue;
        const CanvasRect r = TurnedRect(*item);
        if (r.Contains(x0, y0) && r.Contains(x1, y1)) {
            m_selection.push_back(static_cast<std::uint16_t>(item->m_groupId != 0 ? item->m_groupId : item->m_itemId));
            return;
        }
    }
}

int CLabelCanvasModel::OnItemDoubleClick(int x, int y, int wantId) const
{
    if (!m_shown || x < 0 || y < 0 || x >= m_clientWidth || y >= m_clientHeight)
        return -2;
    const int lx = LabelDotX(x), ly = LabelDotY(y);
    for (std::size_t z = m_zOrder.size(); z-- > 0;) {
        const CLabelItem* item = FindItem(m_zOrder[z]);
        // Grouped items are edited through their group, never alone.
        if (item == nullptr || item->m_groupId != 0 || !TurnedRect(*item).Contains(lx, ly))
            continue;
        return wantId != 0 ? item->m_itemId : IndexOfItem(item->m_itemId);
    }
    return -1;
}

bool CLabelCanvasModel::CanMoveSelection(int dx, int dy) const
{
    const int widthMm = GetLabelProperty("Width");
    // Items stay 2 mm clear of the right edge of a label up to 58 mm wide;
    // wider labels end at the printable 448 dots.
    const int wmax = widthMm - 2 > 56 ? DotCanvas::kWidth : (widthMm - 2) * 8;
    const int hmax = GetLabelProperty("Height") * 8;
    for (std::uint16_t id : ExpandSelection()) {
        const CLabelItem* item = FindItem(id);
        if (item == nullptr)
            continue;
        const CanvasRect r = TurnedRect(*item);
        if (r.left + dx < 0 || r.right + dx > wmax || r.top + dy < 0 || r.bottom + dy > hmax)
            return false;
    }
    return true;
}

int CLabelCanvasModel::ShiftSelection(int dx, int dy)
{
    if (!CanMoveSelection(dx, dy))
        return 0;
    for (std::uint16_t id : Unique(ExpandSelection()))
        if (CLabelItem* item = FindItem(id)) {
            item->SetPropertyInt("PosX", item->GetPropertyInt("PosX") + dx);
            item->SetPropertyInt("PosY", item->GetPropertyInt("PosY") + dy);
        }
    return 1;
}

int CLabelCanvasModel::MoveSelection(int x0, int y0, int x1, int y1)
{
    return ShiftSelection(x1 - x0, y1 - y0);
}

int CLabelCanvasModel::NudgeSelection(std::string_view keyName)
{
    int dx = 0, dy = 0;
    if (keyName == "<LEFT>")
        dx = -1;
    else if (keyName == "<RIGHT>")
        dx = 1;
    else if (keyName == "<UP>")
        dy = -1;
    else if (keyName == "<DOWN>")
        dy = 1;
    return ShiftSelection(dx, dy);
}

bool CLabelCanvasModel::ResizeApplies(const std::vector<std::uint16_t>& ids) const
{
    const int mask = SelectionKindMask(ids);
    return (mask & CLASS_GRAPHIC) == 0 && std::popcount(static_cast<unsigned>(mask)) == 1;
}

bool CLabelCanvasModel::ResizedRect(const CLabelItem& item, const CanvasRect& turned, int dx, int dy, int code,
                                    CanvasRect& out) const
{
    out = turned;
    if (!ResizeCodeApplies(item.m_kind, code))
        return false;
    if (code == HIT_LEFT || code == HIT_TOP_LEFT || code == HIT_BOTTOM_LEFT)
        out.left += dx;
    if (code == HIT_RIGHT || code == HIT_TOP_RIGHT || code == HIT_BOTTOM_RIGHT)
        out.right += dx;
    if (code == HIT_TOP || code == HIT_TOP_LEFT || code == HIT_TOP_RIGHT)
        out.top += dy;
    if (code == HIT_BOTTOM || code == HIT_BOTTOM_LEFT || code == HIT_BOTTOM_RIGHT)
        out.bottom += dy;
    // An edge dragged across its opposite flips the rectangle.
    if (out.left > out.right)
        std::swap(out.left, out.right);
    if (out.top > out.bottom)
        std::swap(out.top, out.bottom);
    return true;
}

void CLabelCanvasModel::ResizeSelection(int x0, int y0, int x1, int y1, int code)
{
    const std::vector<std::uint16_t> ids = Unique(ExpandSelection());
    if (!ResizeApplies(ids))
        return;
    const int dx = x1 - x0, dy = y1 - y0;
    for (std::uint16_t id : ids) {
        CLabelItem* item = FindItem(id);
        CanvasRect r;
        if (item == nullptr || !ResizedRect(*item, TurnedRect(*item), dx, dy, code, r))
            continue;
        if (IsTurned(*item))
            r = Turn(r);
        const int height = r.bottom - r.top;
        item->SetPropertyInt("PosX", r.left);
        item->SetPropertyInt("PosY", r.top);
        if (item->m_kind == ITEM_BARCODE) {
            const int hri = item->GetPropertyInt("HriHeight");
            item->SetPropertyInt("BarHeight", height);
            // EAN and UPC take half their text's height into the guard bars.
            item->SetPropertyInt("GuardBarHeight",
                                 item->GetPropertyInt("Symbology") < 13 ? height - hri / 2 : height - hri);
        } else {
            item->SetPropertyInt("Width", r.right - r.left);
            item->SetPropertyInt("Height", height);
        }
        DrawItem(id, -1, 0);
    }
}

int CLabelCanvasModel::FinishDrag(int code, int x0, int y0, int x1, int y1)
{
    switch (code) {
    case HIT_NONE:
        SelectInRect(x0 - 16, y0, x1 - 16, y1);
        return 1;
    case HIT_MOVE:
        return MoveSelection(x0, y0, x1, y1);
    default:
        if (code >= HIT_LEFT && code <= HIT_BOTTOM_LEFT)
            ResizeSelection(x0, y0, x1, y1, code);
        return 1;
    }
}

std::vector<CanvasRect> CLabelCanvasModel::DragOutlines(int x0, int y0, int x1, int y1, int code) const
{
    std::vector<CanvasRect> out;
    const std::vector<std::uint16_t> ids = ExpandSelection();
    const bool move = code == HIT_MOVE;
    if (!move && !(code >= HIT_LEFT && code <= HIT_BOTTOM_LEFT && ResizeApplies(ids)))
        return out;
    const int dx = x1 - x0, dy = y1 - y0;
    // Label dots to window pixels.
    const int ox = kOriginX - m_scrollX, oy = kOriginY - m_scrollY;
    for (std::uint16_t id : ids) {
        const CLabelItem* item = FindItem(id);
        if (item == nullptr)
            continue;
        CanvasRect r = TurnedRect(*item);
        if (move)
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        else
            ResizedRect(*item, r, dx, dy, code, r);
        out.push_back({r.left + ox, r.top + oy, r.right + ox, r.bottom + oy});
    }
    return out;
}

void CLabelCanvasModel::CycleSelection(int forward)
{
    if (m_items.empty() || m_zOrder.empty())
        return;
    int p = -1;
    for (std::uint16_t id : ExpandSelection()) {
        const auto it = std::find(m_zOrder.begin(), m_zOrder.end(), id);
        if (it != m_zOrder.end())
            p = std::max(p, static_cast<int>(it - m_zOrder.begin()));
    }
    const int n = static_cast<int>(m_zOrder.size());
    int next = 0;
    if (p >= 0)
        next = forward != 0 ? (p + 1 < n ? p + 1 : 0) : (p - 1 >= 0 ? p - 1 : n - 1);
    m_selection.assign(1, m_zOrder[static_cast<std::size_t>(next)]);
}

// ---- drawing ----

void CLabelCanvasModel::DrawEntry(Entry& entry, int keepInView)
{
    CLabelItem& item = *entry.item;
    const int labelWidth = GetLabelProperty("Width") * 8, labelHeight = GetLabelProperty("Height") * 8;
    const ItemBitmapSize size =
        RenderLabelItem(m_engine, m_programDir.empty() ? nullptr : &m_files, item, labelWidth, labelHeight);
    if (!size.drawn)
        return;  // a barcode the engine refused keeps its old dots
    if (keepInView != 0) {
        // Inside the window, its right edge 36 pixels and its bottom 4 pixels in.
        const CanvasRect r = TurnedRect(item);
        const int right = m_clientWidth - 36, bottom = m_clientHeight - 4;
        int x = r.left, y = r.top;
        if (r.left < 0)
            x = 0;
        else if (r.right > right)
            x = r.left - (r.right - right);
        if (r.top < 0)
            y = 0;
        else if (r.bottom > bottom)
            y = r.top - (r.bottom - bottom);
        item.SetPropertyInt("PosX", x);
        item.SetPropertyInt("PosY", y);
    }
    // The engine's canvas as the item's dots; what lies outside the item's
    // bitmap falls away.
    ItemDots& dots = entry.dots;
    dots.width = std::max(size.width, 0);
    dots.height = std::max(size.height, 0);
    const int stride = dots.Stride(), rows = stride == 0 ? 0 : dots.Rows();
    dots.bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows), 0);
    const int tail = std::min(dots.width, DotCanvas::kWidth) % 8;
    const std::uint8_t tailMask = tail == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - tail));
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = dots.bits.data() + static_cast<std::size_t>(y) * stride;
        std::memcpy(row, m_engine.m_canvas + static_cast<std::size_t>(y) * DotCanvas::kStride,
                    static_cast<std::size_t>(stride));
        row[stride - 1] &= tailMask;
    }
}

void CLabelCanvasModel::DrawItem(int id, int index, int keepInView)
{
    const int i = IndexOfEntry(id, index);
    if (i < 0)
        return;
    DrawEntry(m_items[static_cast<std::size_t>(i)], keepInView);
}

std::vector<int> CLabelCanvasModel::PaintOrder(int listOrder) const
{
    std::vector<int> order;
    if (listOrder != 0) {
        for (int i = 0; i < ItemCount(); ++i)
            order.push_back(i);
        return order;
    }
    for (std::uint16_t id : m_zOrder)
        if (const int i = IndexOfItem(id); i >= 0)
            order.push_back(i);
    return order;
}

// ---- text attributes ----

void CLabelCanvasModel::SetTextAttributes(int id, int index, int singleByteFont, int doubleByteFont, int magnifyX,
                                          int magnifyY, int doubleByteText)
{
    const int i = IndexOfEntry(id, index);
    if (i < 0)
        return;
    CLabelItem& item = *m_items[static_cast<std::size_t>(i)].item;
    // The item refuses a value out of its row's range.
    const auto set = [&item](const char* name, int v) {
        if (v >= 0 && v <= 255)
            item.SetPropertyByte(name, static_cast<std::uint8_t>(v));
    };
    set("SingleByteFont", singleByteFont);
    set("DoubleByteFont", doubleByteFont);
    set("MagnifyX", magnifyX);
    set("MagnifyY", magnifyY);
    set("DoubleByteText", doubleByteText);
    DrawItem(0, i, 0);
}

void CLabelCanvasModel::ApplyToSelection(int singleByteFont, int doubleByteFont, int magnifyX, int magnifyY,
                                         int doubleByteText)
{
    for (std::uint16_t id : Unique(ExpandSelection()))
        SetTextAttributes(id, -1, singleByteFont, doubleByteFont, magnifyX, magnifyY, doubleByteText);
}

void CLabelCanvasModel::ToggleTextStyle(int action)
{
    const auto toggle = [](CLabelItem& item, const char* name) {
        item.SetPropertyByte(name, item.GetPropertyInt(name) < 1 ? 1 : 0);
    };
    const std::vector<std::uint16_t> ids = Unique(ExpandSelection());
    for (std::uint16_t id : ids) {
        CLabelItem* item = FindItem(id);
        if (item == nullptr || (item->m_kind != ITEM_BARCODE && item->m_kind != ITEM_FIXED_TEXT &&
                                item->m_kind != ITEM_FIELD_TEXT))
            continue;
        item->SetPropertyByte("PlainStyle", 0);
        switch (action) {
        case 6: toggle(*item, "Bold"); break;
        case 7: toggle(*item, "Italic"); break;
        case 8: toggle(*item, "Underline"); break;
        case 58: toggle(*item, "StrikeThrough"); break;
        case 9: item->SetPropertyByte("Justify", 0); break;
        case 10: item->SetPropertyByte("Justify", 2); break;
        case 11: item->SetPropertyByte("Justify", 1); break;
        case 12: item->SetPropertyByte("VerticalCenter", 0); break;
        case 13: item->SetPropertyByte("VerticalCenter", 1); break;
        default: break;
        }
    }
    for (std::uint16_t id : ids)
        DrawItem(id, -1, 0);
}

// ---- the label ----

int CLabelCanvasModel::GetLabelProperty(std::string_view name, std::string* text) const
{
    for (const ItemProperty& p : m_labelProperties) {
        if (p.name != name)
            continue;
        if (p.type == PROP_STRING) {
            if (text != nullptr)
                *text = p.stringValue;
            return 0;
        }
        return p.intValue;
    }
    return 0;
}

int CLabelCanvasModel::SetLabelPropertyString(std::string_view name, std::string_view text)
{
    for (ItemProperty& p : m_labelProperties)
        if (p.name == name) {
            if (p.type != PROP_STRING || text.size() > static_cast<std::size_t>(p.maxLength))
                return 0;
            p.stringValue.assign(text);
            return 1;
        }
    return 0;
}

int CLabelCanvasModel::SetLabelPropertyInt(std::string_view name, std::int32_t value)
{
    for (ItemProperty& p : m_labelProperties)
        if (p.name == name) {
            if (p.type != PROP_INT || value < p.minimum || value > p.maximum)
                return 0;
            p.intValue = value;
            return 1;
        }
    return 0;
}

CanvasRect CLabelCanvasModel::GetLabelRectDots() const
{
    return {0, 0, GetLabelProperty("Width") * 8, GetLabelProperty("Height") * 8};
}

std::vector<std::pair<int, int>> CLabelCanvasModel::CollectImages() const
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < ItemCount() && out.size() < LabelFile::kPictures; ++i)
        if (m_items[static_cast<std::size_t>(i)].item->m_kind == ITEM_GRAPHIC)
            out.emplace_back(i, m_items[static_cast<std::size_t>(i)].item->GetPropertyInt("ImageNumber"));
    return out;
}

void CLabelCanvasModel::ResetLabel()
{
    DeleteItems(1, 0, -1);
}

void CLabelCanvasModel::NewLabel(std::string_view name, int number, int widthMm, int heightMm)
{
    ResetLabel();
    SetLabelPropertyString("LabelName", name);
    SetLabelPropertyInt("LabelNumber", number);
    SetLabelPropertyInt("Width", widthMm);
    SetLabelPropertyInt("Height", heightMm);
    m_files.DeletePictureWorkFile();
    WriteLabelFile();
}

// ---- files ----

LabelFile::LabelContents CLabelCanvasModel::Contents() const
{
    LabelFile::LabelContents c;
    c.number = static_cast<std::uint16_t>(GetLabelProperty("LabelNumber"));
    c.width = static_cast<std::uint16_t>(GetLabelProperty("Width"));
    c.height = static_cast<std::uint16_t>(GetLabelProperty("Height"));
    GetLabelProperty("LabelName", &c.name);
    for (std::uint16_t id : m_zOrder)
        if (const CLabelItem* item = FindItem(id))
            c.items.push_back(item);
    return c;
}

CLabelFiles::Result CLabelCanvasModel::WriteLabelFile() const
{
    if (m_programDir.empty())
        return {false, CLabelFiles::Problem::NoProgramFolder, {}};
    return m_files.WriteLabelFile(Contents());
}

CLabelFiles::Result CLabelCanvasModel::WriteLabelFileTo(const std::string& path) const
{
    return m_files.WriteLabelFileTo(Contents(), path);
}

void CLabelCanvasModel::RebuildGroupsFromItems()
{
    m_groups.clear();
    for (const Entry& e : m_items) {
        const int groupId = e.item->m_groupId;
        if (groupId < kFirstGroupId)
            continue;
        Group* g = FindGroup(groupId);
        if (g == nullptr) {
            m_groups.push_back(Group{groupId, {}});
            g = &m_groups.back();
        }
        g->members.push_back(static_cast<std::uint16_t>(e.item->m_itemId));
        m_lastGroupId = std::max(m_lastGroupId, groupId);
    }
}

int CLabelCanvasModel::RunFormatStream(const std::uint8_t* data, std::size_t length)
{
    const int before = ItemCount();
    Loader loader(*this);
    CFormatInterpreter(m_engine).LoadFormatStream(loader, data, length);
    return ItemCount() - before;
}

CLabelFiles::Result CLabelCanvasModel::LoadLabelFile(const std::string& path)
{
    LabelFile::ReadResult file;
    // A bad file is refused here, before the open label is touched; a good
    // one becomes the picture work file that its pictures are drawn from.
    const CLabelFiles::Result opened = m_files.OpenLabelFile(path, file);
    if (!opened.ok)
        return opened;
    m_labelFilePath = path;
    ResetLabel();
    SetLabelPropertyString("LabelName", file.header.name);
    SetLabelPropertyInt("LabelNumber", file.header.number);
    SetLabelPropertyInt("Width", file.header.width);
    SetLabelPropertyInt("Height", file.header.height);
    RunFormatStream(file.body.data(), file.body.size());
    std::vector<CLabelItem*> items;
    for (const Entry& e : m_items)
        items.push_back(e.item.get());
    std::vector<std::uint16_t> madeIds;
    for (const CLabelItem* item : items)
        madeIds.push_back(static_cast<std::uint16_t>(item->m_itemId));
    if (LabelFile::RestoreTrailer(file, items)) {
        // The items may have taken the file's ids: the z-order (body order)
        // and the selection follow them.
        m_zOrder.clear();
        for (const CLabelItem* item : items)
            m_zOrder.push_back(static_cast<std::uint16_t>(item->m_itemId));
        for (std::uint16_t& id : m_selection)
            for (std::size_t i = 0; i < madeIds.size(); ++i)
                if (madeIds[i] == id) {
                    id = m_zOrder[i];
                    break;
                }
        RebuildGroupsFromItems();
    }
    WriteLabelFile();
    return {true, {}, {}};
}
