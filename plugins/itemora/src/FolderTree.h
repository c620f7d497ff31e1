// A tree of the computer's folders for picking one: "My Computer", its drives, and each
// folder's subfolders read when it is first expanded. Folders the tree has read are watched
// on the interface thread, so that the tree follows what others create, remove and rename.
#pragma once

#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

// Posted to the tree's parent: the command's id is the message set by SetNotify, its string
// the folder that was double-clicked.
wxDECLARE_EVENT(EVT_FOLDER_NOTIFY, wxCommandEvent);
// Posted to the tree's parent when something changed inside a watched folder; the string
// is that folder.
wxDECLARE_EVENT(EVT_FOLDER_CHANGED, wxCommandEvent);

class CFolderTree : public wxTreeCtrl {
public:
    CFolderTree(wxWindow* parent, int id);
    ~CFolderTree() override;

    // Icons, the root item and the drives.
    void Init();
    void SetNotify(bool on, int message);
    // Expands the tree along path as far as its folders go and selects the last one found.
    void SelectPath(const std::string& path);
    std::string ItemPath(const wxTreeItemId& item) const;
    const std::string& CurrentPath() const { return m_currentPath; }
    // Re-reads the expanded folders of the current drive (F5).
    void RefreshTree();
    // No watching from here on; the dialog that owns the tree calls it as it closes.
    void StopWatching();
    // The folder whose files the parent shows is watched too, read in the tree or not.
    void WatchListed(const std::string& folder);
    // The item of a path, found by its components from the drive; an invalid one when absent.
    wxTreeItemId FindPath(const std::string& path) const;

private:
    // The images by kind; the tree shows folders only, files never.
    enum Icon { ICON_FIXED, ICON_NETWORK, ICON_REMOVABLE, ICON_CDROM, ICON_CLOSED, ICON_OPEN, ICON_FILE, ICON_ROOT };

    bool IsPlaceholderParent(const wxTreeItemId& item) const;
    bool IsDrive(const wxTreeItemId& item) const;
    void SetPlaceholder(const wxTreeItemId& item);
    // Lists the folder into the item's children; false, after a box, when it cannot be listed.
    bool ReadFolder(const wxTreeItemId& item);
    void RefreshItem(const wxTreeItemId& item);
    void Watch(const std::string& path);
    // Ends the watches of path and every folder below it, but for the listed folder's.
    void Unwatch(const std::string& path);
    void RemoveWatch(const std::string& path);
    bool ToolkitWatches(const std::string& path) const;
    void OnExpanding(wxTreeEvent& event);
    void OnExpandedOrCollapsed(wxTreeEvent& event, bool expanded);
    // False when the folder is not watched; a collapsed folder gets its placeholder back.
    bool FollowChange(const std::string& folder);
    void EntryAdded(const std::string& path);
    void EntryRemoved(const std::string& path);
    void PostChanged(const std::string& folder);
    void OnFileSystemChange(wxFileSystemWatcherEvent& event);
    // The toolkit holds a rename back until the next change it reads; a folder whose time
    // of change moved without a word from the watcher is read again.
    void OnCheckTimes();

    bool m_notify = false;
    int m_notifyMessage = 0;
    std::string m_currentPath;
    std::vector<std::string> m_drives;
    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    std::set<std::string> m_watched;
    std::string m_listed;
    std::map<std::string, long long> m_changeTimes;
    wxTimer m_checkTimer;
};
