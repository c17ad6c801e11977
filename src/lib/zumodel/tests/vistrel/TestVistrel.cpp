// Rendering materials and texture spaces: argument, shader and material
// equality, their stream forms with damaged kinds and mappings refused, the
// texture space's mapping property, and the property sets older documents
// get in their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "name/LcOaName.h"
#include "path/TkPathStreams.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUStream.h"
#include "vistrel/LcOaVistrelAttribute.h"
#include "vistrel/LcOaVistrelMaterialAttribute.h"
#include "vistrel/LcOaVistrelTextureSpaceAttribute.h"

namespace
{

// Checks that shaders, materials and texture spaces compare by value and survive a trip through a
// byte buffer at a chosen document version. Shader() builds one known four-argument shader, and
// RoundTrip() writes an object, reads it back and hands the result to the test, which must release
// it. The damaged cases write raw fields by hand instead, so that the readers meet values the
// classes would not write. W() only reinterprets a char16_t literal as the unsigned short text
// that the string arguments take.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

class VistrelTest : public ::testing::Test
{
protected:
    // The archive comes up before the attributes, and TearDown takes them down in reverse.
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOaVistrelAttribute::Initialise();
    }
    void TearDown() override
    {
        LcOaVistrelAttribute::Terminate();
        LcOaArchive::Terminate();
    }

    // The arguments keep the order they are added in, and the tests rely on it: index 1 is b and
    // index 2 is c.
    static LcOaShader *Shader(const char *name)
    {
        LcOaShader *shader = new LcOaShader;
        shader->SetName(name);
        shader->AddFloatArg("a", 0.25);
        shader->AddBooleanArg("b", 1);
        shader->AddStringArg("c", W(u"caf\u00e9"));
        shader->AddColorArg("d", 1, 0.5, 0);
        return shader;
    }

    // The object written at the version and read back (one reference).
    LcOaBase *RoundTrip(const LcOaBase *object, int version, int *error = nullptr)
    {
        std::vector<unsigned char> bytes = TkWriteDocument(
            version, [&](LcUWriteStream *stream) { EXPECT_EQ(LcOaBase::Write(stream, object), 1); });
        LcOaBase *read = nullptr;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            read = LcOaBase::Read(stream);
            // The reference is taken inside the callback so that the object is still held after
            // the reading ends. A failed read leaves the pointer null, which is why the callers
            // assert on it before using it.
            if (read)
                read->Ref();
            // The stream exists only within the callback, so its error has to be copied out here.
            if (error)
                *error = stream->GetError();
        }));
        return read;
    }
};

TEST_F(VistrelTest, ArgumentsShadersAndMaterialsCompareByValue)
{
    LcOaShader *a = Shader("plastic");
    LcOaShader b(*a);
    EXPECT_TRUE(*a == b);
    // An argument whose name is already present takes over the old one's slot: b stays at index 1
    // and the count stays 4. The new one is given no value, while the original was added with 1,
    // so the two shaders now differ.
    LcOaShaderArg *replacement = new LcOaShaderArg;
    replacement->m_name = "b";
    replacement->m_kind = LcOaShaderArg::eBOOLEAN;
    b.AddArgUnique(replacement);
    EXPECT_EQ(b.GetArgs()[1], replacement);
    EXPECT_EQ(b.GetArgs().size(), 4u);
    EXPECT_TRUE(*a != b);
    // A name not yet present is appended, so the count goes from 4 to 5 and the argument lands at
    // index 4.
    LcOaShaderArg *fresh = new LcOaShaderArg;
    fresh->m_name = "e";
    fresh->m_kind = LcOaShaderArg::eINT;
    b.AddArgUnique(fresh);
    EXPECT_EQ(b.GetArgs().size(), 5u);
    EXPECT_EQ(b.GetArgs()[4], fresh);
    // The 16-bit text is held as UTF-8: U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(a->GetArgs()[2]->m_string, "caf\xc3\xa9");
    // An argument without a kind is unequal even to itself, much like a NaN.
    LcOaShaderArg none;
    EXPECT_TRUE(none != none);
    LcOaShader empty1, empty2;
    empty1.SetName("x");
    empty2.SetName("x");
    EXPECT_TRUE(empty1 == empty2);

    LcOaVistrelMaterial m1, m2;
    m1.SetShader(LcOaVistrelMaterial::eTRANSPARENCY, a);
    // The second material gets its own copy, so equality here cannot come from comparing pointers.
    m2.SetShader(LcOaVistrelMaterial::eTRANSPARENCY, new LcOaShader(*a));
    EXPECT_TRUE(m1 == m2);
    m2.SetShader(LcOaVistrelMaterial::eTRANSPARENCY, new LcOaShader(b));
    EXPECT_TRUE(m1 != m2);
    LcOaVistrelMaterial copy(m1);
    EXPECT_TRUE(copy == m1);
}

TEST_F(VistrelTest, AttributesRoundTrip)
{
    LcOaVistrelMaterialAttribute *material = new LcOaVistrelMaterialAttribute;
    material->Ref();
    material->GetMaterial().SetShader(LcOaVistrelMaterial::eCOLOR, Shader("wood"));
    material->GetMaterial().SetShader(LcOaVistrelMaterial::eREFLECTANCE, Shader("gloss"));
    LcOaBase *read = RoundTrip(material, 72);
    ASSERT_NE(read, nullptr);
    // The exact type is asserted first because the static_cast below checks nothing.
    ASSERT_EQ(read->GetType(), LcOaVistrelMaterialAttribute::GetClassType());
    EXPECT_TRUE(static_cast<LcOaVistrelMaterialAttribute *>(read)->GetMaterial() == material->GetMaterial());
    read->Unref();
    material->Unref();

    // A mapping without a shader writes no shader and reads back none.
    LcOaVistrelTextureSpaceAttribute *space = new LcOaVistrelTextureSpaceAttribute;
    space->Ref();
    LcOaShader *kept = Shader("box");
    // The shader passed in is not empty, so finding an empty one after the trip shows that this
    // mapping does not carry it.
    space->GetTextureSpace().SetValue(LcOaVistrelTextureSpace::eMAPPING_4, *kept);
    read = RoundTrip(space, 72);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<LcOaVistrelTextureSpaceAttribute *>(read)->GetTextureSpace().GetMapping(),
              LcOaVistrelTextureSpace::eMAPPING_4);
    EXPECT_TRUE(
        static_cast<LcOaVistrelTextureSpaceAttribute *>(read)->GetTextureSpace().GetShader().IsEmpty());
    read->Unref();
    // With this mapping the same shader does come back, which shows the loss above depends on the
    // mapping.
    space->GetTextureSpace().SetValue(LcOaVistrelTextureSpace::eMAPPING_2, *kept);
    read = RoundTrip(space, 72);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(static_cast<LcOaVistrelTextureSpaceAttribute *>(read)->GetTextureSpace().GetShader() ==
                *kept);
    read->Unref();
    delete kept;

    // Two calls leave two mapping properties.
    LcOaPropertyVector properties;
    space->GetProperties(&properties, nullptr, LcOaAttribute::ePROPS_DEFAULT);
    space->GetProperties(&properties, nullptr, LcOaAttribute::ePROPS_DEFAULT);
    ASSERT_EQ(properties.Size(), 2);
    EXPECT_STREQ(properties[1]->GetName()->GetInternalName(), "LcOaVistrelTextureSpaceMapping");
    space->Unref();
}

TEST_F(VistrelTest, DamagedKindsAndMappingsAreRefused)
{
    // Each case pairs a writer of raw fields with a reader that checks what the object holds after
    // the refusal; the loop below checks the stream's error for all of them.
    struct Case
    {
        const char *name;
        std::function<void(LcUWriteStream *)> write;
        std::function<void(LcUReadStream *)> read;
    } cases[] = {
        {"argument kind 4",
         [](LcUWriteStream *s) {
             s->WriteString("x");
             s->WriteEnum(4);
         },
         [](LcUReadStream *s) {
             LcOaShaderArg arg;
             arg.ReadContents(s);
             // The refused kind is not stored: the argument keeps kind 0 rather than 4.
             EXPECT_EQ(arg.m_kind, 0u);
         }},
        {"mapping 9", [](LcUWriteStream *s) { s->WriteEnum(9); },
         [](LcUReadStream *s) {
             LcOaVistrelTextureSpace space;
             space.SetValue(LcOaVistrelTextureSpace::eMAPPING_1, LcOaShader());
             // The name is set before reading so that a refused mapping can be seen to leave the
             // old shader in place.
             space.EditShader().SetName("kept");
             space.ReadContents(s);
             EXPECT_STREQ(space.GetShader().GetName(), "kept");
         }},
        {"argument count beyond the data",
         [](LcUWriteStream *s) {
             s->WriteString("s");
             // The count promises 2147483647 arguments but only one follows: "one", kind 1, value
             // 5. The reader has to keep that argument and then fail when the data runs out.
             s->WriteInt32(0x7FFFFFFF);
             s->WriteString("one");
             s->WriteEnum(1);
             s->WriteInt32(5);
         },
         [](LcUReadStream *s) {
             LcOaShader shader;
             shader.ReadContents(s);
             // A failed ASSERT returns from this lambda only, which keeps the index below in
             // range; the loop's error check still runs.
             ASSERT_GE(shader.GetArgs().size(), 1u);
             EXPECT_EQ(shader.GetArgs()[0]->m_int, 5);
         }},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> bytes = TkWriteDocument(72, c.write);
        // The document itself must open, so the error expected inside comes from the damaged
        // contents.
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            c.read(stream);
            EXPECT_TRUE(stream->IsError()) << c.name;
        })) << c.name;
    }
    // Writing an argument of no known kind fails the stream.
    TkWriteDocument(72, [](LcUWriteStream *s) {
        // The argument is left as constructed, with no kind set, so there is no value form to
        // write.
        LcOaShaderArg arg;
        arg.WriteContents(s);
        EXPECT_EQ(s->GetError(), LcUStream::ePARSE_ERROR);
    });
}

TEST_F(VistrelTest, OlderDocumentsGetPropertySets)
{
    LcOaVistrelMaterialAttribute *material = new LcOaVistrelMaterialAttribute;
    material->Ref();
    material->GetMaterial().SetShader(LcOaVistrelMaterial::eCOLOR, Shader("wood"));
    // At version 39 the material is replaced by a general property attribute, whereas at 72 it
    // comes back as its own class.
    LcOaBase *read = RoundTrip(material, 39);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->IsOfType(LcOaExPropertyAttribute::GetClassType()));
    LcOaExPropertyAttribute *set = static_cast<LcOaExPropertyAttribute *>(read);
    // The "wood" shader does not travel: the set is empty and only the original class name tells
    // what it stood for.
    EXPECT_EQ(set->EditProperties().Size(), 0);
    ASSERT_NE(set->GetClassNameEx(), nullptr);
    EXPECT_STREQ(set->GetClassNameEx()->GetInternalName(), "LcOaVistrelMaterialAttribute");
    read->Unref();
    material->Unref();
}

} // namespace
