#pragma once
// The widget framework's shared words: result codes, the two message
// records, the message ids and flag bits, and the broadcast kinds. Every
// framework message is one id with a three-word record; ids carry their
// family (entity or general) and direction (update messages travel up).
#include <cstdint>

struct _LtEntity;
struct _LtEntityRef;
struct _LtEntityMask;

namespace LcFw
{
// Result words. Bit 0x2 marks a failure; kit statuses pass through.
constexpr unsigned kOk = 0;
constexpr unsigned kNothingToDo = 0x40000000;
constexpr unsigned kFailed = 0x40000002;
constexpr unsigned kNoMemory = 0x40000006;
constexpr unsigned kNotReady = 0x40000082;
constexpr unsigned kNoCreator = 0x40000100;
constexpr unsigned kHandlerNoWindow = 0x40000102;
constexpr unsigned kNotHandled = 0x100;
inline bool Failed(unsigned result)
{
    return (result & 2) != 0;
}

// Flag bits of a message id.
constexpr unsigned kEntityFamily = 0x20000;
constexpr unsigned kGeneralFamily = 0x40000;
constexpr unsigned kUpward = 0x80000;
constexpr unsigned kPosted = 0x100000;

// Kinds of a broadcast; values combine.
constexpr unsigned kFrames = 1, kWidgets = 2, kDialogs = 4, kContainers = 8;

// Register selectors.
constexpr unsigned kFrameRegister = 1, kWidgetRegister = 2, kDialogRegister = 4;

// Notification numbers of the framework's reports.
constexpr unsigned kNoticeNoCreator = 8018;
constexpr unsigned kNoticeArgument = 8021;
constexpr unsigned kNoticeWidgetTaken = 8022;
constexpr unsigned kNoticeFrameTaken = 8023;
constexpr unsigned kNoticeDialogTaken = 8024;
constexpr unsigned kNoticeStartUp = 8025;
} // namespace LcFw

// The record of an entity message: a chain of entities and two words.
struct LtMessageEntity
{
    _LtEntityRef *ref;
    void *param1;
    void *param2;
};

// The record of a general message: three words.
struct LtMessageGeneral
{
    void *param0;
    void *param1;
    void *param2;
};

// Message ids, named after the message-map operation that receives them
// (a namespace of their own: the operations carry the same names).
namespace LcFwId
{
enum : unsigned
{
    LFM_SelectEntity = 0x20018,
    LFM_SetEntity = 0x20019,
    LFM_UpdateSelectEntity = 0xA0001,
    LFM_UpdateSetEntity = 0xA0002,
    LFM_UpdateDeleteEntity = 0xA0005,
    LFM_UpdateCutEntity = 0xA0006,
    LFM_UpdateRenameEntity = 0xA002C,
    LFM_AddEntity = 0x4000E,
    LFM_MoveEntity = 0x4000F,
    LFM_LinkEntity = 0x40010,
    LFM_CutEntity = 0x40015,
    LFM_DeleteEntity = 0x40016,
    LFM_RemoveEntity = 0x4001A,
    LFM_EntityChanged = 0x4001B,
    LFM_ExchangeEntity = 0x4001D,
    LFM_SetActive = 0x4001E,
    LFM_Apply = 0x4001F,
    LFM_Cancel = 0x40020,
    LFM_SetFont = 0x40021,
    LFM_Refresh = 0x40022,
    LFM_ModifyStyle = 0x40023,
    LFM_ParentNotify = 0x40025,
    LFM_ModifyControl = 0x40026,
    LFM_GetControl = 0x40028,
    LFM_UpdateCanDoEntityOp = 0x4002D,
    LFM_SetSession = 0x40032,
    LFM_SetSessionView = 0x40033,
    LFM_Notify = 0x40034,
    LFM_DestroyWidget = 0x40048,
    LFM_StatusBar = 0x40050,
    LFM_ToolBar = 0x40051,
    LFM_Menu = 0x40052,
    LFM_ButtonPress = 0x40053,
    LFM_MenuPress = 0x40054,
    LFM_GetValue = 0x4005A,
    LFM_GetToolBar = 0x4005B,
    LFM_ProcessIdle = 0x4005D,
    LFM_OnlineHelp = 0x4005E,
    LFM_UpdateAddEntity = 0xC0003,
    LFM_UpdatePreview = 0xC0004,
    LFM_UpdateMoveEntity = 0xC0007,
    LFM_UpdateLinkEntity = 0xC0008,
    LFM_UpdateEntityChanged = 0xC0009,
    LFM_UpdateNewEntity = 0xC000A,
    LFM_UpdateSaveEntity = 0xC000B,
    LFM_UpdateSelectParent = 0xC0027,
    LFM_UpdateOK = 0xC0029,
    LFM_UpdateCancel = 0xC002A,
    LFM_UpdateMessage = 0xC003C,
};
} // namespace LcFwId
