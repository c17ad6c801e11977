#include "geometry/LcOaGeometryResult.h"

#include "checksum/LcUChecksumSink.h"
#include "geometry/ZuglGeometry.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageExhausted.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "value/ZuglVec3f.h"

namespace
{

// The user box (float, own coordinates) moved by the offset, in double.
void OffsetBox(const ZuglBox3f &box, const LcLVec3f &offset, LcLPos3f *min, LcLPos3f *max)
{
    for (int i = 0; i < 3; ++i) {
        (*min)[i] = (double)box.GetMin()[i] + offset[i];
        (*max)[i] = (double)box.GetMax()[i] + offset[i];
    }
}

// A checksum sink whose block lives inside it. The block sink takes its
// block at the start of every stream and gives it back at the end; from the
// memory manager that is a whole region mapped and unmapped per geometry,
// which cost more than writing a small geometry.
class InlineChecksumSink : public LcUChecksumSink
{
public:
    InlineChecksumSink() = default;
    // The block must be handed back here, where it still reaches this
    // class's release.
    ~InlineChecksumSink() override { FreeBlock(); }
    InlineChecksumSink(const InlineChecksumSink &) = delete;
    InlineChecksumSink &operator=(const InlineChecksumSink &) = delete;

protected:
    unsigned char *AllocBlock(int size) override
    {
        return size <= (int)sizeof m_block ? m_block : LcUChecksumSink::AllocBlock(size);
    }
    int DeallocBlock(unsigned char *block, int size) override
    {
        return block == m_block ? 1 : LcUChecksumSink::DeallocBlock(block, size);
    }

private:
    alignas(16) unsigned char m_block[4096];
};

// The checksum of a geometry: the Adler-32 of the geometry written alone
// as one binary object stream in the scene model's format, uncompressed,
// without a configuration line or extension table. A plain write stream over
// the checksum sink gives exactly those bytes; no document archive (filters,
// read stream, scene contexts) is built for it. The stream carries no
// drawing-layer context either: a geometry's data sets take only the
// compression record from one and use the plain record without it, the
// record a fresh context holds.
unsigned ChecksumOf(const ZuglGeometry *g)
{
    InlineChecksumSink sink;
    LcUWriteStream stream(&sink);
    stream.SetFormat(LcOaBase::GetStreamFormat());
    if (stream.Begin(0, 0)) {
        ZuglNode::Write(&stream, g);
        stream.End();
    }
    return sink.GetChecksum();
}

} // namespace

LcOaGeometryResult::LcOaGeometryResult() = default;

LcOaGeometryResult::LcOaGeometryResult(ZuglGeomRef *ref, int checksummed, unsigned count, unsigned flags,
                                       unsigned primitiveTypes)
    : m_count(count), m_flags(flags), m_checksummed(checksummed), m_primitive_types(primitiveTypes),
      m_geom_ref(ref)
{
    if (ref) {
        ref->Ref();
        OffsetBox(ref->GetUserBox(), ref->GetUserOffset(), &m_box_min, &m_box_max);
    }
}

LcOaGeometryResult::LcOaGeometryResult(ZuglGeometry *g, const LcLVec3f &offset, int count,
                                       const LcLBox3f &box, double priorityScale, unsigned flags)
{
    ZuglBox3f fbox;
    fbox.SetValue(box);
    Init(g, offset, count, fbox, priorityScale, flags, 0, 0);
}

LcOaGeometryResult::LcOaGeometryResult(ZuglGeometry *g, const LcLVec3f &offset, int count,
                                       const ZuglBox3f &box, double priorityScale, unsigned flags)
{
    Init(g, offset, count, box, priorityScale, flags, 0, 0);
}

LcOaGeometryResult::LcOaGeometryResult(ZuglGeometry *g, const LcLVec3f &offset, int count,
                                       const ZuglBox3f &box, double priorityScale, unsigned flags,
                                       unsigned checksum)
{
    Init(g, offset, count, box, priorityScale, flags, 1, checksum);
}

LcOaGeometryResult::LcOaGeometryResult(const LcOaGeometryResult &other)
    : m_box_min(other.m_box_min), m_box_max(other.m_box_max), m_count(other.m_count), m_flags(other.m_flags),
      m_checksummed(other.m_checksummed), m_primitive_types(other.m_primitive_types),
      m_geom_ref(other.m_geom_ref)
{
    if (m_geom_ref)
        m_geom_ref->Ref();
}

LcOaGeometryResult &LcOaGeometryResult::operator=(const LcOaGeometryResult &other)
{
    if (this == &other)
        return *this;
    if (other.m_geom_ref)
        other.m_geom_ref->Ref();
    Release();
    m_box_min = other.m_box_min;
    m_box_max = other.m_box_max;
    m_count = other.m_count;
    m_flags = other.m_flags;
    m_checksummed = other.m_checksummed;
    m_primitive_types = other.m_primitive_types;
    m_geom_ref = other.m_geom_ref;
    return *this;
}

LcOaGeometryResult::~LcOaGeometryResult()
{
    Release();
}

void LcOaGeometryResult::Release()
{
    if (!m_geom_ref)
        return;
    if (m_locked)
        m_geom_ref->UnlockGeometry(m_locked);
    m_locked = nullptr;
    m_geom_ref->Unref();
    m_geom_ref = nullptr;
}

void LcOaGeometryResult::Init(ZuglGeometry *g, const LcLVec3f &offset, int count, const ZuglBox3f &box,
                              double priorityScale, unsigned flags, int checksummed, unsigned checksum)
{
    m_geom_ref = new ZuglGeomRef;
    m_locked = nullptr;
    if (!m_geom_ref) {
        // Out of memory: the result is left empty, without a reference, the
        // geometry it was given goes unless someone else holds it, and the
        // pager reports the failure.
        if (g) {
            g->Ref();
            g->Unref();
        }
        OffsetBox(box, offset, &m_box_min, &m_box_max);
        m_count = 0;
        m_flags = flags;
        m_checksummed = checksummed;
        m_primitive_types = 0;
        LcUPageExhausted::Report();
        return;
    }
    m_geom_ref->Ref();
    m_geom_ref->SetGeometry(g);
    m_geom_ref->SetUserOffset(offset);
    m_geom_ref->SetUserBox(box);
    m_geom_ref->SetUserScale((float)priorityScale);
    m_geom_ref->SetUserChecksum(checksum);
    m_locked = nullptr;
    OffsetBox(box, offset, &m_box_min, &m_box_max);
    m_count = (unsigned)count;
    m_flags = flags;
    m_checksummed = checksummed;
    m_primitive_types = g ? g->GetPrimitiveTypes() : 0;
}

void LcOaGeometryResult::LockGeometry()
{
    if (m_geom_ref)
        m_locked = m_geom_ref->LockGeometry();
}

void LcOaGeometryResult::UnlockGeometry()
{
    if (m_geom_ref)
        m_geom_ref->UnlockGeometry(m_locked);
    m_locked = nullptr;
}

ZuglGeomRef *LcOaGeometryResult::ChecksumGeomRef()
{
    if (!m_checksummed && m_geom_ref) {
        MakeGeometryChecksum(m_geom_ref);
        m_checksummed = 1;
    }
    return m_geom_ref;
}

void LcOaGeometryResult::MakeGeometryChecksum(ZuglGeomRef *ref)
{
    if (!ref)
        return;
    ref->PrepareGeometry();
    const ZuglGeometry *g = ref->GetGeometry(0);
    ref->SetUserChecksum(g ? ChecksumOf(g) : 0);
}

int LcOaGeometryResult::MergeFrom(const LcOaGeometryResult &q)
{
    ZuglGeomRef *pr = m_geom_ref;
    ZuglGeomRef *qr = q.m_geom_ref;
    if (!pr || !qr)
        return 0;
    const ZuglGeometry *qg = q.m_locked ? q.m_locked : qr->GetGeometry(0);
    if (!qg)
        return 0;
    const LcLVec3f d = qr->GetUserOffset() - pr->GetUserOffset();
    const ZuglVec3f fd(d);
    if (pr->GetPageFile() && pr->GetPageId())
        pr->GetPageFile()->SetCache(pr->GetPageId(), nullptr);
    ZuglGeometry *pg = pr->EditGeometry(0);
    if (!pg || !pg->Merge(qg, fd))
        return 0;
    ZuglBox3f box = qr->GetUserBox();
    box.Translate(fd);
    box.ExtendBy(pr->GetUserBox());
    pr->SetUserBox(box);
    LcLBox3f mine = GetBox();
    mine.ExtendBy(q.GetBox());
    m_box_min = mine.GetMin();
    m_box_max = mine.GetMax();
    m_count += q.m_count;
    m_checksummed = 0;
    return 1;
}

void LcOaGeometryResult::WriteContents(LcUWriteStream *stream) const
{
    ZuglNode::Write(stream, m_geom_ref);
    stream->WriteFloatArray(m_box_min.GetValue(), 3);
    stream->WriteFloatArray(m_box_max.GetValue(), 3);
    stream->WriteNat32(m_count);
    stream->WriteBitfield(m_flags);
    stream->WriteBoolean(m_checksummed);
    stream->WriteBitfield(m_primitive_types);
}

void LcOaGeometryResult::ReadContents(LcUReadStream *stream)
{
    Release();
    m_geom_ref = static_cast<ZuglGeomRef *>(ZuglNode::ReadChecked(stream, ZuglGeomRef::GetClassType()));
    if (m_geom_ref)
        m_geom_ref->Ref();
    stream->ReadFloatArray(m_box_min.EditValue(), 3);
    stream->ReadFloatArray(m_box_max.EditValue(), 3);
    m_count = stream->ReadNat32();
    m_flags = stream->ReadBitfield();
    m_checksummed = stream->ReadBoolean() ? 1 : 0;
    m_primitive_types = stream->ReadBitfield();
}
