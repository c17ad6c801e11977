// Shadow elements on a real model: what the reviewer changed on the model
// (hidden items, moved items, overridden appearances, the model's placement,
// orientation and ambient light) is written as review data, and reading it
// back after the model was cleared puts every change back; records of the
// elements travel through element record lists at every format version.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ShadowTestModel.h"
#include "action/LcOpModelAction.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementCopy.h"
#include "record/LcOpElementRecord.h"
#include "state/LcOpNotify.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadFragTransformElement.h"
#include "shadow/LcOpShadNodeAttribsDelta.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "shadow/LcOpShadSceneLightsElement.h"
#include "shadow/LcOpShadowElements.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "transform/LcLTransform3f.h"

namespace
{

using shadowtest::Model;

// Hidden items and appearances are stored through path maps before version
// 34 and through the stream's path link map from it; moved items always
// through the link map. Link map numbers follow reverse sibling order below
// version 37 and sibling order from it; today's version last.
const int kOldLayout = 33;
// RoundTrip runs once for each of these: 34 and 36 cover the reverse numbering, 37 and the current
// version the sibling numbering. The old layout is not in the list because its caller runs it
// separately, after the loop.
const int kLinkMapVersions[] = {34, 36, 37, (int)LcOaBase::eCURRENT_VERSION};
// Records: the above, then the old layout in place and packed.
const int kPackedLayout = 32;
// Here the old layouts are part of the loop, so the test that uses this table branches on version
// > kOldLayout: 34 and up go one way, 33 and 32 the other.
const int kRecordVersions[] = {34, 36, 37, (int)LcOaBase::eCURRENT_VERSION, kOldLayout, kPackedLayout};

// Returns an appearance carrying one reference that belongs to the caller, who must give it back
// with Unref. The material's own reference only spans the hand-over: after its Unref the material
// lives on through the appearance.
ZuglAppearance *Appearance(float r, float g, float b)
{
    ZuglAppearance *appearance = new ZuglAppearance;
    ZuglMaterial *material = new ZuglMaterial;
    material->SetDiffuse(r, g, b);
    material->Ref();
    appearance->SetMaterial(material);
    material->Unref();
    appearance->Ref();
    return appearance;
}

LcLTransform3f Moved(double x, double y, double z)
{
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(x, y, z));
    return t;
}

// Returns a copy of the fragment's placement in the world, any override included, so a value taken
// now can still be compared after the model has changed.
LcLTransform3f WorldOf(const LcOaFragment *fragment)
{
    LcLTransform3f t;
    fragment->GetLocalToWorldMatrix(&t);
    return t;
}

// The model is a member, so it is built before SetUp registers the shadow elements and is
// destroyed after TearDown has unregistered them. Tests that call ChangeModel end with
// TearDownAppearances, because the fixture's TearDown does not release the appearances.
class ShadowElementsTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOpShadowElements::Initialise(); }
    void TearDown() override { LcOpShadowElements::Terminate(); }

    // Every review change the shadows carry, on the model.
    void ChangeModel()
    {
        // One item is hidden and another is forced to show, while B gets neither, so a read that
        // puts an override on the wrong item can be noticed.
        m.m_a->SetOverrideHide(1);
        m.m_second->SetOverrideShow(1);
        // Must be taken before the override in the next line, or the unmoved place of A would be
        // lost.
        m_a_world = WorldOf(Model::Fragment(m.m_a->GetFirstInstance()));
        LcOpShadFragTransformElement::Override(&m.m_state, m.m_a->GetFirstInstance(), Moved(0.25, -3, 1e-3));
        // C stands at two places because its group hangs both under the partition and under the
        // shifted group. Index 1 is moved here and index 0 gets an appearance below, so each place
        // carries a different change and mixing them up shows.
        LcOpShadFragTransformElement::Override(&m.m_state, Model::Instances(m.m_c)[1], Moved(0, 7, 0));
        m_green = Appearance(0, 1, 0);
        // The same colour as m_green but a separate object, which lets ExpectChangesBack check
        // that equal appearances are not merged on the way through a document.
        m_other_green = Appearance(0, 1, 0);
        LcOpShadFragMaterialElement::Override(&m.m_state, m.m_b->GetFirstInstance(), m_green);
        LcOpShadFragMaterialElement::Override(&m.m_state, Model::Instances(m.m_c)[0], m_other_green);
        // The expected placements are measured on the model after the overrides rather than
        // calculated, so the checks do not depend on how an override combines with the item's own
        // transform.
        m_moved_a = WorldOf(Model::Fragment(m.m_a->GetFirstInstance()));
        m_moved_c = WorldOf(Model::Fragment(Model::Instances(m.m_c)[1]));
    }

    // Writes the three shadows of the items, clears the model, reads them.
    // Old paths find their items by features that include where they are,
    // so in the old layout the moved items come last and are put back in
    // place only once the other shadows were read.
    void RoundTrip(int version)
    {
        // True for 33 and below. It decides both where the transforms stand in the document and
        // when the moved items are put back, and the two must change together.
        const bool old = version <= kOldLayout;
        LcOpShadOverridesElement overrides;
        LcOpShadFragTransformElement transforms;
        LcOpShadFragMaterialElement materials;
        std::vector<unsigned char> bytes =
            shadowtest::WriteDocument(version, m.m_partition, [&](LcOpElementWriteContext *context) {
                // The bodies follow one another in the stream, so the read below has to call the
                // elements in exactly this order: overrides, transforms, materials from version
                // 34, and overrides, materials, transforms before it.
                overrides.WriteContents(context, nullptr);
                if (!old)
                    transforms.WriteContents(context, nullptr);
                materials.WriteContents(context, nullptr);
                if (old)
                    transforms.WriteContents(context, nullptr);
            });
        // WriteDocument hands back no bytes when any of its steps fails. A failed ASSERT leaves
        // only RoundTrip, so the caller still goes on to ExpectChangesBack and its failures then
        // follow from this one.
        ASSERT_FALSE(bytes.empty()) << version;

        // Zero clears hide and show alike. The casts give the box and the group one common pointer
        // type, which the braced list needs.
        for (LcOaNode *node : {(LcOaNode *)m.m_a, (LcOaNode *)m.m_second})
            node->SetOverrides(0);
        if (!old)
            LcOpShadFragTransformElement::ResetAll(&m.m_state);
        LcOpShadFragMaterialElement::ResetAll(&m.m_state);
        // Proves that the clearing worked; if the green appearance were still in place, the checks
        // after the read would pass without the document having restored anything.
        ASSERT_NE(Model::Fragment(m.m_b->GetFirstInstance())->Appearance(), m_green);

        ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
            overrides.ReadContents(context, nullptr);
            if (!old)
                transforms.ReadContents(context, nullptr);
            materials.ReadContents(context, nullptr);
            // The overrides and appearances have been found by now, with the items still moved.
            // Moved items are stored by link number, so they are found wherever they stand, and
            // resetting first makes sure that their placement comes from the document.
            if (old) {
                LcOpShadFragTransformElement::ResetAll(&m.m_state);
                transforms.ReadContents(context, nullptr);
            }
        })) << version;
    }

    void ExpectChangesBack(int version)
    {
        EXPECT_TRUE(m.m_a->IsOverrideHide()) << version;
        EXPECT_TRUE(m.m_second->IsOverrideShow()) << version;
        // B was never hidden or shown, so an override here would mean that a stored path led to
        // the wrong node.
        EXPECT_FALSE(m.m_b->GetOverrides()) << version;
        EXPECT_TRUE(WorldOf(Model::Fragment(m.m_a->GetFirstInstance())).Equals(m_moved_a, 1e-12)) << version;
        EXPECT_TRUE(WorldOf(Model::Fragment(Model::Instances(m.m_c)[1])).Equals(m_moved_c, 1e-12)) << version;
        EXPECT_FALSE(Model::Fragment(Model::Instances(m.m_c)[0])->IsTransformOverride())
            << "the other instance stays in place";
        const ZuglAppearance *b = Model::Fragment(m.m_b->GetFirstInstance())->Appearance();
        const ZuglAppearance *c0 = Model::Fragment(Model::Instances(m.m_c)[0])->Appearance();
        const ZuglAppearance *c1 = Model::Fragment(Model::Instances(m.m_c)[1])->Appearance();
        // Stops before the comparisons below use a null appearance.
        ASSERT_TRUE(b && c0 && c1);
        EXPECT_TRUE(b->Equals(m_green)) << version;
        EXPECT_TRUE(c0->Equals(m_other_green)) << version;
        // Compares addresses, not colours: both are the same green by value, so only the identity
        // of the objects tells whether they were merged.
        EXPECT_NE(b, c0) << "equal but distinct appearances stay two records";
        EXPECT_FALSE(c1->Equals(m_green)) << "the second instance of C keeps the model's blue";
    }

    // Gives back the references taken by Appearance. The pointers are cleared afterwards, so a
    // second call, or a call without ChangeModel, does nothing.
    void TearDownAppearances()
    {
        if (m_green)
            m_green->Unref();
        if (m_other_green)
            m_other_green->Unref();
        m_green = m_other_green = nullptr;
    }

    Model m;
    // Null until ChangeModel runs; from then on each of the two pointers holds a reference that
    // TearDownAppearances releases.
    ZuglAppearance *m_green = nullptr;
    ZuglAppearance *m_other_green = nullptr;
    // The world placement of A before the move, then those of A and of the second instance of C
    // after it. They are set by ChangeModel and mean nothing before it.
    LcLTransform3f m_a_world, m_moved_a, m_moved_c;
};

// The steps build on each other: each RoundTrip writes the state that the one before it read back,
// so a change lost at one version is missing from the later ones as well.
TEST_F(ShadowElementsTest, CaptureClearAndReadRestoreTheReviewersChanges)
{
    ChangeModel();
    EXPECT_FALSE(m_moved_a.Equals(m_a_world, 1e-6)) << "the override moved the item";
    ASSERT_TRUE(Model::Fragment(Model::Instances(m.m_c)[0])->Appearance()->Equals(m_other_green)) << "set";
    {
        // First the same path without a document: capture into a copy, reset, apply. If this
        // fails, the fault lies in capturing or applying rather than in reading or writing.
        LcOpShadFragMaterialElement materials;
        std::unique_ptr<LcOpElementCopy> copy(materials.CreateCopy());
        materials.Capture(copy.get(), m.m_partition);
        LcOpShadFragMaterialElement::ResetAll(&m.m_state);
        materials.Apply(copy.get(), m.m_partition);
        ASSERT_TRUE(Model::Fragment(Model::Instances(m.m_c)[0])->Appearance()->Equals(m_other_green))
            << "copy";
    }
    for (int version : kLinkMapVersions) {
        RoundTrip(version);
        ExpectChangesBack(version);
    }
    RoundTrip(kOldLayout);
    ExpectChangesBack(kOldLayout);
    TearDownAppearances();
}

TEST_F(ShadowElementsTest, CapturesRecordOnlyChangedItems)
{
    LcOpShadFragMaterialElement materials;
    LcOpShadFragTransformElement transforms;
    LcOpShadOverridesElement overrides;
    // Made by the material element and never filled. It serves at the end of the test as the copy
    // of a foreign class.
    std::unique_ptr<LcOpElementCopy> before(materials.CreateCopy());
    // An unchanged model: nothing to record, and reading the empty forms
    // changes nothing.
    std::vector<unsigned char> empty = shadowtest::WriteDocument(
        (int)LcOaBase::eCURRENT_VERSION, m.m_partition, [&](LcOpElementWriteContext *context) {
            overrides.WriteContents(context, nullptr);
            transforms.WriteContents(context, nullptr);
            materials.WriteContents(context, nullptr);
        });
    ASSERT_FALSE(empty.empty());
    // The empty document was written before this call, so it describes the unchanged model.
    // Reading it over the changed one shows that a read replaces the changes present and does not
    // add to them.
    ChangeModel();
    const ZuglAppearance *shown = Model::Fragment(m.m_b->GetFirstInstance())->Appearance();
    ASSERT_TRUE(shadowtest::ReadDocument(empty, m.m_partition, [&](LcOpElementReadContext *context) {
        overrides.ReadContents(context, nullptr);
        transforms.ReadContents(context, nullptr);
        materials.ReadContents(context, nullptr);
    }));
    EXPECT_EQ(m.m_a->GetOverrides(), 0u) << "an empty overrides form clears every override";
    EXPECT_TRUE(WorldOf(Model::Fragment(m.m_a->GetFirstInstance())).Equals(m_a_world, 1e-12));
    EXPECT_NE(Model::Fragment(m.m_b->GetFirstInstance())->Appearance(), shown);
    // A different address alone could still be another green appearance, so the colour is checked
    // too.
    EXPECT_FALSE(Model::Fragment(m.m_b->GetFirstInstance())->Appearance()->Equals(m_green));

    // A copy of another class is refused both ways.
    EXPECT_EQ(transforms.Capture(before.get(), m.m_partition), 0);
    // Both calls answer 0 because the copy was made by the material element; with a copy of its
    // own class, Capture and Apply answer 1.
    EXPECT_EQ(overrides.Apply(before.get(), m.m_partition), 0);
    TearDownAppearances();
}

TEST_F(ShadowElementsTest, ResettingMaterialsSharesOneAppearancePerMaterial)
{
    m.m_b->ReplaceAttribute(m.m_white, m.m_red); // a and b now show the same material
    m.m_partition->Update(LcOaPartition::eUPDATE_ALL);
    ZuglAppearance *grey = Appearance(0.5f, 0.5f, 0.5f);
    LcUConstPtrVector<LcOaPathLink> all;
    // The root link stands for everything below it, so one entry is enough for the override and
    // the reset to reach all the boxes.
    all.PushBack(m.Root());
    LcOpShadFragMaterialElement::Override(&m.m_state, all, grey);
    LcOpShadFragMaterialElement::Reset(&m.m_state, all);
    const ZuglAppearance *a = Model::Fragment(m.m_a->GetFirstInstance())->Appearance();
    const ZuglAppearance *b = Model::Fragment(m.m_b->GetFirstInstance())->Appearance();
    // The addresses must match: A and B now carry the same material, and a single Reset call makes
    // one appearance for it and gives that to both.
    EXPECT_EQ(a, b) << "one appearance object for one list of materials";
    // Needed beside the check above, which would also hold if the reset had done nothing and both
    // boxes still shared the grey one.
    EXPECT_FALSE(a->Equals(grey));
    grey->Unref();
}

TEST_F(ShadowElementsTest, TransformResetLeavesUnmovedItemsAloneAndTakesNoLock)
{
    // A watcher of the moved-items part hears of every fragment written.
    struct Counter : LcOpNotify
    {
        // The comparison yields 0 or 1, so the count grows only for calls made with notify access
        // and ignores other kinds.
        void Notify(unsigned, Access access) override { m_count += access == eACCESS_NOTIFY; }
        int RevokeOk(LcOpLock *) override { return 1; }
        void Revoke(LcOpLock *) override {}
        int m_count = 0;
    } counter;
    // The lock reports to the local counter, so it has to be released by Unlock further down,
    // before the counter goes out of scope.
    LcOpLock *watch =
        m.m_state.Lock(LcOpPluginEnum::ePART_FRAG_TRANSFORM, LcOpPluginEnum::eACCESS_NOTIFY, &counter);
    ASSERT_NE(watch, nullptr);
    LcOpShadFragTransformElement::Reset(&m.m_state, m.Root());
    EXPECT_EQ(counter.m_count, 0) << "no fragment was locked";
    LcOpShadFragTransformElement::Override(&m.m_state, m.m_b->GetFirstInstance(), Moved(0, 1, 0));
    EXPECT_GT(counter.m_count, 0);
    // How many notifications one move causes is not assumed, only remembered. If the override gave
    // 1, the total after the reset must be 2; a reset that wrote to all four placed boxes would go
    // beyond that.
    const int moves = counter.m_count;
    LcOpShadFragTransformElement::Reset(&m.m_state, m.Root());
    EXPECT_EQ(counter.m_count, 2 * moves) << "only the moved item is reset";
    m.m_state.Unlock(watch);
    // Without a state the operations do nothing; a copy applies without one.
    LcOpShadFragTransformElement::Override(nullptr, m.m_a->GetFirstInstance(), Moved(1, 0, 0));
    // The call above passed no state, so A must still be where the model puts it. The same call
    // with a state follows, and there the move takes effect.
    EXPECT_FALSE(Model::Fragment(m.m_a->GetFirstInstance())->IsTransformOverride());
    LcOpShadFragTransformElement::Override(&m.m_state, m.m_a->GetFirstInstance(), Moved(1, 0, 0));
    LcOpShadFragTransformElement element;
    std::unique_ptr<LcOpElementCopy> copy(element.CreateCopy());
    ASSERT_EQ(element.Capture(copy.get(), m.m_partition), 1);
    LcOpShadFragTransformElement::ResetAll(&m.m_state);
    // Apply is given the partition and no state, unlike Override and ResetAll, and still has to
    // put the captured move back.
    ASSERT_EQ(element.Apply(copy.get(), m.m_partition), 1);
    EXPECT_TRUE(Model::Fragment(m.m_a->GetFirstInstance())->IsTransformOverride());
}

TEST_F(ShadowElementsTest, ElementRecordsRoundTripAtEveryVersion)
{
    ChangeModel();
    const int classes[] = {LcOpShadOverridesElement::GetClassIndex(),
                           LcOpShadFragTransformElement::GetClassIndex(),
                           LcOpShadFragMaterialElement::GetClassIndex()};
    // Holds an element for each of the three classes. The records are captured from and applied
    // through this same list.
    LcOpElementList list;
    for (int index : classes)
        list.RequireElement(index);
    for (int version : kRecordVersions) {
        LcOpElementRecordList records;
        for (int index : classes) {
            LcOpElementRecord *record = new LcOpElementRecord;
            // Captured anew in every pass, so from the second version on the records hold what the
            // previous version brought back.
            record->Capture(m.m_partition, list, index);
            records.PushBack(record);
        }
        std::vector<unsigned char> bytes =
            shadowtest::WriteDocument(version, m.m_partition, [&](LcOpElementWriteContext *context) {
                // The prewrite has to come before the contents are written: it hands the records
                // the document's path link map, so that they can enter the links they name.
                LcOpModelAction prewrite(context->GetPathLinkMap(), context, nullptr);
                records.UpdateModel(&prewrite);
                records.WriteContentsImplicit(context->GetStream());
            });
        ASSERT_FALSE(bytes.empty()) << version;

        // Old paths find their items by features that include where they
        // are, so moved items stay moved while the old layout is read and
        // are put back in place before the records apply.
        for (LcOaNode *node : {(LcOaNode *)m.m_a, (LcOaNode *)m.m_second})
            node->SetOverrides(0);
        if (version > kOldLayout)
            LcOpShadFragTransformElement::ResetAll(&m.m_state);
        LcOpShadFragMaterialElement::ResetAll(&m.m_state);

        // Unlike RoundTrip, reading here fills only the records, and the model changes when Apply
        // runs. That leaves room between the two for putting the moved items back in the old
        // layouts.
        LcOpElementRecordList back;
        ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
            EXPECT_EQ(back.ReadContentsImplicit(context->GetStream()), 1) << version;
        })) << version;
        if (version <= kOldLayout)
            LcOpShadFragTransformElement::ResetAll(&m.m_state);
        // The loop below runs over the records read back, so a missing one would go unnoticed
        // without this count.
        ASSERT_EQ(back.Size(), records.Size()) << version;
        for (int i = 0; i < back.Size(); ++i)
            ASSERT_EQ(back[i]->Apply(m.m_partition, &list), 1) << version;
        ExpectChangesBack(version);
    }
    TearDownAppearances();
}

TEST_F(ShadowElementsTest, SparseLinkMapsHoldWhatThePrewriteEntered)
{
    // A document that stores only the links its elements name: the
    // prewrite enters them, the map is written in its tree form, and the
    // elements write their numbers.
    ChangeModel();
    LcOpShadOverridesElement overrides;
    LcOpShadFragTransformElement transforms;
    LcOpShadFragMaterialElement materials;
    // One array serves the prewrite, the write and the read, which keeps the three passes in the
    // same order.
    LcOpElement *elements[] = {&overrides, &transforms, &materials};
    // Outlives both archives: the second one reads straight from the blocks that the first one
    // filled.
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        ASSERT_TRUE(archive.SetWriteVersion((int)LcOaBase::eCURRENT_VERSION));
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(&archive);
        // Only the root is set. WriteDocument would number every link of the model here, whereas
        // this map starts from the root and gains links through the prewrite.
        base->GetPathLinkMap()->SetRoot(m.Root());
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_TKF, nullptr, m.m_partition,
                                        nullptr);
        ASSERT_TRUE(archive.BeginWrite(0));
        LcOpModelAction prewrite(context.GetPathLinkMap(), &context, nullptr);
        // All elements must have entered their links before the map is written below; a link
        // entered later would have a number in an element's body but no place in the stored map.
        for (LcOpElement *element : elements)
            element->UpdateModel(&prewrite);
        context.GetPathLinkMap()->WriteContentsImplicit(&archive,
                                                        LcOaBasePath::RedundantBitsForVersion(&archive));
        for (LcOpElement *element : elements)
            element->WriteContents(&context, nullptr);
        ASSERT_FALSE(archive.IsError());
        ASSERT_TRUE(archive.EndWrite());
    }
    m.m_a->SetOverrides(0);
    m.m_second->SetOverrides(0);
    LcOpShadFragTransformElement::ResetAll(&m.m_state);
    LcOpShadFragMaterialElement::ResetAll(&m.m_state);
    {
        LcOaArchive archive(&buffer);
        LcUReadStream *stream = archive.GetReadStream();
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
        // The stored tree is resolved against this root, so it has to be set before the map is
        // read.
        base->GetPathLinkMap()->SetRoot(m.Root());
        ASSERT_TRUE(archive.BeginRead(0));
        LcOpElementReadContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, m.m_partition,
                                       nullptr);
        // Has to come before the elements, which store numbers that mean nothing until the map
        // ties them to links.
        context.GetPathLinkMap()->ReadContentsImplicit(stream, 0);
        for (LcOpElement *element : elements)
            element->ReadContents(&context, nullptr);
        EXPECT_FALSE(stream->IsError());
        archive.EndRead(1);
    }
    ExpectChangesBack((int)LcOaBase::eCURRENT_VERSION);
    TearDownAppearances();
}

TEST_F(ShadowElementsTest, OrientationAmbientAndPlacementFollowTheModel)
{
    m.m_partition->SetUpVector(LcLVec3f(0, 0, 1));
    m.m_partition->SetNorthVector(LcLVec3f(0, 1, 0));
    m.m_partition->SetGlobalAmbient(LcLVec3f(0.1, 0.2, 0.3));
    LcOpShadOrientationElement orientation;
    LcOpShadSceneLightsElement lights;
    std::vector<unsigned char> bytes = shadowtest::WriteDocument(
        (int)LcOaBase::eCURRENT_VERSION, m.m_partition, [&](LcOpElementWriteContext *context) {
            orientation.WriteContents(context, nullptr);
            lights.WriteContents(context, nullptr);
        });
    // Other values than those written, so the ones checked below can only have come from the
    // document.
    m.m_partition->SetUpVector(LcLVec3f(0, 1, 0));
    m.m_partition->SetNorthVector(LcLVec3f(1, 0, 0));
    m.m_partition->SetGlobalAmbient(LcLVec3f(0, 0, 0));
    ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
        orientation.ReadContents(context, nullptr);
        lights.ReadContents(context, nullptr);
    }));
    EXPECT_EQ(m.m_partition->GetUpVector()[2], 1.0);
    EXPECT_EQ(m.m_partition->GetNorthVector()[1], 1.0);
    // The exact comparison holds only if the value keeps double precision throughout; passed
    // through a float, 0.2 would come back as about 0.200000003.
    EXPECT_EQ(m.m_partition->GetGlobalAmbient()[1], 0.2);
    // Truncated: nothing changes and the stream says so.
    bytes.resize(bytes.size() - 12);
    // ReadDocument answers false both when the stream carries an error and when the archive does
    // not end well, so either way of noticing the cut satisfies this check.
    EXPECT_FALSE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
        orientation.ReadContents(context, nullptr);
        lights.ReadContents(context, nullptr);
    }));
    EXPECT_EQ(m.m_partition->GetGlobalAmbient()[1], 0.2);

    // The node-attributes element refuses a partition outside the state's
    // root and a state without the element.
    LcOaPartition *loose = new LcOaPartition;
    // No parent holds this partition, so the test keeps it alive with its own reference and
    // releases it after the call.
    loose->Ref();
    EXPECT_EQ(LcOpShadNodeAttribsElement::UpdateTransform(&m.m_state, loose, Moved(1, 0, 0), 0, 2), 0);
    loose->Unref();
}

TEST_F(ShadowElementsTest, PlacementDeltasUndoThemselves)
{
    LcOaPartition *model = new LcOaPartition;
    model->AddChild(new shadowtest::BoxGeometry(0, 0, 0));
    m.m_partition->AddChild(model);
    // The nested partition and its box were added after the fixture's model had been updated, so
    // this update is needed before the box's first instance and fragment can be looked up.
    ASSERT_EQ(m.m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    // Gives the former placement a unit value different from the delta's 7, so each swap below can
    // be followed.
    model->SetLinearUnits(2);
    const LcOaFragment *box = Model::Fragment(model->GetFirstInstance());
    ASSERT_NE(box, nullptr);
    const LcLTransform3f before = WorldOf(box);

    LcOpShadNodeAttribsElement element;
    LcOpShadNodeAttribsDelta delta(model, Moved(5, 0, 0), 0, 7);
    // Applying swaps the delta with the partition: the partition goes from 2 to 7 in units and the
    // delta from 7 to 2. The same object is returned, ready to be applied again as its own undo.
    EXPECT_EQ(element.ApplyDelta(&delta), &delta);
    LcLTransform3f placed;
    model->GetTransform(&placed);
    EXPECT_TRUE(placed.Equals(Moved(5, 0, 0), 1e-12));
    EXPECT_EQ(model->GetLinearUnits(), 7);
    EXPECT_NEAR(WorldOf(box).GetTranslation()[0] - before.GetTranslation()[0], 5.0, 1e-12);
    EXPECT_EQ(delta.GetLinearUnits(), 2) << "the delta now holds the former placement";
    // The second swap takes the partition from 7 back to 2 and from a shift of 5 along x back to
    // no shift, the placement that the delta picked up the first time.
    element.ApplyDelta(&delta);
    model->GetTransform(&placed);
    EXPECT_TRUE(placed.Equals(LcLTransform3f(), 1e-12));
    EXPECT_EQ(model->GetLinearUnits(), 2);
    EXPECT_TRUE(WorldOf(box).Equals(before, 1e-12));

    // Through the state: refused until the element exists, then committed.
    EXPECT_EQ(LcOpShadNodeAttribsElement::UpdateTransform(&m.m_state, model, Moved(1, 0, 0), 0, 4), 0);
    LcOpShadNodeAttribsElement::Require(m.m_state.Elements());
    // The same call as before Require, which answered 0; the element in the state's list makes the
    // difference.
    EXPECT_EQ(LcOpShadNodeAttribsElement::UpdateTransform(&m.m_state, model, Moved(1, 0, 0), 0, 4), 1);
    EXPECT_EQ(model->GetLinearUnits(), 4);

    // A delta read back names the same partition; one naming a group
    // applies as nothing.
    LcOpShadNodeAttribsDelta group(m.m_first, Moved(3, 0, 0), 1, 9);
    std::vector<unsigned char> bytes = shadowtest::WriteDocument(
        (int)LcOaBase::eCURRENT_VERSION, m.m_partition, [&](LcOpElementWriteContext *context) {
            LcOpShadNodeAttribsDelta(model, Moved(2, 0, 0), 0, 6).WriteContents(context);
            group.WriteContents(context);
        });
    // Start empty and take everything from the document, read in the order in which the two deltas
    // were written.
    LcOpShadNodeAttribsDelta first, second;
    ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
        first.ReadContents(context);
        second.ReadContents(context);
    }));
    // The stored path is resolved in the same partition it was written from, so the very same node
    // must come back, not just an equal one.
    EXPECT_EQ(first.GetNode(), model);
    EXPECT_EQ(first.GetLinearUnits(), 6);
    EXPECT_EQ(second.GetNode(), m.m_first);
    EXPECT_EQ(second.GetReverses(), 1);
    element.ApplyDelta(&second);
    // A swap would have replaced the 9 with the node's former value, so its staying shows that the
    // delta was not applied.
    EXPECT_EQ(second.GetLinearUnits(), 9) << "unchanged: not a partition";
    // Removes the element added by Require while its class is still registered; TearDown
    // unregisters the classes before the fixture's model and its state are destroyed.
    m.m_state.Elements().DeleteElement(LcOpShadNodeAttribsElement::GetClassIndex());
}

TEST_F(ShadowElementsTest, RegistrationFollowsTheTable)
{
    const struct
    {
        const LcOpElementClass *c;
        // The name the class is registered under, which can differ from its C++ name: the
        // moved-items element is found only with the 2 at the end.
        const char *name;
        unsigned flags;
        // A mask with a single bit set for the classes that lock by parts, and 0 for those that
        // lock as an element.
        unsigned part;
        LcOpPluginEnum::LockType lock;
    } cases[] = {
        {LcOpShadOverridesElement::GetClass(), "LcOpShadOverridesElement", 0x17313, 1u << 21,
         LcOpPluginEnum::eLOCK_PARTS},
        {LcOpShadNodeAttribsElement::GetClass(), "LcOpShadNodeAttribsElement", 0xF013, 0,
         LcOpPluginEnum::eLOCK_ELEMENT},
        {LcOpShadOrientationElement::GetClass(), "LcOpShadOrientationElement", 0x7011, 0,
         LcOpPluginEnum::eLOCK_ELEMENT},
        {LcOpShadSceneLightsElement::GetClass(), "LcOpShadSceneLightsElement", 0x7013, 1u << 19,
         LcOpPluginEnum::eLOCK_PARTS},
        {LcOpShadFragTransformElement::GetClass(), "LcOpShadFragTransformElement2", 0x17313, 1u << 26,
         LcOpPluginEnum::eLOCK_PARTS},
        {LcOpShadFragMaterialElement::GetClass(), "LcOpShadFragMaterialElement", 0x17313, 1u << 24,
         LcOpPluginEnum::eLOCK_PARTS},
    };
    for (const auto &c : cases) {
        // Fatal, because the checks below call through this pointer.
        ASSERT_NE(c.c, nullptr) << c.name;
        EXPECT_STREQ(c.c->GetName(), c.name);
        // The whole value is compared, so adding or dropping any flag of a class calls for the
        // same change in this table.
        EXPECT_EQ(c.c->GetFlags(), c.flags) << c.name;
        EXPECT_EQ((unsigned)c.c->GetShadowedPart(), c.part) << c.name;
        EXPECT_EQ(c.c->GetShadowedType(), c.lock) << c.name;
        // Closes the circle: looking up the registered name must lead back to the index of the
        // same class.
        EXPECT_EQ(LcOpElement::FindElement(c.name), c.c->GetIndex());
    }
}

} // namespace
