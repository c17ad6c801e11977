// Effects, the drop menu and the drop of entity drag and drop.
#include "OLE/LcOleDropTarget.h"

#include "Api/LcApplication.h"
#include "OLE/LcOLEDT.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleMimeData.h"
#include "OLE/LcOleMoveServer.h"
#include "OLE/LfEntityDrag.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

namespace
{
constexpr unsigned kCopy = LcOLEDT::kCopy, kMove = LcOLEDT::kMove, kLink = LcOLEDT::kLink;
constexpr unsigned kCopyAndLink = kCopy | kLink;
// Test modes of the kit's set-entity: move in (take out and add), add,
// add or add a reference, add or add a copy.
constexpr LtNat32 kTestMove = 0x30001, kTestAdd = 0x20001, kTestReference = 0x60001, kTestCopy = 0xA0001;

// The kit's status has bit 2 set on refusal; the other bits do not count here, so a status of 1
// still passes.
bool Passes(_LtEntity *target, _LtEntity *entity, LtNat32 mode)
{
    return (LiEntitySetEntity(target, entity, nullptr, mode) & 2) == 0;
}

// Whether a new entity was placed somewhere (kit variable 2, its parent).
bool HasParent(_LtEntity *entity)
{
    LtData parent{};
    return (LiEntityGetVariable(entity, 2, &parent) & 2) == 0 && parent.value.ptr;
}

// Null data has no pair, and the check comes first, so ReadPair uses the data pointer only after
// one of the pairs was found.
bool HasPair(const QMimeData *data, const char *full, const char *header)
{
    return data && data->hasFormat(QString::fromLatin1(full)) && data->hasFormat(QString::fromLatin1(header));
}

// Reads the full or header format of the pair the data offers, the
// current pair first. A data object offering one format of a pair offers
// nothing.
bool ReadPair(const QMimeData *data, bool full, LcObject::Read *out)
{
    // The out value is overwritten, not released, so whatever entities it held must be destroyed
    // before the call, as Recognise does. With no complete pair the format stays null and the
    // result is false with an empty Read.
    const char *format = nullptr;
    if (HasPair(data, LcOleMimeData::kObjectFormat, LcOleMimeData::kHeaderFormat))
        format = full ? LcOleMimeData::kObjectFormat : LcOleMimeData::kHeaderFormat;
    else if (HasPair(data, LcOleMimeData::kOlderObjectFormat, LcOleMimeData::kOlderHeaderFormat))
        format = full ? LcOleMimeData::kOlderObjectFormat : LcOleMimeData::kOlderHeaderFormat;
    *out = LcObject::Read{};
    return format && LcObject::ReadFirst(data->data(QString::fromLatin1(format)), out) == LcObject::eOK;
}

// Qt takes one action, so a combined effect is cut to its first match: copy and link together show
// as copy, which is also how Perform carries them out.
Qt::DropAction ToQt(unsigned effect)
{
    if (effect & kCopy)
        return Qt::CopyAction;
    if (effect & kMove)
        return Qt::MoveAction;
    if (effect & kLink)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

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

// The menu runs its own event loop until the user chooses. Each action carries its command number
// as data, and a menu closed without a choice gives 0, which ChooseFromMenu turns into no effect.
unsigned ShowDropMenu(const std::vector<unsigned> &commands, QPoint global)
{
    QMenu menu;
    for (unsigned command : commands) {
        const char *text = command == LcOleDropTarget::kMenuCopy   ? "Copy Here"
                           : command == LcOleDropTarget::kMenuMove ? "Move Here"
                           : command == LcOleDropTarget::kMenuLink ? "Link Here"
                                                                   : "Cancel";
        menu.addAction(QString::fromLatin1(text))->setData(command);
    }
    QAction *chosen = menu.exec(global);
    return chosen ? chosen->data().toUInt() : 0;
}
} // namespace

LcOleDropTarget::LcOleDropTarget(LcOLEDT *owner)
    : m_owner(owner), m_chooser(ShowDropMenu), m_sender(LcOleMoveServer::SendCompletion)
{}

LcOleDropTarget::~LcOleDropTarget()
{
    // The window is held as a plain pointer and Revoke writes to it, so a registered window has to
    // exist until it is revoked or this object is gone.
    Revoke();
    ReleaseLists();
}

void LcOleDropTarget::Register(QWidget *window)
{
    // The previous window loses its filter first, so at most one window feeds this target.
    // Registering null is therefore the same as revoking.
    Revoke();
    if (!window)
        return;
    m_window = window;
    window->setAcceptDrops(true);
    // Drag sources of the framework show their own cursors over it.
    window->setProperty(kLfDropTargetMarker, true);
    window->installEventFilter(this);
}

void LcOleDropTarget::Revoke()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setProperty(kLfDropTargetMarker, QVariant());
    }
    m_window = nullptr;
}

// Only entities made by reading the data are destroyed here. Live entities of this process, found
// through their keys, are never in this list. The reset also clears process id and keys, so no
// later lookup answers from an earlier drag.
void LcOleDropTarget::ReleaseLists()
{
    m_dropped.DestroyEntities();
    m_dropped = LcObject::Read{};
}

// Reads the headers and tells the owner the type of the first dragged entity. The old state is
// cleared before the early returns, so a drag the owner does not accept leaves nothing recognised.
void LcOleDropTarget::Recognise(const QMimeData *data)
{
    ReleaseLists();
    m_recognised = false;
    if (!m_owner->m_acceptDrops)
        return;
    const bool current = HasPair(data, LcOleMimeData::kObjectFormat, LcOleMimeData::kHeaderFormat);
    const bool older = HasPair(data, LcOleMimeData::kOlderObjectFormat, LcOleMimeData::kOlderHeaderFormat);
    if (!current && !older)
        return;
    // Recognised even when the headers cannot be read: the drop then does
    // nothing.
    m_recognised = true;
    // The result is not needed: a failed read leaves the lists empty, and the type told to the
    // owner is then 0.
    ReadPair(data, false, &m_dropped);
    const std::vector<_LtEntity *> list = ListInUse();
    // The second type the kit gives replaces the first unless it is 0 or 2. With a main type of 5,
    // a second type of 7 gives 7, while 2 keeps 5.
    int type = 0;
    if (!list.empty()) {
        LtNat32 sub = 0;
        type = static_cast<int>(LiEntityGetType(list.front(), &sub));
        if (sub != 0 && sub != 2)
            type = static_cast<int>(sub);
    }
    m_owner->m_draggedType = type;
}

// Keys that no longer find an entity are skipped, so the result can be shorter than the key list.
// Data of another process gives an empty list, since its keys could by chance match entities here.
std::vector<_LtEntity *> LcOleDropTarget::SourceEntities() const
{
    std::vector<_LtEntity *> out;
    if (!m_dropped.SameProcess())
        return out;
    // Keys of this process only: an unknown or destroyed one finds nothing.
    for (uint32_t key : m_dropped.keys)
        if (_LtEntity *entity = LcOleEntityKeys::Instance().Find(key))
            out.push_back(entity);
    return out;
}

// Live entities are preferred, because they are what a drop within this process acts on. The
// entities read from the headers stand in for them when the data is foreign or no key finds
// anything.
std::vector<_LtEntity *> LcOleDropTarget::ListInUse() const
{
    std::vector<_LtEntity *> sources = SourceEntities();
    return sources.empty() ? m_dropped.entities : sources;
}

// Fits an effect to what the owner accepts. The steps run from move to link to copy, and their
// order lets one refusal fall through to the next: if the owner accepts only copy, a move of the
// first table becomes a link, then a copy. Copy and link together lose just the refused part, and
// if copy is refused too, nothing is left of it.
unsigned LcOleDropTarget::Accepted(unsigned effect, bool firstTable) const
{
    const unsigned accepted = m_owner->m_acceptedEffects;
    if (effect == kMove && !(accepted & kMove))
        effect = firstTable ? kLink : 0;
    if ((effect & kLink) && !(accepted & kLink))
        effect = (effect & ~kLink) | kCopy;
    if ((effect & kCopy) && !(accepted & kCopy))
        effect &= ~kCopy;
    return effect;
}

// Needs m_target and the recognised lists of the current event, so callers set both first. Without
// a target or without entities the effect is 0.
unsigned LcOleDropTarget::StandardEffect(unsigned keys)
{
    const bool same = SameProcess();
    const bool ctrl = keys & kCtrl, shift = keys & kShift, alt = keys & kAlt;
    const std::vector<_LtEntity *> list = ListInUse();
    const std::vector<_LtEntity *> sources = SourceEntities();
    // Onto itself: nothing, unless a copy is asked for.
    if (m_recognised && m_target && same && !m_rightDrag && !sources.empty() && m_target == sources.front() &&
        !(ctrl && !alt))
        return 0;
    if (!m_recognised || !m_target || list.empty())
        return 0;
    // The first entity that passes a test decides for the whole list; later ones are not asked.
    // Entities that pass neither test are skipped, and if none passes the effect is 0.
    for (_LtEntity *entity : list) {
        // First table, for a target that can hold the entity itself. Without modifiers an entity
        // of this process moves and a foreign one is copied. Link is offered only within the
        // process, so Ctrl+Shift on a foreign entity gives copy.
        if (Passes(m_target, entity, same ? kTestMove : kTestAdd)) {
            unsigned effect;
            if (ctrl && alt)
                effect = same ? kCopyAndLink : kCopy;
            else if (ctrl && shift)
                effect = same ? kLink : kCopy;
            else if (ctrl)
                effect = kCopy;
            else if (alt)
                effect = same ? kLink : (shift ? kMove : kCopy);
            else if (shift)
                effect = kMove;
            else
                effect = same ? kMove : kCopy;
            return Accepted(effect, true);
        }
        // Second table, for a target that takes the entity only by reference. Without modifiers an
        // entity of this process is copied if the target would take a copy and the owner accepts
        // copies, and linked otherwise; a foreign entity gives nothing.
        if (Passes(m_target, entity, kTestReference)) {
            unsigned effect;
            if (ctrl && alt)
                effect = kCopyAndLink;
            else if (ctrl && shift)
                effect = same ? kLink : kCopy;
            else if (ctrl)
                effect = kCopy;
            else if (alt)
                effect = same ? kLink : 0;
            else if (!same)
                effect = 0;
            else
                effect = Passes(m_target, entity, kTestCopy) && (m_owner->m_acceptedEffects & kCopy) ? kCopy
                                                                                                     : kLink;
            return Accepted(effect, false);
        }
    }
    return 0;
}

// An override answering 0 has decided, and its effect is only checked against the accepted ones.
// Any value other than exactly move or link counts as copy, even an effect left at 0. A link also
// needs the same process. Any other answer hands over to the standard rule.
unsigned LcOleDropTarget::ChooseEffect(unsigned keys, bool enter, QPoint point)
{
    unsigned effect = 0;
    const int same = SameProcess() ? 1 : 0;
    const unsigned answer = enter ? m_owner->ODTDragEnterOverride(point, &effect, same)
                                  : m_owner->ODTInDragDropOverride(point, &effect, same);
    if (answer == 0) {
        const unsigned accepted = m_owner->m_acceptedEffects;
        if (effect == kMove)
            return (accepted & kMove) ? kMove : 0;
        if (effect == kLink)
            return (accepted & kLink) && same ? kLink : 0;
        return (accepted & kCopy) ? kCopy : 0;
    }
    return StandardEffect(keys);
}

unsigned LcOleDropTarget::OnDragEnter(const QMimeData *data, unsigned keys, QPoint point)
{
    // Target, right-button state and headers are all set before the effect is chosen, because
    // ChooseEffect and StandardEffect read them. The right-button state taken here holds for the
    // whole drag; OnDragOver does not renew it.
    m_target = m_owner->ODTDragEnter(point);
    m_rightDrag = keys & kRButton;
    Recognise(data);
    return ChooseEffect(keys, true, point);
}

unsigned LcOleDropTarget::OnDragOver(const QMimeData *data, unsigned keys, QPoint point)
{
    // The target is asked for on each move, since it depends on the point, while the headers are
    // read again only if the data was not recognised so far.
    m_target = m_owner->ODTInDragDrop(point);
    if (!m_recognised)
        Recognise(data);
    return ChooseEffect(keys, false, point);
}

void LcOleDropTarget::OnDragLeave()
{
    // The owner is told first, while the target and the lists still stand.
    m_owner->ODTDragLeave();
    ReleaseLists();
    m_target = nullptr;
    m_recognised = false;
    m_rightDrag = false;
}

// Offers just the effects that can be carried out. If one is left it is taken without a menu: an
// owner accepting copy and link gets a foreign drop as a copy at once. Cancel is added only when
// there is a menu to show.
unsigned LcOleDropTarget::ChooseFromMenu(QPoint point)
{
    const unsigned accepted = m_owner->m_acceptedEffects;
    std::vector<unsigned> commands;
    if (accepted & kCopy)
        commands.push_back(kMenuCopy);
    if (accepted & kMove)
        commands.push_back(kMenuMove);
    if ((accepted & kLink) && SameProcess())
        commands.push_back(kMenuLink);
    if (commands.empty())
        return 0;
    unsigned command = commands.front();
    if (commands.size() > 1) {
        commands.push_back(kMenuCancel);
        const QPoint global = m_window ? m_window->mapToGlobal(point) : QCursor::pos();
        command = m_chooser ? m_chooser(commands, global) : 0;
    }
    switch (command) {
    case kMenuCopy:
        return kCopy;
    case kMenuMove:
        return kMove;
    case kMenuLink:
        return kLink;
    default:
        return 0;
    }
}

// Unreadable headers leave no entities and no keys, so such a drop does nothing although the owner
// has been told of it. The target is asked for again because the drop point may differ from the
// last move.
unsigned LcOleDropTarget::OnDrop(const QMimeData *data, unsigned proposed, unsigned keys, QPoint point)
{
    m_owner->ODTDragDrop();
    const bool recognised = m_recognised;
    m_target = m_owner->ODTInDragDrop(point);
    unsigned effect = 0;
    const bool anything = !m_dropped.entities.empty() || !m_dropped.keys.empty();
    if (recognised && anything && m_target) {
        if (m_rightDrag) {
            effect = ChooseFromMenu(point);
        } else {
            // A left-button drop asks the owner once more. If the override does not decide, a
            // non-zero proposed effect is used as given, and 0, as eventFilter passes it, means
            // the standard rule.
            unsigned chosen = 0;
            if (m_owner->ODTInDragDropOverride(point, &chosen, SameProcess() ? 1 : 0) == 0)
                effect = chosen == kMove ? kMove : chosen == kLink ? kLink : kCopy;
            else
                effect = proposed ? proposed : StandardEffect(keys);
        }
        // Bit 2 in the status of Perform means nothing was dropped, for example because no source
        // is live any more. The caller then hears 0.
        if (effect && (Perform(data, effect) & 2))
            effect = 0;
    }
    m_recognised = false;
    m_rightDrag = false;
    ReleaseLists();
    m_target = nullptr;
    return effect;
}

// A read that succeeds but brings no entities counts as a failure, so Perform never goes on with
// an empty list.
bool LcOleDropTarget::ReadFull(const QMimeData *data, LcObject::Read *out) const
{
    return ReadPair(data, true, out) && !out->entities.empty();
}

// Works in two passes. First each entity is offered to the owner's override, and one answer of 0
// takes over the whole drop: all are marked as added and ODTAddLcObjects is not called. Otherwise
// each is added singly and marked by its own status. Perform goes by these marks, not by the
// combined status.
unsigned LcOleDropTarget::AddEach(_LtEntity *target, const std::vector<_LtEntity *> &sources,
                                  const std::vector<_LtEntity *> &entities, unsigned effect, bool same,
                                  std::vector<bool> *added)
{
    // The mask keeps stray bits out of the effect and of kMoreFollow: 0x7F becomes 0x38. With
    // three entities the first two carry kMoreFollow and the last does not, which tells the owner
    // where the drop ends.
    const unsigned extra = m_extraDropFlags & kExtraMask;
    auto flagsAt = [&](size_t i) { return effect | extra | (i + 1 < entities.size() ? kMoreFollow : 0); };
    bool overridden = false;
    for (size_t i = 0; i < entities.size(); ++i) {
        _LtEntity *source = i < sources.size() ? sources[i] : nullptr;
        if (m_owner->ODTOverrideStandardDrop(target, source, entities[i], flagsAt(i), same ? 1 : 0) == 0)
            overridden = true;
    }
    added->assign(entities.size(), overridden);
    if (overridden)
        return 0;
    unsigned status = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        const unsigned one = m_owner->ODTAddLcObjects(target, entities[i], flagsAt(i));
        (*added)[i] = (one & 2) == 0;
        status |= one;
    }
    return status;
}

unsigned LcOleDropTarget::Perform(const QMimeData *data, unsigned effect)
{
    // Taken before the headers are destroyed. The sources are live entities found by key, so they
    // outlast the header entities.
    const bool same = m_dropped.SameProcess();
    const std::vector<_LtEntity *> sources = SourceEntities();
    // The headers read while dragging are done with.
    m_dropped.DestroyEntities();
    std::vector<bool> added;

    // Copy and link together drop as a copy; so does a link into another
    // process, whose references would name entities about to go.
    if ((effect & kCopy) || (effect == kLink && !same)) {
        std::vector<_LtEntity *> made;
        // Within the process the live entities are copied directly. Foreign ones are made from the
        // full format, because the headers read during the drag are not the whole entities.
        if (same) {
            for (_LtEntity *source : sources)
                if (_LtEntity *copy = LiEntityCopy(source, nullptr))
                    made.push_back(copy);
        } else {
            LcObject::Read full;
            if (!ReadFull(data, &full))
                return 2;
            made = std::move(full.entities);
        }
        if (made.empty())
            return 2;
        // The owner is passed plain copy, whatever mix of copy and link led here. The added marks
        // alone do not prove an entity was placed, since an override sets them all; hence the
        // parent check below.
        AddEach(m_target, same ? sources : std::vector<_LtEntity *>{}, made, kCopy, same, &added);
        // What nobody took, or what a taker left without a parent, is not
        // left lying about.
        for (size_t i = 0; i < made.size(); ++i)
            if (!added[i] || !HasParent(made[i]))
                LiEntityDestroy(made[i]);
        return 0;
    }
    // Reached only without the copy bit, as any effect containing copy was handled above.
    if (effect & kMove) {
        if (same) {
            if (sources.empty())
                return 2;
            if (LcApplication *app = LfApp())
                app->SetMetrics(kMetricMoved, 1);
            // The live entities are themselves what is moved, so they are both sources and
            // entities. None was made here, so one that is refused is left alone and not
            // destroyed.
            AddEach(m_target, sources, sources, kMove, true, &added);
            return 0;
        }
        LcObject::Read full;
        if (!ReadFull(data, &full))
            return 2;
        // For the target this is a copy of new entities. The removal at the source is a separate
        // step, asked for entity by entity below.
        AddEach(m_target, {}, full.entities, kCopy, false, &added);
        // Only an entity added here may go at its source, each once.
        for (size_t i = 0; i < full.entities.size(); ++i) {
            // Entity and key share an index. With keys 0x10000, 0x10001 and 0x10002 and the second
            // entity refused, that one is destroyed here and only 0x10000 and 0x10002 are sent, so
            // the source is not asked to give up what did not arrive.
            if (!added[i] || !HasParent(full.entities[i])) {
                LiEntityDestroy(full.entities[i]);
                continue;
            }
            if (i < full.keys.size() && m_sender)
                m_sender(full.pid, full.serial, full.keys[i]);
        }
        return 0;
    }
    // Only links within this process get here; foreign ones became copies above. The references
    // are made here, so those not placed are destroyed again, while the sources stay untouched.
    if (effect & kLink) {
        if (sources.empty())
            return 2;
        std::vector<_LtEntity *> references;
        for (_LtEntity *source : sources)
            if (_LtEntity *reference = LiEntityCreateReference(nullptr, source))
                references.push_back(reference);
        AddEach(m_target, sources, references, kLink, true, &added);
        for (size_t i = 0; i < references.size(); ++i)
            if (!added[i] || !HasParent(references[i]))
                LiEntityDestroy(references[i]);
        return 0;
    }
    // No known effect bit was set. The 2 makes OnDrop report no effect.
    return 2;
}

bool LcOleDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects pass through untouched. For the window, the drag events handled here
    // return true, so its own handlers do not see them as well.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter event derives from the move event in Qt, so one cast serves both.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const unsigned keys = KeysOf(drag->modifiers(), drag->buttons());
        const QPoint point = drag->position().toPoint();
        const unsigned effect = event->type() == QEvent::DragEnter
                                    ? OnDragEnter(drag->mimeData(), keys, point)
                                    : OnDragOver(drag->mimeData(), keys, point);
        if (m_recognised) {
            // The drag stays ours while it is over the window, so later
            // moves can find a target that takes it.
            drag->setDropAction(ToQt(effect));
            drag->accept();
            if (!effect)
                drag->ignore(QRect());
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The right button may already be up when the drop arrives, so its state is taken from the
        // start of the drag. This has to come before OnDrop, which clears it.
        const unsigned keys = KeysOf(drop->modifiers(), drop->buttons()) | (m_rightDrag ? kRButton : 0);
        const unsigned effect = OnDrop(drop->mimeData(), 0, keys, drop->position().toPoint());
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
