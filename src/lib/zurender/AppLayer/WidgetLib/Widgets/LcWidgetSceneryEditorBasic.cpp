/*
 * Default hooks of the basic scenery editor: the three picks share one answer, status 2 with no
 * entity, so the user picks from the session, and a drop puts a new reference to the dropped
 * entity into the part.
 */
#include "Widgets/LcWidgetSceneryEditorBasic.h"

#include "lisesman.h"
#include "sn_api.h"

namespace
{
// A null status is allowed; the caller then gets just the null entity.
_LtEntity *NoMaterial(unsigned *status)
{
    if (status)
        *status = 2;
    return nullptr;
}
} // namespace

_LtEntity *LcWidgetSceneryEditorBasic::OnPickTopMaterial(unsigned *status)
{
    return NoMaterial(status);
}

_LtEntity *LcWidgetSceneryEditorBasic::OnPickSidesMaterial(unsigned *status)
{
    return NoMaterial(status);
}

_LtEntity *LcWidgetSceneryEditorBasic::OnPickBaseMaterial(unsigned *status)
{
    return NoMaterial(status);
}

unsigned LcWidgetSceneryEditorBasic::OnDropMaterial(_LtEntity *target, _LtEntity *dropped, unsigned)
{
    _LtEntity *reference = dropped ? LiEntityCreateReference(nullptr, dropped) : nullptr;
    if (!reference)
        return 2;
    const LtStatus status = LiEntitySetEntity(target, reference, nullptr, 0x30000);
    // After a failed set the new reference is destroyed here, and the failing status still goes
    // back.
    if (status & 2)
        LiEntityDestroy(reference);
    return status;
}
