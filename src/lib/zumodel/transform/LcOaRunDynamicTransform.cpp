// Run transforms that tools edit in place.
#include "transform/LcOaRunDynamicTransform.h"

#include <GL/gl.h>

#include "box/LcLBox3f.h"
#include "matrix/LcLMatrix4f.h"
#include "pick/LcLPickFrustum3f.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Applies, streams and picks through one stored transform of any kind. Drawing looks at the
// transform's traits to choose the simplest OpenGL call that will do, while picking and bounds use
// the stored transform without the render offset.
int LcOaRunDynamicTransform::m_class_type = 0;

namespace
{

// Traits that an affine matrix represents; anything else takes the full 4x4.
constexpr unsigned kAffineTraits = LcLTransform3f::eAFFINE;

} // namespace

LcOaRunDynamicTransform::~LcOaRunDynamicTransform() = default;

int LcOaRunDynamicTransform::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunDynamicTransform::InternalSizeOf() const
{
    return sizeof(LcOaRunDynamicTransform);
}

// The cast to LcOaBase comes before the pointer turns into void *, so whoever receives it must
// cast back to that same base.
void *LcOaRunDynamicTransform::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaRunDynamicTransform);
}

void LcOaRunDynamicTransform::WriteContents(LcUWriteStream *stream) const
{
    // The base part goes first; ReadContents must keep the same order.
    LcOaRunTransform::WriteContents(stream);
    *stream << m_transform;
}

void LcOaRunDynamicTransform::ReadContents(LcUReadStream *stream)
{
    LcOaRunTransform::ReadContents(stream);
    *stream >> m_transform;
}

int LcOaRunDynamicTransform::GLApply(const LcLVec3f &offset) const
{
    unsigned traits = m_transform.GetTraits();
    if (traits == 0) {
        glTranslated(offset[0], offset[1], offset[2]);
        return 0;
    }
    if (traits == LcLTransform3f::eTRANSLATION) {
        // Both shifts go into one call: translation (1, 2, 3) with offset (10, 0, 0) gives (11, 2,
        // 3).
        LcLVec3f t = m_transform.GetTranslation() + offset;
        glTranslated(t[0], t[1], t[2]);
        return 0;
    }
    LcLMatrix4f matrix;
    // Beyond affine, adding the offset to the translation is not enough, so a copy is moved as a
    // whole and the stored transform stays unchanged.
    if (traits & ~kAffineTraits) {
        LcLTransform3f moved(m_transform);
        moved.TranslateRight(offset);
        matrix = moved.GetMatrix();
    } else {
        const LcLAffine3f &affine = m_transform.AffineComplete();
        matrix.SetValue(affine.GetLinear(), affine.GetTranslation() + offset);
    }
    // With the translation in the last row, the doubles already lie in OpenGL's order and need no
    // transpose.
    glMultMatrixd(&matrix.GetValue()[0][0]);
    return (int)(traits & ~unsigned(LcLTransform3f::eROTATION | LcLTransform3f::eTRANSLATION));
}

void LcOaRunDynamicTransform::GetTransform(LcLTransform3f *out) const
{
    *out = m_transform;
}

LcLPickFrustum3f LcOaRunDynamicTransform::TransformFrustumToLocal(const LcLPickFrustum3f &frustum) const
{
    LcLPickFrustum3f local(frustum);
    // The inverse leads from parent to local space; the forward transform is handed over with it.
    local.Transform(m_transform.Inverse(), m_transform);
    return local;
}

LcLBox3f LcOaRunDynamicTransform::TransformBoxToParent(const LcLBox3f &box) const
{
    return box.TransformedBy(m_transform);
}
