// The kernel's own property plug-ins on a review built in code: the
// geometry category of geometry items while internal properties are asked
// for, the built-in plug-ins registered in the database's order, and the
// watcher that turns hidden and required changes into user-property events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../tree/TreeTestModel.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "path/LcOaFragPath.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpGeometryPropertyPlugin.h"
#include "property/LcOpPropertyNode.h"
#include "property/LcOpPropertyPlugin.h"
#include "state/LcOpAutoLock.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

using treetest::Review;

// Returns the first match, or null. Properties without an internal name are passed over, because a
// std::string must not be built from a null pointer.
const LcOaProperty *Find(const LcOaPropertyVector &props, const char *name)
{
    for (int i = 0; i < props.Size(); ++i)
        if (props[i]->GetInternalName() && std::string(props[i]->GetInternalName()) == name)
            return props[i];
    return nullptr;
}

// Records the kernel's user-property events.
class UserPropertyListener : public LcOpStateWatcher
{
public:
    // Watches the user-property event and nothing else, so m_seen is not filled by other changes
    // of the kernel. The tests call EndWatch before the listener goes out of scope.
    explicit UserPropertyListener(LcOpKernel *kernel) : m_kernel(kernel)
    {
        BeginNoWatch(kernel);
        AddWatch(kernel->GetUserPropertyEvent());
    }
    void Notify(unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *, Access) override
    {
        // The details are read from the kernel's own event object while the notification runs; the
        // event passed in is not used.
        const LcOpUserPropertyData &data = m_kernel->GetUserPropertyEvent()->GetData();
        // A null class name is stored as an empty string. Of the path just its presence is kept,
        // so no pointer outlives the notification.
        m_seen.push_back({data.GetType(), data.GetAttributeClassName() ? data.GetAttributeClassName() : "",
                          data.GetPath() != nullptr});
    }
    struct Seen
    {
        int type;
        std::string category;
        bool path;
    };
    LcOpKernel *m_kernel;
    std::vector<Seen> m_seen;
};

class InternalPropertyPluginsTest : public ::testing::Test
{
protected:
    // The plug-in database is reached through static calls and shared by the tests, so plug-ins
    // left registered would change the counts and indexes of the next test.
    void TearDown() override { LcOpDB::ReleasePlugins(); }

    // Declared before the review, so it is constructed first and destroyed last.
    treetest::Components m_components;
    Review m;
};

TEST_F(InternalPropertyPluginsTest, GeometryItemsGetTheGeometryCategoryWhileInternalPropertiesAreAsked)
{
    LcOpPropertyPlugin::LoadInternalPlugins();
    ASSERT_EQ(LcOpDB::GetNumPlugins(), 1);
    LcOpPlugin *plugin = LcOpDB::GetPlugin(0);
    EXPECT_STREQ(plugin->GetName(), "LcOpGeometryPropertyPlugin");
    EXPECT_EQ(plugin->GetCapBits(), 0x1Au);

    struct Case
    {
        int options;
        int which;
        const LcOaPathLink *item;
        // Used both as a yes or no and as a number: it is the one category the plug-in adds to the
        // expected count.
        int listed;
    };
    m.m_kernel.m_with_options = 1;
    const Case cases[] = {
        {1, 15, m.Valve(), 1},
        {1, 12, m.Valve(), 0}, // internal properties not asked for
        {1, 15, m.Pumps(), 0}, // not a geometry
        {0, 15, m.Valve(), 0}, // a state without options
    };
    for (const Case &c : cases) {
        m.m_kernel.m_with_options = c.options;
        LcOpPropertyNode node(&m.m_kernel, c.item, 0);
        // Replaces the selection the node took from the state, so each case decides for itself
        // whether internal properties are asked for.
        node.SetPath(c.item, (LcOaAttribute::WhichProps)c.which);
        int index = node.FindAttrib(LcOpGeometryPropertyPlugin::kClassName);
        EXPECT_EQ(index >= 0, c.listed != 0) << c.options << " " << c.which;
        // One for the item itself, then its own attributes, then the geometry category if it is
        // listed.
        EXPECT_EQ(node.GetNumAttribs(), 1 + c.item->GetNode()->GetNumAttributes() + c.listed);
        if (index < 0)
            continue;
        LcOaPropertyVector props;
        node.GetAttribProps(index, &props, 0);
        // The vector must hold exactly these seven before single ones are looked up; Find gives
        // null for a missing name, and the lines below follow its result.
        ASSERT_EQ(props.Size(), 7);
        ASSERT_NE(Find(props, "LcOpGeometryPropertyFragments"), nullptr);
        EXPECT_GE(Find(props, "LcOpGeometryPropertyFragments")->GetValue().GetSafeInt32(), 1);
        EXPECT_GE(Find(props, "LcOpGeometryPropertyPrimitives")->GetValue().GetSafeInt32(), 12)
            << "a box is twelve triangles";
        EXPECT_EQ(Find(props, "LcOpGeometryPropertyHasTriangles")->GetValue().GetSafeBoolean(), 1);
        EXPECT_EQ(Find(props, "LcOpGeometryPropertyHasLines")->GetValue().GetSafeBoolean(), 0);
        EXPECT_NE(Find(props, "LcOpGeometryPropertySolid"), nullptr);
    }

    // An instance of a geometry node that holds no fragments.
    LcOaNode *loose = treetest::Box(u"Loose");
    // Holds a reference for the direct plug-in call; the matching Unref ends the test.
    loose->Ref();
    LcOaFragPath link(loose, nullptr);
    LcOaPropertyVector props;
    // Calls the plug-in directly, without a property node in between. The cast is unchecked and
    // rests on the name tested above. The null attribute means that the item has no attribute of
    // this class of its own.
    static_cast<LcOpPropertyPlugin2 *>(plugin)->Props2(&props, (LcOaAttribute::WhichProps)15, nullptr, &link,
                                                       &m.m_kernel);
    ASSERT_EQ(props.Size(), 7);
    // All seven properties are still listed for an empty geometry. LcOpGeometryPropertySolid is
    // the one whose value is not checked here.
    const char *zeros[] = {"LcOpGeometryPropertyPrimitives",   "LcOpGeometryPropertyFragments",
                           "LcOpGeometryPropertyHasTriangles", "LcOpGeometryPropertyHasLines",
                           "LcOpGeometryPropertyHasPoints",    "LcOpGeometryPropertyHasSnapPoints"};
    for (const char *name : zeros) {
        ASSERT_NE(Find(props, name), nullptr) << name;
        // One check serves counts and flags: the integer and the boolean reading of the property
        // are added, and the sum has to be 0.
        EXPECT_EQ(
            Find(props, name)->GetValue().GetSafeInt32() + Find(props, name)->GetValue().GetSafeBoolean(), 0)
            << name;
    }
    loose->Unref();
}

TEST_F(InternalPropertyPluginsTest, TheBuiltInPropertyPluginsRegisterInTheDatabasesOrder)
{
    // The two override elements are set up before their plug-ins load and taken down in reverse
    // order after the plug-ins have been released.
    LcOpHyperlinksOverrideElement::Initialise();
    LcOpPropertyOverrideElement::Initialise();
    LcOpPropertyPlugin::LoadBuiltinPlugins();
    ASSERT_EQ(LcOpDB::GetNumPlugins(), 3);
    EXPECT_STREQ(LcOpDB::GetPlugin(0)->GetName(), "LcOpHyperlinksPropertyPlugin");
    // This plug-in is recognised by its type, the other two by name; the order is part of what is
    // checked.
    EXPECT_EQ(LcOpDB::GetPlugin(1)->GetType(), LcOpPlugin::ePLUGIN_MULTI_PROPERTY);
    EXPECT_STREQ(LcOpDB::GetPlugin(2)->GetName(), "LcOpGeometryPropertyPlugin");
    LcOpDB::ReleasePlugins();
    // Released plug-ins make room for new ones.
    LcOpPropertyPlugin::LoadBuiltinPlugins();
    EXPECT_EQ(LcOpDB::GetNumPlugins(), 3);
    LcOpDB::ReleasePlugins();
    LcOpPropertyOverrideElement::Terminate();
    LcOpHyperlinksOverrideElement::Terminate();
}

// The profile in the options is the property selection: property views
// follow it, and changing it, and only it, announces one change of every
// item's properties.
TEST_F(InternalPropertyPluginsTest, TheProfileSelectsThePropertiesAndAnnouncesItsChange)
{
    LcOpPropertyPlugin::LoadInternalPlugins();
    // The caller owns the watcher. It has to exist before the changes below, as it is what turns
    // them into events.
    std::unique_ptr<LcOpStateWatcher> watcher(LcOpPropertyPlugin::CreateInternalStateWatcher(&m.m_kernel));
    ASSERT_NE(watcher, nullptr);
    UserPropertyListener listener(&m.m_kernel);
    m.m_kernel.m_with_options = 1;
    // Without a state the selection falls back to 12, the same value as the default profile.
    EXPECT_EQ(LcOpPropertyNode::WhichPropsOf(nullptr), 12);

    const struct
    {
        int profile;
        // A running total, so a repeated number means the step was silent. 12, 14, 14, 8, 12 gives
        // 0, 1, 1, 2, 3: setting 14 twice announces one change.
        size_t events; // user-property events seen so far
        int geometry;  // the valve lists the geometry category
    } steps[] = {
        {12, 0, 0}, // the default: nothing changes
        {14, 1, 1}, // internal properties asked for
        {14, 1, 1}, // the same again
        {8, 2, 0},  {12, 3, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.profile);
        {
            // The inner block ends the lock before the events are counted.
            LcOpAutoLock lock(&m.m_kernel, LcOpPluginEnum::ePART_GLOBAL_PROPS);
            m.m_kernel.m_props.m_profile.m_type = step.profile;
        }
        EXPECT_EQ(LcOpPropertyNode::WhichPropsFromState(&m.m_kernel), step.profile);
        ASSERT_EQ(listener.m_seen.size(), step.events);
        if (step.events) {
            // An empty category and no path mean the change is not tied to one category or item,
            // unlike a hidden change, which names "LcOaNode".
            EXPECT_EQ(listener.m_seen.back().type, 3);
            EXPECT_EQ(listener.m_seen.back().category, "");
            EXPECT_FALSE(listener.m_seen.back().path);
        }
        // A newly built node reads the profile from the state without a call to SetPath.
        LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
        EXPECT_EQ(node.GetWhichProps(), step.profile);
        EXPECT_EQ(node.FindAttrib(LcOpGeometryPropertyPlugin::kClassName) >= 0, step.geometry != 0);
    }
    listener.EndWatch();
}

TEST_F(InternalPropertyPluginsTest, HiddenAndRequiredChangesAreAnnouncedAsItemPropertyChanges)
{
    std::unique_ptr<LcOpStateWatcher> watcher(LcOpPropertyPlugin::CreateInternalStateWatcher(&m.m_kernel));
    ASSERT_NE(watcher, nullptr);
    // A null kernel gives no watcher instead of failing.
    EXPECT_EQ(LcOpPropertyPlugin::CreateInternalStateWatcher(nullptr), nullptr);
    UserPropertyListener listener(&m.m_kernel);
    {
        LcOpAutoLock lock(&m.m_kernel, LcOpPluginEnum::ePART_NODE_OVERRIDES);
        m.m_frame->SetOverrideShow(1);
    }
    ASSERT_EQ(listener.m_seen.size(), 1u);
    EXPECT_EQ(listener.m_seen[0].type, 3);
    // The hidden flag belongs to the item category, whose class name is "LcOaNode", so the event
    // names that category. It carries no path, even though one node changed.
    EXPECT_EQ(listener.m_seen[0].category, "LcOaNode");
    EXPECT_FALSE(listener.m_seen[0].path);

    // Another option than the property selection announces nothing.
    m.m_kernel.m_with_options = 1;
    {
        LcOpAutoLock lock(&m.m_kernel, LcOpPluginEnum::ePART_GLOBAL_PROPS);
        // Lies in the same locked part as the profile, so the watcher has to compare the profile
        // itself and not just react to the part being written.
        m.m_kernel.m_props.m_select.m_compact = 0;
    }
    EXPECT_EQ(listener.m_seen.size(), 1u);
    listener.EndWatch();
}

} // namespace
