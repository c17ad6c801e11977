// Pasting entities from the clipboard into a control's entity.
#include "OLE/LfEntityPaste.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcMsgMap.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "sn_api.h"

#include <vector>

namespace
{
constexpr unsigned kNoticeNothingToPaste = 8003;
} // namespace

unsigned LfPasteEntities(LcMsgMap *control, QWidget *owner, _LtEntity *target, bool emptyAfterCut,
                         const LfCompletionSender &sender)
{
    if (!target || !control)
        return 0;
    LcObject::Read headers;
    // The header form is enough to choose the path; the full data is read only for entities of
    // another process.
    if (!LfGetClipboardEntityHeaders(&headers)) {
        if (LcApplication *app = LfApp())
            app->Notify(kNoticeNothingToPaste, nullptr, nullptr, nullptr);
        return 0;
    }
    // The entities built from the headers are not pasted. From here on only the window key, the
    // process identity and the keys count.
    headers.DestroyEntities();
    const bool cut = headers.windowKey != 0;
    if (headers.SameProcess()) {
        std::vector<_LtEntity *> sources;
        // A key whose entity is gone is skipped, and the rest are still pasted.
        for (uint32_t key : headers.keys)
            if (_LtEntity *entity = LcOleEntityKeys::Instance().Find(key))
                sources.push_back(entity);
        // The move depends on the live set being a cut, not on the window key in the data;
        // emptying the clipboard needs both.
        if (LfIsClipboardCut()) {
            for (_LtEntity *entity : sources)
                LiEntitySetEntity(target, entity, nullptr, 0x30000);
            // The list ends a pasted cut; the tree leaves the clipboard.
            if (cut && emptyAfterCut)
                LfEmptyClipboard(owner);
            return 0;
        }
        for (_LtEntity *entity : sources) {
            _LtEntity *copy = LiEntityCopy(entity, nullptr);
            if (!copy)
                continue;
            control->LFM_UpdateAddEntity(target, copy);
            // A copy without a parent was not taken in by the target and has no other owner, so it
            // is destroyed.
            if (!LfEntityParent(copy))
                LiEntityDestroy(copy);
        }
        return 0;
    }
    LcObject::Read full;
    if (!LfGetClipboardEntities(&full))
        return 0;
    for (size_t i = 0; i < full.entities.size(); ++i) {
        _LtEntity *entity = full.entities[i];
        const unsigned status = control->LFM_UpdateAddEntity(target, entity);
        // Only an entity that was added here may go at its source.
        if ((status & 2) || !LfEntityParent(entity)) {
            LiEntityDestroy(entity);
            continue;
        }
        // Keys match entities by index; an entity beyond the end of the keys stays added but is
        // not reported.
        if (cut && i < full.keys.size() && sender)
            sender(full.pid, full.serial, full.keys[i]);
    }
    // This branch empties the clipboard after a cut whatever emptyAfterCut says.
    if (cut)
        LfEmptyClipboard(owner);
    return 0;
}
