// The selection sets and find specification elements: the current forms and
// the old ones behind a path map, merging and appending sets, and the watcher
// that keeps the searches' caches honest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelTestState.h"
#include "StandardTestSupport.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "element/LcOpElementClass.h"
#include "state/LcOpLock.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUWideLiteral.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

// The terminator is pushed explicitly, so data() points at a null-ended string: W("Item") holds
// five units. Called on a temporary, as in W("pump").data(), the pointer is good until the end of
// the full expression; keep the vector in a variable if it must live longer. Each char is widened
// on its own, so the text should stay plain ASCII.
std::vector<unsigned short> W(const char *text)
{
    std::vector<unsigned short> units(text, text + strlen(text));
    units.push_back(0);
    return units;
}

// A search for items whose Name property equals "pump".
LcOpFindSpec PumpSearch(LcOaNameDict *names)
{
    LcOaData value;
    value.SetWideString(W("pump").data());
    LcOpFindSpec spec;
    // A name is looked up by a pair, the user name in wide characters and the internal name in
    // narrow ones. DependOnChangesOfTheirCategoryAndProperty below shows that the two halves can
    // be compared separately.
    spec.AddCondition(LcOpFindCondition(names->Find(W("Item").data(), "LcOaNode"),
                                        names->Find(W("Name").data(), "Name"),
                                        LcOpFindCondition::eIGNORE_CASE, LcOpFindCondition::eEQUALS, value));
    // The mode has to be eBELOW for the version 5 round trips: that form remembers just whether
    // the mode is "below", so another mode would fail the comparison of search modes there.
    spec.SetSearchMode(LcOpFindSpec::eBELOW);
    spec.SetResultDisjoint(0);
    return spec;
}

// Builds a set on the heap and leaves it to the caller, who hands it to a list with PushBackOwn.
// The paths play two parts: without a search they are the explicit selection, with one they are
// the search's cached result.
LcOpSelectionSet *Set(const char *name, std::vector<const LcOaPathLink *> paths, const LcOpFindSpec *search,
                      std::vector<std::uint64_t> comments)
{
    LcOpSelectionSet *set = new LcOpSelectionSet();
    set->m_name.SetString(W(name).data());
    set->m_author = W("ann").data();
    // A fixed author and time, so that sets from here differ in name, content and comments alone.
    // The sort test overwrites the time with values of its own.
    set->m_time = 1141218309;
    LcOpSelection selection;
    for (const LcOaPathLink *p : paths)
        selection.AddPath(p);
    // An empty path list still gives a search a valid cache. The override test relies on this: it
    // passes {} and then expects IsCacheValid to hold until the right notification arrives.
    if (search)
        set->m_content.SetImplicitFindSpec(*search, selection);
    else
        set->m_content.SetExplicitSelection(selection);
    // One comment for each identifier, all with the same time, so the identifiers are what tells
    // comments apart when sets are merged.
    for (std::uint64_t id : comments) {
        LcOpComment *c = new LcOpComment(id);
        c->SetTime(5);
        set->m_comments.PushBackOwn(c);
    }
    return set;
}

// Joins the set names with commas in list order, so one string comparison checks number, order and
// names together. A null name adds nothing but keeps its comma. Units are cut to char, which suits
// the ASCII names used here.
std::string Names(const LcOpSelectionSetList &sets)
{
    std::string out;
    for (int i = 0; i < sets.Size(); ++i) {
        out += i ? "," : "";
        for (const unsigned short *c = sets[i]->m_name.GetString(); c && *c; ++c)
            out.push_back((char)*c);
    }
    return out;
}

// The same paths, in any order.
bool SamePaths(const LcOpSelection &a, const LcOpSelection &b)
{
    // Neither half would do alone: two selections of equal size may hold different paths, and a
    // selection with one path too many still contains all of b.
    return a.GetNumPaths() == b.GetNumPaths() && a.IsSelectionSelected(b);
}

} // namespace

TEST(FindSpecElement, OldFormBelowVersion36NewFormFrom36)
{
    StandardModel model;
    LcOaNameDict names;
    LcOpFindSpecElement element;
    *element.Edit() = PumpSearch(&names);
    // One path is a model link and the other the child of a link, so the path map of the old form
    // and the numbering of the new one both have to cope with a nested path.
    LcOpSelection where;
    where.AddPath(model.Link(2));
    where.AddPath(StandardModel::Child(model.Link(1), 0));
    element.Edit()->SetExplicitSelection(where);

    // (Version 36 itself is left out of the read-back: the link numbering of
    // documents of that version is read in another order than today's
    // writer gives it.)
    for (int version : {5, 35, 37, 72}) {
        // The versions lie on both sides of the change of form: 5 and 35 write the old one, 37 and
        // 72 the new one. The bytes are checked before reading so that a failed write is not taken
        // for a failed read.
        std::vector<unsigned char> bytes = WriteElement(element, version, &model);
        ASSERT_FALSE(bytes.empty()) << version;
        LcOpFindSpecElement back;
        ASSERT_EQ(ReadElement(bytes, &back, &model), 0) << version;
        EXPECT_TRUE(back.Get().GetConditions() == element.Get().GetConditions()) << version;
        EXPECT_EQ(back.Get().GetSearchMode(), element.Get().GetSearchMode());
        EXPECT_EQ(back.Get().IsResultDisjoint(), 0);
        // The order of paths may change on the way through a file, hence SamePaths and not a
        // comparison by index.
        EXPECT_TRUE(SamePaths(back.Get().GetExplicitSelection(), where)) << version;
    }
    // Only the old form carries a path map before the conditions: the two
    // forms of one specification differ.
    EXPECT_NE(WriteElement(element, 35, &model).size(), WriteElement(element, 36, &model).size());

    // The locator is carried from version 60; before, the explicit paths.
    element.Edit()->SelectAll();
    // Versions 59 and 60 are neighbours across the change, so the same SelectAll specification
    // loses its locator in the first and keeps it in the second.
    LcOpFindSpecElement back59, back60;
    ReadElement(WriteElement(element, 59, &model), &back59, &model);
    ReadElement(WriteElement(element, 60, &model), &back60, &model);
    EXPECT_TRUE(back59.Get().GetSelection().GetLocator().IsEmpty());
    EXPECT_TRUE(back60.Get().GetSelection().GetLocator().IsSelectAll());

    // Below version 6 the old form keeps only whether the mode is "below".
    LcOpFindSpecElement selected;
    // eSELECTED is not "below", so version 5 has nothing to say about it and the reader falls back
    // to eALL.
    selected.Edit()->SetSearchMode(LcOpFindSpec::eSELECTED);
    LcOpFindSpecElement back5;
    ReadElement(WriteElement(selected, 5, &model), &back5, &model);
    EXPECT_EQ(back5.Get().GetSearchMode(), (unsigned)LcOpFindSpec::eALL);
}

TEST(SelectionSetsElement, SetsReadBackInBothForms)
{
    StandardModel model;
    LcOaNameDict names;
    LcOpFindSpec search = PumpSearch(&names);
    LcOpSelectionSetsElement element;
    // The first set has explicit paths and comments, the second a search with a cached path and no
    // comments. Lack of comments lets the second be compared whole at each version, while the
    // first must wait for version 47.
    element.Edit()->PushBackOwn(Set("valves", {model.Link(0), model.Link(3)}, nullptr, {4, 5}));
    element.Edit()->PushBackOwn(Set("pumps", {model.Link(1)}, &search, {}));
    for (int version : {5, 35, 37, 72}) {
        LcOpSelectionSetsElement back;
        ASSERT_EQ(ReadElement(WriteElement(element, version, &model), &back, &model), 0) << version;
        ASSERT_EQ(back.GetNum(), 2) << version;
        // Comment identifiers are carried from version 47.
        EXPECT_TRUE(version < 47 || *back.Get(0) == *element.Get(0)) << version;
        // The written set still holds one cached path and the one read back holds none, yet they
        // must be equal: the cache is not part of a set's value.
        EXPECT_TRUE(*back.Get(1) == *element.Get(1)) << version;
        EXPECT_TRUE(LcUWideString::Equal(back.Get(0)->m_author, element.Get(0)->m_author));
        EXPECT_EQ(back.Get(0)->m_time, element.Get(0)->m_time);
        // The number of comments survives below version 47 too; it is their identifiers that get
        // lost there.
        EXPECT_EQ(back.Get(0)->m_comments.Size(), 2);
        EXPECT_TRUE(SamePaths(back.Get(0)->m_content.GetExplicitSelection(),
                              element.Get(0)->m_content.GetExplicitSelection()))
            << version;
        // A search's cached paths are never written.
        EXPECT_EQ(back.Get(1)->m_content.GetExplicitSelection().GetNumPaths(), 0);
        EXPECT_FALSE(back.Get(1)->m_content.IsCacheValid());
    }
    // An unknown content kind is refused.
    std::vector<unsigned char> bad = TkWriteElementBytes(72, [](LcUWriteStream *stream) {
        // One set is announced and its content kind is 7. Nothing follows, so the reader has to
        // stop at the kind itself.
        stream->WriteInt32(1);
        stream->WriteEnum(7);
    });
    LcOpSelectionSetsElement back;
    EXPECT_EQ(ReadElement(bad, &back, &model), LcUStream::ePARSE_ERROR);
}

TEST(SelectionSetsElement, MergeUnitesExplicitSetsOfOneNameAndAppendMovesAll)
{
    StandardModel model;
    LcOaNameDict names;
    LcOpFindSpec search = PumpSearch(&names);
    const LcOaPathLink *a = model.Link(0), *b = model.Link(1), *c = model.Link(2);

    LcOpSelectionSetsElement mine, other;
    // Both lists have a set "A" sharing comment 1. Uniting {a} with {b, c} gives three paths in
    // the order b, c, a, and comments {1} with {1, 2} give two, since an identifier already
    // present is not added again.
    mine.Edit()->PushBackOwn(Set("A", {a}, nullptr, {1}));
    other.Edit()->PushBackOwn(Set("A", {b, c}, nullptr, {1, 2}));
    other.Edit()->PushBackOwn(Set("B", {c}, nullptr, {}));
    mine.MergeContents(&other, nullptr);
    EXPECT_EQ(Names(mine.Get()), "A,B");
    // Merging empties the source, including the sets whose contents were united with one already
    // here.
    EXPECT_EQ(other.GetNum(), 0);
    const LcOpSelection &united = mine.Get(0)->m_content.GetExplicitSelection();
    // A one-path selection takes the other's paths first.
    ASSERT_EQ(united.GetNumPaths(), 3);
    EXPECT_EQ(united.GetPath(0), b);
    EXPECT_EQ(united.GetPath(2), a);
    EXPECT_EQ(mine.Get(0)->m_comments.Size(), 2);

    // A search of the same name gives only its comments.
    other.Edit()->PushBackOwn(Set("A", {b}, &search, {9}));
    mine.MergeContents(&other, nullptr);
    EXPECT_EQ(Names(mine.Get()), "A,B");
    EXPECT_FALSE(mine.Get(0)->m_content.IsImplicit());
    EXPECT_EQ(mine.Get(0)->m_content.GetExplicitSelection().GetNumPaths(), 3);
    EXPECT_EQ(mine.Get(0)->m_comments.Size(), 3);

    other.Edit()->PushBackOwn(Set("A", {}, nullptr, {}));
    // Unlike a merge, appending does not look at names, so a second "A" appears at the end.
    mine.AppendContents(&other, nullptr);
    EXPECT_EQ(Names(mine.Get()), "A,B,A");
    EXPECT_EQ(other.GetNum(), 0);

    LcOpSelectionSetsElement copy;
    copy.CopyFrom(&mine);
    EXPECT_EQ(Names(copy.Get()), "A,B,A");
    // Different pointers: the copy has set objects of its own, so editing one element leaves the
    // other alone.
    EXPECT_NE(copy.Get(0), mine.Get(0));
}

TEST(SelectionSetsElement, TheCacheWatcherInvalidatesSearchesOnModelChanges)
{
    StandardModel model;
    LcOaNameDict names;
    LcOpFindSpec search = PumpSearch(&names);
    KernelTestState state;
    LcOpSelectionSetsElement *element = LcOpSelectionSetsElement::Require(state.Elements());
    element->Edit()->PushBackOwn(Set("pumps", {model.Link(1)}, &search, {}));
    // The starting point has to be a valid cache, or the later check for an invalid one would
    // prove nothing about the watcher.
    ASSERT_TRUE(element->Get(0)->m_content.IsCacheValid());

    // The watcher must exist before the changes it is to notice. It belongs to the test, which
    // deletes it at the end.
    LcOpStateWatcher *watcher = LcOpSelectionSetsElement::CreateStateWatcherInternal(&state);
    // A change of a part that searches do not depend on keeps the cache.
    LcOpLock *lock = state.Table().LockWrite(LcOpPluginEnum::ePART_BACKGROUND, 0);
    // A change is a write lock on the part, an update under that lock, then the unlock. The cache
    // is looked at after the unlock, when the whole sequence has run.
    state.Update(lock, LcOpPluginEnum::ePART_BACKGROUND);
    state.Unlock(lock);
    EXPECT_TRUE(element->Get(0)->m_content.IsCacheValid());
    lock = state.Table().LockWrite(LcOpPluginEnum::ePART_NODE_28, 0);
    state.Update(lock, LcOpPluginEnum::ePART_NODE_28);
    state.Unlock(lock);
    EXPECT_FALSE(element->Get(0)->m_content.IsCacheValid());
    // Deleted by hand while the state is still alive; the state is a local and goes when the test
    // returns.
    delete watcher;
}

TEST(FindConditions, DependOnChangesOfTheirCategoryAndProperty)
{
    static constexpr LcUWideLiteral kMaterial(u"Material");
    static constexpr LcUWideLiteral kColour(u"Colour");
    // A user name that differs from "Material", for changes whose internal category name agrees
    // while the user name does not.
    static constexpr LcUWideLiteral kStoff(u"Stoff");
    LcOaNameDict names;
    LcOaName *material = names.Find(W("Material").data(), "LcOaMaterialAttrib");
    LcOaName *colour = names.Find(W("Colour").data(), "colour");
    LcOaName *name = names.Find(W("Name").data(), "Name");
    struct Case
    {
        LcOaName *category;
        LcOaName *property;
        // The flags choose which half of a name counts. The last two cases use the same change,
        // internal name "LcOaMaterialAttrib" under the user name "Stoff": with eATTRIB_INTERNAL
        // the condition depends on it, with 0 the differing user name rules it out. The property's
        // null user name does not count against a match.
        unsigned flags;
        LcOpUserPropertyData change;
        int depends;
    } cases[] = {
        // The same category and property.
        {material, colour, 0, LcOpUserPropertyData(material, colour, LcOpUserPropertyData::eTYPE_NO_PATH), 1},
        // Another property of the category.
        {material, name, 0, LcOpUserPropertyData(material, colour, LcOpUserPropertyData::eTYPE_NO_PATH), 0},
        // A category test depends on any change of its category.
        {material, nullptr, 0, LcOpUserPropertyData(material, colour, LcOpUserPropertyData::eTYPE_NO_PATH),
         1},
        // No category: the item category, by its internal name.
        {nullptr, name, 0, LcOpUserPropertyData(nullptr, "LcOaNode", nullptr, "Name", nullptr), 1},
        {nullptr, name, 0, LcOpUserPropertyData(nullptr, "LcOaMaterialAttrib", nullptr, "Name", nullptr), 0},
        // Compared by user name only: another internal name still agrees.
        {material, colour, LcOpFindCondition::eATTRIB_USER | LcOpFindCondition::ePROP_USER,
         LcOpUserPropertyData(nullptr, "other", kMaterial, "other", kColour), 1},
        {material, colour, LcOpFindCondition::eATTRIB_INTERNAL,
         LcOpUserPropertyData(nullptr, "LcOaMaterialAttrib", kStoff, "colour", nullptr), 1},
        {material, colour, 0, LcOpUserPropertyData(nullptr, "LcOaMaterialAttrib", kStoff, "colour", nullptr),
         0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        LcOpFindCondition condition(c.category, c.property, c.flags, LcOpFindCondition::eEQUALS, LcOaData());
        // The index is printed on failure because the cases have no names; it counts from 0 in the
        // order of the table.
        EXPECT_EQ(condition.DependsOn(c.change), c.depends) << i;
    }
}

TEST(SelectionSetsElement, NodeAttributeOverridesInvalidateSearchesOfItemData)
{
    LcOaNameDict names;
    // The two classes are built alike except for their names, so any difference in what they
    // invalidate comes from the name.
    LcOpElementClass overrides("LcOpShadNodeAttribsElement", nullptr, 0, nullptr, LcOpPluginEnum::ePART_NONE,
                               LcOpPluginEnum::eLOCK_ELEMENT);
    LcOpElementClass other("SomethingElse", nullptr, 0, nullptr, LcOpPluginEnum::ePART_NONE,
                           LcOpPluginEnum::eLOCK_ELEMENT);
    LcOpSelectionSetList sets;
    LcOpFindSpec itemSearch = PumpSearch(&names); // on the item category
    LcOpFindSpec materialSearch;
    materialSearch.AddCondition(LcOpFindCondition(names.Find(W("Material").data(), "LcOaMaterialAttrib"),
                                                  nullptr, 0, LcOpFindCondition::eATTRIB, LcOaData()));
    sets.PushBackOwn(Set("items", {}, &itemSearch, {}));
    sets.PushBackOwn(Set("materials", {}, &materialSearch, {}));
    // The steps run from weakest to strongest: an unrelated class drops nothing, the overrides
    // drop the search on item data, and the call without arguments drops the rest. In another
    // order the earlier checks would find caches already gone.
    sets.InvalidateCache(nullptr, &other, 0, LcOpPluginEnum::eACCESS_NOTIFY);
    EXPECT_TRUE(sets[0]->m_content.IsCacheValid());
    sets.InvalidateCache(nullptr, &overrides, 0, LcOpPluginEnum::eACCESS_NOTIFY);
    EXPECT_FALSE(sets[0]->m_content.IsCacheValid());
    EXPECT_TRUE(sets[1]->m_content.IsCacheValid());
    sets.InvalidateCache();
    EXPECT_FALSE(sets[1]->m_content.IsCacheValid());
}

TEST(SelectionSetList, SortsStablyAndMakesUniqueNames)
{
    LcOpSelectionSetList sets;
    for (const char *name : {"b", "A", "a"})
        sets.PushBackOwn(Set(name, {}, nullptr, {}));
    // The times follow the order of insertion: b is 30, A is 10 and a is 20.
    sets[0]->m_time = 30;
    sets[1]->m_time = 10;
    sets[2]->m_time = 20;
    sets.Sort(LcOpSelectionSetList::eSORT_NAME, 1);
    EXPECT_EQ(Names(sets), "A,a,b");
    // The second argument is 0 for descending, so the times 30, 20, 10 give b, a, A.
    sets.Sort(LcOpSelectionSetList::eSORT_TIME, 0);
    EXPECT_EQ(Names(sets), "b,a,A");
    // A key outside the enumeration leaves the order as it was.
    sets.Sort((LcOpSelectionSetList::SortBy)9, 1);
    EXPECT_EQ(Names(sets), "b,a,A");

    LcUWideStringBuffer name;
    // The result tells whether the name had to be changed: "c" is free and gives 0, "b" is taken
    // and gives 1 with some other name in the buffer.
    EXPECT_EQ(sets.MakeUniqueName(&name, W("c").data(), nullptr), 0);
    EXPECT_EQ(sets.MakeUniqueName(&name, W("b").data(), nullptr), 1);
    EXPECT_FALSE(LcUWideString::Equal(name, W("b").data()));
}

TEST(FindSpec, AddGroupsOrsTheNewConditionsWithThePresentOnes)
{
    // Three conditions with different tests, and a flag on the last, so that each can be
    // recognised by its flags after being added.
    LcOpFindCondition a(nullptr, nullptr, 0, LcOpFindCondition::eATTRIB, LcOaData());
    LcOpFindCondition b(nullptr, nullptr, 0, LcOpFindCondition::eNO_ATTRIB, LcOaData());
    LcOpFindCondition c(nullptr, nullptr, LcOpFindCondition::eNEGATE, LcOpFindCondition::ePROP, LcOaData());
    LcOpFindSpec spec;
    LcOpFindConditionVector first, more;
    first.PushBackCopy(a);
    more.PushBackCopy(b);
    more.PushBackCopy(c);
    spec.AddGroups(first);
    EXPECT_EQ(spec.GetNumConditions(), 1);
    EXPECT_EQ(spec.GetCondition(0)->GetFlags(), 0u) << "the first conditions are taken as they are";
    // Just the first added condition gets eNEW_GROUP. The second keeps its own eNEGATE and so
    // stays in the group b has opened: a on one side, b with c on the other.
    spec.AddGroups(more);
    ASSERT_EQ(spec.GetNumConditions(), 3);
    EXPECT_EQ(spec.GetCondition(1)->GetFlags(), (unsigned)LcOpFindCondition::eNEW_GROUP);
    EXPECT_EQ(spec.GetCondition(2)->GetFlags(), (unsigned)LcOpFindCondition::eNEGATE);

    LcOpFindSpec other;
    EXPECT_TRUE(spec.IsCompatibleForAdd(other));
    // Differing search modes are enough to make two specifications unfit for adding; with the
    // default mode on both sides they were compatible.
    other.SetSearchMode(LcOpFindSpec::eSELECTED);
    EXPECT_FALSE(spec.IsCompatibleForAdd(other));
}
