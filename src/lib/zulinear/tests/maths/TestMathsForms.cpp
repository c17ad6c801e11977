// The stream forms of 2D rotations and transforms, and the XML forms of
// vectors, boxes and rotations read back through the XML reader and writer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "box/LcLBox3f.h"
#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "rotation/LcLRotation2f.h"
#include "rotation/LcLRotation3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"
#include "vector/LcLVec3f.h"

namespace
{

// The bytes of a binary double stream without configuration line.
std::string Write(const std::function<void(LcUWriteStream &)> &body)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    // Read makes the same SetDouble and Begin calls; the two must agree or the bytes would be
    // taken for values of another width.
    writer.SetDouble(1);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and would not
    // compile in a function that returns a string.
    EXPECT_EQ(1, writer.Begin(0, 0));
    body(writer);
    EXPECT_EQ(1, writer.End());
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

// Reads the bytes back; the result of End(check).
int Read(const std::string &bytes, const std::function<void(LcUReadStream &)> &body)
{
    LcUStreamBuffer buffer;
    // SetBuffer wants a mutable pointer, hence the const_cast on the caller's constant bytes.
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetDouble(1);
    // A failed Begin skips the body, so the values the caller captured keep what they held before.
    if (!reader.Begin(0, 0))
        return 0;
    body(reader);
    return reader.End(1);
}

// Builds a transform whose traits should come out as the number passed in, which the round trip
// asserts before it relies on it. 17 is 16 | 1, a rotation with a translation; a number without a
// case of its own gets the full matrix.
LcLTransform3f Sample(uint32_t traits)
{
    LcLTransform3f t;
    switch (traits) {
    case 0:
        break;
    case 16:
        t.MakeTranslation(LcLVec3f(1.5, -2.25, 3.125));
        break;
    case 1:
        t.MakeRotation(LcLRotation3f(LcLUnitVec3f(1, 2, 3), 0.7));
        break;
    case 7:
        // Three different factors, so that the scale is not uniform.
        t.MakeScale(LcLVec3f(2, 3, 4));
        break;
    case 17:
        t.SetValue(LcLRotation3f(LcLUnitVec3f(0, 0, 1), 0.3), LcLVec3f(4, 5, 6));
        break;
    default: {
        LcLMatrix4f m;
        // Fills all sixteen entries row by row with 0.1 to 1.6. The last column becomes 0.4, 0.8,
        // 1.2, 1.6 and not 0, 0, 0, 1, so the matrix cannot be held as a linear part and a
        // translation.
        double *v = &m.GetValue()[0][0];
        for (int i = 0; i < 16; ++i)
            v[i] = 0.1 * (i + 1);
        t.SetValue(m);
        break;
    }
    }
    return t;
}

} // namespace

TEST(LcLMathsForms, TransformStreamRoundTripsAndWritesOnlyItsParts)
{
    // The items of each kind: the traits, then the arrays of its parts only.
    for (uint32_t traits : {0u, 16u, 1u, 7u, 17u, uint32_t(LcLTransform3f::eMATRIX4)}) {
        LcLTransform3f t = Sample(traits);
        ASSERT_EQ(traits, t.GetTraits());
        std::string bytes = Write([&](LcUWriteStream &s) {
            s << t;
            // The marker follows the transform directly. Reading it back intact proves that the
            // reader consumed exactly the transform's bytes, neither fewer nor more.
            s.WriteInt32(0x5EED);
        });
        // The expected bytes are put together by hand from single writes, so a change of layout
        // fails here even if writer and reader change alike.
        std::string items = Write([&](LcUWriteStream &s) {
            s.WriteBitfield(traits);
            // The full matrix is tested for first, as its sixteen values replace the separate
            // parts. Otherwise the nine linear values go before the three of the translation.
            if (traits == LcLTransform3f::eMATRIX4) {
                s.WriteFloatArray(&t.Mat4().GetValue()[0][0], 16);
            } else {
                if (traits & LcLTransform3f::eLINEAR_MASK)
                    s.WriteFloatArray(&t.AffineLinearDirect().GetValue()[0][0], 9);
                if (traits & LcLTransform3f::eTRANSLATION)
                    s.WriteFloatArray(t.AffineTransDirect().GetValue(), 3);
            }
            s.WriteInt32(0x5EED);
        });
        EXPECT_EQ(items, bytes) << traits;
        LcLTransform3f back;
        // The target starts with a translation of its own, which reading must replace. For traits
        // 0 nothing but the bitfield arrives, and a leftover translation would show in the traits
        // and in the bytes written again.
        back.MakeTranslation(LcLVec3f(9, 9, 9));
        int marker = 0;
        EXPECT_EQ(1, Read(bytes,
                          [&](LcUReadStream &s) {
                              s >> back;
                              marker = s.ReadInt32();
                          }))
            << traits;
        EXPECT_EQ(0x5EED, marker) << traits;
        EXPECT_EQ(traits, back.GetTraits());
        // Written again, the same bytes.
        EXPECT_EQ(bytes, Write([&](LcUWriteStream &s) {
                      s << back;
                      s.WriteInt32(0x5EED);
                  }))
            << traits;
    }
}

TEST(LcLMathsForms, TruncatedTransformFailsTheStream)
{
    LcLTransform3f t = Sample(17);
    std::string bytes = Write([&](LcUWriteStream &s) { s << t; });
    // Cuts the stream after every possible byte, from nothing at all to one byte short. Each cut
    // must make Read return 0, whether Begin, the body or End notices it.
    for (size_t n = 0; n < bytes.size(); ++n) {
        LcLTransform3f back;
        EXPECT_EQ(0, Read(bytes.substr(0, n), [&](LcUReadStream &s) { s >> back; })) << n;
    }
}

TEST(LcLMathsForms, Rotation2fStreamKeepsValuesAsStored)
{
    LcLRotation2f r(3.0, 4.0); // not normalised: read back as it was
    std::string bytes = Write([&](LcUWriteStream &s) { s << r; });
    // Two doubles of 8 bytes, with no traits or count before them. Normalising would have turned 3
    // and 4 into 0.6 and 0.8.
    EXPECT_EQ(16u, bytes.size());
    LcLRotation2f back(1.0, 0.0);
    EXPECT_EQ(1, Read(bytes, [&](LcUReadStream &s) { s >> back; }));
    EXPECT_EQ(3.0, back.GetCosAngle());
    EXPECT_EQ(4.0, back.GetSinAngle());
}

namespace
{

// Writes a value's XML form, checks the document names the expected element,
// and reads it into `into`.
template <typename T>
std::string XMLRoundTrip(T &value, T *into)
{
    // One SerialiseXML method serves both directions: given a writer it emits the value, given a
    // reader it fills the object in. The text is returned so that the caller can search it for
    // element names.
    LcXWriter writer;
    // Leaves the root element with just the attributes that the searches below spell out.
    writer.SetWriteSchemaLocation(0);
    value.SerialiseXML(&writer);
    std::string text;
    EXPECT_EQ(1, writer.WriteToBuffer(&text)) << writer.GetErrorId();
    LcXReader reader;
    EXPECT_EQ(1, reader.ReadMemory(text.data(), text.size())) << reader.GetErrorText();
    into->SerialiseXML(&reader);
    EXPECT_FALSE(reader.IsError());
    return text;
}

// Compares bits and not values: == would take −0.0 for 0.0 and hide a lost sign.
bool Same(const double *a, const double *b, int n)
{
    return std::memcmp(a, b, sizeof(double) * n) == 0;
}

} // namespace

TEST(LcLMathsForms, VectorsAndBoxesInXML)
{
    // The second vector starts at +0, so the −0 in y passes only if the sign went through the
    // text.
    LcLVec3f v(0.1, -0.0, 1e-300), v2(0, 0, 0);
    std::string text = XMLRoundTrip(v, &v2);
    EXPECT_NE(std::string::npos, text.find("<vec3f x=\"0.1\" y=\"-0\" z=\"1e-300\"/>")) << text;
    EXPECT_TRUE(Same(v.GetValue(), v2.GetValue(), 3));

    LcLPos3f p(1, 2, 3), p2(0, 0, 0);
    EXPECT_NE(std::string::npos, XMLRoundTrip(p, &p2).find("<pos3f"));
    EXPECT_TRUE(Same(p.GetValue(), p2.GetValue(), 3));

    // 1/3 has no short decimal form, so it returns bit for bit only if enough digits are written.
    LcLVec2f w(1.0 / 3.0, 2), w2(0, 0);
    EXPECT_NE(std::string::npos, XMLRoundTrip(w, &w2).find("<vec2f"));
    EXPECT_TRUE(Same(w.GetValue(), w2.GetValue(), 2));

    LcLPos2f q(-5, 6), q2(0, 0);
    EXPECT_NE(std::string::npos, XMLRoundTrip(q, &q2).find("<pos2f"));
    EXPECT_TRUE(Same(q.GetValue(), q2.GetValue(), 2));

    LcLBox3f box(LcLPos3f(-1, -2, -3), LcLPos3f(4, 5, 6.5)), box2(LcLPos3f(0, 0, 0), LcLPos3f(0, 0, 0));
    text = XMLRoundTrip(box, &box2);
    EXPECT_NE(std::string::npos, text.find("<box3f>")) << text;
    EXPECT_NE(std::string::npos, text.find("<min>")) << text;
    EXPECT_TRUE(Same(box.GetMin().GetValue(), box2.GetMin().GetValue(), 3));
    EXPECT_TRUE(Same(box.GetMax().GetValue(), box2.GetMax().GetValue(), 3));
}

TEST(LcLMathsForms, UnitVectorIsStoredAsRead)
{
    // The vector has length 5. A unit vector takes the components as they stand and does not scale
    // them to 0.6 and 0.8, unlike the rotation, which is normalised on reading.
    const char document[] = "<vec3f x=\"0\" y=\"3\" z=\"4\"/>";
    LcXReader reader;
    // The length leaves out the terminating zero of the literal.
    ASSERT_EQ(1, reader.ReadMemory(document, sizeof document - 1));
    LcLUnitVec3f u(1, 0, 0);
    u.SerialiseXML(&reader);
    EXPECT_EQ(3.0, u[1]);
    EXPECT_EQ(4.0, u[2]);
}

TEST(LcLMathsForms, RotationInXMLIsNormalised)
{
    LcLRotation3f r(LcLUnitVec3f(1, 1, 0), 0.5), r2(0, 0, 0, 1);
    std::string text = XMLRoundTrip(r, &r2);
    EXPECT_NE(std::string::npos, text.find("<rotation>")) << text;
    EXPECT_NE(std::string::npos, text.find("<quaternion a=")) << text;
    // Normalising on reading may move the last bits, so these are compared within a few units in
    // the last place and not with Same.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(r[i], r2[i]);

    // The attributes a, b, c, d fill x, y, z, w in that order; 3 and 4 have length 5 and give 0.6
    // and 0.8. Squaring 1e-200 underflows to 0 and squaring 1e200 overflows, so a plain sum of
    // squares would fail on both.
    struct Case
    {
        const char *abcd;
        double x, y, z, w;
    } cases[] = {
        {"a=\"0\" b=\"0\" c=\"0\" d=\"2\"", 0, 0, 0, 1},
        {"a=\"3\" b=\"0\" c=\"4\" d=\"0\"", 0.6, 0, 0.8, 0},
        {"a=\"1e-200\" b=\"0\" c=\"0\" d=\"1e-200\"", std::sqrt(0.5), 0, 0, std::sqrt(0.5)},
        {"a=\"1e200\" b=\"0\" c=\"0\" d=\"0\"", 1, 0, 0, 0},
        // Nothing to normalise: the identity instead of NaNs.
        {"a=\"0\" b=\"0\" c=\"0\" d=\"0\"", 0, 0, 0, 1},
        {"a=\"NaN\" b=\"0\" c=\"0\" d=\"1\"", 0, 0, 0, 1},
        {"a=\"INF\" b=\"0\" c=\"0\" d=\"1\"", 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        std::string document = std::string("<rotation><quaternion ") + c.abcd + "/></rotation>";
        LcXReader reader;
        ASSERT_EQ(1, reader.ReadMemory(document.data(), document.size()));
        // Starts as a unit quaternion that no case expects, so a read that changes nothing cannot
        // pass.
        LcLRotation3f read(0.5, 0.5, 0.5, 0.5);
        read.SerialiseXML(&reader);
        EXPECT_NEAR(c.x, read[0], 1e-15) << c.abcd;
        EXPECT_NEAR(c.y, read[1], 1e-15) << c.abcd;
        EXPECT_NEAR(c.z, read[2], 1e-15) << c.abcd;
        EXPECT_NEAR(c.w, read[3], 1e-15) << c.abcd;
    }

    // A document without the rotation leaves it alone.
    const char other[] = "<box3f/>";
    LcXReader reader;
    ASSERT_EQ(1, reader.ReadMemory(other, sizeof other - 1));
    LcLRotation3f kept(0.5, 0.5, 0.5, 0.5);
    kept.SerialiseXML(&reader);
    EXPECT_EQ(0.5, kept[0]);
}
