// LcOpCategoryCache: the hyperlink categories in use, read from the find
// caches (the values of the extended hyperlink attribute's category
// properties), for the hyperlink tools' category pickers.
#pragma once

class LcOaNameVoidPtrDict;
class LcOaPathLink;
class LcOpState;

class LcOpCategoryCache
{
public:
    // Enters every hyperlink category the model uses into dict (as keys,
    // with null values), the standard tag and hyperlink categories always.
    // The caches are validated with the mode (LcOpFindCacheBase::
    // ValidateMode); 1 when every cache consulted was complete, else 0.
    static int AddAllCategoriesToDict(LcOpState *state, LcOaNameVoidPtrDict *dict, int mode);
    // Enters the hyperlink categories of the item at the end of path.
    static void AddCategoriesForPathToDict(LcOpState *state, LcOaNameVoidPtrDict *dict,
                                           const LcOaPathLink *path);

private:
    LcOpCategoryCache() = delete;
};
