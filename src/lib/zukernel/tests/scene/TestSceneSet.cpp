// Scene sets in their stream form at the document versions that changed it:
// defaults for fields older documents lack, byte-identical rewrites, the
// reading rules (angular units always radians, old override bits without
// bit 4), and damaged streams that stop with an error and keep only whole
// references.
#include <string>

#include <gtest/gtest.h>

#include "scene/LcOpSceneSet.h"
#include "scene/SceneTestStreams.h"

namespace
{

const unsigned short *U(const char16_t *s)
{
    return reinterpret_cast<const unsigned short *>(s);
}

// Gives the fields values that differ from those an older document falls back to, so that a field
// lost on the way shows up. The caller owns the result until it appends it to a list.
LcOpSceneRef *MakeRef(const char16_t *name, const char16_t *file, double shift)
{
    LcOpSceneRef *ref = new LcOpSceneRef;
    ref->SetName(U(name));
    ref->SetFilename(U(file));
    ref->SetPluginName("zupobj");
    ref->SetFlags(0x21);
    // A quarter turn about z. Its transpose is the opposite turn, so rows and columns exchanged in
    // the stream would not pass as equal.
    ref->EditMatrix().SetValue(0, -1, 0, 1, 0, 0, 0, 0, 1);
    ref->EditTranslation().SetValue(shift, 2.0, -3.0);
    ref->SetLinearUnits(LcOaUnit::eMILLIMETRES);
    ref->SetReverses(1);
    ref->SetUpVector(LcLUnitVec3f(0, 0, 1));
    ref->SetNorthVector(LcLUnitVec3f(0, 1, 0));
    LcOpSceneValidData &valid = ref->EditValidData();
    valid.SetPluginName("zupobj");
    valid.SetPluginVersion(2);
    valid.SetCollapseCompositeObjects(1);
    LcOpCacheXref *xref = new LcOpCacheXref(U(u"steel.png"), U(u"/models/steel.png"));
    xref->SetTime(1700000000);
    xref->SetSize(42);
    valid.AddXref(xref);
    LcOaData value;
    value.SetInt32(9);
    valid.AddValue(value);
    return ref;
}

LcOpSceneSet MakeSet()
{
    LcOpSceneSet set;
    set.EditSceneRefs().Append(MakeRef(u"Plant", u"/models/plant.obj", 1.5));
    set.EditSceneRefs().Append(MakeRef(u"Pipes", u"/models/pipes.obj", -7.25));
    // Units and vectors of the set differ from those of its references, feet against millimetres
    // for example, so that a value read into the wrong one of the two is noticed.
    set.SetLinearUnits(LcOaUnit::eFEET);
    set.SetUpVector(LcLUnitVec3f(0, 1, 0));
    set.SetNorthVector(LcLUnitVec3f(1, 0, 0));
    return set;
}

// A zero vector stands for a direction the document did not supply. The comparison is exact
// because such a vector is not the result of a calculation.
bool IsZero(const LcLUnitVec3f &v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

TEST(SceneSet, VersionsReadBackWithDefaultsAndRewriteIdentically)
{
    const LcOpSceneSet set = MakeSet();
    // The versions lie on both sides of each change: 4 and 5 for units and reversal, 52 and 53 for
    // the vectors, 62 and 63 for cross-references, 71 and 72 for plug-in version and values.
    for (int version : {4, 5, 52, 53, 62, 63, 64, 71, 72}) {
        SCOPED_TRACE(version);
        std::string bytes = SceneTest::WriteBytes(version, [&](LcUWriteStream *s) { set.WriteContents(s); });
        ASSERT_FALSE(bytes.empty());
        LcOpSceneSet read;
        ASSERT_EQ(SceneTest::ReadBytes(bytes, version, [&](LcUReadStream *s) { read.ReadContents(s); }), 0);
        ASSERT_EQ(read.GetSceneRefs().GetSize(), 2);
        EXPECT_EQ(read.GetAngularUnits(), LcOaUnit::eRADIANS);
        // Version 4 carries no linear unit, so the feet that were set come back as metres; from 5
        // on they survive.
        EXPECT_EQ(read.GetLinearUnits(), version >= 5 ? LcOaUnit::eFEET : LcOaUnit::eMETRES);
        EXPECT_EQ(IsZero(read.GetUpVector()), version < 53);
        EXPECT_EQ(IsZero(read.GetNorthVector()), version < 53);
        for (int i = 0; i < 2; ++i) {
            const LcOpSceneRef &r = *read.GetSceneRefs().Get(i);
            const LcOpSceneRef &w = *set.GetSceneRefs().Get(i);
            EXPECT_TRUE(LcUWideString::Equal(r.GetName().GetString(), w.GetName().GetString()));
            EXPECT_TRUE(r.GetMatrix() == w.GetMatrix());
            EXPECT_EQ(r.GetTranslation()[0], w.GetTranslation()[0]);
            EXPECT_EQ(r.GetFlags(), 0x21u);
            EXPECT_EQ(r.GetAngularUnits(), LcOaUnit::eRADIANS);
            EXPECT_EQ(r.GetLinearUnits(), version >= 5 ? LcOaUnit::eMILLIMETRES : LcOaUnit::eMETRES);
            EXPECT_EQ(r.GetReverses(), version >= 5 ? 1 : 0);
            EXPECT_EQ(IsZero(r.GetUpVector()), version < 53);
            const LcOpSceneValidData &valid = r.GetValidData();
            EXPECT_EQ(valid.GetNumXrefs(), version >= 63 ? 1 : 0);
            // Below 72 the plug-in version reads as -1, which keeps "not recorded" apart from a
            // real version number.
            EXPECT_EQ(valid.GetPluginVersion(), version >= 72 ? 2 : -1);
            EXPECT_EQ(valid.GetNumValues(), version >= 72 ? 1 : 0);
            // Full equality is asked for only where the form holds every field it compares; at 71,
            // for instance, the plug-in version 2 has already been lost.
            if (version >= 72) {
                EXPECT_TRUE(r == w);
            }
        }
        // Writes what was read, not the original set. At version 4 the set now holds metres and
        // zero vectors in place of the original values, and the bytes must still match because
        // that form has no place for them.
        std::string again = SceneTest::WriteBytes(version, [&](LcUWriteStream *s) { read.WriteContents(s); });
        EXPECT_EQ(again, bytes);
    }
}

TEST(SceneSet, EmptyListIsFollowedByUnitsAndVectors)
{
    LcOpSceneSet set;
    set.SetLinearUnits(LcOaUnit::eINCHES);
    set.SetUpVector(LcLUnitVec3f(0, 0, 1));
    std::string bytes = SceneTest::WriteBytes(72, [&](LcUWriteStream *s) { set.WriteContents(s); });
    // The target starts with two references, so a size of 0 afterwards shows that reading replaces
    // the old list rather than adding to it.
    LcOpSceneSet read = MakeSet();
    ASSERT_EQ(SceneTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { read.ReadContents(s); }), 0);
    EXPECT_EQ(read.GetSceneRefs().GetSize(), 0);
    EXPECT_EQ(read.GetLinearUnits(), LcOaUnit::eINCHES);
    EXPECT_EQ(read.GetUpVector()[2], 1.0);
}

// One reference in the stream form of a version below 64, written field by
// field so that the old override flags and the angular units can be chosen.
std::string OldReference(unsigned values, unsigned mask, unsigned angular)
{
    // The order of the writes is the stream form itself, so it has to follow what the reader
    // expects field by field; one write too many or too few shifts everything after it.
    return SceneTest::WriteBytes(63, [&](LcUWriteStream *s) {
        s->WriteInt32(1);
        s->WriteWideString(U(u"Plant"));
        s->WriteWideString(U(u"/models/plant.obj"));
        s->WriteString("zupobj");
        s->WriteBitfield(values);
        s->WriteBitfield(mask);
        s->WriteBitfield(0);
        const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        s->WriteFloatArray(m, 9);
        s->WriteFloatArray(t, 3);
        s->WriteEnum(0);
        s->WriteEnum(angular);
        s->WriteBoolean(0);
        s->WriteFloatArray(up, 3);
        s->WriteFloatArray(up, 3);
        s->WriteInt32(0);
    });
}

TEST(SceneSet, OldOverrideFlagsAndAngularUnitsAsRead)
{
    // Clearing bit 4 turns 0x0F into 0x0B and 0x1D into 0x19, while the other bits stay. The
    // angular unit is written as 0 on purpose, yet radians must come back.
    std::string bytes = OldReference(0x0F, 0x1D, 0);
    LcOpSceneRefList list;
    ASSERT_EQ(SceneTest::ReadBytes(bytes, 63, [&](LcUReadStream *s) { list.ReadContents(s); }), 0);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.Get(0)->GetOverrideValues(), 0x0Bu);
    EXPECT_EQ(list.Get(0)->GetOverrideMask(), 0x19u);
    EXPECT_EQ(list.Get(0)->GetAngularUnits(), LcOaUnit::eRADIANS);
    // Override flags take no part in equality, and are written as 0.
    LcOpSceneRef plain(*list.Get(0));
    plain.SetOverrides(0, 0);
    EXPECT_TRUE(plain == *list.Get(0));
    std::string again = SceneTest::WriteBytes(63, [&](LcUWriteStream *s) { list.WriteContents(s); });
    // The rewrite therefore differs from the bytes that were read: both override fields are 0 and
    // the angular unit is 1, the code under which radians are written.
    EXPECT_EQ(again, OldReference(0, 0, 1));
}

TEST(SceneSet, DamagedStreamsKeepWholeReferencesOnly)
{
    const LcOpSceneSet set = MakeSet();
    std::string bytes = SceneTest::WriteBytes(72, [&](LcUWriteStream *s) { set.WriteContents(s); });
    // Holds the first reference alone and serves as a measure of length: a cut before half of it
    // falls inside that reference, wherever its exact end may be.
    std::string one = SceneTest::WriteBytes(72, [&](LcUWriteStream *s) {
        LcOpSceneRefList first;
        first.Append(new LcOpSceneRef(*set.GetSceneRefs().Get(0)));
        first.WriteContents(s);
    });
    // Tries each shorter length, from the empty stream to one byte missing. Where even the start
    // of the stream cannot be read, ReadBytes returns -1, which counts as an error here too.
    for (size_t n = 0; n < bytes.size(); ++n) {
        LcOpSceneSet read;
        int error =
            SceneTest::ReadBytes(bytes.substr(0, n), 72, [&](LcUReadStream *s) { read.ReadContents(s); });
        ASSERT_NE(error, 0) << "cut at " << n;
        // Only references read whole are kept, each equal to the one written;
        // a cut well inside the first keeps none.
        EXPECT_LE(read.GetSceneRefs().GetSize(), 2) << n;
        if (n < one.size() / 2) {
            EXPECT_EQ(read.GetSceneRefs().GetSize(), 0) << n;
        }
        // References are read in the order they were written, so the one kept at i is compared
        // with the original at i. Two may be kept, as a cut can also fall in the units and vectors
        // that follow the list.
        for (int i = 0; i < read.GetSceneRefs().GetSize(); ++i)
            EXPECT_TRUE(*read.GetSceneRefs().Get(i) == *set.GetSceneRefs().Get(i)) << n;
    }
    struct Case
    {
        const char *what;
        std::string bytes;
    };
    // Nothing follows the count in either stream. With 0x7fffffff the reader is told of 2147483647
    // references and must stop at the missing data with an empty list.
    const Case cases[] = {
        {"negative count", SceneTest::WriteBytes(72, [](LcUWriteStream *s) { s->WriteInt32(-1); })},
        {"huge count, no data",
         SceneTest::WriteBytes(72, [](LcUWriteStream *s) { s->WriteInt32(0x7fffffff); })},
    };
    for (const Case &c : cases) {
        LcOpSceneRefList list;
        EXPECT_NE(SceneTest::ReadBytes(c.bytes, 72, [&](LcUReadStream *s) { list.ReadContents(s); }), 0)
            << c.what;
        EXPECT_EQ(list.GetSize(), 0) << c.what;
    }
    // A linear unit beyond the table is refused rather than used as an index.
    std::string badUnit = OldReference(0, 0, 1);
    LcOpSceneRefList list;
    std::string patched = SceneTest::WriteBytes(63, [&](LcUWriteStream *s) {
        s->WriteInt32(1);
        s->WriteWideString(U(u"P"));
        s->WriteWideString(U(u"p"));
        s->WriteString("z");
        s->WriteBitfield(0);
        s->WriteBitfield(0);
        s->WriteBitfield(0);
        const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
        s->WriteFloatArray(m, 9);
        s->WriteFloatArray(t, 3);
        // The fields follow the same form as in OldReference, and this 99 is the one value that
        // does not belong there.
        s->WriteEnum(99);
        s->WriteEnum(1);
        s->WriteBoolean(0);
        s->WriteFloatArray(t, 3);
        s->WriteFloatArray(t, 3);
        s->WriteInt32(0);
    });
    // The exact error is checked here, as the data is complete and only its meaning is wrong. The
    // reference with the bad unit must not stay in the list.
    EXPECT_EQ(SceneTest::ReadBytes(patched, 63, [&](LcUReadStream *s) { list.ReadContents(s); }),
              LcUStream::ePARSE_ERROR);
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(SceneSet, CopiesSwapsAndClear)
{
    LcOpSceneSet set = MakeSet();
    LcOpSceneSet copy(set);
    ASSERT_EQ(copy.GetSceneRefs().GetSize(), 2);
    // The copy has its own reference objects with equal contents, so the deletion below shortens
    // its list to 1 and leaves the original at 2.
    EXPECT_NE(copy.GetSceneRefs().Get(0), set.GetSceneRefs().Get(0));
    EXPECT_TRUE(*copy.GetSceneRefs().Get(1) == *set.GetSceneRefs().Get(1));
    copy.DeleteSceneRef(0);
    // With one reference left, index 5 is out of range, and the call must change nothing.
    copy.DeleteSceneRef(5);
    EXPECT_EQ(copy.GetSceneRefs().GetSize(), 1);
    EXPECT_EQ(set.GetSceneRefs().GetSize(), 2);

    LcOpSceneSet other;
    other.SetLinearUnits(LcOaUnit::eMILES);
    // Swap exchanges the references but not the units: other receives the two references and keeps
    // its miles.
    other.Swap(set);
    EXPECT_EQ(other.GetSceneRefs().GetSize(), 2);
    EXPECT_EQ(set.GetSceneRefs().GetSize(), 0);
    EXPECT_EQ(other.GetLinearUnits(), LcOaUnit::eMILES);
    other.Clear();
    EXPECT_EQ(other.GetSceneRefs().GetSize(), 0);
    // Clear empties the list but leaves the linear unit as it was; the next comment identifier
    // stands at 1.
    EXPECT_EQ(other.GetLinearUnits(), LcOaUnit::eMILES);
    EXPECT_EQ(other.GetNextCommentId(), 1u);
}

} // namespace
