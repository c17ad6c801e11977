#pragma once
// Paste of the clipboard's entities into a target entity of a control:
// a cut of this process moves its entities (the data's keys find them), a
// copy adds copies through the control's parent (LFM_UpdateAddEntity),
// and entities from another process are added as read; for another
// process's cut, each entity that was added (and only those) is reported
// back to its source, which then destroys its own. Nothing on the
// clipboard raises notice 8003.
#include <cstdint>
#include <functional>

class LcMsgMap;
class QWidget;
struct _LtEntity;

using LfCompletionSender = std::function<bool(int pid, uint64_t serial, uint32_t key)>;

// emptyAfterCut: the clipboard is emptied after a same-process cut is
// pasted (the list does, the tree does not).
unsigned LfPasteEntities(LcMsgMap *control, QWidget *owner, _LtEntity *target, bool emptyAfterCut,
                         const LfCompletionSender &sender);
