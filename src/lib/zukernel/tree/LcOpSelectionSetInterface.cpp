/*
 * Shows the selection sets of the state's sets element as one flat level of items. No handles are
 * made: each query looks its set up again from the one-index path, so no set pointer is kept
 * between calls. Notifications about the watched parts or the sets element are handed to the
 * owner, when there is one, as update bits.
 */
#include "tree/LcOpSelectionSetInterface.h"

#include "find/LcOpFindSpec.h"
#include "selection/LcOpSelectionSet.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace
{

const LcOpSelectionSetsElement *SetsOf(const LcOpState *state)
{
    // A negative class index is refused before the element is asked for; callers treat the null
    // answer as a tree without items.
    const int index = LcOpSelectionSetsElement::GetClassIndex();
    if (!state || index < 0)
        return nullptr;
    return dynamic_cast<const LcOpSelectionSetsElement *>(state->GetElement(index));
}

} // namespace

LcOpSelectionSetInterface::LcOpSelectionSetInterface(LcOpState *state, unsigned parts)
    : LcOpSelectionTreeInterface(state, parts | LcOpPluginEnum::ePART_17)
{
    SetSyncWithSelection(0);
    AddWatch(LcOpSelectionSetsElement::GetClass());
}

LcOpSelectionSetInterface::~LcOpSelectionSetInterface()
{
    // Ended here, while the object is still of this class: once this body has run, a virtual call
    // no longer reaches the overrides below.
    EndWatch();
}

const LcOpSelectionSet *LcOpSelectionSetInterface::GetSet(const LcUInt32Vector &path) const
{
    if (path.Size() != 1)
        return nullptr;
    const LcOpSelectionSetsElement *sets = SetsOf(GetState());
    const int index = path[0];
    // With 3 sets the indexes 0 to 2 pass; an index that outlived the removal of its set gives
    // null.
    if (!sets || index < 0 || index >= sets->GetNum())
        return nullptr;
    return sets->Get(index);
}

int LcOpSelectionSetInterface::GetNumRootChildren()
{
    const LcOpSelectionSetsElement *sets = SetsOf(GetState());
    return sets ? sets->GetNum() : 0;
}

int LcOpSelectionSetInterface::GetNumChildren(const LcUInt32Vector &, void *)
{
    return 0;
}

void LcOpSelectionSetInterface::GetSelection(const LcUInt32Vector &path, void *, LcOpSelection *out)
{
    const LcOpSelectionSet *set = GetSet(path);
    if (set && out)
        *out = set->m_content.GetSelection(GetState());
}

int LcOpSelectionSetInterface::GetFindSpec(const LcUInt32Vector &path, void *, LcOpFindSpec *spec)
{
    const LcOpSelectionSet *set = GetSet(path);
    // For a set of explicit items spec is left untouched.
    if (!set || !spec || !set->m_content.IsImplicit())
        return 0;
    *spec = set->m_content.GetImplicitFindSpec();
    return 1;
}

void LcOpSelectionSetInterface::GetName(const LcUInt32Vector &path, void *, LcUWideStringBuffer *out)
{
    const LcOpSelectionSet *set = GetSet(path);
    if (set && out)
        out->SetString(set->m_name.GetString());
}

LcOpSelectionTreeInterface::TextFormat LcOpSelectionSetInterface::GetTextFormat(const LcUInt32Vector &,
                                                                                void *)
{
    return eTEXT_MARKED;
}

LcOpSelectionTreeInterface::Icon LcOpSelectionSetInterface::GetIcon(const LcUInt32Vector &path, void *)
{
    const LcOpSelectionSet *set = GetSet(path);
    // A path without a set also gets eICON_SET, since the whole && expression is the condition.
    return set && set->m_content.IsImplicit() ? eICON_SEARCH : eICON_SET;
}

void LcOpSelectionSetInterface::Notify(unsigned parts, Access)
{
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(LcOpStdSelectionTreeInterface::GetUpdateBits(parts), this);
}

void LcOpSelectionSetInterface::NotifyElement(const LcOpElementClass *, unsigned, Access)
{
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, this);
}
