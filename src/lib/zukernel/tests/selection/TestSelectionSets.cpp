// Selection set contents and sets: a search runs when its cache is stale
// and not again until something makes it stale (a changed selection tree
// makes the searches it scopes stale), a cancelled search is not
// trusted, the third-version layout writes what a search finds, the XML
// form keeps only searches over the whole model (with their names, searches
// and comments) and refuses damaged documents, and making a set visible
// shows only the way to its items.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../fuzz/TkReviewXmlFuzz.h"
#include "../ReviewXMLTest.h"
#include "../TestElements.h"
#include "../kernelex/KernelExTestKernel.h"
#include "../find/FindTestModel.h"
#include "../standard/StandardTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "TkTestPostCapture.h"
#include "action/LcOpModelAction.h"
#include "document/LcXLibrary.h"
#include "pathset/LcOaPathMap.h"
#include "progress/LcOpDummyProgress.h"
#include "selection/LcOpSelectionSetList.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "standard/LcOpStandardElements.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "state/LcOpAutoLock.h"

using namespace findtest;

namespace
{

// Items with an Equipment name: Pump 1, its Impeller, and Beam.
LcOpFindSpec EquipmentSearch(FindTestModel &m, unsigned mode = LcOpFindSpec::eALL)
{
    LcOpFindSpec spec;
    spec.AddCondition(m.Condition("Equipment", "Name", LcOpFindCondition::eWILDCARD, Text("*")));
    spec.SetSearchMode(mode);
    spec.SetResultDisjoint(0);
    spec.SelectAll();
    return spec;
}

// A progress that cancels at its n-th report (never for 0).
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
    int m_cancel_at = 0;
};

class SelectionSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcXLibrary::Initialise();
        LcOpSelectionSet::Initialise();
    }
    void TearDown() override
    {
        LcOpSelectionSet::Terminate();
        LcXLibrary::Terminate();
    }

    static LcOpSelectionSet *NewSet(const char *name, const LcOpImplicitSelection &content)
    {
        LcOpSelectionSet *set = new LcOpSelectionSet();
        set->m_name.SetString(ReviewXMLTest::W(name).data());
        set->m_author = ReviewXMLTest::W("ann").data();
        set->m_time = 1141218309;
        set->m_content = content;
        return set;
    }
    static std::string Write(LcOpSelectionSetList &sets)
    {
        return ReviewXMLTest::Write(LcUTKFileVersion::eVERSION_52,
                                    [&](LcUXMLStream *s) { sets.SerialiseXML(s); });
    }
    static int Read(const std::string &text, LcOpState *state, LcOpSelectionSetList *sets)
    {
        return ReviewXMLTest::Read(text, [&](LcUXMLStream *s) {
            s->SetUserData(LcUXMLStream::eSLOT_STATE, state);
            sets->SerialiseXML(s);
        });
    }
    // Three sets: an explicit one, a search over everything with a comment,
    // and a search below a selection.
    static void Sample(FindTestModel &m, LcOpSelectionSetList *sets)
    {
        LcOpImplicitSelection items;
        items.SetExplicitSelection(m.Select({"Wall A"}));
        sets->PushBackOwn(NewSet("Walls", items));
        LcOpImplicitSelection all;
        all.SetImplicitFindSpec(EquipmentSearch(m));
        LcOpSelectionSet *pumps = NewSet("Pumps & <more>", all);
        LcOpComment *comment = new LcOpComment(7);
        comment->SetBody(ReviewXMLTest::W("check the seals").data());
        comment->SetTime(1141218309);
        pumps->m_comments.PushBackOwn(comment);
        sets->PushBackOwn(pumps);
        LcOpImplicitSelection below;
        LcOpFindSpec spec = EquipmentSearch(m, LcOpFindSpec::eBELOW);
        spec.SetExplicitSelection(m.Select({"Pump 1"}));
        below.SetImplicitFindSpec(spec);
        sets->PushBackOwn(NewSet("Below", below));
    }
};

} // namespace

TEST_F(SelectionSets, ASearchRunsWhenStaleAndIsTrustedUntilMadeStale)
{
    FindTestModel m;
    LcOpImplicitSelection content;
    content.SetImplicitFindSpec(EquipmentSearch(m));
    EXPECT_TRUE(content.IsImplicit());
    EXPECT_FALSE(content.IsCacheValid());
    // Without a state a stale search answers what it holds.
    EXPECT_EQ(content.GetSelection(nullptr).GetNumPaths(), 0);
    EXPECT_EQ(m.Show(content.GetSelection(&m.state)), "Pump 1,Impeller,Beam");
    EXPECT_TRUE(content.IsCacheValid());
    EXPECT_EQ(m.state.GetProgressDepth(), 0);

    // A result handed over is trusted as it is, until made stale.
    content.SetImplicitFindSpec(EquipmentSearch(m), m.Select({"Wall A"}));
    EXPECT_EQ(m.Show(content.GetSelection(&m.state)), "Wall A");
    content.InvalidateCache();
    EXPECT_EQ(m.Show(content.GetSelection(&m.state)), "Pump 1,Impeller,Beam");
    content.EditImplicitFindSpec()->SetExplicitSelection(m.Select({"Pump 1"}));
    content.EditImplicitFindSpec()->SetSearchMode(LcOpFindSpec::eBELOW);
    EXPECT_EQ(m.Show(content.GetSelection(&m.state)), "Impeller");

    // Two searches are equal by their specifications, whatever they found;
    // an explicit content never equals a search.
    LcOpImplicitSelection a, b, paths;
    a.SetImplicitFindSpec(EquipmentSearch(m), m.Select({"Wall A"}));
    b.SetImplicitFindSpec(EquipmentSearch(m));
    EXPECT_TRUE(a == b);
    paths.SetExplicitSelection(m.Select({"Wall A"}));
    EXPECT_TRUE(a != paths);
    // Setting paths ends the search; a search without conditions is
    // explicit and answers its paths even with a state.
    a.SetExplicitSelection(m.Select({"Wall A"}));
    EXPECT_FALSE(a.IsImplicit());
    EXPECT_EQ(a.GetImplicitFindSpec().GetNumConditions(), 0);
    EXPECT_TRUE(a == paths);
    EXPECT_EQ(m.Show(a.GetSelection(&m.state)), "Wall A");
    b.EditExplicitSelection()->AddPath(m.Link("Beam"));
    EXPECT_FALSE(b.IsImplicit());
    EXPECT_EQ(m.Show(b.GetSelection(&m.state)), "Beam");
    m.state.Elements().Clear();
}

namespace
{

// A validation that refuses one link.
class Refuse : public LcOpModelAction
{
public:
    explicit Refuse(const LcOaPathLink *link) : LcOpModelAction(eVALIDATE), m_link(link) {}
    int PathValid(const LcOaPathLink *link) override { return link != m_link; }
    const LcOaPathLink *m_link;
};

} // namespace

// A validation drops the refused paths of explicit contents; a search
// forgets what it found and searches again.
TEST_F(SelectionSets, AValidationDropsPathsAndMakesSearchesStale)
{
    FindTestModel m;
    LcOpSelectionSetList sets;
    LcOpImplicitSelection items, search;
    items.SetExplicitSelection(m.Select({"Wall A", "Beam"}));
    search.SetImplicitFindSpec(EquipmentSearch(m), m.Select({"Beam"}));
    sets.PushBackOwn(NewSet("items", items));
    sets.PushBackOwn(NewSet("search", search));
    Refuse refuse(m.Link("Beam"));
    sets.UpdateModel(&refuse);
    EXPECT_EQ(m.Show(sets[0]->m_content.GetSelection(&m.state)), "Wall A");
    EXPECT_EQ(sets[1]->m_content.GetExplicitSelection().GetNumPaths(), 0);
    EXPECT_FALSE(sets[1]->m_content.IsCacheValid());
    EXPECT_EQ(m.Show(sets[1]->m_content.GetSelection(&m.state)), "Pump 1,Impeller,Beam");
    // Every search of the list made stale at once; explicit sets keep theirs.
    sets.InvalidateCache();
    EXPECT_FALSE(sets[1]->m_content.IsCacheValid());
    EXPECT_EQ(m.Show(sets[0]->m_content.GetExplicitSelection()), "Wall A");
    m.state.Elements().Clear();
}

// The time is written as the stream's 64-bit time and read back whole,
// before 1970 and after 2038 too.
TEST_F(SelectionSets, TimesBeforeTheEpochReadBack)
{
    FindTestModel m;
    LcOpImplicitSelection search;
    search.SetImplicitFindSpec(EquipmentSearch(m));
    std::unique_ptr<LcOpSelectionSet> set(NewSet("old", search));
    for (std::int64_t time :
         {std::int64_t(-100), std::int64_t(INT32_MIN), std::int64_t(INT32_MAX), std::int64_t(4102444800)}) {
        set->m_time = time;
        std::vector<unsigned char> bytes =
            TkWriteElementBytes(72, [&](LcUWriteStream *stream) { set->WriteContents(stream); });
        ASSERT_FALSE(bytes.empty());
        LcOpSelectionSet back;
        int error = -1;
        ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
            back.ReadContents(stream, 72);
            error = stream->GetError();
        }));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(back.m_time, time);
        EXPECT_TRUE(back == *set);
    }
    m.state.Elements().Clear();
}

TEST_F(SelectionSets, ACancelledSearchAnswersItsPartOnceAndSearchesAgain)
{
    FindTestModel m;
    CancellingState state;
    state.m_root = m.root;
    state.m_cancel_at = 3;
    LcOpImplicitSelection content;
    content.SetImplicitFindSpec(EquipmentSearch(m));
    EXPECT_LT(content.GetSelection(&state).GetNumPaths(), 3);
    EXPECT_FALSE(content.IsCacheValid());
    EXPECT_EQ(state.GetProgressDepth(), 0);
    state.m_cancel_at = 0;
    EXPECT_EQ(m.Show(content.GetSelection(&state)), "Pump 1,Impeller,Beam");
    EXPECT_TRUE(content.IsCacheValid());
    state.Elements().Clear();
}

// Below format version 5 (3 is the one written) the old layout holds plain
// paths: a search gives what it finds on the state, or, without one, its
// trusted result or nothing. From 5 it keeps the search itself.
TEST_F(SelectionSets, TheOldLayoutWritesWhatASearchFinds)
{
    FindTestModel m;
    struct Case
    {
        int version;
        int withState;
        int cached;
        int implicit;
        const char *paths;
    } cases[] = {
        // version, state, cached, implicit, paths
        {3, 0, 0, 0, ""}, {3, 1, 0, 0, "Pump 1,Impeller,Beam"}, {3, 0, 1, 0, "Wall A"}, {5, 0, 1, 1, ""},
        {5, 1, 0, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " state " << c.withState);
        LcOpImplicitSelection content;
        if (c.cached)
            content.SetImplicitFindSpec(EquipmentSearch(m), m.Select({"Wall A"}));
        else
            content.SetImplicitFindSpec(EquipmentSearch(m));
        LcOpState *state = c.withState ? &m.state : nullptr;
        std::vector<unsigned char> bytes = TkWriteElementBytes(c.version, [&](LcUWriteStream *stream) {
            LcOaPathMap map;
            content.AddWritePathTK3(&map, stream, state);
            content.WriteContentsTK3(stream, 1, nullptr, state);
        });
        ASSERT_FALSE(bytes.empty());
        LcOpImplicitSelection back;
        back.SetExplicitSelection(m.Select({"Beam"}));
        int error = -1;
        ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
            back.ReadContentsTK3(stream, m.root, 0, nullptr);
            error = stream->GetError();
        }));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(back.IsImplicit(), c.implicit);
        EXPECT_EQ(m.Show(back.GetExplicitSelection()), c.paths);
        if (c.implicit) {
            // The old layout keeps the conditions; a locator is newer than it.
            ASSERT_EQ(back.GetImplicitFindSpec().GetNumConditions(), 1);
            EXPECT_TRUE(*back.GetImplicitFindSpec().GetCondition(0) ==
                        *content.GetImplicitFindSpec().GetCondition(0));
            EXPECT_FALSE(back.IsCacheValid());
        }
    }
    m.state.Elements().Clear();
}

TEST_F(SelectionSets, XMLKeepsOnlySearchesOverTheWholeModel)
{
    FindTestModel m;
    LcOpSelectionSetList sets;
    Sample(m, &sets);
    std::string text = Write(sets);
    EXPECT_EQ(ReviewXMLTest::Count(text, "<selectionset "), 1) << text;
    EXPECT_NE(text.find("name=\"Pumps &amp; &lt;more&gt;\""), std::string::npos) << text;
    EXPECT_NE(text.find("<findspec"), std::string::npos) << text;
    EXPECT_NE(text.find("check the seals"), std::string::npos) << text;
    // Author and time have no XML form.
    EXPECT_EQ(text.find("ann"), std::string::npos) << text;
    EXPECT_EQ(text.find("Walls"), std::string::npos) << text;
    EXPECT_EQ(text.find("Below"), std::string::npos) << text;

    // Reading appends to the sets already held.
    LcOpSelectionSetList back;
    LcOpImplicitSelection kept;
    kept.SetExplicitSelection(m.Select({"Beam"}));
    back.PushBackOwn(NewSet("Kept", kept));
    ASSERT_TRUE(Read(text, &m.state, &back));
    ASSERT_EQ(back.Size(), 2);
    EXPECT_EQ(m.Show(back[0]->m_content.GetExplicitSelection()), "Beam");
    const LcOpSelectionSet &pumps = *back[1];
    EXPECT_EQ(ReviewXMLTest::Narrow(pumps.m_name), "Pumps & <more>");
    EXPECT_TRUE(pumps.m_content == sets[1]->m_content);
    EXPECT_FALSE(pumps.m_content.IsCacheValid());
    ASSERT_EQ(pumps.m_comments.Size(), 1);
    EXPECT_EQ(ReviewXMLTest::Narrow(pumps.m_comments[0]->GetBody()), "check the seals");
    EXPECT_EQ(pumps.m_author.GetLength(), 0);
    EXPECT_EQ(pumps.m_time, 0);
    EXPECT_EQ(m.Show(back[1]->m_content.GetSelection(&m.state)), "Pump 1,Impeller,Beam");

    // A copy of a set with comments equals it; a changed comment does not.
    LcOpSelectionSet copy(*sets[1]);
    EXPECT_TRUE(copy == *sets[1]);
    copy.m_comments[0]->SetBody(ReviewXMLTest::W("other").data());
    EXPECT_TRUE(copy != *sets[1]);

    // No set to write: an empty element that reads back as nothing.
    LcOpSelectionSetList none;
    LcOpSelectionSetList noneBack;
    ASSERT_TRUE(Read(Write(none), &m.state, &noneBack));
    EXPECT_EQ(noneBack.Size(), 0);
    m.state.Elements().Clear();
}

TEST_F(SelectionSets, XMLSkipsUnknownChildrenAndRefusesDamagedDocuments)
{
    FindTestModel m;
    LcOpSelectionSetList sets;
    Sample(m, &sets);
    std::string text = Write(sets);
    const std::string open = "<selectionsets";
    size_t at = text.find('>', text.find(open));
    ASSERT_NE(at, std::string::npos);
    std::string unknown = text;
    unknown.insert(at + 1, "<selectionfolder name=\"x\"><selectionset name=\"inner\"/></selectionfolder>");
    {
        LcOpSelectionSetList back;
        TkTestPostCapture posts("LcOpSelectionSet");
        ASSERT_TRUE(Read(unknown, &m.state, &back));
        EXPECT_EQ(posts.Texts(), (std::vector<std::string>{"Invalid selection set type found"}));
        ASSERT_EQ(back.Size(), 1);
        EXPECT_EQ(ReviewXMLTest::Narrow(back[0]->m_name), "Pumps & <more>");
    }

    // A document type declaration, and so any entity, is refused.
    {
        LcOpSelectionSetList back;
        EXPECT_FALSE(Read("<?xml version=\"1.0\"?><!DOCTYPE selectionsets [<!ENTITY e \"Pumps\">]>"
                          "<selectionsets><selectionset name=\"&e;\"/></selectionsets>",
                          &m.state, &back));
        EXPECT_EQ(back.Size(), 0);
    }
    // Every truncation is refused; damaged bytes read or are refused, and
    // whatever was read writes again.
    for (size_t n = 0; n + 1 < text.size(); n += 7) {
        LcOpSelectionSetList back;
        EXPECT_FALSE(Read(text.substr(0, n), &m.state, &back)) << n;
    }
    for (size_t i = 0; i < text.size(); i += 5) {
        std::string bad = text;
        bad[i] = (char)(bad[i] ^ 0x5A);
        LcOpSelectionSetList back;
        if (Read(bad, &m.state, &back))
            Write(back);
    }
    m.state.Elements().Clear();
}

// The fuzz target's seed of selection sets is what the writer writes; it
// reads cleanly through the target's road and its truncations are refused.
TEST_F(SelectionSets, FuzzSeedReadsBack)
{
    LcOpFindCache::Initialise();
    {
        FindTestModel m;
        LcOpSelectionSetList sets;
        Sample(m, &sets);
        std::string text = Write(sets);
        std::vector<unsigned char> seed(text.begin(), text.end());
        seed.insert(seed.begin(), (unsigned char)eFUZZ_XML_SELECTION_SETS);
        std::vector<unsigned char> stored =
            TkTestSeedBytes(TkTestFuzzCorpus("FuzzReviewXmlRead") + "selectionsets-x52", seed);
        EXPECT_EQ(stored, seed);
        EXPECT_EQ(TkReviewXmlFuzzRead(seed.data(), seed.size()), 1);
        for (size_t cut = 1; cut < seed.size(); cut += 1 + seed.size() / 64)
            EXPECT_EQ(TkReviewXmlFuzzRead(seed.data(), cut), 0) << cut;
        m.state.Elements().Clear();
    }
    LcOpFindCache::Terminate();
}

namespace
{

// The find state, with edits opened without a name.
class EditState : public FindTestState
{
public:
    void BeginEditEvent(const char *name) override
    {
        m_log.push_back(std::string("begin-edit ") + (name ? name : ""));
    }
};

} // namespace

// root: G (hidden): H: Item: C (hidden); K; L (hidden); M. Making a set of
// Item visible shows G, H, Item and C, hides K (the way to the item only),
// leaves L hidden and M as it was; a node whose lock is refused is left.
TEST_F(SelectionSets, MakeVisibleShowsOnlyTheWayToTheItems)
{
    LcOaPartition *root = new LcOaPartition;
    root->Ref();
    auto add = [](LcOaGroup *parent, int hidden) {
        LcOaGroup *g = new LcOaGroup;
        parent->AddChild(g);
        g->SetOverrideFlag(hidden, LcOaNode::eOVERRIDE_HIDE);
        return g;
    };
    LcOaGroup *g = add(root, 1);
    LcOaGroup *h = add(g, 0);
    LcOaGroup *item = add(h, 0);
    LcOaGroup *c = add(item, 1);
    LcOaGroup *k = add(g, 0);
    LcOaGroup *l = add(g, 1);
    LcOaGroup *m = add(root, 0);
    root->BuildRunPaths();
    const LcOaPathLink *itemLink = root->GetRootLink()->FindChild(g)->FindChild(h)->FindChild(item);
    ASSERT_NE(itemLink, nullptr);

    LcOpSelection items;
    items.AddPath(itemLink);
    LcOpSelectionSet set;
    set.m_content.SetExplicitSelection(items);
    for (int refuse = 0; refuse < 2; ++refuse) {
        SCOPED_TRACE(refuse);
        for (LcOaGroup *n : {g, c, l})
            n->SetOverrideFlag(1, LcOaNode::eOVERRIDE_HIDE);
        for (LcOaGroup *n : {h, item, k, m})
            n->SetOverrideFlag(0, LcOaNode::eOVERRIDE_HIDE);
        EditState state;
        state.m_root = root;
        {
            // Someone else holds K's overrides while the set is shown.
            std::unique_ptr<LcOpAutoLock> held;
            if (refuse)
                held = std::make_unique<LcOpAutoLock>(k, &state, 0x200000u);
            set.MakeVisible(&state);
        }
        EXPECT_FALSE(g->IsOverrideHide());
        EXPECT_FALSE(h->IsOverrideHide());
        EXPECT_FALSE(item->IsOverrideHide());
        EXPECT_FALSE(c->IsOverrideHide());
        EXPECT_EQ(k->IsOverrideHide(), !refuse);
        EXPECT_TRUE(l->IsOverrideHide());
        EXPECT_FALSE(m->IsOverrideHide());
        EXPECT_EQ(std::count(state.m_log.begin(), state.m_log.end(), "begin-edit "), 1);
        EXPECT_EQ(std::count(state.m_log.begin(), state.m_log.end(), "end-edit"), 1);
    }
    root->Unref();
}

namespace
{

// Sets held by an extended kernel, whose selection-tree watcher tells them
// when a tree changes.
class SelectionSetTrees : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestElementClassesTerminate();
        LcOpKernelEx::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        m_kernel = std::make_unique<kexTest::TestKernelEx>(nullptr);
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernelEx::Terminate();
        TestElementClassesInitialise();
    }

    // A search with a trusted result, scoped by the locator's text ("all":
    // the whole model; none: no locator).
    void AddSearch(const char *locatorText)
    {
        LcOpFindSpec spec;
        spec.AddCondition(LcOpFindCondition(nullptr, nullptr, 0, LcOpFindCondition::eATTRIB, LcOaData()));
        if (locatorText && std::string(locatorText) == "all") {
            spec.SelectAll();
        } else if (locatorText) {
            LcOpFindSelectionLocator locator;
            ASSERT_TRUE(locator.ReadContents(ReviewXMLTest::W(locatorText).data()));
            spec.EditSelection()->SetLocator(locator);
        }
        LcOpSelectionSet set;
        set.m_content.SetImplicitFindSpec(spec, LcOpSelection());
        LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionSetsElement::Edit(m_kernel.get(), lock)->Add(set);
    }
    std::string Stale() const
    {
        std::string out;
        const LcOpSelectionSetsElement *e = LcOpSelectionSetsElement::Get(m_kernel.get());
        for (int i = 0; e && i < e->GetNum(); ++i)
            out += e->Get(i)->m_content.IsCacheValid() ? "v" : "s";
        return out;
    }

    std::unique_ptr<kexTest::TestKernelEx> m_kernel;
};

} // namespace

// A changed tree makes stale the searches scoped by a tree item (without a
// named tree, by any tree) and by other sets; searches of the whole model
// or without a scope keep their results.
TEST_F(SelectionSetTrees, AChangedTreeMakesTreeScopedSearchesStale)
{
    AddSearch(nullptr);
    AddSearch("all");
    AddSearch("lcop_property_tree/Equipment/Name");
    AddSearch("lcop_selection_set_tree/a");
    ASSERT_EQ(Stale(), "vvvv");
    const LcOpSelectionTreeInterfaceWatcher *trees = m_kernel->GetSelectionTreeInterfaceWatcher();
    ASSERT_NE(trees, nullptr);
    const LcOpSelectionSetsElement *e = LcOpSelectionSetsElement::Get(m_kernel.get());
    EXPECT_EQ(e->Get(2)->m_content.IsNotifyEventInvalidate(m_kernel.get(), trees->GetEvent(),
                                                           LcOpPluginEnum::eACCESS_WRITE),
              1);
    EXPECT_EQ(LcOpImplicitSelection::CanNotifyEventInvalidate(m_kernel.get(), trees->GetEvent(),
                                                              LcOpPluginEnum::eACCESS_WRITE),
              1);
    // The watcher raises its event through the kernel.
    const_cast<LcOpSelectionTreeInterfaceWatcher *>(trees)->Update(0x1, nullptr);
    EXPECT_EQ(Stale(), "vvss");
    // Bits that are not the tree's items, selection or names raise nothing.
    AddSearch("lcop_property_tree/Equipment/Name");
    const_cast<LcOpSelectionTreeInterfaceWatcher *>(trees)->Update(0x100, nullptr);
    EXPECT_EQ(Stale(), "vvssv");
}
