// The module's entity list: the entries of a private kit directory, each
// addressed by its name.
#include "panels/ZurenderListCtrl.h"

#include "Utils/LcGuiWaitScope.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "sn_api.h"
#include "lisystem.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcListCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "util/LcOwUtil.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QTimer>

#include <cstring>
#include <vector>

namespace
{
// Runs a list widget over a kit directory that it does not free. Operations look the entry up by
// name afresh, change it through the kit or the widget, and keep no entry pointer between calls.
// Insertions and clearing bypass the widget, so they schedule one deferred comparison of its rows
// with the directory. SetContext has to supply the directory first: without one, lookups find
// nothing and insertions do nothing.
_LtEntityMask *const kEveryClass = reinterpret_cast<_LtEntityMask *>(5);
constexpr LtNat32 kAttach = 0x30000;
// Exact name comparison in the kit's search, one level, the first hit.
constexpr LtNat32 kExactName = 2, kOneHit = 1;

// The wait cursor while the scope lives (only with an application).
class WaitCursor
{
public:
    WaitCursor() : m_on(qApp != nullptr)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    // Remembered from construction so that the destructor pops exactly the cursor that was pushed.
    // Qt stacks override cursors, and a copy of this object would pop one too many.
    bool m_on;
};

// Takes a snapshot, so a caller may destroy entries while looping over it. Only the reference
// chain is released here, not the entities.
std::vector<_LtEntity *> Entries(_LtEntity *directory)
{
    std::vector<_LtEntity *> out;
    if (!directory)
        return out;
    _LtEntityRef *list = nullptr;
    if (LiEntityGetChildren(directory, kEveryClass, 0, &list) > 0)
        for (_LtEntityRef *c = list; c; c = c->next)
            out.push_back(c->entity);
    LiEntityRefDestroy(list);
    return out;
}

// Null stands for a null entity, a failed read and a stored null pointer alike.
void *Pointer(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, variable, &value) & 2))
        return nullptr;
    return value.value.ptr;
}

// Whether the variable reads alike on both (both unreadable counts as
// alike).
bool SameWords(_LtEntity *a, _LtEntity *b, LtNat32 variable)
{
    // The closing memcmp covers the full width of value, including bytes a shorter type leaves
    // unfilled, so both start initialised.
    LtData x{}, y{};
    const LtStatus sa = LiEntityGetVariable(a, variable, &x), sb = LiEntityGetVariable(b, variable, &y);
    if ((sa & 2) || (sb & 2))
        return (sa & 2) == (sb & 2);
    if (x.type != y.type)
        return false;
    // Strings compare by content, since two copies hold the same text at different addresses. With
    // a null on either side they match only if both are null.
    if (x.type == LtTypeString)
        return (x.value.str && y.value.str) ? std::strcmp(x.value.str, y.value.str) == 0
                                            : x.value.str == y.value.str;
    return std::memcmp(&x.value, &y.value, sizeof x.value) == 0;
}

QListWidget *ListWindow(const LcWidgetListCtrl &list)
{
    return qobject_cast<QListWidget *>(list.GetWindow());
}
} // namespace

void ZurenderListCtrl::SetContext(ZurenderStateFacade *facade, _LtEntity *sessionRoot, _LtEntity *directory)
{
    m_facade = facade;
    m_session_root = sessionRoot;
    m_directory = directory;
}

void ZurenderListCtrl::Clear()
{
    WaitCursor wait;
    // Destroying an entry changes the directory's child chain, hence the loop over a snapshot.
    for (_LtEntity *entry : Entries(m_directory))
        LiEntityDestroy(entry);
    ScheduleShow();
}

void ZurenderListCtrl::ShowEntries()
{
    auto *list = dynamic_cast<LcListCtrl *>(GetWindow());
    if (!list || !m_directory)
        return;
    std::vector<_LtEntity *> shown;
    shown.reserve(std::size_t(list->count()));
    for (int row = 0; row < list->count(); ++row)
        shown.push_back(list->EntityAt(row));
    // Compares pointers in order: rows A, B against entries A, B, C rebuild the widget, equal
    // sequences leave it alone. A rename keeps the pointer and so is not noticed here.
    if (shown != Entries(m_directory))
        list->UpdateControls();
}

void ZurenderListCtrl::ScheduleShow()
{
    QWidget *window = GetWindow();
    // Without a window the flag stays clear, so an early call does not block scheduling once a
    // window exists.
    if (!window || m_show_pending)
        return;
    m_show_pending = true;
    // Once per turn of the event loop, however many entries went in; the
    // timer goes with the window.
    QTimer::singleShot(0, window, [this] {
        // Cleared before the refresh, so that an entry put in while it runs can schedule another.
        m_show_pending = false;
        ShowEntries();
    });
}

int ZurenderListCtrl::GetEntryCount() const
{
    if (!m_directory)
        return -1;
    _LtEntityRef *list = nullptr;
    const int count = LiEntityGetChildren(m_directory, kEveryClass, 0, &list);
    LiEntityRefDestroy(list);
    return count;
}

void ZurenderListCtrl::PutEntity(_LtEntity *entity)
{
    if (m_directory && entity) {
        LiEntitySetEntity(m_directory, entity, nullptr, kAttach);
        ScheduleShow();
    }
}

void ZurenderListCtrl::PutCopy(_LtEntity *entity)
{
    PutEntity(LcOwUtil::CopyEntity(entity, nullptr));
}

// Example: a/b is wrapped in double quotes, while 5"/8 already holds one and gets single quotes. A
// name with a slash and both kinds of quote gives an empty text. A quote further inside a name
// without a slash needs no wrapping, so that name is returned as it is.
std::string ZurenderListCtrl::SearchPattern(const char *name)
{
    if (!name || !*name)
        return {};
    const std::string text = name;
    const bool slash = text.find('/') != std::string::npos;
    const bool leadingQuote = text.front() == '"' || text.front() == '\'';
    if (!slash && !leadingQuote)
        return text;
    // Put between a quote the name does not hold; the kit keeps what is
    // between the quotes as one part.
    for (const char quote : {'"', '\''})
        if (text.find(quote) == std::string::npos)
            return quote + text + quote;
    return {};
}

_LtEntity *ZurenderListCtrl::FindByName(const char *name) const
{
    if (!m_directory || !name || !*name)
        return nullptr;
    const std::string pattern = SearchPattern(name);
    // The name is known to be non-empty here, so an empty pattern can only mean that no quoting
    // fits it.
    if (pattern.empty()) {
        for (_LtEntity *entry : Entries(m_directory))
            if (LfEntityName(entry) == name)
                return entry;
        return nullptr;
    }
    _LtEntityRef *list = nullptr;
    _LtEntity *found = nullptr;
    if (LiEntityFind(m_directory, pattern.c_str(), kEveryClass, nullptr, 0, kExactName, kOneHit, &list) > 0 &&
        list)
        found = list->entity;
    LiEntityRefDestroy(list);
    // The kit's search also reaches below the directory's own children:
    // only a child is an entry.
    if (found && LfEntityParent(found) != m_directory)
        found = nullptr;
    return found;
}

int ZurenderListCtrl::RemoveByName(const char *name)
{
    _LtEntity *entry = FindByName(name);
    if (!entry)
        return 0;
    if (HasWindow()) {
        // A one-element chain on the stack: the widget is asked to delete this entry alone, and it
        // may refuse.
        _LtEntityRef chain{entry, nullptr};
        UpdateDeleteEntity(&chain);
    } else {
        // No window to ask yet: the directory is the list's own.
        LiEntityDestroy(entry);
    }
    // The entry may be gone by now. ContainsEntity only compares addresses and never reads through
    // the pointer, so the test works after a destruction too.
    return ContainsEntity(entry) ? 0 : 1;
}

void ZurenderListCtrl::SelectByName(const char *name)
{
    _LtEntity *entry = FindByName(name);
    if (!entry || !HasWindow())
        return;
    SelectEntity(entry, nullptr);
    _LtEntityRef chain{entry, nullptr};
    UpdateSelectEntity(&chain, nullptr);
}

int ZurenderListCtrl::ContainsEntity(_LtEntity *entity) const
{
    if (!entity)
        return 0;
    for (_LtEntity *entry : Entries(m_directory))
        if (entry == entity)
            return 1;
    return 0;
}

int ZurenderListCtrl::RegenerateImage(const char *name)
{
    _LtEntity *entry = FindByName(name);
    if (!entry)
        return 0;
    if (LcApplication *app = LfApp()) {
        if (app->IsRendererBusy()) {
            app->RenderCancel();
            // Asked again because the cancel request may not have stopped the render; only this
            // second answer decides whether to go on.
            if (app->IsRendererBusy())
                return 0;
        }
    }
    {
        // The thumbnail renders on this thread with the kit's workers:
        // their notifications must not wait for it.
        LcGuiWaitScope waiting;
        LiEntityAction(entry, kRegenerateImageAction, nullptr);
    }
    if (!HasWindow())
        return 0;
    return (UpdateEntityChanged(entry, kImageChanged) & 2) ? 0 : 1;
}

int ZurenderListCtrl::RenameEntry(const char *name, const char *newName)
{
    // The entry is looked up under its old name first, and the pointer then carries through the
    // change: the widget is told only after the kit has been given the new name.
    _LtEntity *entry = FindByName(name);
    if (!entry || !newName)
        return 0;
    const LtData value = RlDataText(newName);
    LiEntitySetVariable(entry, kNameVariable, &value);
    if (HasWindow())
        UpdateEntityChanged(entry, kNameChanged);
    return 1;
}

// An unchanged entry is left untouched. The tests run in turn until one finds a difference. A
// result of 0 covers both "nothing differs" and "no such entry", so it is not a sign of failure.
int ZurenderListCtrl::UpdateIfChanged(const char *name, _LtEntity *entity)
{
    _LtEntity *entry = FindByName(name);
    if (!entry || !entity)
        return 0;
    bool differ = false;
    auto *a = static_cast<_LtShader *>(Pointer(entry, kShaderVariable));
    auto *b = static_cast<_LtShader *>(Pointer(entity, kShaderVariable));
    if (a && b) {
        LtNat32 result = 0;
        // A comparison that fails counts as a difference, so the entry is replaced rather than
        // left possibly stale.
        differ = (LiShaderCompare(a, b, &result, nullptr) & 2) || result != 0;
    } else {
        // At least one shader is null here, so the two are alike only when both are.
        differ = a != b;
    }
    if (!differ)
        differ = !SameWords(entry, entity, kDefinitionVariable);
    // Catches a light that was merely switched on or off, whose shader and definition still match.
    if (!differ)
        differ = !SameWords(entry, entity, kLightSwitchVariable);
    if (!differ)
        return 0;
    return AssignByName(name, entity);
}

int ZurenderListCtrl::AssignByName(const char *name, _LtEntity *entity)
{
    _LtEntity *entry = FindByName(name);
    if (!entry || !entity)
        return 0;
    // The contents are replaced in place: the entry keeps its address, so rows that refer to it
    // still do.
    return (LiEntityAssign(entry, entity, 0) & 2) ? 0 : 1;
}

_LtEntity *ZurenderListCtrl::FindByMask(_LtEntityMask *mask) const
{
    for (_LtEntity *entry : Entries(m_directory))
        if (LfEntityInMask(mask, entry))
            return entry;
    return nullptr;
}

int ZurenderListCtrl::IsInSession(_LtEntity *entity) const
{
    if (!entity || !m_session_root)
        return 0;
    _LtEntity *top = entity;
    // A bounded walk: a parent chain longer than any tree is taken as
    // broken.
    for (int depth = 0; depth < 100000; ++depth) {
        _LtEntity *parent = LfEntityParent(top);
        // An entity without a parent is its own top, so the session root itself counts as in the
        // session, while an entry whose chain ends at a private directory does not.
        if (!parent)
            return top == m_session_root ? 1 : 0;
        top = parent;
    }
    return 0;
}

void ZurenderListCtrl::GetSelectedItemText(std::string *text) const
{
    if (!text)
        return;
    text->clear();
    if (QListWidget *window = ListWindow(*this)) {
        const QList<QListWidgetItem *> items = window->selectedItems();
        if (!items.isEmpty())
            *text = items.front()->text().toStdString();
    }
}

void ZurenderListCtrl::ClearSelection()
{
    if (QListWidget *window = ListWindow(*this)) {
        const QList<QListWidgetItem *> items = window->selectedItems();
        if (!items.isEmpty())
            items.front()->setSelected(false);
    }
}
