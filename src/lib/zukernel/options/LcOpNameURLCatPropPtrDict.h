// LcOpNameURLCatPropPtrDict: link categories by name, each owning its
// display settings. Copies copy every entry; entering a name that is
// present replaces (and deletes) its settings.
#pragma once

#include "name/LcOaNameVoidPtrDict.h"

class LcOpHyperlinkCategoryProp;

class LcOpNameURLCatPropPtrDict : public LcOaNameVoidPtrDict
{
public:
    LcOpNameURLCatPropPtrDict() = default;
    LcOpNameURLCatPropPtrDict(const LcOpNameURLCatPropPtrDict &other);
    LcOpNameURLCatPropPtrDict &operator=(const LcOpNameURLCatPropPtrDict &other);
    virtual ~LcOpNameURLCatPropPtrDict();

    // Takes ownership of prop; the name gains a reference when new.
    void EnterProp(LcOaName *name, LcOpHyperlinkCategoryProp *prop);
    LcOpHyperlinkCategoryProp *FindProp(const LcOaName *name) const;
    // Deletes every settings record and empties the dictionary.
    void DeleteAll();
};
