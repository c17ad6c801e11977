#pragma once
// The framework's routing functions: a message to a window, to its parent
// (or, for a control of a dialog made with an owner, to that owner), or to
// its children. Window arguments are QWidgets. A chain wins over a bare
// entity; a bare entity travels as a one-node chain made for the message.
// A nonzero post queues the message: its record then comes from the kit
// allocator and belongs to the event.
#include "Api/LcFwTypes.h"

unsigned LfSendEntityMsgToParent(void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                 void *param1, void *param2, int post);
unsigned LfSendEntityMsgToWindow(void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                 void *param1, void *param2, int post);
unsigned LfSendEntityMsgToChildren(void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                   void *param1, void *param2, int deep);
unsigned LfSendGenMsgToParent(void *window, unsigned id, void *param0, void *param1, void *param2, int post);
unsigned LfSendGenMsgToWindow(void *window, unsigned id, void *param0, void *param1, void *param2, int post);
unsigned LfSendGenMsgToChildren(void *window, unsigned id, void *param0, void *param1, void *param2,
                                int deep);
