// Searches in a review kernel holding two models built in code (a plant in
// millimetres and a site in metres under a metre root): a property found
// in the root's units, the kernel's own find caches answering the
// pre-check and following its user-property changes, and locators that
// name items of a model tree.

#include <gtest/gtest.h>

#include <vector>

#include "../tree/TreeTestModel.h"
#include "find/LcOpFindSpec.h"
#include "findcache/LcOpFindCache.h"
#include "findcache/LcOpFindCacheElement.h"
#include "search/LcOpFind.h"
#include "state/LcOpUserPropertyData.h"
#include "tree/LcOpCompactSelectionTreePlugin.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

using treetest::W;

class FindInKernel : public ::testing::Test
{
protected:
    LcOpFindCondition Condition(const char16_t *category, const char *categoryInternal,
                                const char16_t *property, const char *propertyInternal, unsigned test,
                                const LcOaData &value = LcOaData())
    {
        LcOaNameDict *names = m.m_kernel.EditNameDict();
        return LcOpFindCondition(category ? names->Find(W(category), categoryInternal) : nullptr,
                                 property ? names->Find(W(property), propertyInternal) : nullptr, 0, test,
                                 value);
    }

    treetest::Components m_components;
    treetest::Review m;
};

// The standard model tree, its items named by the names on their way (the
// model trees themselves refuse that, the property and selection-set trees
// do it this way).
class NamedTree : public LcOpStdSelectionTreeInterface
{
public:
    using LcOpStdSelectionTreeInterface::LcOpStdSelectionTreeInterface;
    int WriteItemImplicit(LcOpFindSelectionPath *out, const LcUInt32Vector &path, void *handle) override
    {
        return LcOpSelectionTreeInterface::WriteItemImplicit(out, path, handle);
    }
    int ReadItemImplicit(const LcOpFindSelectionPath *in, LcUInt32Vector *outPath, void **outHandle) override
    {
        return LcOpSelectionTreeInterface::ReadItemImplicit(in, outPath, outHandle);
    }
};

// The trees the locators of these tests resolve through.
std::vector<LcOpSelectionTreeInterface *> *s_trees = nullptr;

void ListTrees(LcOpState *, std::vector<LcOpSelectionTreeInterface *> *out)
{
    if (s_trees)
        *out = *s_trees;
}

} // namespace

TEST_F(FindInKernel, PropertiesInTheRootsUnits)
{
    LcOaData diameter;
    diameter.SetLinearFloat(0.05);
    LcOpFindSpec spec;
    spec.SelectAll();
    spec.AddCondition(
        Condition(u"Pipe", "Pipe", u"Diameter", "Diameter", LcOpFindCondition::eEQUALS, diameter));
    LcOpFind find(&m.m_kernel, &spec);
    LcOpSelection out;
    ASSERT_EQ(find.FindAll(&out), LcOpFind::eFOUND);
    ASSERT_EQ(out.GetNumPaths(), 1);
    EXPECT_EQ(out.GetPath(0), m.Valve());
    // 50 (the stored millimetres) is not found.
    diameter.SetLinearFloat(50.0);
    spec.ClearConditions();
    spec.AddCondition(
        Condition(u"Pipe", "Pipe", u"Diameter", "Diameter", LcOpFindCondition::eEQUALS, diameter));
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eNOT_FOUND);

    // The kernel keeps a find cache: once complete, an absent category is
    // answered without a walk, and a present one is walked for.
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.m_kernel);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    EXPECT_NE(cache->Find(m.m_kernel.EditNameDict()->Find(W(u"Pipe"), "Pipe")), nullptr);
    spec.ClearConditions();
    spec.AddCondition(Condition(u"Duct", "Duct", nullptr, nullptr, LcOpFindCondition::eATTRIB));
    EXPECT_EQ(spec.GetConditions().AnyMatch(find.GetFindContext(), cache, 0), LcOpFindCondition::eANY_NONE);
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eNOT_FOUND);
    LcOpFindCache::DeleteFindCache(&m.m_kernel);
}

TEST_F(FindInKernel, LocatorsNameTreeItems)
{
    // The tree counts as the compact tree plug-in's.
    LcOpCompactSelectionTreePlugin plugin(W(u"Model"));
    NamedTree named(&m.m_kernel, 0);
    named.SetCreatorInternal(&plugin);
    LcOpSelectionTreeInterface *tree = &named;
    std::vector<LcOpSelectionTreeInterface *> trees = {tree};

    // The labels of the item that shows the pumps, written by the tree.
    LcUInt32Vector path;
    void *handle = nullptr;
    ASSERT_EQ(tree->PathToContainingItem(m.Pumps(), &path, &handle), 1);
    LcOpFindSelectionPath pumps;
    ASSERT_EQ(tree->WriteItemImplicit(&pumps, path, handle), 1);
    pumps.SetRoot(LcOpCompactSelectionTreePlugin::kName);
    LcOpSelection expected;
    tree->GetSelection(path, handle, &expected);
    tree->DestroyHandle(path, handle);
    ASSERT_FALSE(expected.IsEmptySet());

    LcOpSelection resolved;
    EXPECT_EQ(pumps.Resolve(trees, &resolved), 1);
    EXPECT_TRUE(resolved == expected);
    // Another tree's name, or a label that leads nowhere: nothing.
    LcOpFindSelectionPath other = pumps;
    other.SetRoot("lcop_selection_set_tree");
    EXPECT_EQ(other.Resolve(trees, &resolved), 0);
    EXPECT_TRUE(resolved.IsEmptySet());
    other = pumps;
    other.PushPart(W(u"Nothing here"));
    EXPECT_EQ(other.Resolve(trees, &resolved), 0);

    // Through the state's trees: a locator of the pumps and a stale path
    // resolves to the pumps and answers 0; a search below it finds the
    // valve.
    s_trees = &trees;
    LcOpFindSelectionPath::SetTreeLister(ListTrees);
    LcOpFindSelectionLocator locator;
    locator.AddPath(pumps);
    locator.AddPath(other);
    EXPECT_EQ(locator.Resolve(&m.m_kernel, &resolved), 0);
    EXPECT_TRUE(resolved == expected);

    LcOpFindSpec spec;
    spec.EditSelection()->SetLocator(locator);
    spec.AddCondition(Condition(u"Pipe", "Pipe", nullptr, nullptr, LcOpFindCondition::eATTRIB));
    LcOpFind find(&m.m_kernel, &spec);
    LcOpSelection out;
    ASSERT_EQ(find.FindAll(&out), LcOpFind::eFOUND);
    ASSERT_EQ(out.GetNumPaths(), 1);
    EXPECT_EQ(out.GetPath(0), m.Valve());

    LcOpFindSelectionPath::SetTreeLister(nullptr);
    s_trees = nullptr;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eNOT_FOUND) << "no trees: nothing to search";
}

// The kernel's find-cache watcher: a user-property change that names its
// category updates the cache in place; one without the category's names,
// or a change of the model, throws the cache away.
TEST_F(FindInKernel, TheWatcherFollowsTheKernel)
{
    LcOpStateWatcher *watcher = LcOpFindCache::CreateStateWatcherInternal(&m.m_kernel);
    ASSERT_NE(watcher, nullptr);
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&m.m_kernel);
    ASSERT_NE(cache, nullptr);
    cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    LcOaName *pipe = m.m_kernel.EditNameDict()->Find(W(u"Pipe"), "Pipe");
    LcOpFindPropertyCache *pipes = cache->Find(pipe);
    ASSERT_NE(pipes, nullptr);
    pipes->Validate(LcOpFindCacheBase::eVALIDATE_ALL);

    // A category the model does not have yet, named by both names.
    m.m_kernel.NotifyUserPropertyChanged(LcOpUserPropertyData(nullptr, "Duct", W(u"Duct"), nullptr, nullptr,
                                                              LcOpUserPropertyData::eTYPE_NO_PATH));
    ASSERT_EQ(LcOpFindCache::GetFindCache(&m.m_kernel), cache) << "updated, not thrown away";
    EXPECT_NE(cache->Find(m.m_kernel.EditNameDict()->Find(W(u"Duct"), "Duct")), nullptr);
    // The Pipe category's properties changed everywhere.
    m.m_kernel.NotifyUserPropertyChanged(LcOpUserPropertyData(nullptr, "Pipe", W(u"Pipe"), nullptr, nullptr,
                                                              LcOpUserPropertyData::eTYPE_NO_PATH));
    EXPECT_EQ(pipes->GetValid(), LcOpFindCacheBase::eINVALID);

    // Without the category's user name the cache goes.
    m.m_kernel.NotifyUserPropertyChanged(LcOpUserPropertyData(nullptr, "Pipe", nullptr, nullptr, nullptr,
                                                              LcOpUserPropertyData::eTYPE_NO_PATH));
    const LcOpFindCacheElement *element = LcOpFindCacheElement::Get(&m.m_kernel);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetCache(), nullptr);
    delete watcher;
}
