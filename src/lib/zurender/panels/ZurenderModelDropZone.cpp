// The model drop zones' shared behaviour: saving and restoring the
// selection around a drag, the drag events of the watched target, and the
// drop that maps the material.
#include "panels/ZurenderModelDropZone.h"

#include "lisesman.h"
#include "sn_api.h"

#include "Utils/LfEntityHelpers.h"
#include "OLE/LcOleDropTarget.h"
#include "OLE/LfEntityDrag.h"

#include "element/LcOwVistrelElement.h"
#include "panels/ZurenderContextMenus.h"
#include "panels/ZurenderDragState.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderPropertySheet.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "scope/ZurenderEditScope.h"
#include "session/ZurenderStateFacade.h"

#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpState.h"
#include "watcher/LcOpStateWatcher.h"

#include <QApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace
{
// The kit's mask of every kind of entity, the filter of the zone's target.
_LtEntityMask *const kEveryKind = reinterpret_cast<_LtEntityMask *>(5);
// The kit's type of a material.
constexpr LtNat32 kMaterialType = 3;
// The module's texts of the question for a name the document has.
constexpr int kQuestionText = 13, kQuestionCaption = 14;

// Packs Qt's buttons and modifiers into the drop target's key bits: a left drag with Ctrl held
// gives kLButton | kCtrl. Drop later tests kCtrl in the stored value.
unsigned KeysOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    unsigned keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= LcOleDropTarget::kLButton;
    if (buttons & Qt::RightButton)
        keys |= LcOleDropTarget::kRButton;
    if (modifiers & Qt::ShiftModifier)
        keys |= LcOleDropTarget::kShift;
    if (modifiers & Qt::ControlModifier)
        keys |= LcOleDropTarget::kCtrl;
    if (modifiers & Qt::AltModifier)
        keys |= LcOleDropTarget::kAlt;
    return keys;
}

// Takes a single action from an effect that may carry several bits: move wins over copy, copy over
// link, and 0 gives IgnoreAction.
Qt::DropAction ToQt(unsigned effect)
{
    if (effect & LcOLEDT::kMove)
        return Qt::MoveAction;
    if (effect & LcOLEDT::kCopy)
        return Qt::CopyAction;
    if (effect & LcOLEDT::kLink)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Gives the module's text for the id as UTF-8, or the fallback when the resource has no text or an
// empty one.
std::string Text(int id, const char *fallback)
{
    const LcUWideStringBuffer text =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(id));
    const unsigned short *wide = text.GetString();
    if (!wide || !*wide)
        return fallback;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)).toStdString();
}

// Writes the review selection without being told of the review's changes.
class SelectionWriter : public LcOpStateWatcher
{
public:
    explicit SelectionWriter(LcOpState *state) { BeginNoWatch(state); }
    void Notify(unsigned, Access) override {}
};

// A name the document's materials do not use, from name.
std::string FreeName(const LcOwVistrelElement *element, const std::string &name)
{
    // Without an element there are no names to collide with, so the name comes back unchanged.
    if (!element || !element->FindMaterialHandle(name.c_str()))
        return name;
    // Numbering starts at 2: with "Steel" and "Steel 2" in the document, the result is "Steel 3".
    for (int n = 2;; ++n) {
        const std::string candidate = name + " " + std::to_string(n);
        if (!element->FindMaterialHandle(candidate.c_str()))
            return candidate;
    }
}
// Zones constructed and not yet destroyed; one whose release is pending still counts.
int g_live = 0;
} // namespace

// The event filter through which the zone sees its target's drags.
class ZurenderModelDropZone::Filter : public QObject
{
public:
    explicit Filter(ZurenderModelDropZone *zone) : m_zone(zone) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_zone->GetWatched())
            return false;
        // True stops the event here; false lets it travel on to the target.
        return m_zone->HandleDragEvent(event);
    }

private:
    ZurenderModelDropZone *m_zone;
};

// Marks the zone as in use for the length of a scope, so that a Release arriving during a drag
// callback, for instance while the menu or the message box runs its own event loop, does not
// delete the zone under the running code.
ZurenderModelDropZone::Busy::Busy(ZurenderModelDropZone *zone) : m_zone(zone)
{
    ++m_zone->m_busy;
}

// The outermost scope carries out a postponed release. Scopes nest, as when HandleDragEvent holds
// one while the drop reaches DZHDropEntity: the count goes 1, 2, 1, 0 and only the last step
// deletes. Nothing may touch the zone's members after that.
ZurenderModelDropZone::Busy::~Busy()
{
    if (--m_zone->m_busy == 0 && m_zone->m_releasePending)
        delete m_zone;
}

ZurenderModelDropZone::ZurenderModelDropZone(ZurenderStateFacade *facade)
    : m_facade(facade), m_filter(std::make_unique<Filter>(this))
{
    ++g_live;
    m_dummy = LiEntityCreateDirectory("Dummy Directory", kEveryKind);
    // The dropped entity arrives as a copy of its own, whatever the keys.
    m_acceptedEffects = kCopy;
}

ZurenderModelDropZone::~ZurenderModelDropZone()
{
    // The filter comes off the target before the directory handed out to drags is destroyed.
    Watch(nullptr);
    m_saved.reset();
    if (m_dummy)
        LiEntityDestroy(m_dummy);
    --g_live;
}

int ZurenderModelDropZone::GetLiveCount()
{
    return g_live;
}

// Deletes the zone at once when it is idle, otherwise when the last Busy scope ends. The zone must
// have been made with new, and the caller must not use it afterwards. Watching stops first, so a
// zone waiting for its deletion gets no further drag events.
void ZurenderModelDropZone::Release()
{
    Watch(nullptr);
    if (m_busy) {
        m_releasePending = true;
        return;
    }
    delete this;
}

// HandleDragEvent tests m_enabled; m_acceptDrops has to follow it as 1 or 0, so switch the zone
// through this method and not by setting one of the two.
void ZurenderModelDropZone::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_acceptDrops = enabled ? 1 : 0;
}

void ZurenderModelDropZone::Place() {}

LcOpState *ZurenderModelDropZone::GetState() const
{
    return m_facade ? m_facade->m_state : nullptr;
}

// Moves the filter from the old target to the new one; null just stops the watching.
void ZurenderModelDropZone::Watch(QObject *target)
{
    if (QObject *old = m_watched.data())
        old->removeEventFilter(m_filter.get());
    m_watched = target;
    if (target) {
        target->installEventFilter(m_filter.get());
        target->setProperty(kLfDropTargetMarker, true);
        // Qt hands drags only to widgets that take drops.
        if (auto *widget = qobject_cast<QWidget *>(target))
            widget->setAcceptDrops(true);
    }
}

// The point is in the coordinates of the watched widget or window. When the target is neither, or
// is null, the point is ignored and the cursor's position is used.
QPoint ZurenderModelDropZone::ToGlobal(QPoint point) const
{
    if (auto *widget = qobject_cast<QWidget *>(m_watched.data()))
        return widget->mapToGlobal(point);
    if (auto *window = qobject_cast<QWindow *>(m_watched.data()))
        return window->mapToGlobal(point);
    return QCursor::pos();
}

// Translates the target's Qt drag events into calls on the drop target. The keys are stored in
// m_keys before the enter, move and drop calls, so that code reached from them sees the current
// ones. Returns true when the event was dealt with here, false to leave it to the watched object.
bool ZurenderModelDropZone::HandleDragEvent(QEvent *event)
{
    LcOleDropTarget *target = GetDropTarget();
    if (!target)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!m_enabled) {
            drag->ignore();
            return false;
        }
        Busy busy(this);
        m_keys = KeysOf(drag->modifiers(), drag->buttons());
        const QPoint point = drag->position().toPoint();
        const unsigned effect = event->type() == QEvent::DragEnter
                                    ? target->OnDragEnter(drag->mimeData(), m_keys, point)
                                    : target->OnDragOver(drag->mimeData(), m_keys, point);
        if (target->Recognised()) {
            drag->setDropAction(ToQt(effect));
            drag->accept();
            // The data is known but cannot be dropped at this point. The refusal names an empty
            // rectangle, so it rules out no area for later moves.
            if (!effect)
                drag->ignore(QRect());
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave: {
        // A zone switched off in the middle of a drag may still hold the user's selection, so the
        // leave is passed on as long as m_saved is set.
        if (!m_enabled && !m_saved)
            return false;
        Busy busy(this);
        target->OnDragLeave();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!m_enabled) {
            drop->ignore();
            return false;
        }
        Busy busy(this);
        m_keys = KeysOf(drop->modifiers(), drop->buttons());
        // Both values are settled before OnDrop runs. DZHDropEntity sets m_dropTaken when its
        // answer lacks bit 2, so a drop that never gets there counts as not taken.
        const bool recognised = target->Recognised();
        m_dropTaken = false;
        unsigned effect = target->OnDrop(drop->mimeData(), 0, m_keys, drop->position().toPoint());
        // The drop target performs a drop the zone refused as well.
        if (!m_dropTaken)
            effect = 0;
        // Data the drop target did not take (another program's, or none a
        // material) ends the drag as a leave would.
        if (!recognised || !effect)
            RestoreSelection(1);
        if (effect) {
            drop->setDropAction(ToQt(effect));
            drop->accept();
        } else {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

// The button is remembered on entry, because Drop needs it to choose between the menu and the Ctrl
// key. The selection must be saved before DZHInDragDrop starts moving it to the hovered items; a
// leave or the drop puts it back.
_LtEntity *ZurenderModelDropZone::DZHDragEnter(QPoint point)
{
    m_rightDrag = ZurenderGetDragButton() == kZurenderDragRight;
    SaveSelection();
    m_point = point;
    return m_dummy;
}

// Hovering moves the selection to what lies under the point. The point is kept because
// DZHDropEntity is given none, and Drop tracks it once more.
_LtEntity *ZurenderModelDropZone::DZHInDragDrop(QPoint point)
{
    TrackTarget(point.x(), point.y());
    m_point = point;
    return m_dummy;
}

unsigned ZurenderModelDropZone::DZHDragLeave()
{
    RestoreSelection(1);
    return 0;
}

unsigned ZurenderModelDropZone::DZHDragDrop()
{
    // A plain drop is not taken: the entity comes through DZHDropEntity.
    return 2;
}

// Replaces any copy saved earlier. A state without a selection saves an empty one, so that the
// restore goes back to nothing selected; without a state nothing is saved.
void ZurenderModelDropZone::SaveSelection()
{
    m_saved.reset();
    LcOpState *state = GetState();
    const LcOpSelection *selection = state ? state->GetSelection() : nullptr;
    if (state)
        m_saved = std::make_unique<LcOpSelection>(selection ? *selection : LcOpSelection());
}

void ZurenderModelDropZone::ForgetSelection()
{
    m_saved.reset();
}

// Writes the saved selection back only when the current one differs, so a drag that changed
// nothing causes no write. A non-zero forget drops the copy too, which makes a further call do
// nothing: after a refused Drop has restored the selection, the restore in HandleDragEvent finds
// m_saved empty.
void ZurenderModelDropZone::RestoreSelection(int forget)
{
    if (m_saved) {
        LcOpState *state = GetState();
        const LcOpSelection *current = state ? state->GetSelection() : nullptr;
        if (state && !(current && *current == *m_saved))
            WriteSelection(*m_saved);
    }
    if (forget)
        ForgetSelection();
}

// Returns false when there is no state or selection class, when the write cannot begin, or when
// the state yields no element to edit.
bool ZurenderModelDropZone::WriteSelection(const LcOpSelection &selection)
{
    LcOpState *state = GetState();
    if (!state || !LcOpSelectionElement::GetClass())
        return false;
    SelectionWriter writer(state);
    if (!writer.BeginWrite(LcOpSelectionElement::GetClass(), kTrackWriteFlags))
        return false;
    LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, writer.GetWriteLock());
    if (element)
        element->Set(selection, LcOpFindSelectionLocator());
    // BeginWrite has succeeded by now, so the write is ended even when Edit returned null.
    writer.EndWrite(1);
    return element != nullptr;
}

unsigned ZurenderModelDropZone::DZHDropEntity(_LtEntity *, _LtEntity *entity, unsigned)
{
    Busy busy(this);
    const unsigned answer = Drop(entity);
    // Bit 2 means refused. A cancelled menu or question answers 0 and so counts as taken, though
    // nothing was assigned.
    m_dropTaken = (answer & 2) == 0;
    return answer;
}

// Assigns the dropped material to the items under the drop point. The order matters: the point is
// tracked, the selection and the entity's type are checked, the kind of assignment is settled and
// a name clash is resolved before the edit begins. Each return before that restores the selection,
// so a refused or cancelled drop begins no edit.
unsigned ZurenderModelDropZone::Drop(_LtEntity *entity)
{
    // Nothing under the drop point: refused, and the selection the user had
    // comes back (the item last hovered must not stay selected).
    if (!TrackTarget(m_point.x(), m_point.y())) {
        RestoreSelection(1);
        return 2;
    }
    LcOpState *state = GetState();
    const LcOpSelection *current = state ? state->GetSelection() : nullptr;
    if (!entity || !current || current->IsNoneSelected()) {
        RestoreSelection(1);
        return 0;
    }
    // Only a material maps to items: a light or a studio dragged from the
    // lighting pages must not become a material of its name.
    LtNat32 link = 0;
    if (LiEntityGetType(entity, &link) != kMaterialType) {
        RestoreSelection(1);
        return 2;
    }
    // A right drag asks with the menu, where 0 means cancelled. Otherwise Ctrl held at the drop
    // chooses every instance (byNode 1), and no Ctrl just the selected items (byNode 0).
    int byNode;
    if (m_rightDrag) {
        const unsigned command = ChooseCommand();
        if (command == 0) {
            RestoreSelection(1);
            return 0;
        }
        byNode = command == kMenuByNode;
    } else {
        byNode = (m_keys & LcOleDropTarget::kCtrl) ? 1 : 0;
    }
    // Copied by value: current points at the state's own selection, while the steps below write to
    // that state.
    const LcOpSelection targets = *current;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor back on each way out, the cancelled question included.
    struct CursorBack
    {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;

    std::string name = LfEntityName(entity);
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
    const bool exists = element && !name.empty() && element->FindMaterialHandle(name.c_str());
    ZurenderEditScope edit;
    // A name new to the document is added. A known name dragged from the tree raises the question:
    // Yes uses the document's material, No adds a second one, so "Steel" is put forward as "Steel
    // 2" if that is free. A known name from another source, such as a list, is used without
    // asking.
    if (!exists) {
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
        name = AddToDocument(entity, name);
    } else if (ZurenderGetDragSource() == kZurenderDragFromTree) {
        const Answer answer = Ask(name);
        if (answer == eANSWER_CANCEL) {
            RestoreSelection(1);
            return 0;
        }
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
        // No: a second material under a name of its own, the one the added
        // entry has.
        if (answer == eANSWER_NO)
            name = AddToDocument(entity, FreeName(element, name));
    } else {
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
    }
    // The assignment goes by name and to the copied targets. An empty name assigns nothing, and
    // the render style changes only after an assignment that succeeded.
    if (!name.empty() && ZurenderAssignMaterialToSelection(state, name.c_str(), &targets, byNode))
        if (auto *sheet = dynamic_cast<ZurenderPropertySheet *>(m_facade ? m_facade->m_sheet : nullptr))
            sheet->SetFullRenderStyle();
    // The edit ends before the selection goes back, so the restore is not part of it.
    edit.End();
    RestoreSelection(1);
    return 0;
}

// Puts the entity into the material list and returns the name it ended up with, which the caller
// must use for the assignment instead of the one it passed in.
std::string ZurenderModelDropZone::AddToDocument(_LtEntity *entity, const std::string &newName)
{
    if (newName != LfEntityName(entity)) {
        const LtData name = RlDataText(newName.c_str());
        LiEntitySetVariable(entity, 0x8001, &name);
    }
    if (ZurenderListCtrl *list = MaterialList())
        list->PutEntity(entity);
    // The list may have renamed the entry: the entry's own name is the
    // material's.
    std::string name = LfEntityName(entity);
    // The document is looked up only after PutEntity, because the list may have added the material
    // itself. The direct add covers the case where it did not, or where there is no list, and the
    // check keeps the material from being added twice.
    LcOpState *state = GetState();
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
    if (!name.empty() && !(element && element->FindMaterialHandle(name.c_str())))
        LcOwVistrelElement::DeltaAddMaterial(state, entity);
    return name;
}

// A list given outright counts even when it is null, and then the list step is left out. Otherwise
// the list is the one of the sheet's material manager, null when there is no such sheet or
// manager.
ZurenderListCtrl *ZurenderModelDropZone::MaterialList() const
{
    if (m_listGiven)
        return m_list;
    auto *sheet = dynamic_cast<ZurenderPropertySheet *>(m_facade ? m_facade->m_sheet : nullptr);
    ZurenderManager *manager = sheet ? sheet->GetMaterialManager() : nullptr;
    return manager ? &manager->GetList() : nullptr;
}

// Blocks until the menu closes, unless a chooser is set, which then answers in its place. 0 stands
// for nothing chosen, so kMenuByPath and kMenuByNode must stay non-zero.
unsigned ZurenderModelDropZone::ChooseCommand()
{
    const QPoint global = ToGlobal(m_point);
    if (m_chooser)
        return m_chooser(global);
    QMenu menu;
    menu.addAction(QObject::tr("Assign to the selected items"))->setData(kMenuByPath);
    menu.addAction(QObject::tr("Assign to every instance"))->setData(kMenuByNode);
    QAction *chosen = menu.exec(global);
    return chosen ? chosen->data().toUInt() : 0;
}

// A question callback, when set, answers instead of the message box. Closing the box without a
// choice ends in the default branch as Cancel, so an unanswered question assigns nothing.
ZurenderModelDropZone::Answer ZurenderModelDropZone::Ask(const std::string &name)
{
    if (m_question)
        return m_question(name);
    const QString text = QString::fromStdString(Text(
        kQuestionText, "A material of this name is in the document already. Use the document's material?"));
    const QString caption = QString::fromStdString(Text(kQuestionCaption, "Material exists"));
    switch (QMessageBox::question(QApplication::activeWindow(), caption, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return eANSWER_YES;
    case QMessageBox::No:
        return eANSWER_NO;
    default:
        return eANSWER_CANCEL;
    }
}
