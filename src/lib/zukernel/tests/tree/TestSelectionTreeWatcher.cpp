// The kernel's selection tree watcher with the compact tree plug-in
// registered: one fresh interface per selection-tree plug-in after each
// change of the scene, each holding its plug-in active, and the watcher's
// event raised, naming the tree, for changes of items, selection and names
// only.

#include <gtest/gtest.h>

#include <vector>

#include "TreeTestModel.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "plugindb/LcOpDB.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpCompactSelectionTreeInterface.h"
#include "tree/LcOpCompactSelectionTreePlugin.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

using treetest::W;

// Hears the tree watcher's event and notes which tree it named.
class EventListener : public LcOpStateWatcher
{
public:
    // The watcher's event must already exist when this runs, because AddWatch takes it from the
    // watcher at once.
    EventListener(LcOpState *state, const LcOpSelectionTreeInterfaceWatcher *watcher) : m_watcher(watcher)
    {
        BeginNoWatch(state);
        AddWatch(watcher->GetEvent());
    }
    // Left empty so that m_named grows through NotifyEvent alone.
    void Notify(unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *, Access) override
    {
        // The tree has to be read during the callback, since the watcher answers null again once
        // the event has been raised.
        m_named.push_back(m_watcher->GetEventInterface());
    }

    // Not owned. The watcher has to live until EndWatch has been called on this listener.
    const LcOpSelectionTreeInterfaceWatcher *m_watcher;
    std::vector<LcOpSelectionTreeInterface *> m_named;
};

class SelectionTreeWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOpSelectionTreeInterfaceWatcher::Initialise(); }
    void TearDown() override
    {
        // The test makes its plug-in with new and never deletes it; it is let go here. The test's
        // watcher is a local, so its trees are gone by now.
        LcOpDB::ReleasePlugins();
        LcOpSelectionTreeInterfaceWatcher::Terminate();
    }

    // Declared first, so it is constructed before the member below and destroyed after it.
    treetest::Components m_components;
    treetest::Review m;
};

TEST_F(SelectionTreeWatcherTest, EachSceneChangeMakesFreshTreesThatReportThroughTheEvent)
{
    auto *plugin = new LcOpCompactSelectionTreePlugin(W(u"Files and layers"));
    LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT);
    LcUWideStringBuffer title;
    plugin->GetUserString(&title);
    EXPECT_TRUE(title.Equal(W(u"Files and layers")));
    EXPECT_STREQ(plugin->GetName(), "lcop_compact_tree");
    EXPECT_EQ(LcOpSelectionTreePlugin::IsA(plugin), 1);

    auto watcher = std::make_unique<LcOpSelectionTreeInterfaceWatcher>(&m.m_kernel);
    EXPECT_EQ(watcher->GetNumInterfaces(), 0) << "nothing until the scene changes";
    {
        // The braces end the write scope before the trees are counted.
        LcOpKernelWriteScope scene(&m.m_kernel, LcOpPluginEnum::ePART_17, 1);
    }
    ASSERT_EQ(watcher->GetNumInterfaces(), 1);
    LcOpSelectionTreeInterface *first = watcher->GetInterface(0);
    EXPECT_EQ(first->GetCreator(), plugin);
    EXPECT_EQ(first->GetOwner(), watcher.get());
    EXPECT_EQ(plugin->GetActivationCount(), 1) << "the tree holds its plug-in";
    EXPECT_NE(dynamic_cast<LcOpCompactSelectionTreeInterface *>(first), nullptr);
    EXPECT_EQ(first->GetNumRootChildren(), 2);

    {
        // The new tree adds one activation and deleting the old one takes one away, so the count
        // stays 1; a leaked tree would make it 2.
        LcOpKernelWriteScope scene(&m.m_kernel, LcOpPluginEnum::ePART_17, 1);
    }
    ASSERT_EQ(watcher->GetNumInterfaces(), 1);
    EXPECT_EQ(plugin->GetActivationCount(), 1) << "the old tree was deleted";

    // Made after both scene changes, so m_named starts empty and the sizes below count later
    // events alone.
    EventListener listener(&m.m_kernel, watcher.get());
    // Fetched again, because the tree that first points to was deleted by the second change.
    LcOpSelectionTreeInterface *tree = watcher->GetInterface(0);
    watcher->Update(LcOpSelectionTreeOwner::eUPDATE_ICONS, tree);
    EXPECT_TRUE(listener.m_named.empty()) << "colours and icons raise nothing";
    watcher->Update(LcOpSelectionTreeOwner::eUPDATE_NAMES, tree);
    ASSERT_EQ(listener.m_named.size(), 1u);
    EXPECT_EQ(listener.m_named[0], tree);
    EXPECT_EQ(watcher->GetEventInterface(), nullptr) << "named only while the event is raised";

    // A change the trees hear reaches the event through them.
    {
        // Nothing calls Update here: taking and releasing the lock is enough for the current tree
        // to report to the watcher, which raises its event.
        LcOpAutoLock names(&m.m_kernel, 0x100000);
    }
    ASSERT_EQ(listener.m_named.size(), 2u);
    EXPECT_EQ(listener.m_named[1], tree);

    // Must come before the reset, as the listener still watches an event of the watcher and keeps
    // a plain pointer to it.
    listener.EndWatch();
    watcher.reset();
    EXPECT_EQ(plugin->GetActivationCount(), 0);
}

} // namespace
