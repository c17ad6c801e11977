/*
 * Default hooks of the attributes dialog: both picks answer status 2 with no entity, which leaves
 * the choice to the user, and a drop binds a new reference to the dropped entity into the target.
 */
#include "Widgets/LcWidgetSceneryEditorAttributes.h"

#include "lisesman.h"
#include "sn_api.h"

_LtEntity *LcWidgetSceneryEditorAttributes::OnPickMaterial(unsigned *status)
{
    if (status)
        *status = 2;
    return nullptr;
}

_LtEntity *LcWidgetSceneryEditorAttributes::OnPickTextureSpace(unsigned *status)
{
    if (status)
        *status = 2;
    return nullptr;
}

unsigned LcWidgetSceneryEditorAttributes::OnDropMaterial(_LtEntity *target, _LtEntity *dropped, unsigned)
{
    _LtEntity *reference = dropped && target ? LiEntityCreateReference(nullptr, dropped) : nullptr;
    if (!reference)
        return 2;
    const LtStatus status = LiEntitySetEntity(target, reference, nullptr, 0x30000);
    // The reference was made here, so when setting it fails it is destroyed here too.
    if (status & 2)
        LiEntityDestroy(reference);
    return status;
}
