// Node base, class table, materials and appearances through a stream.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "ZuglTestStreams.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "container/LcUInt32Vector.h"

TEST(ZuglNodes, TypeTableAndCounting)
{
    ZuglLayer layer;
    int node = ZuglNode::GetClassType(), material = ZuglMaterial::GetClassType();
    int appearance = ZuglAppearance::GetClassType();
    // Exact numbers are expected, so the order in which the layer first registers its classes
    // matters: a class registered between these would shift them.
    EXPECT_EQ(node, 1);
    EXPECT_EQ(material, 2);
    EXPECT_EQ(appearance, 3);
    EXPECT_STREQ(ZuglNode::GetTypeName(appearance), "ZuglAppearance");
    EXPECT_TRUE(ZuglNode::IsTypeOfType(material, node));
    EXPECT_FALSE(ZuglNode::IsTypeOfType(node, material));
    EXPECT_TRUE(ZuglNode::IsTypeAbstract(node));
    EXPECT_FALSE(ZuglNode::IsTypeValid(0));
    // Type 0 stands for no type. Entries below and above the table both give it, so callers need
    // no range check of their own.
    EXPECT_EQ(ZuglNode::GetTypeForEntry(-1), 0);
    EXPECT_EQ(ZuglNode::GetTypeForEntry(100000), 0);
    EXPECT_EQ(ZuglNode::GetTypeForEntry(ZuglNode::GetEntryForType(material)), material);
    LcUInt32Vector subs;
    ZuglNode::FindSubTypes(node, 0, &subs);
    // This is a lower bound because other registered node classes may count as well; material and
    // appearance alone make two.
    EXPECT_GE(subs.Size(), 2);

    // Registering again counts; unregistering keeps the number for later.
    ZuglMaterial::Initialise();
    // The entry is taken while the class is registered twice. The Terminate below removes only the
    // second registration, so type and entry must both survive it.
    int entry = ZuglNode::GetEntryForType(material);
    ZuglMaterial::Terminate();
    EXPECT_TRUE(ZuglNode::IsTypeValid(material));
    EXPECT_EQ(ZuglNode::GetEntryForType(material), entry);

    ZuglMaterial *m = new ZuglMaterial;
    m->Ref();
    m->Ref();
    m->Unref();
    // A new node starts with a count of 0, so two Refs and one Unref leave 1.
    EXPECT_EQ(m->GetRefCount(), 1u);
    m->Unref(); // deletes: the sanitizer reports a leak otherwise
    ZuglMaterial *other = new ZuglMaterial;
    ZuglAppearance *a = new ZuglAppearance;
    EXPECT_FALSE(other->Equals(static_cast<const ZuglNode *>(a)));
    other->Unref();
    a->Unref();
}

TEST(ZuglNodes, MaterialValues)
{
    ZuglLayer layer;
    ZuglMaterial *m = new ZuglMaterial;
    struct Case
    {
        // Values are held between 0.00001 and 1. NaN compares false with every number, so it needs
        // its own expectation here: it ends at the lower bound.
        float in, out;
    } cases[] = {{2, 1}, {0, 0.00001f}, {-1, 0.00001f}, {0.5f, 0.5f}, {NAN, 0.00001f}};
    for (const Case &c : cases) {
        m->SetShininess(c.in);
        EXPECT_EQ(m->GetShininess(), c.out);
    }
    m->Unref();
}

TEST(ZuglNodes, SharedMaterialWrittenOnceAndReadBackEqual)
{
    ZuglLayer layer;
    ZuglMaterial *m = new ZuglMaterial;
    m->SetDiffuse(0.1f, 0.2f, 0.3f);
    m->SetTransparency(0.5f);
    ZuglAppearance *a = new ZuglAppearance, *b = new ZuglAppearance;
    a->Ref();
    b->Ref();
    a->SetMaterial(m);
    // Setting the material it already has must not add a reference. The test holds none itself, so
    // the count of 1 belongs to the appearance, and dropping it before taking it again could
    // delete the material.
    a->SetMaterial(m);
    EXPECT_EQ(m->GetRefCount(), 1u);
    a->SetNoVertexColor(1);
    b->SetMaterial(m);
    b->SetEnableLighting(1);
    b->SetPolygonMode(GL_LINE);
    b->SetShadeModel(GL_FLAT);
    EXPECT_TRUE(a->IsTransparent());

    int ok = 0;
    std::string bytes = WriteWith(
        [&](LcUWriteStream &s) {
            ZuglNode::Write(&s, a);
            ZuglNode::Write(&s, b);
            ZuglNode::Write(&s, nullptr);
        },
        72, &ok);
    ASSERT_TRUE(ok);
    // The third pointer starts as a non-null dummy, so the null expected below can only come from
    // Read.
    ZuglNode *ra = nullptr, *rb = nullptr, *rn = reinterpret_cast<ZuglNode *>(1);
    EXPECT_EQ(ReadWith(bytes,
                       [&](LcUReadStream &s) {
                           ra = ZuglNode::ReadChecked(&s, ZuglAppearance::GetClassType());
                           rb = ZuglNode::ReadChecked(&s, ZuglAppearance::GetClassType());
                           rn = ZuglNode::Read(&s);
                       }),
              0);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(rn, nullptr);
    // The nodes come back without a reference held by the test. These Refs keep them alive until
    // the matching Unrefs at the end.
    ra->Ref();
    rb->Ref();
    auto *pa = static_cast<ZuglAppearance *>(ra), *pb = static_cast<ZuglAppearance *>(rb);
    EXPECT_TRUE(pa->Equals(a));
    EXPECT_TRUE(pb->Equals(b));
    // The value is two bits, 16 + 1, on an appearance that was given a material and the
    // no-vertex-colour flag.
    EXPECT_EQ(pa->GetParts(), 17u);
    // One material object holds both references.
    EXPECT_EQ(pa->GetMaterial(), pb->GetMaterial());
    // The two references are those of the two appearances. Had the stream held the material twice,
    // there would be two objects with a count of 1 each.
    EXPECT_EQ(pa->GetMaterial()->GetRefCount(), 2u);
    // Written again: the same bytes.
    EXPECT_EQ(WriteWith([&](LcUWriteStream &s) {
                  ZuglNode::Write(&s, pa);
                  ZuglNode::Write(&s, pb);
                  ZuglNode::Write(&s, nullptr);
              }),
              bytes);
    ra->Unref();
    rb->Unref();
    a->Unref();
    b->Unref();
}

TEST(ZuglNodes, PolygonModeTravelsUnderTheLightingPart)
{
    ZuglLayer layer;
    ZuglAppearance *alone = new ZuglAppearance;
    alone->Ref();
    // Lighting is deliberately left unset. In the test above, b sets both lighting and polygon
    // mode and comes back equal.
    alone->SetPolygonMode(GL_LINE);
    std::string bytes = WriteWith([&](LcUWriteStream &s) { ZuglNode::Write(&s, alone); });
    ZuglNode *read = nullptr;
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { read = ZuglNode::Read(&s); }), 0);
    ASSERT_TRUE(read);
    read->Ref();
    // The stream holds no mode for it, so the part is not claimed.
    EXPECT_EQ(static_cast<ZuglAppearance *>(read)->GetParts(), 0u);
    read->Unref();
    alone->Unref();
}

TEST(ZuglNodes, WrongClassesAreRefused)
{
    ZuglLayer layer;
    ZuglMaterial *m = new ZuglMaterial;
    m->Ref();
    std::string bytes = WriteWith([&](LcUWriteStream &s) { ZuglNode::Write(&s, m); });
    EXPECT_EQ(ReadWith(bytes,
                       [&](LcUReadStream &s) {
                           // The refused node is not returned, so there is nothing to release, and
                           // the error stays on the stream for ReadWith to report.
                           EXPECT_EQ(ZuglNode::ReadChecked(&s, ZuglAppearance::GetClassType()), nullptr);
                       }),
              LcUStream::eWRONG_ENTRY);
    m->Unref();
}

namespace
{

// An earlier form of a material: one float, its transparency; a negative
// value is refused.
int ReadOldMaterial(LcUReadStream *stream, int, void *object)
{
    // The value is read before it is judged, so the float is consumed even when the object is
    // refused.
    const float transparency = stream->ReadSingle();
    if (transparency < 0)
        return 0;
    // The void pointer was made from a ZuglNode pointer in CreateOldMaterial, so it must go back
    // through ZuglNode before the cast down to ZuglMaterial.
    static_cast<ZuglMaterial *>(static_cast<ZuglNode *>(object))->SetTransparency(transparency);
    return 1;
}

void *CreateOldMaterial(LcUReadStream *, int)
{
    return static_cast<ZuglNode *>(new ZuglMaterial);
}

// Bytes of one object of the entry holding value, written as that earlier
// form would have been (the registry itself never writes it).
std::string WriteOldMaterial(int entry, float value)
{
    // The writer is put into the shared format table for this one call and taken out again below.
    // Left in place, the read-only entry would stay writable for later code. The lambda captures
    // nothing, so it can serve as a plain function pointer.
    LcUStreamFormatEntry *e = TestFormat().EditEntry(entry);
    e->m_write = [](LcUWriteStream *stream, int, const void *object) {
        stream->WriteSingle(
            static_cast<const ZuglMaterial *>(static_cast<const ZuglNode *>(object))->GetTransparency());
        return 1;
    };
    ZuglMaterial *m = new ZuglMaterial;
    m->Ref();
    m->SetTransparency(value);
    std::string bytes = WriteWith([&](LcUWriteStream &s) { s.WriteObjectExt(m, entry, nullptr); });
    m->Unref();
    e->m_write = nullptr;
    return bytes;
}

} // namespace

TEST(ZuglNodes, ReadOnlyClassesReadIntoTheirType)
{
    ZuglLayer layer;
    const int material = ZuglMaterial::GetClassType();
    // A type of 0 and a missing reader are both rejected. Neither attempt may take the name, since
    // the third call registers it for real.
    EXPECT_LE(ZuglNode::RegisterReadOnlyClass("OldMaterial", 0, &CreateOldMaterial, &ReadOldMaterial), 0);
    EXPECT_LE(ZuglNode::RegisterReadOnlyClass("OldMaterial", material, &CreateOldMaterial, nullptr), 0);
    const int entry =
        ZuglNode::RegisterReadOnlyClass("OldMaterial", material, &CreateOldMaterial, &ReadOldMaterial);
    ASSERT_GT(entry, 0);
    // Two entries now lead to the same type, but the way back from the type gives only its own
    // entry. Old data can be read this way without changing what is written.
    EXPECT_EQ(ZuglNode::GetTypeForEntry(entry), material);
    // The type's own entry is untouched: nodes are still written as today.
    EXPECT_NE(ZuglNode::GetEntryForType(material), entry);

    const std::string good = WriteOldMaterial(entry, 0.25f);
    EXPECT_EQ(ReadWith(good,
                       [&](LcUReadStream &s) {
                           ZuglNode *node = ZuglNode::ReadChecked(&s, material);
                           ASSERT_NE(node, nullptr);
                           node->Ref();
                           // 0.25 is exact in binary, so the float survives the stream unchanged
                           // and can be compared with ==.
                           EXPECT_EQ(static_cast<ZuglMaterial *>(node)->GetTransparency(), 0.25f);
                           node->Unref();
                       }),
              0);
    // Read as another type: refused like any node of the wrong class.
    EXPECT_EQ(ReadWith(good,
                       [&](LcUReadStream &s) {
                           EXPECT_EQ(ZuglNode::ReadChecked(&s, ZuglAppearance::GetClassType()), nullptr);
                       }),
              LcUStream::eWRONG_ENTRY);
    // The reader's refusal fails the stream and frees the new node.
    EXPECT_NE(ReadWith(WriteOldMaterial(entry, -1.0f),
                       [&](LcUReadStream &s) { EXPECT_EQ(ZuglNode::Read(&s), nullptr); }),
              0);
    // Truncated: an error and nothing kept.
    EXPECT_NE(ReadWith(good.substr(0, good.size() - 6),
                       [&](LcUReadStream &s) { EXPECT_EQ(ZuglNode::Read(&s), nullptr); }),
              0);

    // Given back, the name no longer reads; other entries are not given back.
    ZuglNode::UnregisterReadOnlyClass(ZuglNode::GetEntryForType(material));
    EXPECT_NE(ZuglNode::GetEntryForType(material), 0);
    ZuglNode::UnregisterReadOnlyClass(entry);
    // The entry gives type 0 again, and the bytes that read well above now fail.
    EXPECT_EQ(ZuglNode::GetTypeForEntry(entry), 0);
    EXPECT_NE(ReadWith(good, [&](LcUReadStream &s) { EXPECT_EQ(ZuglNode::Read(&s), nullptr); }), 0);
}
