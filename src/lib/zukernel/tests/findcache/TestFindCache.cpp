// The find caches over a model built in code: the categories, properties
// and values they gather, in display order, validation in slices, the
// pre-check of conditions and vectors, updates from user-defined property
// changes, and the element and watcher that throw the cache away.

#include <gtest/gtest.h>

#include <string>

#include "../find/FindTestModel.h"
#include "action/LcOpModelAction.h"
#include "find/LcOpFindConditionVector.h"
#include "find/LcOpFindContext.h"
#include "findcache/LcOpCategoryCache.h"
#include "progress/LcOpDummyProgress.h"
#include "findcache/LcOpFindCacheElement.h"
#include "selection/LcOpImplicitSelection.h"
#include "state/LcOpLock.h"
#include "state/LcOpUserPropertyData.h"
#include "watcher/LcOpStateWatcher.h"

using namespace findtest;

namespace
{

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? (char)*text : '?');
    return out;
}

std::string Names(const LcOpFindCacheDict &cache)
{
    std::string out;
    for (int i = 0; i < cache.GetNumSubCaches(); ++i)
        out += (i ? "," : "") + std::string(cache.GetSubCache(i)->GetName()->GetInternalName());
    return out;
}

std::string Values(const LcOpFindValueCache &cache)
{
    std::string out;
    for (int i = 0; i < cache.GetNumData(); ++i) {
        LcOaData d;
        cache.GetData(i, &d);
        LcUWideStringBuffer text;
        d.Write(&text);
        out += (i ? "," : "") + Narrow(text.GetString());
    }
    return out;
}

} // namespace

TEST(FindCache, GathersCategoriesPropertiesAndValues)
{
    FindTestModel m;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.state);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(LcOpFindCache::GetFindCache(&m.state), cache) << "one root per state";
    EXPECT_EQ(cache->GetValid(), LcOpFindCacheBase::eINVALID);
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    // The item category first, the others by user name.
    EXPECT_EQ(Names(*cache), "LcOaNode,Equipment,Material");

    LcOpFindPropertyCache *equipment = cache->Find(m.Name("Equipment"));
    ASSERT_NE(equipment, nullptr);
    EXPECT_EQ(equipment->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(Names(*equipment), "Count,Installed,Length,Name,Weight");

    LcOpFindValueCache *names = equipment->Find(m.Name("Name"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetPropertyType(), LcOaData::eTYPE_WIDE_STRING);
    names->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    EXPECT_EQ(names->GetNumData(), 3);
    EXPECT_TRUE(names->Find(Text("Impeller")));
    EXPECT_FALSE(names->Find(Text("Valve")));

    // Counts sort as numbers; the millimetre beam's length is in metres,
    // and equal to the pump's.
    LcOpFindValueCache *counts = equipment->Find(m.Name("Count"));
    counts->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    EXPECT_EQ(counts->GetNumData(), 2);
    LcOaData first;
    counts->GetData(0, &first);
    EXPECT_EQ(first.GetSafeInt32(), 3);
    LcOpFindValueCache *lengths = equipment->Find(m.Name("Length"));
    lengths->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    ASSERT_EQ(lengths->GetNumData(), 1) << Values(*lengths);
    LcOaData length;
    lengths->GetData(0, &length);
    EXPECT_DOUBLE_EQ(length.GetSafeFloat(), 2.0);
    lengths->GetData(5, &length);
    EXPECT_TRUE(length.IsNone());

    // The item category knows the item names.
    LcOpFindPropertyCache *item = cache->GetSubCache(0);
    item->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    LcOpFindValueCache *userNames = item->Find(m.Name("LcOaSceneBaseUserName"));
    ASSERT_NE(userNames, nullptr);
    userNames->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    EXPECT_TRUE(userNames->Find(Text("Wall A")));
}

TEST(FindCache, ValidatesInSlices)
{
    FindTestModel m;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.state);
    // Until the first step that adds: the root path adds the item
    // category, the pump the Equipment category.
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED), LcOpFindCacheBase::ePARTIAL);
    EXPECT_EQ(Names(*cache), "LcOaNode");
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED), LcOpFindCacheBase::ePARTIAL);
    EXPECT_EQ(Names(*cache), "LcOaNode,Equipment");
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED), LcOpFindCacheBase::ePARTIAL);
    EXPECT_EQ(Names(*cache), "LcOaNode,Equipment,Material");
    // Nothing more to add: the walk runs to its end.
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(cache->GetNumSteps(), 7.0);

    // Partial invalidation keeps the entries; complete invalidation
    // forgets them.
    cache->InvalidatePartial();
    EXPECT_EQ(cache->GetValid(), LcOpFindCacheBase::eINVALID);
    EXPECT_EQ(cache->GetNumSubCaches(), 3);
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_TIMED), LcOpFindCacheBase::eVALID);
    cache->Invalidate();
    EXPECT_EQ(cache->GetNumSubCaches(), 0);
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_ADDED_TIMED), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(cache->GetNumSubCaches(), 3);

    // No model: the walk is empty and the cache valid and empty.
    FindTestState empty;
    LcOpFindCache *none = LcOpFindCache::GetFindCache(&empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(none->GetNumSubCaches(), 0);
    empty.Elements().Clear();
}

// Timed slices on a clock that moves 0.1 s at each reading: a slice takes
// two steps. The finish of the wall first appears at the fourth path, so the
// first slice of its value cache adds nothing; the next slice must go on from
// where that one stopped, or the value is never reached.
TEST(FindCache, TimedSlicesThatAddNothingKeepTheirPlace)
{
    FindTestModel m;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.state);
    ASSERT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    LcOpFindPropertyCache *material = cache->Find(m.Name("Material"));
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    LcOpFindValueCache *finish = material->Find(m.Name("Finish"));
    ASSERT_NE(finish, nullptr);

    struct Clock
    {
        LcUTime base = LcUTime::GetTimeOfDay();
        int reads = 0;
    } clock;
    // Installed on the root: the caches below it read it too.
    cache->SetClock(
        [](void *data) {
            Clock *c = static_cast<Clock *>(data);
            return c->base + 0.1 * c->reads++;
        },
        &clock);

    struct Slice
    {
        LcOpFindCacheBase::Valid valid;
        double steps;
        int values;
    } slices[] = {
        {LcOpFindCacheBase::eINVALID, 2, 0}, // root, pump: nothing
        {LcOpFindCacheBase::ePARTIAL, 4, 1}, // impeller, wall: the finish
        {LcOpFindCacheBase::ePARTIAL, 6, 1}, // model mm, beam
        {LcOpFindCacheBase::eVALID, 7, 1},   // anonymous, and the end
    };
    for (const Slice &slice : slices) {
        SCOPED_TRACE(slice.steps);
        EXPECT_EQ(finish->Validate(LcOpFindCacheBase::eVALIDATE_TIMED), slice.valid);
        EXPECT_EQ(finish->GetNumSteps(), slice.steps);
        EXPECT_EQ(finish->GetNumData(), slice.values);
    }
    EXPECT_TRUE(finish->Find(Text("Curtain wall")));

    // Thrown away, the walk starts again at the top.
    finish->Invalidate();
    EXPECT_EQ(finish->Validate(LcOpFindCacheBase::eVALIDATE_TIMED), LcOpFindCacheBase::eINVALID);
    EXPECT_EQ(finish->GetNumSteps(), 2.0);
    cache->SetClock(nullptr, nullptr);
    EXPECT_EQ(finish->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    EXPECT_TRUE(finish->Find(Text("Curtain wall")));
}

TEST(FindCache, PreCheckOfConditionsAndGroups)
{
    FindTestModel m;
    LcOpFindContext context(&m.state);
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.state);
    using C = LcOpFindCondition;
    struct Case
    {
        const char *category, *property;
        unsigned test;
        unsigned flags;
        C::Any before, after;
    } cases[] = {
        // Before the caches are gathered nothing is known.
        {"Equipment", nullptr, C::eATTRIB, 0, C::eANY_UNKNOWN, C::eANY_CERTAIN},
        {"Piping", nullptr, C::eATTRIB, 0, C::eANY_UNKNOWN, C::eANY_NONE},
        {"Piping", nullptr, C::eATTRIB, C::eNEGATE, C::eANY_UNKNOWN, C::eANY_CERTAIN},
        {"Equipment", nullptr, C::eATTRIB, C::eNEGATE, C::eANY_UNKNOWN, C::eANY_UNKNOWN},
        {"Piping", nullptr, C::eNO_ATTRIB, 0, C::eANY_UNKNOWN, C::eANY_CERTAIN},
        {"Equipment", nullptr, C::eNO_ATTRIB, 0, C::eANY_UNKNOWN, C::eANY_UNKNOWN},
        {"Equipment", nullptr, C::eEQUALS, 0, C::eANY_UNKNOWN, C::eANY_NONE},
        {"Equipment", "Name", C::ePROP, 0, C::eANY_UNKNOWN, C::eANY_CERTAIN},
        {"Equipment", "Pressure", C::ePROP, 0, C::eANY_UNKNOWN, C::eANY_NONE},
        {"Equipment", "Pressure", C::eNO_PROP, 0, C::eANY_UNKNOWN, C::eANY_CERTAIN},
        {"Equipment", "Name", C::eEQUALS, 0, C::eANY_UNKNOWN, C::eANY_UNKNOWN},
        {"Equipment", "Pressure", C::eEQUALS, 0, C::eANY_UNKNOWN, C::eANY_NONE},
        {nullptr, "LcOaSceneBaseUserName", C::ePROP, 0, C::eANY_UNKNOWN, C::eANY_CERTAIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.Condition(c.category, c.property, c.test, {}, c.flags).AnyMatch(&context, cache, 0),
                  c.before)
            << (c.category ? c.category : "-") << "/" << (c.property ? c.property : "-") << " " << c.test;
    for (const Case &c : cases)
        EXPECT_EQ(m.Condition(c.category, c.property, c.test, {}, c.flags).AnyMatch(&context, cache, 1),
                  c.after)
            << (c.category ? c.category : "-") << "/" << (c.property ? c.property : "-") << " " << c.test;
    EXPECT_EQ(m.Condition("Equipment", "Name", C::eNEVER).AnyMatch(&context, cache, 1), C::eANY_NONE);
    EXPECT_EQ(C(nullptr, nullptr, C::eNEGATE, C::eNEVER, LcOaData()).AnyMatch(&context, cache, 1),
              C::eANY_CERTAIN);

    // Vectors: a group with a condition that cannot match answers 0; the
    // vector holds when any group can.
    LcOpFindConditionVector v;
    EXPECT_EQ(v.AnyMatch(&context, cache, 0), C::eANY_CERTAIN) << "empty";
    v.PushBackCopy(m.Condition("Equipment", nullptr, C::eATTRIB));
    v.PushBackCopy(m.Condition("Piping", nullptr, C::eATTRIB));
    EXPECT_EQ(v.AnyMatch(&context, cache, 0), C::eANY_NONE);
    LcOpFindCondition second = m.Condition("Equipment", "Name", C::eEQUALS, Text("Pump"));
    second.SetFlags(C::eNEW_GROUP);
    v.PushBackCopy(second);
    EXPECT_EQ(v.AnyMatch(&context, cache, 0), C::eANY_UNKNOWN);
    LcOpFindCondition third = m.Condition("Material", nullptr, C::eATTRIB);
    third.SetFlags(C::eNEW_GROUP);
    v.PushBackCopy(third);
    EXPECT_EQ(v.AnyMatch(&context, cache, 0), C::eANY_CERTAIN);

    // Without a cache (a state without elements) nothing is known.
    EXPECT_EQ(m.Condition("Piping", nullptr, C::eATTRIB).AnyMatch(&context, nullptr, 1), C::eANY_UNKNOWN);
}

TEST(FindCache, UserPropertyChangesUpdateTheCache)
{
    FindTestModel m;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.state);
    cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    LcOpFindPropertyCache *equipment = cache->Find(m.Name("Equipment"));
    equipment->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    LcOpFindValueCache *names = equipment->Find(m.Name("Name"));
    names->Validate(LcOpFindCacheBase::eVALIDATE_ALL);

    // A new value on a path: the valid caches re-scan that path.
    LcOaPropertyAttribute *wallEquipment = m.Category(m.Link("Wall A")->GetNode(), "Equipment");
    wallEquipment->EditProperties().AddWideString(m.Name("Name"), W(U("Panel")));
    wallEquipment->EditProperties().AddWideString(m.Name("Supplier"), W(U("Acme")));
    cache->Notify(LcOpUserPropertyData(m.Link("Wall A"), "Equipment", W(U("Equipment")), nullptr, nullptr,
                                       LcOpUserPropertyData::eTYPE_PATH_ADDED));
    EXPECT_TRUE(names->Find(Text("Panel")));
    EXPECT_NE(equipment->Find(m.Name("Supplier")), nullptr);
    EXPECT_EQ(equipment->GetValid(), LcOpFindCacheBase::eVALID);

    // A changed property: its value cache is thrown away completely.
    cache->Notify(LcOpUserPropertyData(m.Link("Wall A"), "Equipment", W(U("Equipment")), "Name", W(U("Name")),
                                       LcOpUserPropertyData::eTYPE_PATH_CHANGED));
    EXPECT_EQ(names->GetValid(), LcOpFindCacheBase::eINVALID);
    EXPECT_EQ(names->GetNumData(), 0);

    // A category the cache does not know, named by both names, is entered.
    cache->Notify(LcOpUserPropertyData(nullptr, "Piping", W(U("Piping")), nullptr, nullptr,
                                       LcOpUserPropertyData::eTYPE_NO_PATH));
    EXPECT_NE(cache->Find(m.Name("Piping")), nullptr);
    // One without its user name makes the root partially invalid.
    cache->Notify(LcOpUserPropertyData(nullptr, "Ducting", nullptr, nullptr, nullptr,
                                       LcOpUserPropertyData::eTYPE_NO_PATH));
    EXPECT_EQ(cache->GetValid(), LcOpFindCacheBase::eINVALID);
    EXPECT_NE(cache->Find(m.Name("Equipment")), nullptr) << "entries kept";
    // A removal throws the category's entries away.
    cache->Notify(LcOpUserPropertyData(m.Link("Wall A"), "Equipment", W(U("Equipment")), nullptr, nullptr,
                                       LcOpUserPropertyData::eTYPE_PATH_REMOVED));
    EXPECT_EQ(equipment->GetNumSubCaches(), 0);
}

TEST(FindCache, ElementAndWatcherThrowTheCacheAway)
{
    FindTestModel m;
    LcOpStateWatcher *watcher = LcOpFindCache::CreateStateWatcherInternal(&m.state);
    ASSERT_NE(watcher, nullptr);
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.state);
    cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    // A change of a part that searches do not read keeps the cache; a
    // change of the model's nodes throws it away.
    LcOpLock *lock = m.state.Table().LockWrite(LcOpPluginEnum::ePART_BACKGROUND, 0);
    m.state.Update(lock, LcOpPluginEnum::ePART_BACKGROUND);
    m.state.Unlock(lock);
    ASSERT_NE(LcOpFindCacheElement::Get(&m.state), nullptr);
    EXPECT_EQ(LcOpFindCacheElement::Get(&m.state)->GetCache(), cache);
    lock = m.state.Table().LockWrite(LcOpPluginEnum::ePART_NODE_28, 0);
    m.state.Update(lock, LcOpPluginEnum::ePART_NODE_28);
    m.state.Unlock(lock);
    const LcOpFindCacheElement *element = LcOpFindCacheElement::Get(&m.state);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetCache(), nullptr);
    LcOpFindCache *again = LcOpFindCache::GetFindCache(&m.state);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetValid(), LcOpFindCacheBase::eINVALID);

    // A validating model update throws it away too.
    struct ValidateAction : LcOpModelAction
    {
        ValidateAction() : LcOpModelAction(eVALIDATE) {}
    } validate;
    const_cast<LcOpFindCacheElement *>(element)->UpdateModel(&validate);
    EXPECT_EQ(element->GetCache(), nullptr);
    delete watcher;
}

TEST(FindCache, HyperlinkCategoriesInUse)
{
    FindTestModel m;
    // Two items with hyperlink attributes naming their categories.
    LcOaName *drawing = m.Name("Drawing");
    LcOaName *manual = m.Name("Manual");
    LcOaPropertyAttribute *a = m.Category(m.Link("Pump 1")->GetNode(), "LcOaExURLAttribute");
    a->EditProperties().AddName(m.Name("LcOaURLAttributeCategory0"), drawing);
    a->EditProperties().AddName(m.Name("LcOaURLAttributeCategory1"), manual);
    a->EditProperties().AddWideString(m.Name("LcOaURLAttributeURL0"), W(U("http://example.invalid/a")));
    a = m.Category(m.Link("Beam")->GetNode(), "LcOaExURLAttribute");
    a->EditProperties().AddName(m.Name("LcOaURLAttributeCategory0"), drawing);

    LcOaNameVoidPtrDict dict;
    EXPECT_EQ(LcOpCategoryCache::AddAllCategoriesToDict(&m.state, &dict, LcOpFindCacheBase::eVALIDATE_ALL),
              1);
    EXPECT_EQ(dict.Size(), 4) << "two in use and the two standard ones";
    EXPECT_NE(dict.FindKey(drawing), nullptr);
    EXPECT_NE(dict.FindKey(manual), nullptr);
    EXPECT_NE(dict.FindKey(LcOaName::StandardName(LcOaName::eURL_CATEGORY_TAG, m.state.EditNameDict())),
              nullptr);

    LcOaNameVoidPtrDict one;
    LcOpCategoryCache::AddCategoriesForPathToDict(&m.state, &one, m.Link("Beam"));
    EXPECT_EQ(one.Size(), 1);
    EXPECT_NE(one.FindKey(drawing), nullptr);
    LcOpCategoryCache::AddCategoriesForPathToDict(&m.state, &one, m.Link("Wall A"));
    EXPECT_EQ(one.Size(), 1);

    // Without gathering (mode 3 stops at the first addition) the answer
    // says the list may be incomplete.
    LcOpFindCache::DeleteFindCache(&m.state);
    LcOaNameVoidPtrDict partial;
    EXPECT_EQ(LcOpCategoryCache::AddAllCategoriesToDict(&m.state, &partial,
                                                        LcOpFindCacheBase::eVALIDATE_FIRST_ADDED),
              0);
    EXPECT_GE(partial.Size(), 2);
}

namespace
{

// A state whose progress cancels at its n-th report.
class CancellingProgress : public LcOpDummyProgress
{
public:
    explicit CancellingProgress(int cancelAt) : m_cancel_at(cancelAt) {}
    int Progress(double) override { return ++m_reports != m_cancel_at; }
    int m_cancel_at;
    int m_reports = 0;
};

class CancellingState : public FindTestState
{
public:
    LcOpProgress *CreateProgress(const unsigned short *) override
    {
        return new CancellingProgress(m_cancel_at);
    }
    int m_cancel_at = 1;
};

} // namespace

TEST(FindCache, CancelledValidationKeepsWhatItGathered)
{
    FindTestModel m;
    CancellingState state;
    state.m_root = m.root;
    LcOpFindCache cache(&state);
    // Cancelled before the first step: nothing gathered, still invalid.
    EXPECT_EQ(cache.Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eINVALID);
    EXPECT_EQ(cache.GetNumSubCaches(), 0);
    // Cancelled at the third report: the root and the pump were read.
    state.m_cancel_at = 3;
    EXPECT_EQ(cache.Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::ePARTIAL);
    EXPECT_EQ(Names(cache), "LcOaNode,Equipment");
    // The next call resumes where the walk stopped and completes it.
    state.m_cancel_at = 1000;
    EXPECT_EQ(cache.Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(Names(cache), "LcOaNode,Equipment,Material");
    EXPECT_EQ(state.GetProgressDepth(), 0);
}
