// Geometry attributes: a stored geometry result on a geometry node.
#include "geomnode/LcOaExGeometryAttribute.h"

#include "geometry/LcOaGeometryResult.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Holds one heap-allocated geometry result and saves it after the base attribute's own contents.
// The attribute deletes its result when it is destroyed or given another, while TakeResult passes
// that duty to the caller. Writing without a result and reading a document that is too old both
// set a parse error before any contents are touched.
int LcOaExGeometryAttribute::m_class_type = 0;

namespace
{
// Results are stored from this document version on.
constexpr int kFirstResultVersion = 23;
} // namespace

LcOaExGeometryAttribute::LcOaExGeometryAttribute()
{
    m_flags |= eINTERNAL;
}

LcOaExGeometryAttribute::~LcOaExGeometryAttribute()
{
    delete m_result;
}

int LcOaExGeometryAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaExGeometryAttribute::InternalSizeOf() const
{
    return sizeof(LcOaExGeometryAttribute);
}

void LcOaExGeometryAttribute::SetResult(LcOaGeometryResult *result)
{
    // Setting the result already held has to stop here, since the delete below would otherwise
    // leave m_result pointing at freed memory.
    if (result == m_result)
        return;
    delete m_result;
    m_result = result;
}

LcOaGeometryResult *LcOaExGeometryAttribute::TakeResult()
{
    LcOaGeometryResult *result = m_result;
    m_result = nullptr;
    return result;
}

void LcOaExGeometryAttribute::WriteContents(LcUWriteStream *stream) const
{
    if (!m_result) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaAttribute::WriteContents(stream);
    m_result->WriteContents(stream);
}

void LcOaExGeometryAttribute::ReadContents(LcUReadStream *stream)
{
    if (stream->GetCurrentReadVersion() < kFirstResultVersion) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaAttribute::ReadContents(stream);
    // A newly created attribute has no result yet, so an empty one is made to read into.
    if (!m_result)
        m_result = new LcOaGeometryResult;
    m_result->ReadContents(stream);
}

void *LcOaExGeometryAttribute::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExGeometryAttribute);
}
