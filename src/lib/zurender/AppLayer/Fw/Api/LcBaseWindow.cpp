/*
 * Operations here mostly funnel into two private senders: General for plain message words and
 * Entity for an entity or a list of them. Both test for a window first and fall back to NoWindow,
 * so the public methods only choose a message id and pack their arguments. MoveWindow, ModifyStyle
 * and ModifyControl also work on the widget or the handle directly, and FindWidget walks the child
 * widgets through the application's registry. The handle owns its debug entity, which is dropped
 * when it is reset, rewrapped or destroyed, but it does not own the window.
 */
#include "Api/LcBaseWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "DbgFw/LfWidgetEntity.h"
#include "Utils/LcResourceScope.h"
#include "limemman.h"
#include "lisesman.h"
#include "sn_api.h"

#include <new>

namespace
{
// The kit's predefined mask of every kind.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
constexpr unsigned kNoWindowNotice = 8029;

// Carries an integer in a pointer-sized message word. Callers widen a signed value first, so -1
// arrives with all bits set and the receiver must narrow it back.
void *W(uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}
} // namespace

void *LcBaseWindow::operator new(std::size_t size)
{
    // Handles live in the kit's memory, so they must be freed by the matching operator delete. A
    // plain operator new may not return null, hence the exception.
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcBaseWindow::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

void *LcBaseWindow::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcBaseWindow::operator delete[](void *block)
{
    operator delete(block);
}

// Both types start equal; SetType and SetBaseType then change them independently.
LcBaseWindow::LcBaseWindow(unsigned short type) : m_type(type), m_baseType(type), m_mask(kAllKinds) {}

namespace
{
// The debug entity of a handle goes with it while the framework runs; once
// the framework has ended its class is gone, and the entity is left to the
// kit's session.
void DropEntityRep(_LtEntity *&entity)
{
    if (entity && LfApp())
        LiEntityDestroy(entity);
    // Cleared even when nothing was destroyed, so that a second call finds nothing to do.
    entity = nullptr;
}
} // namespace

LcBaseWindow::~LcBaseWindow()
{
    DropEntityRep(m_entityRep);
}

unsigned LcBaseWindow::NoWindow(const char *operation) const
{
    // Without a running application the notice is dropped, but the caller still gets the not-ready
    // word.
    if (LcApplication *app = LfApp())
        app->Notify(kNoWindowNotice, const_cast<char *>(operation), const_cast<LcBaseWindow *>(this),
                    nullptr);
    return LcFw::kNotReady;
}

unsigned LcBaseWindow::General(const char *operation, unsigned id, void *p0, void *p1, void *p2) const
{
    // The scope is opened before the window test, so the notice is raised inside it as well.
    LcResourceScope scope;
    if (!m_window)
        return NoWindow(operation);
    return LfSendGenMsgToWindow(m_window.data(), id, p0, p1, p2, 0);
}

// Callers fill either list or entity and pass null for the other.
unsigned LcBaseWindow::Entity(const char *operation, unsigned id, _LtEntityRef *list, _LtEntity *entity,
                              void *p1, void *p2) const
{
    LcResourceScope scope;
    if (!m_window)
        return NoWindow(operation);
    return LfSendEntityMsgToWindow(m_window.data(), id, list, entity, p1, p2, 0);
}

unsigned LcBaseWindow::SetSession(_LtEntity *session, int b)
{
    return General("LcBaseWindow::SetSession", LcFwId::LFM_SetSession, session, W(static_cast<uintptr_t>(b)));
}

unsigned LcBaseWindow::SetSessionView(_LtEntity *view, int b)
{
    return General("LcBaseWindow::SetSessionView", LcFwId::LFM_SetSessionView, view,
                   W(static_cast<uintptr_t>(b)));
}

unsigned LcBaseWindow::SetActive(int active, int b)
{
    return General("LcBaseWindow::SetActive", LcFwId::LFM_SetActive, W(static_cast<uintptr_t>(active)),
                   W(static_cast<uintptr_t>(b)));
}

unsigned LcBaseWindow::SetEntity(_LtEntityRef *list, int flag)
{
    return Entity("LcBaseWindow::SetEntity", LcFwId::LFM_SetEntity, list, nullptr,
                  W(static_cast<uintptr_t>(flag)));
}

unsigned LcBaseWindow::SetEntity(_LtEntity *entity, int flag)
{
    return Entity("LcBaseWindow::SetEntity", LcFwId::LFM_SetEntity, nullptr, entity,
                  W(static_cast<uintptr_t>(flag)));
}

unsigned LcBaseWindow::SelectEntity(_LtEntityRef *list, LcWidget *source)
{
    // The source travels as its window, not as its handle. A null source and a source without a
    // window therefore look the same to the receiver.
    return Entity("LcBaseWindow::SelectEntity", LcFwId::LFM_SelectEntity, list, nullptr,
                  source ? source->GetWindow() : nullptr);
}

unsigned LcBaseWindow::SelectEntity(_LtEntity *entity, LcWidget *source)
{
    return Entity("LcBaseWindow::SelectEntity", LcFwId::LFM_SelectEntity, nullptr, entity,
                  source ? source->GetWindow() : nullptr);
}

unsigned LcBaseWindow::SetFont(void *font)
{
    return General("LcBaseWindow::SetFont", LcFwId::LFM_SetFont, font);
}

unsigned LcBaseWindow::MoveWindow(int x, int y, int width, int height, int repaint) const
{
    LcResourceScope scope;
    if (!m_window)
        return NoWindow("LcBaseWindow::MoveWindow");
    // Moving needs no framework message. A repaint of 0 only skips the explicit update; Qt may
    // still repaint after the geometry change.
    m_window->setGeometry(x, y, width, height);
    if (repaint)
        m_window->update();
    return 0;
}

unsigned LcBaseWindow::ModifyStyle(unsigned long long remove, unsigned long long add)
{
    LcResourceScope scope;
    if (!m_window)
        return NoWindow("LcBaseWindow::ModifyStyle");
    // Bits are removed before they are added, so a bit in both words ends up set: style 0x5 with
    // remove 0x1 and add 0x3 gives 0x7. The test of kVisible below follows the same order and
    // shows the window when both words hold it.
    m_style = (m_style & ~remove) | add;
    if (add & kVisible)
        m_window->show();
    else if (remove & kVisible)
        m_window->hide();
    // The message carries the addresses of the two parameters, which are valid only until this
    // call returns. The stored style and the visibility have already changed and are not rolled
    // back if the answer is a failure.
    return LfSendGenMsgToWindow(m_window.data(), LcFwId::LFM_ModifyStyle, &remove, &add, nullptr, 0);
}

unsigned LcBaseWindow::ModifyControl(unsigned id, void *value, int c)
{
    LcResourceScope scope;
    if (m_type == kAnyWindowType) {
        // A wrapping handle acts on its one control, window or not.
        if (id == kWrappedWindowControl) {
            m_window = static_cast<QWidget *>(value);
            // The application finds the handle by its window, so that the
            // window's parent can tell the handle's owner when it goes.
            if (LcApplication *app = LfApp())
                app->SetWrappedWindow(dynamic_cast<LcWidget *>(this), m_window.data());
            // The old entity stood for the previous window, so it goes before one is made for the
            // new window. Wrapping null leaves the handle with neither.
            DropEntityRep(m_entityRep);
            m_entityRep = m_window ? LfWidgetEntity().CreateEntity(m_window.data()) : nullptr;
            // A missing entity is an error only when its class exists. The window stays wrapped
            // even when this fails.
            if (m_window && !m_entityRep && LfWidgetEntity().Class())
                return LcFw::kNoMemory;
        }
        // Other control ids on a wrapping handle are accepted and ignored.
        return 0;
    }
    if (!m_window)
        return NoWindow("LcBaseWindow::ModifyControl");
    return LfSendGenMsgToWindow(m_window.data(), LcFwId::LFM_ModifyControl, W(id), value,
                                W(static_cast<uintptr_t>(c)), 0);
}

void LcBaseWindow::Reset()
{
    // The window is forgotten, not destroyed. Type, style, mask and colours stay as they were.
    m_window = nullptr;
    DropEntityRep(m_entityRep);
}

unsigned LcBaseWindow::ShowWindow(int show)
{
    // Going through ModifyStyle keeps the style word, the widget and the message in step, and
    // reaches an override in a derived class.
    return show ? ModifyStyle(0, kVisible) : ModifyStyle(kVisible, 0);
}

unsigned LcBaseWindow::GetControl(unsigned id, void **out) const
{
    // The receiver writes through out; without a window nothing is sent and out is left untouched.
    return General("LcBaseWindow::GetControl", LcFwId::LFM_GetControl, W(id), out);
}

unsigned LcBaseWindow::GetValue(unsigned id, LtData *out) const
{
    return General("LcBaseWindow::GetValue", LcFwId::LFM_GetValue, W(id), out);
}

int LcBaseWindow::EntityInMask(_LtEntity *entity) const
{
    // A missing window answers 0 here without a notice, unlike the operations that send messages.
    // A null entity counts as inside the mask.
    if (!m_window)
        return 0;
    if (!entity)
        return 1;
    const LtNat32 kind = LiEntityGetType(entity, nullptr);
    // The test compares mask pointers: the entity is in the mask when the operation hands back the
    // very mask it was given.
    return LiEntityMaskFlagOperation(m_mask, 4, kind) == m_mask ? 1 : 0;
}

unsigned LcBaseWindow::FindWidget(unsigned short type, LcWidget **out, unsigned capacity,
                                  unsigned depth) const
{
    LcResourceScope scope;
    if (!m_window) {
        NoWindow("LcBaseWindow::FindWidget");
        // The result is a count of stored handles, not a status, so the not-ready word must not be
        // returned here.
        return 0;
    }
    if (!out || capacity == 0)
        return 0;
    return FindIn(m_window.data(), type, out, capacity, 0, 0, depth);
}

unsigned LcBaseWindow::FindIn(QWidget *window, unsigned short type, LcWidget **out, unsigned capacity,
                              unsigned stored, unsigned level, unsigned depth) const
{
    LcApplication *app = LfApp();
    if (!app)
        return stored;
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Direct children are all tested before any of their own children, so nearer matches fill the
    // array first. With capacity 2, one matching child and three matching grandchildren below it,
    // the child takes out[0], the first grandchild takes out[1] and the search stops.
    for (QWidget *child : children) {
        if (stored >= capacity)
            return stored;
        if (LcWidget *widget = app->WidgetFromWinObject(child); widget && widget->GetType() == type)
            out[stored++] = widget;
    }
    // A depth of 0 searches direct children only, and 1 adds the grandchildren. Children without a
    // registered handle are entered too, since a match may lie below them.
    if (level < depth) {
        for (QWidget *child : children) {
            if (stored >= capacity)
                break;
            // The running total is passed down and returned, so every level appends to the same
            // array.
            stored = FindIn(child, type, out, capacity, stored, level + 1, depth);
        }
    }
    return stored;
}

unsigned LcBaseWindow::UpdateMessage(unsigned message, long param)
{
    return General("LcBaseWindow::UpdateMessage", LcFwId::LFM_UpdateMessage, W(message),
                   W(static_cast<uintptr_t>(param)));
}

unsigned LcBaseWindow::UpdateNewEntity(_LtEntity *parent, _LtEntityMask *mask, void *context)
{
    return General("LcBaseWindow::UpdateNewEntity", LcFwId::LFM_UpdateNewEntity, parent, mask, context);
}

unsigned LcBaseWindow::UpdateSaveEntity(_LtEntity *entity, void *context)
{
    return General("LcBaseWindow::UpdateSaveEntity", LcFwId::LFM_UpdateSaveEntity, entity, context);
}

unsigned LcBaseWindow::UpdateSelectEntity(_LtEntityRef *list, void *context)
{
    return Entity("LcBaseWindow::UpdateSelectEntity", LcFwId::LFM_UpdateSelectEntity, list, nullptr, context);
}

unsigned LcBaseWindow::UpdateDeleteEntity(_LtEntityRef *list)
{
    return Entity("LcBaseWindow::UpdateDeleteEntity", LcFwId::LFM_UpdateDeleteEntity, list, nullptr);
}

unsigned LcBaseWindow::UpdateRenameEntity(_LtEntityRef *list)
{
    // The handle's own window goes along as the first extra word. If it is null, Entity answers
    // not-ready before anything is sent.
    return Entity("LcBaseWindow::UpdateRenameEntity", LcFwId::LFM_UpdateRenameEntity, list, nullptr,
                  m_window.data());
}

unsigned LcBaseWindow::UpdateCutEntity(_LtEntityRef *list)
{
    return Entity("LcBaseWindow::UpdateCutEntity", LcFwId::LFM_UpdateCutEntity, list, nullptr);
}

unsigned LcBaseWindow::UpdateAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    // Parent and entity travel as two plain words, so this takes the general route and not the
    // entity one, as do the move and link updates below.
    return General("LcBaseWindow::UpdateAddEntity", LcFwId::LFM_UpdateAddEntity, parent, entity);
}

unsigned LcBaseWindow::UpdateMoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    return General("LcBaseWindow::UpdateMoveEntity", LcFwId::LFM_UpdateMoveEntity, parent, entity);
}

unsigned LcBaseWindow::UpdateLinkEntity(_LtEntity *parent, _LtEntity *entity)
{
    return General("LcBaseWindow::UpdateLinkEntity", LcFwId::LFM_UpdateLinkEntity, parent, entity);
}

unsigned LcBaseWindow::UpdateSetEntity(_LtEntityRef *list, void *context)
{
    return Entity("LcBaseWindow::UpdateSetEntity", LcFwId::LFM_UpdateSetEntity, list, nullptr, context);
}

unsigned LcBaseWindow::UpdateEntityChanged(_LtEntity *entity, unsigned flags)
{
    // The flags are unsigned, so widening them to a message word adds no sign bits.
    return General("LcBaseWindow::UpdateEntityChanged", LcFwId::LFM_UpdateEntityChanged, entity, W(flags));
}

unsigned LcBaseWindow::UpdatePreview(unsigned flags)
{
    return General("LcBaseWindow::UpdatePreview", LcFwId::LFM_UpdatePreview, W(flags));
}
