#include "Api/LcGroupHandler.h"

#include "Api/LcBaseWindow.h"
#include "CWidgets/LcBaseWnd.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfAppHelpers.h"

#include <algorithm>
#include <new>

namespace
{
// The own handler of a container's window: through its window part, the
// handler the part would use without a group.
LcHandler *OwnHandler(QWidget *window)
{
    LcBaseWnd *part = window ? LfGetBaseWnd(window) : nullptr;
    return part ? part->GetSubGroupHandler() : nullptr;
}
} // namespace

LcGroupHandler::LcGroupHandler() = default;

LcGroupHandler::~LcGroupHandler()
{
    if (!m_members)
        return;
    // Members whose part still routes through this group go back to their
    // own handlers.
    for (Member &member : *m_members) {
        LcBaseWnd *part = member.window ? LfGetBaseWnd(member.window.data()) : nullptr;
        if (part && part->GetGroupHandler() == this)
            part->SetGroupHandler(nullptr);
    }
}

void LcGroupHandler::SetOwner(void *owner)
{
    SetUp(owner);
}

LcGroupHandler::Member *LcGroupHandler::Find(const LcBaseWindow *container)
{
    if (!m_members)
        return nullptr;
    for (Member &member : *m_members)
        if (member.container == container)
            return &member;
    return nullptr;
}

unsigned LcGroupHandler::AddContainer(LcBaseWindow *container, unsigned flags)
{
    LcResourceScope scope;
    if (!container)
        return kNoContainer;
    LcBaseWnd *part = LfGetBaseWnd(container->GetWindow());
    if (!part)
        return 0;
    unsigned result = 0;
    if (Member *member = Find(container)) {
        // The entry stays; its window follows the container's.
        member->window = container->GetWindow();
        result = kAlreadyMember;
    } else {
        try {
            if (!m_members)
                m_members = std::make_unique<std::vector<Member>>();
            m_members->insert(m_members->begin(), Member{container, container->GetWindow(), flags, nullptr});
        } catch (const std::bad_alloc &) {
            result = kNoMemory;
        }
    }
    if (flags & kInstall)
        part->SetGroupHandler(this);
    return result;
}

unsigned LcGroupHandler::RemoveContainer(LcBaseWindow *container)
{
    LcResourceScope scope;
    if (!container)
        return 0;
    if (m_members) {
        auto found = std::find_if(m_members->begin(), m_members->end(),
                                  [container](const Member &m) { return m.container == container; });
        if (found != m_members->end())
            m_members->erase(found);
    }
    if (LcBaseWnd *part = LfGetBaseWnd(container->GetWindow()))
        part->SetGroupHandler(nullptr);
    return 0;
}

unsigned LcGroupHandler::SetContainerMessages(LcBaseWindow *container, unsigned *ids, unsigned count)
{
    LcResourceScope scope;
    Member *member = container ? Find(container) : nullptr;
    if (!member)
        return kNoContainer;
    member->messages.reset();
    return AppendContainerMessages(container, ids, count);
}

unsigned LcGroupHandler::AppendContainerMessages(LcBaseWindow *container, unsigned *ids, unsigned count)
{
    LcResourceScope scope;
    Member *member = container ? Find(container) : nullptr;
    if (!member)
        return kNoContainer;
    if (count == 0) {
        member->messages.reset();
        return 0;
    }
    try {
        if (!member->messages)
            member->messages = std::make_unique<std::vector<unsigned>>();
        std::vector<unsigned> &list = *member->messages;
        for (unsigned i = 0; ids && i < count; ++i)
            if (std::find(list.begin(), list.end(), ids[i]) == list.end())
                list.push_back(ids[i]);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return 0;
}

unsigned LcGroupHandler::RemoveContainerMessages(LcBaseWindow *container, unsigned *ids, unsigned count)
{
    LcResourceScope scope;
    Member *member = container ? Find(container) : nullptr;
    if (!member)
        return kNoContainer;
    if (!member->messages)
        return 0;
    std::vector<unsigned> &list = *member->messages;
    for (unsigned i = 0; ids && i < count; ++i)
        list.erase(std::remove(list.begin(), list.end(), ids[i]), list.end());
    if (list.empty())
        member->messages.reset();
    return 0;
}

template <typename Pass>
void LcGroupHandler::PassOn(Reach reach, Pass pass)
{
    LcResourceScope scope;
    if (!m_members)
        return;
    // A member handler may add or remove members while the message is
    // passed on: the walk goes over the containers as they were.
    std::vector<std::pair<QPointer<QWidget>, unsigned>> members;
    members.reserve(m_members->size());
    for (const Member &member : *m_members)
        members.emplace_back(member.window, member.flags);
    for (const auto &[window, flags] : members) {
        if (!window)
            continue;
        // The owner is read for each member: a member handler that sends
        // through an installed container changes it for the rest.
        const bool qualifies = (flags & kAlways) || window.data() == GetOwner();
        if (reach != Reach::Every && !qualifies) {
            if (reach == Reach::First)
                return;
            continue;
        }
        if (LcHandler *handler = OwnHandler(window.data()))
            pass(*handler);
        if (reach == Reach::First)
            return;
    }
}

LcHandler *LcGroupHandler::OwnerHandler() const
{
    void *owner = GetOwner();
    LcBaseWnd *part = owner ? LfGetBaseWnd(owner) : nullptr;
    return part ? part->GetSubGroupHandler() : nullptr;
}

_LtEntityRef *LcGroupHandler::GetEntity()
{
    LcResourceScope scope;
    LcHandler *handler = OwnerHandler();
    return handler ? handler->GetEntity() : nullptr;
}

_LtEntityRef *LcGroupHandler::GetSelectedEntity()
{
    LcResourceScope scope;
    LcHandler *handler = OwnerHandler();
    return handler ? handler->GetSelectedEntity() : nullptr;
}

// The messages: every qualifying member.
#define TK_GROUP_PASS(signature, call)                                                                       \
    unsigned LcGroupHandler::signature                                                                       \
    {                                                                                                        \
        PassOn(Reach::Qualifying, [&](LcHandler &h) { h.call; });                                            \
        return 0;                                                                                            \
    }

TK_GROUP_PASS(ProcessMessage(unsigned id, void *a, void *b, void *c), ProcessMessage(id, a, b, c))
TK_GROUP_PASS(OnSelectEntity(_LtEntity *entity, void *context), OnSelectEntity(entity, context))
TK_GROUP_PASS(OnSelectEntity(_LtEntityRef *chain, void *context), OnSelectEntity(chain, context))
TK_GROUP_PASS(OnSetEntity(_LtEntity *entity, void *context), OnSetEntity(entity, context))
TK_GROUP_PASS(OnSetEntity(_LtEntityRef *chain, void *context), OnSetEntity(chain, context))
TK_GROUP_PASS(OnEntityChanged(_LtEntity *entity, unsigned flags), OnEntityChanged(entity, flags))
TK_GROUP_PASS(OnEntityDeleted(_LtEntity *entity, const char *name), OnEntityDeleted(entity, name))
TK_GROUP_PASS(OnUpdateMessage(unsigned message, long key), OnUpdateMessage(message, key))
TK_GROUP_PASS(OnUpdatePreview(unsigned flags), OnUpdatePreview(flags))
TK_GROUP_PASS(OnSetActive(int active, int flags), OnSetActive(active, flags))
TK_GROUP_PASS(OnNew(_LtEntity *parent, _LtEntityMask *mask, void *context), OnNew(parent, mask, context))
TK_GROUP_PASS(OnSave(_LtEntity *entity, void *context), OnSave(entity, context))
TK_GROUP_PASS(OnApply(), OnApply())
TK_GROUP_PASS(OnOK(), OnOK())
TK_GROUP_PASS(OnCancel(), OnCancel())
TK_GROUP_PASS(OnRenderNow(), OnRenderNow())
TK_GROUP_PASS(OnInterrupt(), OnInterrupt())
TK_GROUP_PASS(OnDestroyFrame(), OnDestroyFrame())
TK_GROUP_PASS(OnDestroyDialog(), OnDestroyDialog())
TK_GROUP_PASS(OnDestroyWidget(void *window), OnDestroyWidget(window))
TK_GROUP_PASS(OnButtonPress(LcToolBar &bar, unsigned id), OnButtonPress(bar, id))
TK_GROUP_PASS(OnInitMenu(LcMenu &menu), OnInitMenu(menu))
TK_GROUP_PASS(OnMenuPress(unsigned id), OnMenuPress(id))
TK_GROUP_PASS(OnMenuSelect(unsigned id, unsigned flags, LcMenu &menu), OnMenuSelect(id, flags, menu))
#undef TK_GROUP_PASS

// The standard bars: every member, qualifying or not.
unsigned LcGroupHandler::OnUpdateToolBars()
{
    PassOn(Reach::Every, [](LcHandler &h) { h.OnUpdateToolBars(); });
    return 0;
}

unsigned LcGroupHandler::UpdateStandardToolBar(LcToolBar &bar)
{
    PassOn(Reach::Every, [&](LcHandler &h) { h.UpdateStandardToolBar(bar); });
    return 0;
}

unsigned LcGroupHandler::InitStandardMenu(LcMenu &menu)
{
    PassOn(Reach::Every, [&](LcHandler &h) { h.InitStandardMenu(menu); });
    return 0;
}

// The entity operations: the first member only, when it qualifies, so an
// entity is deleted or moved once however many members hear the group.
#define TK_GROUP_FIRST(signature, call)                                                                      \
    unsigned LcGroupHandler::signature                                                                       \
    {                                                                                                        \
        PassOn(Reach::First, [&](LcHandler &h) { h.call; });                                                 \
        return 0;                                                                                            \
    }

TK_GROUP_FIRST(OnDeleteEntity(_LtEntityRef *chain), OnDeleteEntity(chain))
TK_GROUP_FIRST(OnDeleteEntity(_LtEntity *entity), OnDeleteEntity(entity))
TK_GROUP_FIRST(OnCutEntity(_LtEntityRef *chain), OnCutEntity(chain))
TK_GROUP_FIRST(OnCutEntity(_LtEntity *entity), OnCutEntity(entity))
TK_GROUP_FIRST(OnCopyEntity(_LtEntity *target), OnCopyEntity(target))
TK_GROUP_FIRST(OnMoveEntity(_LtEntity *parent, _LtEntity *entity), OnMoveEntity(parent, entity))
TK_GROUP_FIRST(OnLinkEntity(_LtEntity *parent, _LtEntity *entity), OnLinkEntity(parent, entity))
TK_GROUP_FIRST(OnAddEntity(_LtEntity *parent, _LtEntity *entity), OnAddEntity(parent, entity))
#undef TK_GROUP_FIRST
