// Run transforms of a general matrix.
#include "transform/LcOaRunMatrix.h"

#include <GL/gl.h>

#include "box/LcLBox3f.h"
#include "matrix/LcLMatrix3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"

// Keeps a matrix as floats ready for OpenGL and its translation a second time in doubles. The
// doubles are the lasting value: streaming, picking and bounds read them, while float elements
// 12-14 are scratch space that each draw refills with the render offset added.
int LcOaRunMatrix::m_class_type = 0;

namespace
{

// The first layout kept the whole matrix in doubles.
constexpr int kVersionWholeMatrix = 0;

} // namespace

LcOaRunMatrix::LcOaRunMatrix() : m_translation(0.0, 0.0, 0.0)
{
    LcLMatrix4f identity;
    identity.MakeIdentity();
    SetFromMatrix(identity);
}

LcOaRunMatrix::LcOaRunMatrix(const LcLMatrix4f &matrix)
{
    SetFromMatrix(matrix);
}

LcOaRunMatrix::~LcOaRunMatrix() = default;

int LcOaRunMatrix::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunMatrix::InternalSizeOf() const
{
    return sizeof(LcOaRunMatrix);
}

void *LcOaRunMatrix::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaRunMatrix);
}

void LcOaRunMatrix::SetFromMatrix(const LcLMatrix4f &matrix)
{
    // Row by row, so i = 6 takes matrix[1][2].
    for (int i = 0; i < 12; ++i)
        m_elements[i] = (float)matrix[i / 4][i % 4];
    for (int i = 0; i < 3; ++i) {
        // A float has 24 significant bits and would turn 16777217 into 16777216; the double keeps
        // it.
        m_translation[i] = matrix[3][i];
        m_elements[12 + i] = (float)matrix[3][i];
    }
    m_elements[15] = (float)matrix[3][3];
}

void LcOaRunMatrix::WriteContents(LcUWriteStream *stream) const
{
    LcOaRunTransform::WriteContents(stream);
    // Elements 12-14 are left out because after a draw they include that draw's offset.
    for (int i = 0; i < 12; ++i)
        stream->WriteFloat(m_elements[i]);
    stream->WriteFloat(m_elements[15]);
    for (int i = 0; i < 3; ++i)
        stream->WriteDouble(m_translation[i]);
}

void LcOaRunMatrix::ReadContents(LcUReadStream *stream)
{
    LcOaRunTransform::ReadContents(stream);
    // The oldest layout is sixteen doubles in matrix order, which SetFromMatrix splits up; the
    // newer layout below must match WriteContents field for field.
    if (stream->GetCurrentReadVersion() <= kVersionWholeMatrix) {
        double values[16];
        for (double &value : values)
            value = stream->ReadDouble();
        SetFromMatrix(LcLMatrix4f(values));
        return;
    }
    for (int i = 0; i < 12; ++i)
        m_elements[i] = (float)stream->ReadFloat();
    m_elements[15] = (float)stream->ReadFloat();
    for (int i = 0; i < 3; ++i) {
        m_translation[i] = stream->ReadDouble();
        m_elements[12 + i] = (float)m_translation[i];
    }
}

int LcOaRunMatrix::GLApply(const LcLVec3f &offset) const
{
    // The sum is made in doubles and narrowed last: 1000000.1 with offset -1000000 still gives
    // about 0.1, where a float near a million moves in steps of 0.0625. Starting from
    // m_translation each time keeps offsets from adding up over draws.
    for (int i = 0; i < 3; ++i)
        m_elements[12 + i] = (float)(m_translation[i] + offset[i]);
    glMultMatrixf(m_elements);
    // The answer is 1 for every matrix, even the identity; nothing is examined.
    return 1;
}

void LcOaRunMatrix::GetTransform(LcLTransform3f *out) const
{
    // Elements 3, 7, 11 and 15 take no part, so the result is affine.
    LcLMatrix3f linear(m_elements[0], m_elements[1], m_elements[2], m_elements[4], m_elements[5],
                       m_elements[6], m_elements[8], m_elements[9], m_elements[10]);
    out->MakeAffine(linear, m_translation);
}

LcLPickFrustum3f LcOaRunMatrix::TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const
{
    LcLTransform3f transform;
    // Built from the double translation, so picking does not depend on the last draw's offset.
    GetTransform(&transform);
    LcLPickFrustum3f local(frustum);
    local.Transform(transform.Inverse(), transform);
    return local;
}

LcLBox3f LcOaRunMatrix::TransformBoxToParent(const LcLBox3f &box) const
{
    LcLTransform3f transform;
    GetTransform(&transform);
    return box.TransformedBy(transform);
}
