#pragma once
// ZurenderListCtrl: the entity list of the module's pages. The list shows a
// private kit directory; its entries are the directory's children, and
// every operation here addresses an entry by its kit name: put a copy in,
// remove, rename, replace, select, find, refresh the thumbnail. The pages
// keep the directory in step with the document; the module's kit
// notification handler turns the user's changes of the directory into
// document edits.
//
// Names are matched exactly. The kit reads a "/" in a search text as a
// path separator and a leading quote as the start of a quoted part, so
// such names are put between quotes the name does not hold, and a name
// holding both kinds of quote is looked up by walking the directory.
#include "panels/ZurenderWidgetListCtrl.h"

#include <string>

struct ZurenderStateFacade;
struct _LtEntity;
struct _LtEntityMask;

class ZurenderListCtrl : public ZurenderWidgetListCtrl
{
public:
    // The control id the module's list windows carry.
    static constexpr unsigned kControlId = 1001;
    // Kit variables and actions the list reads and sets.
    static constexpr unsigned kNameVariable = 0x8001, kParentVariable = 2, kShaderVariable = 65,
                              kDefinitionVariable = 0x8045, kLightSwitchVariable = 0x70C001,
                              kRegenerateImageAction = 0x8001;
    // What the widget is told of a changed entry.
    static constexpr unsigned kImageChanged = 4, kNameChanged = 2;

    ZurenderListCtrl() = default;
    ~ZurenderListCtrl() override = default;

    void SetContext(ZurenderStateFacade *facade, _LtEntity *sessionRoot, _LtEntity *directory);
    ZurenderStateFacade *GetFacade() const { return m_facade; }
    _LtEntity *GetSessionRoot() const { return m_session_root; }
    _LtEntity *GetDirectory() const { return m_directory; }

    // Destroys every entry.
    void Clear();
    // Makes the widget list the directory again when its rows are not the
    // directory's entries (the widget hears of no entry the page puts in);
    // putting entries in or clearing schedules it for the next turn of the
    // event loop.
    void ShowEntries();
    // The number of entries; -1 on a kit error or without a directory.
    int GetEntryCount() const;
    // Makes entity an entry (the directory takes it).
    void PutEntity(_LtEntity *entity);
    // Makes a copy of entity an entry.
    void PutCopy(_LtEntity *entity);
    // 1 when the named entry was removed; 0 when there is none or the
    // widget refused.
    int RemoveByName(const char *name);
    // Selects the named entry in the widget, when there is one.
    void SelectByName(const char *name);
    // The named entry; null when absent.
    _LtEntity *FindByName(const char *name) const;
    int ContainsEntity(_LtEntity *entity) const;
    int HasName(const char *name) const { return FindByName(name) ? 1 : 0; }
    // Renders the entry's thumbnail again. 0 when a running render of the
    // framework cannot be stopped (the image is left), or when the entry is
    // absent or the widget refused; 1 otherwise.
    int RegenerateImage(const char *name);
    // 1 when the entry was renamed; 0 when not found.
    int RenameEntry(const char *name, const char *newName);
    // Replaces the entry's contents by entity's when their shaders, their
    // definitions or their light switches differ: 1 when replaced.
    int UpdateIfChanged(const char *name, _LtEntity *entity);
    // 1 when the named entry was found and took entity's contents.
    int AssignByName(const char *name, _LtEntity *entity);
    // The first entry whose kit type passes mask; null when none.
    _LtEntity *FindByMask(_LtEntityMask *mask) const;
    // 1 when entity's topmost ancestor is the session root; 0 otherwise
    // and for null.
    int IsInSession(_LtEntity *entity) const;

    // The text of the first selected item (empty when none).
    void GetSelectedItemText(std::string *text) const;
    // Deselects the first selected item.
    void ClearSelection();

    // The kit search text that finds exactly name among a directory's
    // children, or empty when no quoting can (the caller then walks the
    // directory).
    static std::string SearchPattern(const char *name);

private:
    void ScheduleShow();

    ZurenderStateFacade *m_facade = nullptr;
    _LtEntity *m_session_root = nullptr;
    _LtEntity *m_directory = nullptr;
    bool m_show_pending = false;
};
