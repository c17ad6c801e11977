// The class registry: the fixed identifier table, identifiers of new names,
// version words, proxies, the reference vector's stream form and the
// stream context's record of the objects it read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "container/LcUInt32Vector.h"
#include "name/LcOaName.h"
#include "node/ZuglNode.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "support/TkSceneFixture.h"

namespace
{

// The document format's table, as documents carry it.
const char *const kTable[100] = {"LcOaBad",
                                 "LcOa_LcOcStaticGroup",
                                 "LcOa_LcOcStaticLeaf",
                                 "LcOa_csMaterial",
                                 "LcOa_csAppearance",
                                 "LcOa_csCoordSet3f",
                                 "LcOa_csNormalSet3f",
                                 "LcOa_csNormalSet3s",
                                 "LcOa_csColorSet3f",
                                 "LcOa_csColorSet4f",
                                 "LcOa_csTexCoordSet2f",
                                 "LcOa_csIndexSet",
                                 "LcOa_csTriStripSet",
                                 "LcOaCoreShape",
                                 "LcOaRunTranslation",
                                 "LcOaRunTransRot",
                                 "LcOaRunTransRotScale",
                                 "LcOaRunMatrix",
                                 "LcOaNodeModified",
                                 "LcOaGroupModified",
                                 "LcOaUnknownAttribute",
                                 "LcOaUnknownNode",
                                 "LcOaExGeometry",
                                 "LcOaUnknownGeometry",
                                 "LcOaUnknownGraph",
                                 "LcOaGroup",
                                 "LcOaUnknownLight",
                                 "LcOaDistantLight",
                                 "LcOaPointLight",
                                 "LcOaSpotLight",
                                 "LcOaUnknownMaterial",
                                 "LcOaExMaterial",
                                 "LcOaPartition",
                                 "LcOaSemanticPriority",
                                 "LcOaUnknownSemanticPriority",
                                 "LcOaExSemanticPriority",
                                 "LcOaTransform",
                                 "LcOaUnknownTransform",
                                 "LcOaExBaseTransform",
                                 "LcOaExTransform",
                                 "LcOaExTrans",
                                 "LcOaExTransRot",
                                 "LcOaUnknownShape",
                                 "LcOaSensor",
                                 "LcOaPath",
                                 "LcOpCsbMaterial",
                                 "LcOpCsbGeometry",
                                 "LcOpCsbTransform",
                                 "LcOlRLGeometry",
                                 "LcOlRLMaterial",
                                 "LcOlRLTransform",
                                 "LcOlRLGraph",
                                 "LcOaRefMultiString",
                                 "LcOaExGroup",
                                 "ZuglMaterial",
                                 "ZuglAppearance",
                                 "ZuglColorSet3f",
                                 "ZuglColorSet4f",
                                 "ZuglColorSet4ub",
                                 "ZuglNormalSet3f",
                                 "ZuglCoordSet3f",
                                 "ZuglTexCoordSet2f",
                                 "ZuglTriStripSet",
                                 "LcOaPassiveAttribute",
                                 "LcOaNat64Attribute",
                                 "LcOaUnknownNat64Attribute",
                                 "LcOaExNat64Attribute",
                                 "LcOaExAnonNat64Attribute",
                                 "LcOaNameAttribute",
                                 "LcOaUnknownNameAttribute",
                                 "LcOaExNameAttribute",
                                 "LcOaExGeometryAttribute",
                                 "LcOaRunDynamicTransform",
                                 "LcOaRunPath",
                                 "LcOaTextAttribute",
                                 "LcOaUnknownTextAttribute",
                                 "LcOaExTextAttribute",
                                 "LcOaURLAttribute",
                                 "LcOaUnknownURLAttribute",
                                 "LcOaExURLAttribute",
                                 "ZuglPointSet",
                                 "ZuglLineStripSet",
                                 "LcOaName",
                                 "LcOaData",
                                 "LcOaPropertyAttribute",
                                 "LcOaUnknownPropertyAttribute",
                                 "LcOaExPropertyAttribute",
                                 "ZuglCacheNode",
                                 "LcOaBinaryAttribute",
                                 "LcOpElementRecord",
                                 "LcOaPublishAttribute",
                                 "LcOaUnknownPublishAttribute",
                                 "LcOaExPublishAttribute",
                                 "ZuglGeomRef",
                                 "ZuglTriStripSet4",
                                 "ZuglLineStripSet4",
                                 "ZuglPointSet4",
                                 "LcOaVistrelMaterialAttribute",
                                 "LcOaVistrelTextureSpaceAttribute",
                                 "LcOaMultiGeometry"};

int WriteNothing(LcUWriteStream *, int, const void *)
{
    return 1;
}
// Returns no object, so a class registered with it has an entry but cannot be read from a stream.
void *CreateNothing(LcUReadStream *, int)
{
    return nullptr;
}
int ReadNothing(LcUReadStream *, int, void *)
{
    return 1;
}

} // namespace

TEST(LcOaBaseRegistry, FixedIdentifiersAreTheDocumentTable)
{
    // The position in kTable is the identifier, so inserting or moving a name there shifts every
    // identifier after it.
    for (int id = 0; id < 100; ++id)
        EXPECT_STREQ(LcOaBase::GetFixedClassName(id), kTable[id]) << id;
    // The fixed names take 0 to 99; the first number past them answers null.
    EXPECT_EQ(LcOaBase::GetFixedClassName(100), nullptr);
    const LcUStreamFormat *format = LcOaBase::GetStreamFormat();
    ASSERT_NE(format, nullptr);
    // Classes registered at start-up land on their fixed identifiers.
    EXPECT_EQ(LcOaBase::GetEntryForType(TkTestGroup::m_class_type), 32);
    // Names are streamed under entry 52, LcOaRefMultiString, although the table also has an entry
    // called LcOaName, at 82.
    EXPECT_EQ(LcOaName::GetClassId(), 52);
    EXPECT_STREQ(format->GetEntry(52).m_name.GetString(), "LcOaRefMultiString");
    EXPECT_STREQ(format->GetEntry(54).m_name.GetString(), "ZuglMaterial");
    EXPECT_STREQ(format->GetEntry(55).m_name.GetString(), "ZuglAppearance");
    // Raw registrations under fixed names, whatever the order.
    int vistrel = LcOaBase::RegisterPersistentClass("LcOaVistrelMaterialAttribute", WriteNothing,
                                                    CreateNothing, ReadNothing, 0);
    int record =
        LcOaBase::RegisterPersistentClass("LcOpElementRecord", WriteNothing, CreateNothing, ReadNothing, 0);
    // The identifier comes from the position of the name in the fixed table: the class registered
    // second gets the lower number, 89.
    EXPECT_EQ(vistrel, 97);
    EXPECT_EQ(record, 89);
    LcOaBase::UnregisterPersistentClass(vistrel);
    LcOaBase::UnregisterPersistentClass(record);
    // Unregistering a class with a fixed name clears its callbacks, but the entry itself can still
    // be asked for.
    EXPECT_EQ(format->GetEntry(89).m_write, nullptr);
    // The abstract bases have no identifier.
    EXPECT_TRUE(LcOaBase::IsTypeAbstract(LcOaSceneBase::GetClassType()));
    // Having no identifier does not take an abstract base out of the type tree: types below it are
    // still recognised as its descendants.
    EXPECT_TRUE(LcOaBase::IsTypeOfType(TkTestOtherGroup::m_class_type, LcOaSceneBase::GetClassType()));
    EXPECT_FALSE(LcOaBase::IsTypeOfType(TkTestLeaf::m_class_type, TkTestGroup::m_class_type));
    LcUInt32Vector below;
    LcOaBase::FindSubTypes(LcOaSceneBase::GetClassType(), 0, &below);
    std::vector<int> found(below.Begin(), below.Begin() + below.Size());
    // Only membership is checked, because other scene classes may be registered below the same
    // base.
    for (int type : {TkTestGroup::m_class_type, TkTestOtherGroup::m_class_type, TkTestLeaf::m_class_type})
        EXPECT_NE(std::find(found.begin(), found.end(), type), found.end()) << type;
    // The search starts below the given type, so the type itself is not in the result, and the
    // numbers come in ascending order.
    EXPECT_EQ(std::find(found.begin(), found.end(), LcOaSceneBase::GetClassType()), found.end());
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    // With the flag, only below a type that has an identifier.
    LcUInt32Vector none;
    LcOaBase::FindSubTypes(LcOaSceneBase::GetClassType(), 1, &none);
    // LcOaSceneBase is abstract and has no identifier, so the same search that found the test
    // types above now finds nothing.
    EXPECT_EQ(none.Size(), 0);
}

TEST(LcOaBaseRegistry, NewNamesGrowAndShrinkTheTable)
{
    const LcUStreamFormat *format = LcOaBase::GetStreamFormat();
    // Taken at run time, because classes registered earlier may already have made the table
    // longer.
    int before = format->GetNumEntries();
    int a = LcOaBase::RegisterPersistentClass("TkExtraA", WriteNothing, CreateNothing, ReadNothing, 0);
    int b = LcOaBase::RegisterPersistentClass("TkExtraB", WriteNothing, CreateNothing, ReadNothing, 0);
    // A name outside the fixed table is appended, so its identifier is the number of entries
    // before the call.
    EXPECT_EQ(a, before);
    EXPECT_EQ(b, before + 1);
    // The last one goes first, so the table shrinks by one at once. Were a removed first, its
    // entry would not be a trailing one while b still followed it.
    LcOaBase::UnregisterPersistentClass(b);
    EXPECT_EQ(format->GetNumEntries(), before + 1);
    LcOaBase::UnregisterPersistentClass(a);
    // Trailing empty entries above 100 go; entry 100 itself stays.
    EXPECT_EQ(format->GetNumEntries(), before == 101 ? 101 : before);
}

// Readers check what a stream's object is by the type of its entry. The
// drawing layer's entries share the table but number their classes in the
// drawing layer's own tree: they name no type here, whichever scene class
// happens to have the same number.
TEST(LcOaBaseRegistry, EntriesGiveTheTypesOfTheSceneClassesTheyMake)
{
    const LcUStreamFormat *format = LcOaBase::GetStreamFormat();
    int drawing = 0;
    int scene = 0;
    // An entry may be of the drawing layer, of a scene class, or neither, such as an empty or raw
    // one; the third kind is passed over without a check.
    for (int entry = 0; entry < format->GetNumEntries(); ++entry) {
        SCOPED_TRACE(testing::Message()
                     << "entry " << entry << " " << format->GetEntry(entry).m_name.GetString());
        const int type = LcOaBase::GetTypeForEntry(entry);
        // A type in the drawing layer's tree marks the entry as a drawing one, and the scene
        // registry must then answer 0 for it.
        if (ZuglNode::GetTypeForEntry(entry) != 0) {
            ++drawing;
            EXPECT_EQ(type, 0);
        } else if (type != 0) {
            ++scene;
            EXPECT_TRUE(LcOaBase::IsTypeValid(type));
        }
    }
    // Without these two counts the loop would also pass if no class of one kind were registered at
    // all.
    EXPECT_GT(drawing, 0);
    EXPECT_GT(scene, 0);
    // A scene class's entry gives its type.
    int type = 0;
    // Registration stores the new type number through the pointer. That number and the entry
    // identifier are separate numberings, and the two lookups below translate between them.
    LcOaBase::RegisterSubClass(&type, "TkEntryTypeGroup", TkTestGroup::m_class_type, CreateNothing);
    const int entry = LcOaBase::GetEntryForType(type);
    EXPECT_GT(entry, 0);
    EXPECT_EQ(LcOaBase::GetTypeForEntry(entry), type);
    LcOaBase::UnregisterSubClass(&type);
    // The entry number was kept in its own variable so that it can be asked for once the class is
    // gone; it must no longer give the old type.
    EXPECT_EQ(LcOaBase::GetTypeForEntry(entry), 0);
    // A raw class makes no scene object.
    const int raw =
        LcOaBase::RegisterPersistentClass("TkExtraRaw", WriteNothing, CreateNothing, ReadNothing, 0);
    EXPECT_EQ(LcOaBase::GetTypeForEntry(raw), 0);
    LcOaBase::UnregisterPersistentClass(raw);
    // The first number below the table and the first one past its end both answer 0.
    for (int outside : {-1, format->GetNumEntries()})
        EXPECT_EQ(LcOaBase::GetTypeForEntry(outside), 0) << outside;
}

TEST(LcOaBaseRegistry, FormatWordsByVersion)
{
    // This callback of the format decides whether a word found in a stream names an older version
    // that can be read, and gives its number.
    LcUStreamFormat::EarlierVersionCB accept = LcOaBase::GetStreamFormat()->GetEarlierVersionCB();
    ASSERT_NE(accept, nullptr);
    // The zumodel words are matched exactly, with their case, and map to 0, 1, 2, 3 and 5. After
    // "tarnwick:" the number is read up to the first other character, so "tarnwick:40abc" gives
    // 40, and it must lie from 6 to 71. The current 72 is refused too, since the callback answers
    // for earlier versions only.
    struct Case
    {
        const char *m_word;
        int m_accepted;
        int m_version;
    } cases[] = {
        {"zumodel-1.2", 1, 0},  {"zumodel-1.3", 1, 1},     {"zumodel-1.3a", 1, 2},
        {"zumodel-1.4", 1, 3},  {"zumodel-3.0", 1, 5},     {"tarnwick:6", 1, 6},
        {"tarnwick:71", 1, 71}, {"tarnwick:40abc", 1, 40}, {"tarnwick:5", 0, 0},
        {"tarnwick:72", 0, 0},  {"tarnwick:73", 0, 0},     {"ZUMODEL-1.4", 0, 0},
        {"zumodel-2.0", 0, 0},  {"tarnwick:", 0, 0},       {"", 0, 0},
        {"tarnwick:-6", 0, 0},
    };
    for (const Case &c : cases) {
        int version = -1;
        EXPECT_EQ(accept(LcOaBase::GetStreamFormat(), c.m_word, &version), c.m_accepted) << c.m_word;
        // The version is compared only for accepted words; for a refused one the test expects
        // nothing of it.
        if (c.m_accepted) {
            EXPECT_EQ(version, c.m_version) << c.m_word;
        }
    }
    EXPECT_STREQ(LcOaBase::GetStreamFormat()->GetName(), "tarnwick:72");
    // The way back is not a full inverse: "zumodel-1.2" reads as 0 and "zumodel-1.3a" as 2, yet
    // both versions give an empty word here. So do 4, which has no word above, and numbers outside
    // the known range.
    struct Word
    {
        int m_version;
        const char *m_word;
    } words[] = {{0, ""},
                 {2, ""},
                 {3, "zumodel-1.4"},
                 {4, ""},
                 {5, "zumodel-3.0"},
                 {6, "tarnwick:6"},
                 {71, "tarnwick:71"},
                 {72, "tarnwick:72"},
                 {73, ""},
                 {-1, ""}};
    for (const Word &w : words) {
        LcUStringBuffer out;
        LcOaBase::VersionToVersionString(w.m_version, &out);
        // A buffer without text may return null, which counts as the empty word here.
        EXPECT_STREQ(out.GetString() ? out.GetString() : "", w.m_word) << w.m_version;
    }
}

namespace
{

// Counts the calls of NegateLeaf; the test sets it back to 0 for each version.
int s_proxy_calls = 0;

// A leaf type of its own, so that its proxy reaches no other test.
class TkProxyLeaf : public TkTestLeaf
{
public:
    // Must return this class's own number: with the inherited one, the object would not be found
    // under the type the proxy is registered for.
    int GetType() const override { return s_type; }
    // The cast comes before the conversion to void *, so the address handed out is that of the
    // LcOaBase part, which is what a caller may turn it back into.
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkProxyLeaf); }
    // Filled in by RegisterSubClass, so it is 0 and names no type until the test registers the
    // class.
    static int s_type;
};
int TkProxyLeaf::s_type = 0;

// Writes every leaf below version 30 as a leaf with the value negated.
LcOaBase::ProxyStatus NegateLeaf(LcUWriteStream *, const LcOaBase *object, LcOaBase **out)
{
    // Counted before the sign is looked at, so a call that declines to replace the object counts
    // as well.
    ++s_proxy_calls;
    // The cast holds because the proxy is registered for TkProxyLeaf, which derives from
    // TkTestLeaf.
    const TkTestLeaf *leaf = static_cast<const TkTestLeaf *>(object);
    // A negative value is written as it stands: the proxy declines and leaves the out pointer
    // alone.
    if (leaf->m_value < 0)
        return LcOaBase::ePROXY_NONE;
    // The replacement is a plain TkTestLeaf, not the type the proxy is registered for. It is
    // handed over with a count of zero, and no reference is kept here.
    TkTestLeaf *replacement = new TkTestLeaf;
    replacement->m_value = -leaf->m_value;
    *out = replacement;
    return LcOaBase::ePROXY_REPLACED;
}

} // namespace

TEST(LcOaBaseRegistry, WriteProxyRunsOncePerObjectAndOnlyForOlderVersions)
{
    // The class must be registered first, since this call sets the type number that the proxy
    // registration then uses.
    LcOaBase::RegisterSubClass(&TkProxyLeaf::s_type, "TkProxyLeaf", TkTestLeaf::m_class_type,
                               &TkProxyLeaf::Create);
    LcOaBase::RegisterWriteProxy(TkProxyLeaf::s_type, NegateLeaf, 30);
    // With a limit of 30, version 21 goes through the proxy and 72 does not.
    for (int version : {21, 72}) {
        s_proxy_calls = 0;
        TkTestLeaf *leaf = new TkProxyLeaf;
        leaf->Ref();
        leaf->m_value = 7;
        LcOaBaseStreamContext context;
        // The version is set in two places, in the context for the proxies and on the stream for
        // the format, and both must agree.
        context.SetProxyWriteVersion(version);
        LcUStreamBuffer buffer;
        {
            LcUWriteStream out(&buffer);
            out.SetFormat(LcOaBase::GetStreamFormat());
            out.SetFormatVersion(version);
            // Attached before the first object is written, so that both writes use the same
            // context.
            LcOaBase::SetBaseStreamContext(&out, &context);
            ASSERT_TRUE(out.Begin(0, 0));
            EXPECT_EQ(LcOaBase::Write(&out, leaf), 1);
            // The same object again: the proxy may not run a second time, and the stream must
            // refer to the replacement already written.
            EXPECT_EQ(LcOaBase::Write(&out, leaf), 1);
            ASSERT_TRUE(out.End());
        }
        EXPECT_EQ(s_proxy_calls, version < 30 ? 1 : 0) << version;
        LcUReadStream in(&buffer);
        in.SetFormat(LcOaBase::GetStreamFormat());
        ASSERT_TRUE(in.Begin(0, 0));
        in.SetCurrentReadVersion(version);
        LcOaBase *first = LcOaBase::Read(&in);
        LcOaBase *second = LcOaBase::Read(&in);
        ASSERT_NE(first, nullptr);
        // Both reads give one object, so sharing survives the replacement.
        EXPECT_EQ(first, second);
        // At version 21 the 7 was replaced by -7; at 72 it comes back unchanged. The cast fits
        // both rounds, as the object read is either a TkTestLeaf or the class derived from it.
        EXPECT_EQ(static_cast<TkTestLeaf *>(first)->m_value, version < 30 ? -7 : 7);
        in.End(1);
        // The test holds no reference of its own on the object it read, so this call disposes of
        // it.
        LcOaBase::TakeAndRelease(first);
        context.Clear();
        leaf->Unref();
    }
    LcOaBase::UnregisterSubClass(&TkProxyLeaf::s_type);
    // The static outlives the test; setting it to 0 keeps a type number that is no longer
    // registered from being used.
    TkProxyLeaf::s_type = 0;
}

// The context records the objects a stream reads only when its owner asks
// for it (the archive, whose object numbers answer only for those): a
// document read leaves the table empty.
TEST(LcOaBaseStreamContext, NotesReadObjectsOnlyWhenAsked)
{
    TkTestLeaf *leaf = new TkTestLeaf;
    leaf->Ref();
    leaf->m_value = 5;
    LcUStreamBuffer buffer;
    {
        LcUWriteStream out(&buffer);
        out.SetFormat(LcOaBase::GetStreamFormat());
        ASSERT_TRUE(out.Begin(0, 0));
        EXPECT_EQ(LcOaBase::Write(&out, leaf), 1);
        ASSERT_TRUE(out.End());
    }
    // The buffer is written once and read twice, each time with a new stream and a new context, so
    // the rounds share no record.
    for (int note : {0, 1}) {
        LcOaBaseStreamContext context;
        EXPECT_EQ(context.IsNotingReadObjects(), 0);
        context.SetNoteReadObjects(note);
        // The loop value is both the setting and the expected answer, here and for the object that
        // was read.
        EXPECT_EQ(context.IsNotingReadObjects(), note);
        LcUReadStream in(&buffer);
        in.SetFormat(LcOaBase::GetStreamFormat());
        LcOaBase::SetBaseStreamContext(&in, &context);
        ASSERT_TRUE(in.Begin(0, 0));
        LcOaBase *read = LcOaBase::Read(&in);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<TkTestLeaf *>(read)->m_value, 5);
        EXPECT_EQ(context.WasReadObject(read), note) << note;
        // The record goes by the object, not by its content: the leaf that was written has the
        // same value 5 but did not come from this stream.
        EXPECT_EQ(context.WasReadObject(leaf), 0) << note;
        // The record is emptied while the object still exists; it is released only further down.
        // In the round without recording there is nothing to forget.
        context.ForgetReadObjects();
        EXPECT_EQ(context.WasReadObject(read), 0) << note;
        in.End(1);
        LcOaBase::TakeAndRelease(read);
        context.Clear();
    }
    leaf->Unref();
}

TEST(LcOaBaseVector, LargeCountsReadAllElementsAndLiesAreBounded)
{
    TkTestLeaf *leaf = new TkTestLeaf;
    leaf->Ref();
    struct Case
    {
        int m_count;    // the count written
        int m_elements; // the elements that follow
        int m_ok;
    } cases[] = {{200000, 200000, 1}, {0x7fffffff, 3, 0}, {-1, 0, 0}, {5, 0, 0}};
    // Only the first case tells the truth. The others announce far more elements than follow, a
    // negative number, and five elements where none follow.
    for (const Case &c : cases) {
        LcUStreamBuffer buffer;
        {
            LcUWriteStream out(&buffer);
            out.SetFormat(LcOaBase::GetStreamFormat());
            ASSERT_TRUE(out.Begin(0, 0));
            // Count and elements are written by hand in the form ReadContents expects, because a
            // count that disagrees with the elements is needed.
            out.WriteInt32(c.m_count);
            // Every element is the same leaf, so the 200000 entries need only one object.
            for (int i = 0; i < c.m_elements; ++i)
                LcOaBase::Write(&out, leaf);
            ASSERT_TRUE(out.End());
        }
        LcUReadStream in(&buffer);
        in.SetFormat(LcOaBase::GetStreamFormat());
        ASSERT_TRUE(in.Begin(0, 0));
        LcOaBaseVector vector;
        vector.ReadContents(&in);
        if (c.m_ok) {
            EXPECT_FALSE(in.IsError());
            EXPECT_EQ(vector.Size(), c.m_count);
        } else {
            EXPECT_TRUE(in.IsError()) << c.m_count;
            // Elements read before the error are dropped as well: in the second case three could
            // be read, and the vector still ends up empty.
            EXPECT_EQ(vector.Size(), 0);
            // The capacity shows that memory is not reserved on the word of the count: even
            // 0x7fffffff stays within kMaxReserve.
            EXPECT_LE(vector.GetCapacity(), LcOaBaseVector::kMaxReserve);
        }
        in.End(0);
    }
    // Writing took no lasting reference, however many times the leaf was written.
    EXPECT_EQ(leaf->GetCount(), 1);
    leaf->Unref();
}

TEST(LcOaBase, CountsDestroyOnLastRelease)
{
    TkTestLeaf *leaf = new TkTestLeaf;
    // A new object starts at zero, not one, so whoever creates it must take a reference to hold
    // it.
    EXPECT_EQ(leaf->GetCount(), 0);
    leaf->Ref();
    leaf->Ref();
    // Lowers the count from 2 to 1; this form never destroys the object, even at zero.
    leaf->UnrefNoDelete();
    EXPECT_EQ(leaf->GetCount(), 1);
    LcOaBaseVector a;
    a.PushBack(leaf);
    LcOaBaseVector b(a);
    // One reference is the test's own and each vector adds one, as the copy shares the element
    // instead of duplicating it.
    EXPECT_EQ(leaf->GetCount(), 3);
    a = b;
    // The assignment gives up the old reference of a and takes one for the new content. Both are
    // the same leaf, so the count stays 3.
    EXPECT_EQ(leaf->GetCount(), 3);
    b.Clear();
    a.Clear();
    // Clearing releases one reference per vector, 3 - 2 = 1, and leaves the leaf to the test.
    EXPECT_EQ(leaf->GetCount(), 1);
    leaf->Unref(); // destroys; the sanitizer checks nothing leaks
}
