#pragma once
// LcGroupHandler: a handler shared by several containers (dialog and frame
// windows, CWnd and property-page container widgets) so that they act as
// one group. A member added with the install flag routes its window's
// messages here; the group passes each message on to the container that
// received it and to every member that asked to hear all messages, newest
// member first. Queries are answered by the receiving container's own
// handler.
//
// The window part of an installed member keeps a plain pointer to the
// group, so the group takes itself out of every member's window part when
// it is destroyed: a member's messages then reach its own handler again
// instead of a freed group.
//
// The message lists of the members are kept as asked but no decision of
// the group reads them.
#include "Api/LcHandler.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class LcBaseWindow;

class LcGroupHandler : public LcHandler
{
public:
    // Member flags: route the container's messages through the group, and
    // hear every message the group passes on.
    static constexpr unsigned kInstall = 0x1, kAlways = 0x2;
    static constexpr unsigned kNoContainer = 0x40000002, kAlreadyMember = 0x20000002, kNoMemory = 0x40000006;

    LcGroupHandler();
    ~LcGroupHandler() override;
    LcGroupHandler(const LcGroupHandler &) = delete;
    LcGroupHandler &operator=(const LcGroupHandler &) = delete;

    unsigned AddContainer(LcBaseWindow *container, unsigned flags);
    unsigned RemoveContainer(LcBaseWindow *container);

    // The window object on whose behalf the group is asked: the window
    // part writes it each time it hands the group out.
    void *GetOwner() const { return GetHandledWindow(); }

    unsigned ProcessMessage(unsigned id, void *a, void *b, void *c) override;
    unsigned OnSelectEntity(_LtEntity *entity, void *context) override;
    unsigned OnSelectEntity(_LtEntityRef *chain, void *context) override;
    unsigned OnSetEntity(_LtEntity *entity, void *context) override;
    unsigned OnSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned OnEntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned OnEntityDeleted(_LtEntity *entity, const char *name) override;
    unsigned OnUpdateMessage(unsigned message, long key) override;
    unsigned OnUpdatePreview(unsigned flags) override;
    unsigned OnSetActive(int active, int flags) override;
    unsigned OnNew(_LtEntity *parent, _LtEntityMask *mask, void *context) override;
    unsigned OnSave(_LtEntity *entity, void *context) override;
    unsigned OnApply() override;
    unsigned OnOK() override;
    unsigned OnCancel() override;
    unsigned OnRenderNow() override;
    unsigned OnInterrupt() override;
    unsigned OnDestroyFrame() override;
    unsigned OnDestroyDialog() override;
    unsigned OnDestroyWidget(void *window) override;
    unsigned OnButtonPress(LcToolBar &bar, unsigned id) override;
    unsigned OnInitMenu(LcMenu &menu) override;
    unsigned OnMenuPress(unsigned id) override;
    unsigned OnMenuSelect(unsigned id, unsigned flags, LcMenu &menu) override;

    unsigned OnUpdateToolBars() override;
    unsigned UpdateStandardToolBar(LcToolBar &bar) override;
    unsigned InitStandardMenu(LcMenu &menu) override;

    unsigned OnDeleteEntity(_LtEntityRef *chain) override;
    unsigned OnDeleteEntity(_LtEntity *entity) override;
    unsigned OnCutEntity(_LtEntityRef *chain) override;
    unsigned OnCutEntity(_LtEntity *entity) override;
    unsigned OnCopyEntity(_LtEntity *target) override;
    unsigned OnMoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned OnLinkEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned OnAddEntity(_LtEntity *parent, _LtEntity *entity) override;

    _LtEntityRef *GetEntity() override;
    _LtEntityRef *GetSelectedEntity() override;

private:
    friend class LcGroupHandlerTestAccess;

    // The container is only compared, never followed: its window, kept
    // when it was added, leads to its handler, so a member handle that
    // dies before the group leaves a window that reads as gone, not a
    // freed pointer.
    struct Member
    {
        LcBaseWindow *container;
        QPointer<QWidget> window;
        unsigned flags;
        std::unique_ptr<std::vector<unsigned>> messages;
    };
    enum class Reach
    {
        Qualifying, // members with flag 2 or the owner's window
        Every,      // every member with a container
        First       // the first member, when it qualifies
    };

    void SetOwner(void *owner);
    Member *Find(const LcBaseWindow *container);
    unsigned SetContainerMessages(LcBaseWindow *container, unsigned *ids, unsigned count);
    unsigned AppendContainerMessages(LcBaseWindow *container, unsigned *ids, unsigned count);
    unsigned RemoveContainerMessages(LcBaseWindow *container, unsigned *ids, unsigned count);
    // Calls pass on the own handler of each member that reach selects.
    template <typename Pass>
    void PassOn(Reach reach, Pass pass);
    // The owner's own handler, or null.
    LcHandler *OwnerHandler() const;

    // Newest first.
    std::unique_ptr<std::vector<Member>> m_members;
};
