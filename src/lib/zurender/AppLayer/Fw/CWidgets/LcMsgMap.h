#pragma once
// LcMsgMap: the mixin through which a window takes part in the framework's
// message flow. LFM_MsgMapTranslate decodes a message record into one
// virtual LFM_ operation named after the message. The defaults keep
// messages moving: downward messages go on to the direct child windows,
// update messages up to the parent, the rest do nothing. A window class
// reacts to a message by overriding its operation.
//
// It also keeps what every framework control shares: whether it is active
// (an inactive control passes no entities on), its font, how it wants an
// entity chain delivered (entity mode 0 first, 1 last, 2 the whole chain),
// whether it may be given entities, and whether it fills its parent.
#include "Api/LcFwTypes.h"
#include "Utils/LcToolTip.h"

#include <QPixmap>
#include <memory>

struct LtData;
class QWidget;
class LcBar;
class LcStatusBar;

class LcMsgMap : public LcToolTip
{
public:
    ~LcMsgMap() override;

    // The window this message map serves.
    virtual QWidget *Window() = 0;

    virtual unsigned LFM_SetActive(int active, int b);
    virtual unsigned LFM_SelectEntity(_LtEntityRef *chain, void *context);
    virtual unsigned LFM_SelectEntity(_LtEntity *entity, void *context);
    virtual unsigned LFM_SetEntity(_LtEntityRef *chain, int flag);
    virtual unsigned LFM_SetEntity(_LtEntity *entity, int flag);
    virtual unsigned LFM_CutEntity(_LtEntity *entity);
    virtual unsigned LFM_UpdateCanDoEntityOp(_LtEntityRef *chain, int *answer, int command);
    virtual unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name);
    virtual unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context);
    virtual unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context);
    virtual unsigned LFM_UpdateDeleteEntity(_LtEntityRef *chain);
    virtual unsigned LFM_UpdateRenameEntity(_LtEntityRef *chain, void *window);
    virtual unsigned LFM_UpdateCutEntity(_LtEntityRef *chain);
    virtual unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add);
    virtual unsigned LFM_ModifyControl(unsigned id, void *value, int children);
    virtual unsigned LFM_SetSession(_LtEntity *session, int b);
    virtual unsigned LFM_SetSessionView(_LtEntity *view, int b);
    virtual unsigned LFM_SetFont(void *font);
    virtual unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags);
    virtual unsigned LFM_MoveEntity(_LtEntity *a, _LtEntity *b);
    virtual unsigned LFM_LinkEntity(_LtEntity *a, _LtEntity *b);
    virtual unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned LFM_Cancel(int b);
    virtual unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags);
    virtual unsigned LFM_Apply(int b);
    virtual unsigned LFM_UpdateMessage(unsigned message, long wParam);
    virtual unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags);
    virtual unsigned LFM_UpdateSelectParent(_LtEntity *entity);
    virtual unsigned LFM_UpdateNewEntity(_LtEntity *parent, _LtEntityMask *mask, void *context);
    virtual unsigned LFM_UpdateSaveEntity(_LtEntity *entity, void *context);
    virtual unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned LFM_UpdateMoveEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned LFM_UpdateLinkEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned LFM_UpdateOK();
    virtual unsigned LFM_UpdateCancel();
    virtual unsigned LFM_DestroyWidget(void *window);
    virtual unsigned LFM_ParentNotify(unsigned kind);
    virtual unsigned LFM_UpdatePreview(unsigned flags);
    virtual unsigned LFM_GetValue(unsigned id, LtData *value);
    virtual unsigned LFM_GetControl(unsigned id, void **out);
    virtual unsigned LFM_StatusBar(int b, LcStatusBar **out);
    virtual unsigned LFM_ToolBar(int a, int b, LcBar **out);
    virtual unsigned LFM_GetToolBar(int a, LcBar **out);
    virtual unsigned LFM_Menu(int a, int b);
    virtual unsigned LFM_ButtonPress(LcBar *bar, unsigned id);
    virtual unsigned LFM_MenuPress(unsigned id);
    virtual unsigned LFM_ProcessIdle();
    virtual unsigned LFM_Refresh(unsigned what, unsigned flags);
    virtual unsigned LFM_EntityUserMsg(unsigned id, _LtEntityRef *chain, void *param1, void *param2);
    virtual unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2);
    virtual unsigned LFM_OnlineHelp(void *point);
    virtual unsigned LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args);

    bool IsActive() const { return m_active != 0; }
    void ActiveSet(int active) { m_active = active; }
    void SetEntityMode(unsigned mode) { m_entityMode = mode; }
    unsigned EntityMode() const { return m_entityMode; }
    bool CanSetEntity() const { return m_canSetEntity != 0; }
    bool CanSetEntityIndirectly() const { return m_canSetEntityIndirectly != 0; }
    void *Font() const { return m_font; }
    bool IsAutoResizable() const { return m_autoResizable != 0; }
    bool HasBackgroundBitmap() const { return m_background != nullptr; }

protected:
    LcMsgMap() = default;

    // Decodes one framework message; the operation's answer.
    unsigned LFM_MsgMapTranslate(void *record, unsigned id);
    // A window's event handler starts here: a framework message event is
    // decoded and answered (true), any other event is left to the window.
    bool DeliverFrameworkMessage(class QEvent *event);
    unsigned TranslateEntityMsg(unsigned id, LtMessageEntity *record);
    unsigned TranslateGenMsg(unsigned id, LtMessageGeneral *record);
    // Draws the background bitmap over the window: true when there is one.
    bool OnEraseBkgnd(class QPainter &painter);

    unsigned Down(unsigned id, void *p0 = nullptr, void *p1 = nullptr, void *p2 = nullptr);
    unsigned DownEntity(unsigned id, _LtEntityRef *chain, _LtEntity *entity, void *p1 = nullptr);
    unsigned Up(unsigned id, void *p0 = nullptr, void *p1 = nullptr, void *p2 = nullptr);
    unsigned UpEntity(unsigned id, _LtEntityRef *chain, void *p1 = nullptr, void *p2 = nullptr);

private:
    unsigned m_entityMode = 0;
    int m_active = 0;
    void *m_font = nullptr;
    int m_autoResizable = 0;
    int m_canSetEntity = 1;
    int m_canSetEntityIndirectly = 1;
    std::unique_ptr<QPixmap> m_background;
};
