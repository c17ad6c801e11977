// The override fuzz target's seeds are what today's writers write, and they
// read cleanly through the target's own reading road; their truncations and
// damaged bytes are refused without harm.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../fuzz/TkOverrideFuzz.h"
#include "TkTestFuzzSeeds.h"
#include "action/LcOpModelAction.h"
#include "appearance/ZuglAppearance.h"
#include "dictelem/LcOpPathDictElementDelta.h"
#include "element/LcOpDeltaElement.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "hyperlink/LcOaURLDef.h"
#include "name/LcOaName.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "property/LcOaProperty.h"
#include "shadow/LcOpShadNodeAttribsDelta.h"
#include "shadow/LcOpShadowElements.h"
#include "stream/LcUWriteStream.h"
#include "value/LcOaData.h"

namespace
{

using shadowtest::Model;

// The library takes wide text as unsigned short, so a UTF-16 literal is passed by viewing its
// char16_t units as that type. Nothing is copied: the result points into the text it was given,
// which for a literal lasts the whole run.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// The target's input is one mode byte with the document behind it. The document is taken by value,
// so putting the byte in front changes only this function's copy.
std::vector<unsigned char> Seed(TkOverrideFuzzMode mode, std::vector<unsigned char> document)
{
    document.insert(document.begin(), (unsigned char)mode);
    return document;
}

// Builds a new vector with one link on each call. The callers pass the pointer straight on to
// Enter or SetValue and neither keep nor delete it, so two places that need links must each call
// this rather than share one vector.
LcOaURLDefVector *Links()
{
    LcOaURLDefVector *links = new LcOaURLDefVector;
    LcOaURLDef *def = new LcOaURLDef;
    def->SetName(W(u"manual"));
    def->SetURL(W(u"https://example.org/manual"));
    links->Append(def);
    return links;
}

class OverrideFuzzSeeds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hyperlink classes are running whenever documents are read.
        LcOaURLAttribute::Initialise();
        LcOpShadowElements::Initialise();
        LcOpHyperlinksOverrideElement::Initialise();
        LcOpPropertyOverrideElement::Initialise();
    }
    void TearDown() override
    {
        // The classes are ended in the reverse of the order SetUp started them, so each one still
        // has those started before it while it ends.
        LcOpPropertyOverrideElement::Terminate();
        LcOpHyperlinksOverrideElement::Terminate();
        LcOpShadowElements::Terminate();
        LcOaURLAttribute::Terminate();
    }

    // The reviewer's changes on a fresh model, written by write.
    std::vector<unsigned char> Changed(int version,
                                       const std::function<void(Model &, LcOpElementWriteContext *)> &write)
    {
        // Each call builds its own model, so nothing one seed's callback does can show up in the
        // bytes of another.
        Model m;
        // All changes are made before any writing: m_a hidden, m_second shown, m_a's first
        // instance moved and m_b's first instance given another appearance. The write callback
        // then decides which of them reach the bytes.
        m.m_a->SetOverrideHide(1);
        m.m_second->SetOverrideShow(1);
        LcLTransform3f moved;
        moved.MakeTranslation(LcLVec3f(0.5, 0, -2));
        LcOpShadFragTransformElement::Override(&m.m_state, m.m_a->GetFirstInstance(), moved);
        ZuglAppearance *green = new ZuglAppearance;
        // The test's own reference keeps the appearance alive through the override and the
        // writing, whatever else holds it. The matching Unref comes only once the bytes are
        // complete.
        green->Ref();
        LcOpShadFragMaterialElement::Override(&m.m_state, m.m_b->GetFirstInstance(), green);
        std::vector<unsigned char> bytes = shadowtest::WriteDocument(
            version, m.m_partition, [&](LcOpElementWriteContext *context) { write(m, context); });
        green->Unref();
        return bytes;
    }
};

TEST_F(OverrideFuzzSeeds, AreWhatTheWritersWriteTodayAndReadCleanly)
{
    // Builds a seed of captured records: a list with one record for each override element, then an
    // empty list. Version 72 gives three records in the first list, version 33 gives two.
    auto shadows = [&](int version) {
        return Changed(version, [&](Model &m, LcOpElementWriteContext *context) {
            LcOpElementList list;
            LcOpElementRecordList records;
            for (int index :
                 {LcOpShadOverridesElement::GetClassIndex(), LcOpShadFragMaterialElement::GetClassIndex(),
                  LcOpShadFragTransformElement::GetClassIndex()}) {
                // Moved items are left out below version 37, so at 33 only the node overrides and
                // the appearances are captured.
                if (version < 37 && index == LcOpShadFragTransformElement::GetClassIndex())
                    continue;
                LcOpElementRecord *record = new LcOpElementRecord;
                // The element is required in the list before Capture, which is given that same
                // list and index to take the record from.
                list.RequireElement(index);
                record->Capture(m.m_partition, list, index);
                records.PushBack(record);
            }
            // The records go through this action, built on the writer's own path link map, before
            // any of their contents reach the stream.
            LcOpModelAction prewrite(context->GetPathLinkMap(), context, nullptr);
            records.UpdateModel(&prewrite);
            records.WriteContentsImplicit(context->GetStream());
            // An empty list behind the filled one, so the seed exercises the reading of both.
            LcOpElementRecordList().WriteContentsImplicit(context->GetStream());
        });
    };
    // The entry's key is m_c's instance at index 1, so m_c must have at least two instances.
    auto hyperlinks = [&](int version) {
        return Changed(version, [&](Model &m, LcOpElementWriteContext *context) {
            LcOpHyperlinksOverrideElement element;
            // One entry: the dictionary writes its entries in the order of
            // their keys' addresses, which a stored seed cannot follow.
            element.EditDict().Enter(Model::Instances(m.m_c)[1], Links());
            element.WriteContents(context, nullptr);
        });
    };
    struct Case
    {
        // Serves both as the file name inside the corpus folder and as the label of a failing
        // case, so it must be unique and valid as a file name.
        const char *m_name;
        // The whole input as the target receives it, mode byte included.
        std::vector<unsigned char> m_bytes;
    } seeds[] = {
        {"overrides-v72", Seed(eFUZZ_NODE_OVERRIDES, Changed(72,
                                                             [](Model &, LcOpElementWriteContext *c) {
                                                                 // The element is a temporary that is given no
                                                                 // entries, so any override it writes has to come
                                                                 // from the changed model behind the context.
                                                                 LcOpShadOverridesElement().WriteContents(
                                                                     c, nullptr);
                                                             }))},
        {"overrides-v33", Seed(eFUZZ_NODE_OVERRIDES, Changed(33,
                                                             [](Model &, LcOpElementWriteContext *c) {
                                                                 LcOpShadOverridesElement().WriteContents(
                                                                     c, nullptr);
                                                             }))},
        {"moved-v72", Seed(eFUZZ_MOVED_ITEMS, Changed(72,
                                                      [](Model &, LcOpElementWriteContext *c) {
                                                          // There is no version 33 twin of this seed, in line
                                                          // with the limit of 37 that the record seeds keep.
                                                          LcOpShadFragTransformElement().WriteContents(
                                                              c, nullptr);
                                                      }))},
        {"appearances-v72", Seed(eFUZZ_APPEARANCES, Changed(72,
                                                            [](Model &, LcOpElementWriteContext *c) {
                                                                LcOpShadFragMaterialElement().WriteContents(
                                                                    c, nullptr);
                                                            }))},
        {"appearances-v33", Seed(eFUZZ_APPEARANCES, Changed(33,
                                                            [](Model &, LcOpElementWriteContext *c) {
                                                                LcOpShadFragMaterialElement().WriteContents(
                                                                    c, nullptr);
                                                            }))},
        {"hyperlinks-v72", Seed(eFUZZ_HYPERLINKS, hyperlinks(72))},
        {"hyperlinks-v33", Seed(eFUZZ_HYPERLINKS, hyperlinks(33))},
        {"properties-v72",
         Seed(eFUZZ_PROPERTIES,
              Changed(72,
                      [](Model &m, LcOpElementWriteContext *c) {
                          // Unlike the shadow elements above, this one is filled by hand. It too
                          // holds a single entry, which keeps the bytes independent of the order
                          // of keys.
                          LcOpPropertyOverrideElement element;
                          LcOaPropOverrideCatVec *categories = new LcOaPropOverrideCatVec;
                          LcOaPropOverrideCategory *category = new LcOaPropOverrideCategory;
                          category->SetUserName(W(u"Review"));
                          LcOaData data;
                          data.SetWideString(W(u"open"));
                          category->EditProperties().AddData(
                              LcOaNameDict::Find(W(u"Status"), "LcOaPropOverrideProp", nullptr), data);
                          categories->Append(category);
                          element.EditDict().Enter(m.m_a->GetFirstInstance(), categories);
                          element.WriteContents(c, nullptr);
                      }))},
        {"hyperlinks-undo-v72",
         Seed(eFUZZ_HYPERLINKS_UNDO, Changed(72,
                                             [](Model &m, LcOpElementWriteContext *c) {
                                                 // The delta and the element's value use different
                                                 // keys, m_a's first instance and m_b's, so the two
                                                 // parts of the seed can be told apart.
                                                 LcOpHyperlinksOverrideElement element;
                                                 element.EditDict().Enter(m.m_b->GetFirstInstance(), Links());
                                                 LcOpPathDictElementDelta delta(
                                                     LcOpHyperlinksOverrideElement::GetProtocol());
                                                 delta.SetKind(LcOpPathDictElementDelta::eREPLACE_PATH);
                                                 delta.SetKey(m.m_a->GetFirstInstance());
                                                 delta.SetValue(Links());
                                                 // The leading word says which parts follow. Both
                                                 // flags are set, so the delta and then the element's
                                                 // value must be written, in that order.
                                                 c->GetStream()->WriteNat32(LcOpDeltaElement::eRECORD_DELTA |
                                                                            LcOpDeltaElement::eRECORD_VALUE);
                                                 delta.WriteContents(c);
                                                 element.WriteValue(c, nullptr);
                                             }))},
        {"placement-undo-v72",
         Seed(eFUZZ_PLACEMENT_UNDO, Changed(72,
                                            [](Model &m, LcOpElementWriteContext *c) {
                                                LcLTransform3f placed;
                                                placed.MakeTranslation(LcLVec3f(10, 0, 0));
                                                LcOpShadNodeAttribsDelta delta(m.m_first, placed, 0, 3);
                                                // Only the delta flag is set, so the seed ends with
                                                // the delta and no value follows it.
                                                c->GetStream()->WriteNat32(LcOpDeltaElement::eRECORD_DELTA);
                                                delta.WriteContents(c);
                                            }))},
        {"records-v72", Seed(eFUZZ_SHADOW_RECORDS, shadows(72))},
        {"records-v33", Seed(eFUZZ_SHADOW_RECORDS, shadows(33))},
    };
    const std::string folder = TkTestFuzzCorpus("FuzzOverrideRead");
    // The fuzz target reads against meshes made once; each seed is read both
    // ways, and what one input does to the model must not reach the next.
    shadowtest::BoxResults boxes;
    for (const Case &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        // A size of 1 would mean a mode byte without a document. The check is fatal because the
        // loops below start at 1 and would then have nothing to cut or damage.
        ASSERT_GT(seed.m_bytes.size(), 1u);
        // Compares the bytes belonging to the seed's file with those just written, so a change in
        // a writer's output shows up here.
        EXPECT_EQ(TkTestSeedBytes(folder + seed.m_name, seed.m_bytes), seed.m_bytes);
        EXPECT_EQ(TkOverrideFuzzRead(seed.m_bytes.data(), seed.m_bytes.size()), 1);
        EXPECT_EQ(TkOverrideFuzzRead(seed.m_bytes.data(), seed.m_bytes.size(), &boxes), 1);
        // About two dozen cuts are spread over the seed. With 100 bytes the step is 1 + 100 / 24 =
        // 5, giving lengths 1, 6, 11 up to 96; the added 1 keeps the step from being 0 for short
        // seeds. The answer is not checked, since the point is that the call returns.
        for (size_t cut = 1; cut < seed.m_bytes.size(); cut += 1 + seed.m_bytes.size() / 24)
            TkOverrideFuzzRead(seed.m_bytes.data(), cut);
        // Starting at 1 leaves the mode byte whole, so the damage is met by the reader the seed
        // was made for. With 100 bytes the step is 7 and bytes 1, 8, 15 up to 99 are damaged in
        // turn.
        for (size_t at = 1; at < seed.m_bytes.size(); at += 1 + seed.m_bytes.size() / 16) {
            // A new copy each round, so exactly one byte differs from the seed.
            std::vector<unsigned char> damaged = seed.m_bytes;
            // Flipping all eight bits changes the byte whatever it holds: 0x00 becomes 0xFF and
            // 0x48 becomes 0xB7.
            damaged[at] ^= 0xFF;
            TkOverrideFuzzRead(damaged.data(), damaged.size());
            TkOverrideFuzzRead(damaged.data(), damaged.size(), &boxes);
        }
        // The undamaged seed must still read cleanly on the same boxes after all the damaged
        // inputs have used them; a trace left on the shared meshes would show here.
        EXPECT_EQ(TkOverrideFuzzRead(seed.m_bytes.data(), seed.m_bytes.size(), &boxes), 1);
    }
}

// A model built on meshes made once stands as one whose boxes are meshed
// anew: each box's fragment has the twelve triangles of a box at the same
// place, and its mesh is the one made once rather than a new one.
TEST_F(OverrideFuzzSeeds, ModelsOnSharedMeshesStandAsFreshOnes)
{
    // Declared before the model that uses it, and so destroyed after it.
    shadowtest::BoxResults boxes;
    shadowtest::Model fresh;
    shadowtest::Model shared(&boxes);
    const LcOaGeometry *freshBoxes[] = {fresh.m_a, fresh.m_b, fresh.m_c};
    const LcOaGeometry *sharedBoxes[] = {shared.m_a, shared.m_b, shared.m_c};
    // The index ties four things together: both arrays, boxes.Of(i) and kBoxX[i]. The arrays must
    // list the boxes in that same order and hold at least kBoxes entries.
    for (int i = 0; i < shadowtest::BoxResults::kBoxes; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shadowtest::Model::Instances(freshBoxes[i]).size(),
                  shadowtest::Model::Instances(sharedBoxes[i]).size());
        LcOaFragment *a = shadowtest::Model::Fragment(freshBoxes[i]->GetFirstInstance());
        LcOaFragment *b = shadowtest::Model::Fragment(sharedBoxes[i]->GetFirstInstance());
        // Fatal, because the lines below dereference all of these pointers.
        ASSERT_TRUE(a && b && a->GetGeomRef() && b->GetGeomRef());
        ASSERT_EQ(boxes.Of(i).size(), 1u);
        // These compare addresses, not shapes: the shared model must hold the very object kept in
        // boxes, while the fresh model has one of its own.
        EXPECT_EQ(b->GetGeomRef(), boxes.Of(i)[0].GetGeomRef());
        EXPECT_NE(a->GetGeomRef(), b->GetGeomRef());
        const ZuglGeometry *ga = a->GetGeomRef()->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        const ZuglGeometry *gb = b->GetGeomRef()->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT);
        ASSERT_TRUE(ga && gb);
        // Six faces of two triangles each.
        EXPECT_EQ(ga->GetTris(), 12u);
        EXPECT_EQ(gb->GetTris(), 12u);
        const double x = shadowtest::BoxResults::kBoxX[i];
        // Each box is a unit cube shifted along x: for a kBoxX of 2 it would run from (2, 0, 0) to
        // (3, 1, 1). The comparison is exact.
        EXPECT_TRUE(boxes.Of(i)[0].GetBox() == LcLBox3f(LcLPos3f(x, 0, 0), LcLPos3f(x + 1, 1, 1)));
    }
}

} // namespace
