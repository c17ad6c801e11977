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
    EXPECT_EQ(node, 1);
    EXPECT_EQ(material, 2);
    EXPECT_EQ(appearance, 3);
    EXPECT_STREQ(ZuglNode::GetTypeName(appearance), "ZuglAppearance");
    EXPECT_TRUE(ZuglNode::IsTypeOfType(material, node));
    EXPECT_FALSE(ZuglNode::IsTypeOfType(node, material));
    EXPECT_TRUE(ZuglNode::IsTypeAbstract(node));
    EXPECT_FALSE(ZuglNode::IsTypeValid(0));
    EXPECT_EQ(ZuglNode::GetTypeForEntry(-1), 0);
    EXPECT_EQ(ZuglNode::GetTypeForEntry(100000), 0);
    EXPECT_EQ(ZuglNode::GetTypeForEntry(ZuglNode::GetEntryForType(material)), material);
    LcUInt32Vector subs;
    ZuglNode::FindSubTypes(node, 0, &subs);
    EXPECT_GE(subs.Size(), 2);

    // Registering again counts; unregistering keeps the number for later.
    ZuglMaterial::Initialise();
    int entry = ZuglNode::GetEntryForType(material);
    ZuglMaterial::Terminate();
    EXPECT_TRUE(ZuglNode::IsTypeValid(material));
    EXPECT_EQ(ZuglNode::GetEntryForType(material), entry);

    ZuglMaterial *m = new ZuglMaterial;
    m->Ref();
    m->Ref();
    m->Unref();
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
    ra->Ref();
    rb->Ref();
    auto *pa = static_cast<ZuglAppearance *>(ra), *pb = static_cast<ZuglAppearance *>(rb);
    EXPECT_TRUE(pa->Equals(a));
    EXPECT_TRUE(pb->Equals(b));
    EXPECT_EQ(pa->GetParts(), 17u);
    // One material object holds both references.
    EXPECT_EQ(pa->GetMaterial(), pb->GetMaterial());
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
                           EXPECT_EQ(ZuglNode::ReadChecked(&s, ZuglAppearance::GetClassType()), nullptr);
                       }),
              LcUStream::eWRONG_ENTRY);
    m->Unref();
}
