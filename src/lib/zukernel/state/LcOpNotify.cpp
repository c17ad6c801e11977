/*
 * Default forms of the typed notifications, which drop the node, fragment, event or delta and hand
 * a bare part mask to the holder's Notify. Element and delta changes get through only when the
 * class has a nonzero shadowed part, which is added to the mask.
 */
#include "state/LcOpNotify.h"

#include "element/LcOpElementClass.h"

LcOpNotify::~LcOpNotify() = default;

void LcOpNotify::NotifyNode(const LcOaNode *, unsigned parts, Access access)
{
    Notify(parts, access);
}

void LcOpNotify::NotifyFragment(const LcOaFragment *, unsigned parts, Access access)
{
    Notify(parts, access);
}

void LcOpNotify::NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access)
{
    if (elementClass && elementClass->GetShadowedPart() != 0)
        Notify(parts | elementClass->GetShadowedPart(), access);
}

void LcOpNotify::NotifyEvent(const LcOpStateEvent *, Access access)
{
    Notify(ePART_EVENT, access);
}

void LcOpNotify::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *, unsigned parts,
                             Access access)
{
    if (elementClass && (elementClass->GetFlags() & eELEMENT_SHADOW) &&
        elementClass->GetShadowedPart() != 0) {
        if (elementClass->GetShadowedType() == eLOCK_PARTS)
            Notify(parts | elementClass->GetShadowedPart(), access);
        // Falling through to NotifyElement would pass the part on for the other lock types too.
        return;
    }
    NotifyElement(elementClass, parts, access);
}
