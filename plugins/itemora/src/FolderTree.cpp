/*
 * Shows the folders of the one fixed drive as a tree that is filled in lazily, and keeps the part
 * already read in step with the disk. A folder not read yet holds one placeholder child, which
 * gives it an expand button. Expanding it lists the real subfolders through ReadFolder and starts
 * a file-system watch on that folder. Watcher events and a timer that compares folder change times
 * edit the items through EntryAdded, EntryRemoved, RefreshItem or FollowChange, and post
 * EVT_FOLDER_CHANGED to the parent. m_watched, m_changeTimes and m_listed hold the shared watch
 * state. Init must run before any path can be found, and StopWatching ends all watching.
 */
#include "FolderTree.h"

#include <algorithm>
#include <filesystem>

#include <wx/artprov.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/ui.h"

wxDEFINE_EVENT(EVT_FOLDER_NOTIFY, wxCommandEvent);
wxDEFINE_EVENT(EVT_FOLDER_CHANGED, wxCommandEvent);

namespace {

// The child that gives a folder not read yet its expand button.
const char kPlaceholder[] = "AAAAA";
// How often the watched folders' times of change are compared.
constexpr int kCheckMilliseconds = 500;

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// Cuts at the last slash. "/a/b" gives "/a", and "/a" gives "/" because the slash is at index 0. A
// path with no slash gives an empty string.
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// "/a/b" gives "b", and a path with no slash comes back whole. OnFileSystemChange strips trailing
// slashes first, so the name is not left empty.
std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folders below a path, sorted; false when it cannot be listed.
bool ListFolders(const std::string& path, std::vector<std::string>& names)
{
    // Silences wx logging while in scope, so a folder that cannot be opened pops up no log
    // message; the only sign of failure is the false return.
    wxLogNull quiet;
    wxDir dir;
    if (!wxDir::Exists(wxString::FromUTF8(path)) || !dir.Open(wxString::FromUTF8(path)))
        return false;
    wxString name;
    // Lists directories, hidden ones included. RECYCLED is skipped in any case. Names are
    // appended, so callers pass an empty vector.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        if (name != "." && name != ".." && name.CmpNoCase("RECYCLED") != 0)
            names.push_back(Utf8(name));
    // The sort is what lets RefreshItem use binary_search on this list.
    std::sort(names.begin(), names.end());
    return true;
}

// The folder's time of last change in nanoseconds; -1 when it cannot be read.
long long ChangeTime(const std::string& path)
{
    // The error_code overload does not throw. -1 marks a folder that cannot be read, so a folder
    // that vanishes shows up as a changed time in OnCheckTimes.
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    return ec ? -1 : static_cast<long long>(time.time_since_epoch().count());
}

// A path counts as below a folder when it equals it or starts with the folder plus "/". So "/a/bc"
// is not below "/a/b", because the prefix is "/a/b/". The folder "/" keeps "/" as its prefix, so
// every absolute path is below it.
bool IsBelow(const std::string& path, const std::string& folder)
{
    if (path == folder)
        return true;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CFolderTree::CFolderTree(wxWindow* parent, int id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE)
{
    // Subfolders are read while the item expands, before the control shows its children.
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CFolderTree::OnExpanding, this);
    Bind(wxEVT_TREE_ITEM_EXPANDED, [this](wxTreeEvent& e) { OnExpandedOrCollapsed(e, true); });
    Bind(wxEVT_TREE_ITEM_COLLAPSED, [this](wxTreeEvent& e) { OnExpandedOrCollapsed(e, false); });
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
        // The item can be invalid when the selection is cleared, so m_currentPath is only updated
        // for a real item.
        if (e.GetItem().IsOk())
            m_currentPath = ItemPath(e.GetItem());
    });
    Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
        // Activation (a double-click or Enter) posts EVT_FOLDER_NOTIFY only when SetNotify turned
        // it on. wxQueueEvent takes ownership of the heap event and delivers it later.
        m_currentPath = ItemPath(e.GetItem());
        if (m_notify && GetParent() != nullptr) {
            auto* notify = new wxCommandEvent(EVT_FOLDER_NOTIFY, m_notifyMessage);
            notify->SetString(wxString::FromUTF8(m_currentPath));
            wxQueueEvent(GetParent(), notify);
        }
    });
    // Labels are folder names read from disk, so editing them is always refused.
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [](wxTreeEvent& e) { e.Veto(); });
    Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& e) {
        // F5 rereads the tree. Every other key is skipped on to the default handling, such as
        // arrow navigation.
        if (e.GetKeyCode() == WXK_F5)
            RefreshTree();
        else
            e.Skip();
    });
    Bind(wxEVT_FSWATCHER, &CFolderTree::OnFileSystemChange, this);
    // Making the tree the timer's owner is what sends its wxEVT_TIMER to the handler bound below.
    m_checkTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnCheckTimes(); });
}

// Stops the timer and drops the watcher before the control goes, so no timer or watch event
// arrives afterwards.
CFolderTree::~CFolderTree() { StopWatching(); }

void CFolderTree::Init()
{
    const wxSize size(16, 16);
    auto* images = new wxImageList(16, 16, true);
    // The bitmaps are added in the order of the Icon enum, so each enum value is an index. Index 0
    // is ICON_FIXED and 7 is ICON_ROOT; ICON_NETWORK, at 1, reuses the hard-disk art.
    for (const char* art : {wxART_HARDDISK, wxART_HARDDISK, wxART_REMOVABLE, wxART_CDROM, wxART_FOLDER,
                               wxART_FOLDER_OPEN, wxART_NORMAL_FILE, wxART_GO_HOME})
        images->Add(wxArtProvider::GetBitmap(art, wxART_OTHER, size));
    // AssignImageList hands ownership of the list to the control.
    AssignImageList(images);
    // Clearing the items first lets Init run more than once.
    DeleteAllItems();
    const wxTreeItemId root = AddRoot("My Computer", ICON_ROOT);
    // This system has one tree of folders, whose root is its one fixed drive.
    m_drives = {"/"};
    for (const std::string& drive : m_drives) {
        const wxTreeItemId item = AppendItem(root, wxString::FromUTF8(drive), ICON_FIXED);
        // The placeholder gives the drive an expand button before anything is read.
        SetPlaceholder(item);
    }
    // OnExpanding ignores the root, so this only shows the drives.
    Expand(root);
}

void CFolderTree::SetNotify(bool on, int message)
{
    m_notify = on;
    m_notifyMessage = message;
}

bool CFolderTree::IsDrive(const wxTreeItemId& item) const
{
    // A drive is a direct child of the root.
    return item.IsOk() && item != GetRootItem() && GetItemParent(item) == GetRootItem();
}

bool CFolderTree::IsPlaceholderParent(const wxTreeItemId& item) const
{
    wxTreeItemIdValue cookie;
    const wxTreeItemId child = GetFirstChild(item, cookie);
    return child.IsOk() && GetItemText(child) == kPlaceholder && !GetNextSibling(child).IsOk();
}

void CFolderTree::SetPlaceholder(const wxTreeItemId& item)
{
    // Removing the children discards any subtree already read. Callers that had read it end its
    // watches first.
    DeleteChildren(item);
    AppendItem(item, kPlaceholder);
}

std::string CFolderTree::ItemPath(const wxTreeItemId& item) const
{
    // Builds the path by walking up to the drive. With drive "/", then "usr", then "lib", "usr"
    // gives "/usr", since "/" already ends in a slash, and "lib" gives "/usr/lib". The root and
    // invalid items give an empty string.
    if (!item.IsOk() || item == GetRootItem())
        return std::string();
    const std::string text = Utf8(GetItemText(item));
    if (IsDrive(item))
        return text;
    std::string path = ItemPath(GetItemParent(item));
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + text;
}

wxTreeItemId CFolderTree::FindPath(const std::string& path) const
{
    // Only absolute paths are searched, and only among items already read; a folder inside one not
    // yet expanded is not found. "/" returns the drive item itself, because the loop does not run.
    if (path.empty() || path[0] != '/' || !GetRootItem().IsOk())
        return wxTreeItemId();
    wxTreeItemIdValue cookie;
    wxTreeItemId item = GetFirstChild(GetRootItem(), cookie);
    while (item.IsOk() && GetItemText(item) != "/")
        item = GetNextSibling(item);
    std::size_t at = 1;
    while (item.IsOk() && at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const wxString part = wxString::FromUTF8(path.substr(at, end - at));
        at = end + 1;
        // Empty parts from doubled or trailing slashes are skipped, so "/usr//lib/" finds the same
        // item as "/usr/lib".
        if (part.empty())
            continue;
        wxTreeItemId child = GetFirstChild(item, cookie);
        while (child.IsOk() && GetItemText(child) != part)
            child = GetNextSibling(child);
        item = child;
    }
    return item;
}

void CFolderTree::SelectPath(const std::string& path)
{
    // Each step selects the item and expands it, so unread folders are read through OnExpanding on
    // the way down. If a part is missing, the selection stays on the last folder found;
    // "/usr/missing" ends on "/usr".
    wxTreeItemId item = FindPath("/");
    std::size_t at = 1;
    while (item.IsOk()) {
        m_currentPath = ItemPath(item);
        SelectItem(item);
        if (at >= path.size())
            break;
        const std::size_t end = std::min(path.find('/', at), path.size());
        const wxString part = wxString::FromUTF8(path.substr(at, end - at));
        at = end + 1;
        if (part.empty())
            continue;
        // If the read fails, the expansion is vetoed and the placeholder stays, so the child
        // search finds nothing and the loop stops.
        Expand(item);
        wxTreeItemIdValue cookie;
        wxTreeItemId child = GetFirstChild(item, cookie);
        while (child.IsOk() && GetItemText(child) != part)
            child = GetNextSibling(child);
        if (!child.IsOk())
            break;
        item = child;
    }
    if (item.IsOk())
        EnsureVisible(item);
}

bool CFolderTree::ReadFolder(const wxTreeItemId& item)
{
    // When listing fails, the item's children are left as they were and no watch starts. On
    // success the children are replaced in sorted order, each with its own placeholder, and then
    // the folder is watched.
    wxBusyCursor wait;
    const std::string path = ItemPath(item);
    std::vector<std::string> names;
    if (!ListFolders(path, names)) {
        MessageBox(nullptr, "", ":-Fail in Reading Drive", MB_OK | MB_ICONERROR);
        return false;
    }
    DeleteChildren(item);
    for (const std::string& name : names)
        SetPlaceholder(AppendItem(item, wxString::FromUTF8(name), ICON_CLOSED));
    Watch(path);
    return true;
}

void CFolderTree::OnExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // Only an item that still holds its placeholder is read. A folder already read expands without
    // being read again.
    if (item == GetRootItem() || !IsPlaceholderParent(item))
        return;
    if (!ReadFolder(item))
        event.Veto();
}

void CFolderTree::OnExpandedOrCollapsed(wxTreeEvent& event, bool expanded)
{
    const wxTreeItemId item = event.GetItem();
    // The root and the drives keep their own icons; only folders switch between the open and
    // closed icon.
    if (item != GetRootItem() && !IsDrive(item))
        SetItemImage(item, expanded ? ICON_OPEN : ICON_CLOSED);
}

void CFolderTree::RefreshTree()
{
    wxBusyCursor wait;
    const wxTreeItemId drive = FindPath("/");
    if (drive.IsOk())
        RefreshItem(drive);
}

void CFolderTree::RefreshItem(const wxTreeItemId& item)
{
    // A folder not yet read has nothing to bring up to date.
    if (IsPlaceholderParent(item))
        return;
    const std::string path = ItemPath(item);
    std::vector<std::string> names;
    // When the folder cannot be listed (it was removed or can no longer be read), its watches and
    // those below it end. It gets its placeholder back and collapses, except for a drive.
    if (!ListFolders(path, names)) {
        Unwatch(path);
        SetPlaceholder(item);
        if (!IsDrive(item))
            Collapse(item);
        return;
    }
    // Gone folders go, new ones come; the expanded ones that stay are read again below.
    wxTreeItemIdValue cookie;
    std::vector<wxTreeItemId> gone;
    std::set<std::string> present;
    // Children that are gone are only gathered here and deleted after the loop, so the sibling
    // walk is not broken by the deletions.
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextSibling(child)) {
        const std::string name = Utf8(GetItemText(child));
        if (std::binary_search(names.begin(), names.end(), name))
            present.insert(name);
        else
            gone.push_back(child);
    }
    for (const wxTreeItemId& child : gone) {
        Unwatch(ItemPath(child));
        Delete(child);
    }
    for (const std::string& name : names)
        if (present.count(name) == 0)
            SetPlaceholder(AppendItem(item, wxString::FromUTF8(name), ICON_CLOSED));
    // New names were appended at the end, so the children are sorted again by label.
    SortChildren(item);
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextSibling(child)) {
        // Expanded children are brought up to date recursively. Collapsed ones that were read lose
        // their subtree and watches, and are read again when next expanded.
        if (IsExpanded(child)) {
            RefreshItem(child);
        } else if (!IsPlaceholderParent(child)) {
            Unwatch(ItemPath(child));
            SetPlaceholder(child);
        }
    }
}

bool CFolderTree::ToolkitWatches(const std::string& path) const
{
    if (!m_watcher)
        return false;
    wxArrayString paths;
    m_watcher->GetWatchedPaths(&paths);
    // Compares the path in the same DirName form that Watch and RemoveWatch pass to the watcher.
    return paths.Index(wxFileName::DirName(wxString::FromUTF8(path)).GetAbsolutePath()) != wxNOT_FOUND;
}

void CFolderTree::Watch(const std::string& path)
{
    // The toolkit drops the watch of a folder deleted or moved away; made again, it is new.
    if (m_watched.count(path) != 0) {
        if (ToolkitWatches(path))
            return;
        m_watched.erase(path);
    }
    // Failed adds are not logged. The watcher is created on first use, with the tree as owner, so
    // wxEVT_FSWATCHER reaches OnFileSystemChange.
    wxLogNull quiet;
    if (!m_watcher) {
        m_watcher = std::make_unique<wxFileSystemWatcher>();
        m_watcher->SetOwner(this);
    }
    if (m_watcher->Add(wxFileName::DirName(wxString::FromUTF8(path)),
                       wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME | wxFSW_EVENT_MODIFY)) {
        // Only a successful add records the path and a baseline change time. The timer starts with
        // the first watch and keeps running.
        m_watched.insert(path);
        m_changeTimes[path] = ChangeTime(path);
        if (!m_checkTimer.IsRunning())
            m_checkTimer.Start(kCheckMilliseconds);
    }
}

void CFolderTree::Unwatch(const std::string& path)
{
    std::vector<std::string> below;
    // The folders are gathered first because RemoveWatch erases from m_watched, the set being
    // walked.
    for (const std::string& folder : m_watched)
        if (IsBelow(folder, path) && folder != m_listed)
            below.push_back(folder);
    for (const std::string& folder : below)
        RemoveWatch(folder);
}

void CFolderTree::RemoveWatch(const std::string& path)
{
    wxLogNull quiet;
    // A path that is not in m_watched is ignored. The toolkit is only asked to remove a watch it
    // still holds, since it may already have dropped it.
    if (m_watched.erase(path) == 0)
        return;
    m_changeTimes.erase(path);
    if (ToolkitWatches(path))
        m_watcher->Remove(wxFileName::DirName(wxString::FromUTF8(path)));
}

void CFolderTree::WatchListed(const std::string& folder)
{
    const std::string old = m_listed;
    m_listed = folder;
    // The old listed folder keeps its watch only while the tree has it read.
    if (!old.empty() && old != folder) {
        // Still watched when the tree has it read.
        const wxTreeItemId item = FindPath(old);
        if (!item.IsOk() || IsPlaceholderParent(item))
            RemoveWatch(old);
    }
    Watch(folder);
}

void CFolderTree::StopWatching()
{
    wxLogNull quiet;
    m_checkTimer.Stop();
    // Destroying the watcher ends all toolkit watches. With the state cleared, a later Watch
    // creates a new watcher.
    m_watcher.reset();
    m_watched.clear();
    m_changeTimes.clear();
    m_listed.clear();
}

bool CFolderTree::FollowChange(const std::string& folder)
{
    // A watch that went stale (its folder left the tree) reports nothing.
    if (m_watched.count(folder) == 0)
        return false;
    const wxTreeItemId parent = FindPath(folder);
    // A folder that is watched but not in the tree, such as a listed one, or one not yet read
    // still counts as followed; there is simply no item to edit.
    if (!parent.IsOk() || IsPlaceholderParent(parent))
        return true;
    if (!IsExpanded(parent) && !IsDrive(parent)) {
        // Read again when it is next expanded.
        Unwatch(folder);
        SetPlaceholder(parent);
    }
    return true;
}

void CFolderTree::EntryAdded(const std::string& path)
{
    // Only direct children of a read, watched folder are added. The entry must not be an item
    // already, and it must be a directory, so new files are ignored.
    const std::string folder = ParentOf(path);
    if (!FollowChange(folder))
        return;
    const wxTreeItemId parent = FindPath(folder);
    if (!parent.IsOk() || IsPlaceholderParent(parent) || FindPath(path).IsOk() ||
        !wxDirExists(wxString::FromUTF8(path)))
        return;
    SetPlaceholder(AppendItem(parent, wxString::FromUTF8(NameOf(path)), ICON_CLOSED));
    SortChildren(parent);
}

void CFolderTree::EntryRemoved(const std::string& path)
{
    if (!FollowChange(ParentOf(path)))
        return;
    const wxTreeItemId item = FindPath(path);
    // The root and the drives are never removed. The watches are ended before Delete, for the
    // folder and everything below it.
    if (!item.IsOk() || item == GetRootItem() || IsDrive(item))
        return;
    Unwatch(path);
    Delete(item);
}

void CFolderTree::PostChanged(const std::string& folder)
{
    if (GetParent() == nullptr)
        return;
    // The command's id is the tree's own window id.
    auto* changed = new wxCommandEvent(EVT_FOLDER_CHANGED, GetId());
    changed->SetString(wxString::FromUTF8(folder));
    wxQueueEvent(GetParent(), changed);
}

void CFolderTree::OnCheckTimes()
{
    std::vector<std::string> changed;
    // The first pass updates the stored times and gathers the changes. Acting inside this loop
    // could erase entries of m_changeTimes through Unwatch while it is being walked.
    for (auto& [folder, time] : m_changeTimes) {
        const long long now = ChangeTime(folder);
        if (now != time) {
            time = now;
            changed.push_back(folder);
        }
    }
    for (const std::string& folder : changed) {
        // An earlier refresh in this pass may already have ended the watch.
        if (m_watched.count(folder) == 0)
            continue;
        const wxTreeItemId item = FindPath(folder);
        if (item.IsOk() && (IsExpanded(item) || IsDrive(item)))
            RefreshItem(item);
        else if (item.IsOk())
            FollowChange(folder);
        // This is posted even when the folder has no item, so the listed folder also reports its
        // changes.
        PostChanged(folder);
    }
}

void CFolderTree::OnFileSystemChange(wxFileSystemWatcherEvent& event)
{
    const int change = event.GetChangeType();
    // Events still queued after StopWatching are dropped.
    if (!m_watcher)
        return;
    const auto pathOf = [](const wxFileName& name) {
        std::string path = Utf8(name.GetFullPath());
        // Trailing slashes are stripped, except for "/" itself, so "/a/b/" matches the item
        // "/a/b".
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    const std::string path = pathOf(event.GetPath());
    switch (change) {
    case wxFSW_EVENT_CREATE:
        EntryAdded(path);
        break;
    case wxFSW_EVENT_DELETE:
        EntryRemoved(path);
        break;
    case wxFSW_EVENT_RENAME: {
        // A folder renamed is one gone and one new: what was read below it is read again.
        const std::string renamed = pathOf(event.GetNewPath());
        EntryRemoved(path);
        EntryAdded(renamed);
        // A move between folders tells both parents: the new one here, the old one below.
        if (ParentOf(renamed) != ParentOf(path))
            PostChanged(ParentOf(renamed));
        break;
    }
    case wxFSW_EVENT_MODIFY:
        break;
    default:
        // Other change types, such as warnings and errors, post nothing.
        return;
    }
    PostChanged(ParentOf(path));
}
