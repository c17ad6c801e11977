/*
 * Gives a dictionary of untyped pointers ownership of the category settings in it: entering hands
 * an object over, copying duplicates it, and replacing or clearing deletes it.
 */
#include "options/LcOpNameURLCatPropPtrDict.h"

#include "name/LcOaNameVoidPtrDictIt.h"
#include "options/LcOpHyperlinkCategoryProp.h"

// The base starts empty instead of being copied; shared pointers would be deleted by both
// dictionaries.
LcOpNameURLCatPropPtrDict::LcOpNameURLCatPropPtrDict(const LcOpNameURLCatPropPtrDict &other)
    : LcOaNameVoidPtrDict()
{
    *this = other;
}

LcOpNameURLCatPropPtrDict &LcOpNameURLCatPropPtrDict::operator=(const LcOpNameURLCatPropPtrDict &other)
{
    if (this == &other)
        return *this;
    for (LcOaNameVoidPtrDictIt it = other.Begin(); it.IsValid(); it.Next())
        EnterProp(it.GetKey(), new LcOpHyperlinkCategoryProp(
                                   *static_cast<const LcOpHyperlinkCategoryProp *>(it.GetValue())));
    return *this;
}

LcOpNameURLCatPropPtrDict::~LcOpNameURLCatPropPtrDict()
{
    DeleteAll();
}

void LcOpNameURLCatPropPtrDict::EnterProp(LcOaName *name, LcOpHyperlinkCategoryProp *prop)
{
    // The caller has already given prop away, so it is deleted even when it cannot be entered.
    if (!name) {
        delete prop;
        return;
    }
    void *old = nullptr;
    // Entering the same object again must not delete it, as it is stored just below.
    if (Find(name, &old) && old != prop)
        delete static_cast<LcOpHyperlinkCategoryProp *>(old);
    Enter(name, prop);
}

LcOpHyperlinkCategoryProp *LcOpNameURLCatPropPtrDict::FindProp(const LcOaName *name) const
{
    void *value = nullptr;
    return Find(name, &value) ? static_cast<LcOpHyperlinkCategoryProp *>(value) : nullptr;
}

void LcOpNameURLCatPropPtrDict::DeleteAll()
{
    for (LcOaNameVoidPtrDictIt it = Begin(); it.IsValid(); it.Next())
        delete static_cast<LcOpHyperlinkCategoryProp *>(it.GetValue());
    // The entries still hold deleted pointers until this call drops them.
    RemoveAll();
}
