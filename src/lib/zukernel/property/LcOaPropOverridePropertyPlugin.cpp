/*
 * Looks up an item's user-defined property categories by position and announces their changes. The
 * lookups go through Categories or Category, which ask LcOpPropertyOverrideElement anew each time,
 * so no list is kept here. The watcher finds the plug-in through s_instance, the one pointer that
 * Create sets and the destructor clears.
 */
#include "property/LcOaPropOverridePropertyPlugin.h"

#include "name/LcOaName.h"
#include "override/LcOaPropOverrideCatVec.h"
#include "override/LcOaPropOverrideCategory.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

// Not an owning pointer: nothing here deletes the object, and its destructor resets this.
LcOaPropOverridePropertyPlugin *s_instance = nullptr;

// Tells the plug-in's listeners that the user-defined categories changed;
// which item is not said.
class PropOverrideWatcher : public LcOpStateWatcher
{
public:
    explicit PropOverrideWatcher(LcOpState *state)
    {
        BeginNoWatch(state);
        AddWatch(LcOpPropertyOverrideElement::GetClass());
    }

    void Notify(unsigned, Access) override {}
    // Element, index and access are all ignored: whatever the change was, one general event goes
    // out.
    void NotifyElement(const LcOpElementClass *, unsigned, Access) override { Send(); }
    void NotifyDelta(const LcOpElementClass *, const LcOpDelta *, unsigned, Access) override { Send(); }

private:
    void Send()
    {
        // Looked up at each event rather than stored, so a watcher that outlives the plug-in finds
        // null and stays silent.
        if (LcOaPropOverridePropertyPlugin *plugin = LcOaPropOverridePropertyPlugin::GetInstance())
            plugin->NotifyChange(GetState(),
                                 LcOpUserPropertyData(nullptr, LcOaPropOverrideCategory::GetInternalCatName(),
                                                      nullptr, nullptr, nullptr,
                                                      LcOpUserPropertyData::eTYPE_NO_PATH));
    }
};

const unsigned short kNoText[1] = {0};

// A missing name matches an empty one.
int SameName(const LcOaName &name, const char *internalName, const unsigned short *userName)
{
    // Null is a wildcard, while an empty text matches only a name that is empty or missing.
    if (internalName && !LcUString::Equal(internalName, name.GetInternalName() ? name.GetInternalName() : ""))
        return 0;
    return !userName || LcUWideString::Equal(userName, name.GetUserNameA() ? name.GetUserNameA() : kNoText);
}

const LcOaPropOverrideCatVec *Categories(const LcOaPathLink *path, LcOpState *state)
{
    // The callers take null as having no categories, so a missing path or an element class not yet
    // started needs no check of its own there.
    if (!path || !LcOpPropertyOverrideElement::IsInitialised())
        return nullptr;
    return LcOpPropertyOverrideElement::GetCategories(state, path);
}

const LcOaPropOverrideCategory *Category(int index, const LcOaPathLink *path, LcOpState *state)
{
    const LcOaPropOverrideCatVec *categories = Categories(path, state);
    // An index can be stale when the list has since shrunk, so it is checked against the current
    // size: with two categories only 0 and 1 pass.
    if (!categories || index < 0 || index >= categories->Size())
        return nullptr;
    return categories->Get(index);
}

} // namespace

LcOaPropOverridePropertyPlugin::LcOaPropOverridePropertyPlugin()
    : LcOpMultiPropertyPlugin(kCapBits, kName, kVersion)
{}

LcOaPropOverridePropertyPlugin::~LcOaPropOverridePropertyPlugin()
{
    if (s_instance == this)
        s_instance = nullptr;
}

LcOaPropOverridePropertyPlugin *LcOaPropOverridePropertyPlugin::Create()
{
    if (s_instance)
        return nullptr;
    s_instance = new LcOaPropOverridePropertyPlugin;
    return s_instance;
}

LcOaPropOverridePropertyPlugin *LcOaPropOverridePropertyPlugin::GetInstance()
{
    return s_instance;
}

LcOpStateWatcher *LcOaPropOverridePropertyPlugin::CreateStateWatcher(LcOpState *state)
{
    if (!state || !LcOpPropertyOverrideElement::IsInitialised())
        return nullptr;
    return new PropOverrideWatcher(state);
}

int LcOaPropOverridePropertyPlugin::ICanEdit()
{
    return 1;
}

int LcOaPropOverridePropertyPlugin::IFindAttrib(const char *className, const unsigned short *userName,
                                                const LcOaPathLink *path, LcOpState *state,
                                                LcOaAttribute::WhichProps)
{
    // SameName would accept two nulls for any named category, so without this test the first such
    // one would be returned.
    if (!className && !userName)
        return -1;
    const LcOaPropOverrideCatVec *categories = Categories(path, state);
    if (!categories)
        return -1;
    for (int i = 0; i < categories->Size(); ++i) {
        const LcOaName *name = categories->Get(i)->GetName();
        // The position returned is the index that IProps and IClassName expect, valid until the
        // list changes. Of two categories with equal names the lower position wins.
        if (name && SameName(*name, className, userName))
            return i;
    }
    return -1;
}

int LcOaPropOverridePropertyPlugin::ICanAdd(const LcOaPathLink *path, LcOpState *state,
                                            LcOaAttribute::WhichProps)
{
    const LcOaPropOverrideCatVec *categories = Categories(path, state);
    // Valid indices run from 0 to one less than this count.
    return categories ? categories->Size() : 0;
}

void LcOaPropOverridePropertyPlugin::IProps(LcOaPropertyVector *properties, LcOaAttribute::WhichProps,
                                            int index, const LcOaPathLink *path, LcOpState *state)
{
    if (!properties)
        return;
    // An index out of range leaves properties untouched, so earlier contents remain.
    if (const LcOaPropOverrideCategory *category = Category(index, path, state))
        category->DumpProperties(properties);
}

const LcOaName *LcOaPropOverridePropertyPlugin::IClassName(int index, const LcOaPathLink *path,
                                                           LcOpState *state)
{
    const LcOaPropOverrideCategory *category = Category(index, path, state);
    return category ? category->GetName() : nullptr;
}
