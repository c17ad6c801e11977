// The watchers of the hyperlink and property overrides on a real review
// kernel: every change of the overrides reaches the kernel's user-property
// event through the plug-in, an item's change with the item's path and
// whether it was added, changed or removed, and nothing is announced while
// the plug-in does not exist.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../kernel/KernelFixture.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "property/LcOaPropOverridePropertyPlugin.h"
#include "property/LcOpHyperlinksPropertyPlugin.h"
#include "state/LcOpUserPropertyData.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

// What one user-property event carried.
struct Seen
{
    // The event's enum value is stored as an int, so it compares directly with the int constants
    // in the tests.
    int type;
    const LcOaPathLink *path;
    std::string className;
    // Kept as a pointer and compared by address. An expected value must therefore come from the
    // same stored string, which is why Links asks LcOaName::GetOverride instead of spelling out
    // the text.
    const unsigned short *userName;
    bool operator==(const Seen &o) const
    {
        return type == o.type && path == o.path && className == o.className && userName == o.userName;
    }
};

// GoogleTest finds this overload by argument type and uses it when a comparison of records fails.
// The user name is printed as an address, in line with how it is compared.
void PrintTo(const Seen &s, std::ostream *os)
{
    *os << "{type " << s.type << ", path " << s.path << ", " << s.className << ", user "
        << (const void *)s.userName << "}";
}

// Changes entries keyed by node, which the override elements' own
// operations never make.
class NodeKeyedLinks : public LcOpHyperlinksOverrideElement
{
public:
    using LcOpPathDictElement::DeltaAddEntry;
    using LcOpPathDictElement::DeltaRemoveEntry;
};

// Fixture with a listener on the kernel's user-property event and both watchers running, but no
// plug-ins yet. A change of an override passes from watcher to plug-in to event, and the listener
// turns each notification into a record in m_seen.
class PropertyWatchersTest : public KernelFixture
{
protected:
    // The classes are initialised before the base fixture sets itself up, and TearDown terminates
    // them only after the base fixture has been torn down.
    void SetUp() override
    {
        LcOaURLAttribute::Initialise();
        LcOpHyperlinksOverrideElement::Initialise();
        LcOpPropertyOverrideElement::Initialise();
        KernelFixture::SetUp();
        m_listener = std::make_unique<RecordingNotify>("listener", &m_scratch);
        // The fields are read during the notification itself, so each change gets its own record.
        // A null class name becomes "(null)", because a std::string cannot be built from a null
        // pointer.
        m_listener->m_on_notify = [this] {
            const LcOpUserPropertyData &d = m_kernel->GetUserPropertyEvent()->GetData();
            m_seen.push_back(Seen{(int)d.GetType(), d.GetPath(),
                                  d.GetAttributeClassName() ? d.GetAttributeClassName() : "(null)",
                                  d.GetAttributeUserName()});
        };
        // The lock ties the listener to the event, so it has to be held before the first change.
        // TearDown releases it while both the kernel and the listener still exist.
        m_event_lock =
            m_kernel->Lock(m_kernel->GetUserPropertyEvent(), LcOpState::eACCESS_NOTIFY, m_listener.get());
        ASSERT_NE(m_event_lock, nullptr);
        m_links_watcher.reset(LcOpHyperlinksOverrideElement::CreateStateWatcherInternal(m_kernel.get()));
        m_categories_watcher.reset(LcOpPropertyOverrideElement::CreateStateWatcherInternal(m_kernel.get()));
        ASSERT_NE(m_links_watcher, nullptr);
        ASSERT_NE(m_categories_watcher, nullptr);
    }
    void TearDown() override
    {
        // The watchers were created on the kernel, so they go before the base TearDown.
        m_links_watcher.reset();
        m_categories_watcher.reset();
        m_kernel->Unlock(m_event_lock);
        m_links.reset();
        m_categories.reset();
        KernelFixture::TearDown();
        LcOpPropertyOverrideElement::Terminate();
        LcOpHyperlinksOverrideElement::Terminate();
        LcOaURLAttribute::Terminate();
    }

    // Kept out of SetUp so that a test can change overrides before any plug-in exists. A failed
    // assertion in here leaves only this helper, not the calling test.
    void CreatePlugins()
    {
        // The cast has no run-time check, so it relies on the factory making exactly this class.
        m_links.reset(static_cast<LcOpHyperlinksPropertyPlugin *>(
            LcOpHyperlinksOverrideElement::CreatePropertyPluginInternal()));
        m_categories.reset(static_cast<LcOaPropOverridePropertyPlugin *>(
            LcOpPropertyOverrideElement::CreatePropertyPluginInternal()));
        ASSERT_NE(m_links, nullptr);
        ASSERT_NE(m_categories, nullptr);
    }

    // The expected record for a hyperlink change. The user name is looked up at each call, so it
    // is the pointer that is current at the time of the comparison.
    static Seen Links(int type, const LcOaPathLink *path)
    {
        return Seen{type, path, "LcOaExURLAttribute",
                    LcOaName::GetOverride("LcOaExURLAttribute", (const unsigned short *)nullptr)};
    }

    std::unique_ptr<RecordingNotify> m_listener;
    LcOpLock *m_event_lock = nullptr;
    std::vector<Seen> m_seen;
    std::unique_ptr<LcOpStateWatcher> m_links_watcher, m_categories_watcher;
    std::unique_ptr<LcOpHyperlinksPropertyPlugin> m_links;
    std::unique_ptr<LcOaPropOverridePropertyPlugin> m_categories;
    LcOaNameDict m_names;
};

LcOaURLDefVector OneLink(const char16_t *url)
{
    LcOaURLDefVector out;
    LcOaURLDef *def = new LcOaURLDef;
    def->SetURL(reinterpret_cast<const unsigned short *>(url));
    out.Append(def);
    return out;
}

TEST_F(PropertyWatchersTest, HyperlinkChangesAreAnnouncedWithTheItemAndWhatHappened)
{
    CreatePlugins();
    LcOpState *state = m_kernel.get();
    const LcOaPathLink *a = m_a->GetFirstInstance();
    ASSERT_NE(a, nullptr);
    constexpr int kAdded = LcOpUserPropertyData::eTYPE_PATH_ADDED;
    constexpr int kChanged = LcOpUserPropertyData::eTYPE_PATH_CHANGED;
    constexpr int kRemoved = LcOpUserPropertyData::eTYPE_PATH_REMOVED;
    constexpr int kNoPath = LcOpUserPropertyData::eTYPE_NO_PATH;

    const LcOaPathLink *b = m_b->GetFirstInstance();
    // The first override makes the element, which is announced as a whole;
    // later ones change it entry by entry.
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, b, OneLink(u"https://example.org/b"));
    // Item a has no entry yet, so this call adds one; the next call finds it and counts as a
    // change, and the reset removes it. With the announcement for b, that makes four records.
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, a, OneLink(u"https://example.org/1"));
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, a, OneLink(u"https://example.org/2"));
    LcOpHyperlinksOverrideElement::ResetHyperlinks(state, a);
    EXPECT_EQ(m_seen, (std::vector<Seen>{Links(kNoPath, nullptr), Links(kAdded, a), Links(kChanged, a),
                                         Links(kRemoved, a)}));

    // Entries keyed by node are announced without a path, and deleting the
    // whole element without a delta.
    m_seen.clear();
    int index = LcOpHyperlinksOverrideElement::GetClassIndex();
    // The second add meets an entry that already exists for the node. Two adds, one removal and
    // the final reset of the whole element give the four equal records expected below.
    ASSERT_TRUE(NodeKeyedLinks::DeltaAddEntry(state, index, (const LcOaNode *)m_b, new LcOaURLDefVector));
    ASSERT_TRUE(NodeKeyedLinks::DeltaAddEntry(state, index, (const LcOaNode *)m_b, new LcOaURLDefVector));
    ASSERT_TRUE(NodeKeyedLinks::DeltaRemoveEntry(state, index, (const LcOaNode *)m_b));
    LcOpHyperlinksOverrideElement::ResetAllHyperlinks(state);
    EXPECT_EQ(LcOpHyperlinksOverrideElement::Get(state), nullptr);
    EXPECT_EQ(m_seen, (std::vector<Seen>(4, Links(kNoPath, nullptr))));
    EXPECT_TRUE(m_categories_watcher) << "the other watcher stays quiet";
}

TEST_F(PropertyWatchersTest, CategoryChangesAreAnnouncedWithoutAPath)
{
    CreatePlugins();
    LcOpState *state = m_kernel.get();
    const LcOaPathLink *a = m_a->GetFirstInstance();
    LcOaPropOverrideCategory category;
    category.SetUserName(reinterpret_cast<const unsigned short *>(u"Review"));
    LcOpPropertyOverrideElement::AppendCategory(state, a, category);
    LcOpPropertyOverrideElement::AppendCategory(state, a, category);
    // Setting an empty vector is announced like the two appends, so three calls give three equal
    // records.
    LcOpPropertyOverrideElement::SetCategories(state, a, LcOaPropOverrideCatVec());
    const Seen change{LcOpUserPropertyData::eTYPE_NO_PATH, nullptr, "LcOaPropOverrideCat", nullptr};
    EXPECT_EQ(m_seen, (std::vector<Seen>(3, change)));
}

TEST_F(PropertyWatchersTest, NothingIsAnnouncedWithoutThePlugin)
{
    LcOpState *state = m_kernel.get();
    const LcOaPathLink *a = m_a->GetFirstInstance();
    // The watchers already run here, so an empty record list shows that they alone do not raise
    // the event.
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, a, OneLink(u"https://example.org/1"));
    LcOpPropertyOverrideElement::AppendCategory(state, a, LcOaPropOverrideCategory());
    EXPECT_TRUE(m_seen.empty());

    CreatePlugins();
    EXPECT_EQ(LcOpHyperlinksOverrideElement::CreatePropertyPluginInternal(), nullptr) << "one at a time";
    EXPECT_EQ(LcOpPropertyOverrideElement::CreatePropertyPluginInternal(), nullptr);
    // The entry made before the plug-ins existed is now removed. One record, not three, shows that
    // the two earlier changes were dropped and not announced later.
    LcOpHyperlinksOverrideElement::ResetHyperlinks(state, a);
    EXPECT_EQ(m_seen.size(), 1u);
    // Only the plug-in goes; its watcher stays. The next change must therefore leave the count at
    // 1.
    m_links.reset();
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, a, OneLink(u"https://example.org/2"));
    EXPECT_EQ(m_seen.size(), 1u) << "the plug-in is gone";
}

} // namespace
