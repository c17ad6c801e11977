// Geometry references: paging in and out through a geometry page file,
// locks, sharing, and the stream forms of both layouts.
#include "paged/ZuglGeomRef.h"

#include "compress/ZuglStreamContext.h"
#include "context/ZuglRendererMemory.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "memory/LcUMemory.h"
#include "node/ZuglDB.h"
#include "paged/ZuglCacheNode.h"
#include "paged/ZuglGeomPageFile.h"
#include "state/ZuglBufferPool.h"
#include "state/ZuglContext.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglColorSet.h"
#include "vertex/ZuglCoordSet.h"
#include "vertex/ZuglNormalSet.h"
#include "vertex/ZuglTexCoordSet.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

LcUComponent s_component;
ZuglGeomPageFile *s_scratch_page_file = nullptr;
int s_release_client_copies = 1;

// Format versions: user contents from 2, the checksum from 5, paged
// archives (page ids only) from 25.
constexpr int kUserContentsVersion = 2;
constexpr int kChecksumVersion = 5;
constexpr int kPagedVersion = 25;

const unsigned short kCorruptName[] = {'Z', 'u', 'g', 'l', 'G', 'e', 'o', 'm', 'R', 'e', 'f', 0};

int IsPagedStream(LcUStream *stream, int version)
{
    const ZuglStreamContext *context = ZuglDB::GetStreamContext(stream);
    return version >= kPagedVersion && context && context->IsPaged();
}

} // namespace

int ZuglGeomRef::m_class_type = 0;

int ZuglGeomRef::Initialise()
{
    if (s_component.Initialise("ZuglGeomRef", "ZuglGeomRef.cpp")) {
        ZuglGeometry::Initialise();
        RegisterSubClass(&ZuglCacheNode::m_class_type, "ZuglCacheNode", ZuglNode::GetClassType(),
                         &ZuglCacheNode::ZuglCreateStub);
        RegisterSubClass(&m_class_type, "ZuglGeomRef", ZuglNode::GetClassType(), &ZuglCreateStub);
    }
    return 1;
}

int ZuglGeomRef::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        UnregisterSubClass(&ZuglCacheNode::m_class_type);
        ZuglGeometry::Terminate();
    }
    return 1;
}

int ZuglGeomRef::IsInitialised()
{
    return s_component.IsInitialised();
}

ZuglGeomRef::ZuglGeomRef()
{
    m_user_box.MakeEmpty();
}

ZuglGeomRef::~ZuglGeomRef()
{
    ReleaseKeptBlock();
    ReleaseGeom();
    SetUserCache(nullptr);
    SetPageFile(nullptr);
}

int ZuglGeomRef::GetType() const
{
    return m_class_type;
}

void *ZuglGeomRef::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, 8);
}

void ZuglGeomRef::operator delete(void *p, std::size_t size)
{
    LcUMemory::Dealloc(p, (unsigned)size, 8);
}

void *ZuglGeomRef::ZuglCreateStub(LcUReadStream *, int)
{
    ZuglGeomRef *ref = new ZuglGeomRef;
    return ref ? static_cast<ZuglNode *>(ref) : nullptr;
}

ZuglGeomPageFile *ZuglGeomRef::GetScratchPageFile()
{
    return s_scratch_page_file;
}

void ZuglGeomRef::SetScratchPageFile(ZuglGeomPageFile *file)
{
    s_scratch_page_file = file;
}

void ZuglGeomRef::SetPageFile(ZuglGeomPageFile *file)
{
    if (file)
        file->Ref();
    if (m_page_file)
        m_page_file->Unref();
    m_page_file = file;
}

void ZuglGeomRef::SetUserCache(ZuglCacheNode *cache)
{
    if (cache)
        cache->Ref();
    if (m_user_cache)
        m_user_cache->Unref();
    m_user_cache = cache;
}

void ZuglGeomRef::SetGeometry(ZuglGeometry *geometry)
{
    if (geometry == m_geometry)
        return;
    ReleaseGeom();
    m_geometry = geometry;
    if (geometry) {
        // The geometry draws from its own buffers again.
        ReleaseKeptBlock();
        geometry->Ref();
        m_translucent_colors = geometry->HasTranslucentColors();
    }
}

const ZuglGeometry *ZuglGeomRef::GetGeometry(LcUPage::Action action)
{
    if (!m_geometry)
        RequestGeometry(action, eREQUEST_WAIT, nullptr);
    return m_geometry;
}

ZuglGeometry *ZuglGeomRef::EditGeometry(LcUPage::Action action)
{
    GetGeometry(action);
    if (m_page_file)
        m_page_file->GeometryEdited(this);
    // What is uploaded for drawing would no longer match, nor may the
    // colours' translucency.
    if (m_geometry) {
        m_geometry->ReleaseGLBuffers();
        m_translucent_colors = -1;
    }
    return m_geometry;
}

// A page that cannot be read is reported once, but the reference keeps its
// page file and id: the failure may pass (a remote file comes back, memory
// is freed), and a reference that forgot its page would lose the geometry
// for good and be saved empty.
int ZuglGeomRef::RequestGeometry(LcUPage::Action action, RequestType type, LcUPageOutProgress *progress)
{
    if (m_geometry || m_page_id == 0 || !m_page_file)
        return 1;
    if (ZuglGeometry *cached = m_page_file->GetCache(m_page_id)) {
        SetGeometry(cached);
        m_page_in_failed = 0;
        return 1;
    }
    if (type == eREQUEST_CACHE_ONLY)
        return 0;
    // The renderer faults where an allocation of its own finds no memory:
    // a page is not read into the room it needs to draw. The pager is
    // asked to make room first; when it cannot, the page is not read, for
    // want of memory.
    if (!ZuglRendererMemory::HasRoomForPageIn()) {
        if (action != LcUPage::eACTION_NO_PAGE_OUT)
            LcUPage::PageOut(0, action, progress);
        ZuglRendererMemory::Forget();
        if (!ZuglRendererMemory::HasRoomForPageIn()) {
            // Counted as an allocation that failed, so that the pager, and
            // a load waiting for the page, know memory ran out.
            LcUMemory::ReportExternalAllocFailure();
            ReportPageInFailed(kFailedForMemory);
            return 1;
        }
    }
    LcUPageFile::Status status = 0;
    // The read may page out others; the page file stays ours meanwhile.
    ZuglGeomPageFile *file = m_page_file;
    file->Ref();
    const std::uint64_t failedBefore = LcUMemory::GetFailedAllocations();
    ZuglGeometry *result = file->ReadGeom(m_page_id,
                                          type == eREQUEST_POLL      ? 2
                                          : type == eREQUEST_NO_WAIT ? 1
                                                                     : 0,
                                          &status, action, progress);
    if (!result && status == 1) {
        file->Unref();
        return 0;
    }
    if (result) {
        file->SetCache(m_page_id, result);
        SetGeometry(result);
        m_page_in_failed = 0;
        file->Unref();
        return 1;
    }
    file->Unref();
    // An allocation that found no memory during the read failed it, not
    // the page.
    ReportPageInFailed(LcUMemory::GetFailedAllocations() != failedBefore ? kFailedForMemory : kFailedToRead);
    return 1;
}

void ZuglGeomRef::ReportPageInFailed(int why)
{
    if (m_page_in_failed == why)
        return;
    m_page_in_failed = why;
    if (why == kFailedForMemory) {
        PostError(LcUError::eWARNING, "Not enough memory to page in geometry id %d", (int)m_page_id);
        return;
    }
    LcUPage::SetPageFileCorrupt(kCorruptName);
    PostError(LcUError::eWARNING, "Failed to page in geometry id %d", (int)m_page_id);
}

void ZuglGeomRef::PrepareGeometry()
{
    if (m_geometry || m_page_id == 0 || !m_page_file)
        return;
    if (ZuglGeometry *cached = m_page_file->GetCache(m_page_id))
        SetGeometry(cached);
    else if (ZuglRendererMemory::HasRoomForPageIn())
        // A read ahead takes memory as a read does; without room it waits
        // for the read itself, which asks the pager first.
        m_page_file->PrepareRead(m_page_id);
}

int ZuglGeomRef::ReleaseGeom()
{
    if (!m_geometry)
        return 0;
    ZuglGeometry *geometry = m_geometry;
    // Remembered for the time the geometry is paged out.
    if (m_translucent_colors < 0)
        m_translucent_colors = geometry->HasTranslucentColors();
    if (m_page_id != 0 && m_page_file && geometry->GetRefCount() == 2) {
        ZuglGeometry *cached = m_page_file->GetCache(m_page_id);
        if (cached == geometry) {
            m_geometry = nullptr;
            m_page_file->SetCache(m_page_id, nullptr);
            geometry->Unref();
            return 1;
        }
        if (cached)
            PostError(LcUError::eWARNING, "ZuglGeomRef:ReleaseGeom: Loaded geometry != cache geometry");
    }
    m_geometry = nullptr;
    geometry->Unref();
    return 0;
}

int ZuglGeomRef::PageOut()
{
    // A kept block is memory too, and the geometry can be read back.
    const int freedBlock = m_kept_block != nullptr;
    ReleaseKeptBlock();
    if (!m_page_file || !m_geometry)
        return freedBlock;
    // The buffers drawn from go with the memory, even while the page file's
    // cache keeps the geometry.
    m_geometry->ReleaseGLBuffers();
    if (m_page_id != 0)
        return ReleaseGeom();
    const unsigned id = m_page_file->WriteGeom(m_geometry);
    m_page_id = id;
    if (id == 0) {
        SetPageFile(nullptr);
        return 0;
    }
    if (m_geometry->GetRefCount() < 2) {
        ReleaseGeom();
        return 1;
    }
    m_page_file->SetCache(id, m_geometry);
    m_page_file->ReadStatusHint(id, 1);
    ReleaseGeom();
    return 0;
}

const ZuglGeometry *ZuglGeomRef::LockGeometry()
{
    GetGeometry(0);
    if (m_geometry)
        m_geometry->Ref();
    return m_geometry;
}

void ZuglGeomRef::UnlockGeometry(const ZuglGeometry *locked)
{
    if (!locked)
        return;
    ZuglGeometry *g = const_cast<ZuglGeometry *>(locked);
    ZuglGeometry *cached = m_page_file && m_page_id != 0 ? m_page_file->GetCache(m_page_id) : nullptr;
    if (m_geometry) {
        if (g != m_geometry) {
            PostError(LcUError::eWARNING,
                      "ZuglGeomRef::UnlockGeometry: Loaded geometry changed while locked");
            g->Unref();
            return;
        }
        const unsigned expected = cached == m_geometry ? 3 : 2;
        if (cached && cached != m_geometry)
            PostError(LcUError::eWARNING, "ZuglGeomRef:UnlockGeometry: Loaded geometry != cache geometry");
        if (g->GetRefCount() < expected)
            PostError(LcUError::eERROR, "ZuglGeomRef::UnlockGeometry(): Ref count %d, expected >= %d",
                      (int)g->GetRefCount(), (int)expected);
        g->Unref();
        return;
    }
    if (!cached) {
        PostError(LcUError::eERROR, "UnlockGeometry() called on geometry that wasn't locked");
        return;
    }
    if (cached == g) {
        if (g->GetRefCount() == 2)
            m_page_file->SetCache(m_page_id, nullptr);
        g->Unref();
        return;
    }
    PostError(LcUError::eWARNING, "ZuglGeomRef:UnlockGeometry: Locked geometry != cache geometry");
    g->Unref();
}

int ZuglGeomRef::IsSameGeometry(const ZuglGeomRef *other) const
{
    if (m_geometry && m_geometry == other->m_geometry)
        return 1;
    return m_page_id != 0 && m_page_id == other->m_page_id && m_page_file == other->m_page_file;
}

void ZuglGeomRef::MergeGeometry(ZuglGeomRef *other)
{
    SetGeometry(const_cast<ZuglGeometry *>(other->GetGeometry(0)));
    if (other->m_page_file && other->m_page_id == 0) {
        other->PageOut();
        other->RequestGeometry(0, eREQUEST_CACHE_ONLY, nullptr);
    }
    SetPageFile(other->m_page_file);
    m_page_id = other->m_page_id;
}

void ZuglGeomRef::SharePage(ZuglGeomRef *other)
{
    if (m_geometry || !other->m_page_file || other->m_page_id == 0)
        return;
    SetPageFile(other->m_page_file);
    m_page_id = other->m_page_id;
}

void ZuglGeomRef::GLRender(ZuglContext *ctx)
{
    if (!m_geometry && m_kept_block &&
        ZuglTriStripSet::GLRenderBlock(ctx, m_kept_block, m_kept_draw, nullptr))
        return;
    GetGeometry(1);
    if (m_geometry)
        m_geometry->GLRender(ctx);
}

int ZuglGeomRef::HasTranslucentColors() const
{
    if (m_translucent_colors < 0)
        m_translucent_colors = m_geometry ? m_geometry->HasTranslucentColors() : 0;
    return m_translucent_colors;
}

void ZuglGeomRef::GLRenderAt(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset)
{
    if (!m_geometry && m_kept_block) {
        // As the set's own placed draw from its block.
        const double *baked = m_kept_block->m_baked;
        const double t[3] = {base[0] + (offset[0] - baked[0]), base[1] + (offset[1] - baked[1]),
                             base[2] + (offset[2] - baked[2])};
        if (ZuglTriStripSet::GLRenderBlock(ctx, m_kept_block, m_kept_draw, t))
            return;
    }
    GetGeometry(1);
    if (m_geometry)
        m_geometry->GLRenderAt(ctx, base, offset);
}

void ZuglGeomRef::SetReleaseClientCopies(int on)
{
    s_release_client_copies = on ? 1 : 0;
}

int ZuglGeomRef::IsReleasingClientCopies()
{
    return s_release_client_copies;
}

void ZuglGeomRef::ReleaseKeptBlock()
{
    ZuglVertexBuffer *block = m_kept_block;
    m_kept_block = nullptr;
    ZuglVertexArray::ReleaseBlock(block);
}

int ZuglGeomRef::ReleaseClientCopy(ZuglContext *ctx)
{
    if (!s_release_client_copies || !m_geometry || !m_page_file || !ctx)
        return 0;
    const ZuglTriStripSet *set = dynamic_cast<const ZuglTriStripSet *>(m_geometry);
    const ZuglVertexBuffer *block = set ? set->GetGLBuffers() : nullptr;
    if (!block || block->m_index_count <= 0 || block->m_pool != ctx->GetBufferPool())
        return 0;
    // Let go only when that frees the arrays: held by this reference alone,
    // or by it and the page file's cache (ReleaseGeom).
    const unsigned count = m_geometry->GetRefCount();
    if (count != 1 && !(count == 2 && m_page_file->GetCache(m_page_id) == m_geometry))
        return 0;
    // The kinds of the arrays as a draw of the set sends them; the block
    // found is the one held, so nothing is uploaded.
    ZuglBufferedDraw draw;
    if (!set->GetBufferedDraw(ctx, LcLVec3f(0, 0, 0), LcLVec3f(0, 0, 0), &draw) || draw.m_block != block)
        return 0;
    // Geometry made in memory (handed to a scratch page file) or changed
    // since it was read is written to its page file first, so that it can
    // be read back as a document's page is. A file with a writer thread
    // takes a geometry nobody else holds, parts and all, and writes and
    // frees it there, so the frame does not wait for either; otherwise it
    // is written here. A file that cannot write keeps the geometry in
    // memory for good, as a page-out does.
    const int later = m_page_id == 0 && count == 1 && IsHeldAlone(set) && m_page_file->CanWriteLater();
    if (m_page_id == 0 && !later) {
        const unsigned id = m_page_file->WriteGeom(m_geometry);
        if (id == 0) {
            SetPageFile(nullptr);
            return 0;
        }
        m_page_id = id;
    }
    HasTranslucentColors();
    m_kept_draw = draw;
    m_kept_draw.m_block = nullptr;
    m_kept_block = set->TakeGLBuffers();
    // The sources named memory that goes now: they stay only as the keys
    // the block's draw sends each array from the block by.
    static const unsigned char kReleased[ZuglVertexBuffer::kNumSlots] = {};
    for (int k = 0; k < ZuglVertexBuffer::kNumSlots; ++k)
        if (m_kept_block->m_source[k])
            m_kept_block->m_source[k] = &kReleased[k];
    m_kept_block->m_lengths = nullptr;
    if (later) {
        // The count goes with the geometry; from here on only the writer
        // touches it.
        ZuglGeometry *geometry = m_geometry;
        m_geometry = nullptr;
        m_page_id = m_page_file->WriteGeomLater(geometry);
        return 1;
    }
    ReleaseGeom();
    return 1;
}

int ZuglGeomRef::IsHeldAlone(const ZuglVertexArray *set)
{
    const ZuglNode *parts[] = {set, set->GetCoordSet(), set->GetTexCoordSet(), set->GetNormalSet(),
                               set->GetColorSet()};
    for (const ZuglNode *part : parts)
        if (part && part->GetRefCount() != 1)
            return 0;
    return 1;
}

int ZuglGeomRef::IsDrawable() const
{
    return m_geometry || (m_kept_block && m_kept_block->m_pool->IsAlive());
}

int ZuglGeomRef::GetKeptDraw(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset,
                             ZuglBufferedDraw *draw) const
{
    const ZuglVertexBuffer *block = m_kept_block;
    if (m_geometry || !block || block->m_pool != ctx->GetBufferPool() ||
        !(ctx->GetPrimitiveBits() & ZuglContext::eTRIANGLE_STRIPS) ||
        !(ctx->GetFeatureBits() & ZuglContext::eVERTEX_ARRAYS) || !ctx->IsFillingPolygons())
        return 0;
    *draw = m_kept_draw;
    draw->m_block = block;
    draw->m_buffer = block->m_name;
    draw->m_stride = block->m_stride;
    for (int k = 0; k < 3; ++k)
        draw->m_place[k] = base[k] + (offset[k] - block->m_baked[k]);
    draw->m_index_count = block->m_index_count;
    draw->m_index_offset = block->m_offset[ZuglVertexBuffer::eINDICES];
    draw->m_index_bytes = block->m_index_bytes;
    draw->m_byte_normals = block->m_byte_normals;
    draw->m_base_vertex = int(block->m_first);
    return 1;
}

void ZuglGeomRef::AddToScratchPageFile()
{
    if (s_scratch_page_file)
        s_scratch_page_file->AddScratchGeometry(this);
}

unsigned ZuglGeomRef::InternalSizeOf() const
{
    return 88;
}

std::uint64_t ZuglGeomRef::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const
{
    std::uint64_t size = 0;
    if (m_geometry)
        size += m_geometry->CalcSizeOf(visited, type, location);
    if (m_user_cache)
        size += m_user_cache->CalcSizeOf(visited, type, location);
    return size;
}

int ZuglGeomRef::EqualsImpl(const ZuglNode *) const
{
    return 0;
}

void ZuglGeomRef::WriteUserContents(LcUWriteStream *stream) const
{
    const int version = stream->GetFormatVersion();
    if (version < kUserContentsVersion)
        return;
    m_user_box.WriteContents(stream);
    stream->WriteFloatArray(m_user_offset.GetValue(), 3);
    stream->WriteSingle(m_user_scale);
    if (version >= kChecksumVersion)
        stream->WriteNat32(m_user_checksum);
}

void ZuglGeomRef::ReadUserContents(LcUReadStream *stream)
{
    const int version = stream->GetCurrentReadVersion();
    if (version < kUserContentsVersion)
        return;
    m_user_box.ReadContents(stream);
    stream->ReadFloatArray(m_user_offset.GetValue(), 3);
    m_user_scale = stream->ReadSingle();
    if (version >= kChecksumVersion)
        m_user_checksum = stream->ReadNat32();
}

// A geometry that is on a page but cannot be read now fails the stream:
// writing a null reference in its place would store the shape empty.
void ZuglGeomRef::WriteContents(LcUWriteStream *stream) const
{
    ZuglGeomRef *self = const_cast<ZuglGeomRef *>(this);
    if (!IsPagedStream(stream, stream->GetFormatVersion())) {
        const ZuglGeometry *geometry = self->GetGeometry(0);
        if (!geometry && m_page_id != 0 && m_page_file) {
            PostError(LcUError::eERROR, "ZuglGeomRef: geometry id %d cannot be read to be written",
                      (int)m_page_id);
            stream->SetError(LcUStream::eWRITE_METHOD_FAILED);
            return;
        }
        ZuglNode::Write(stream, geometry);
    }
    WriteUserContents(stream);
    stream->WriteNat32(m_page_id);
}

void ZuglGeomRef::ReadContents(LcUReadStream *stream)
{
    ReleaseKeptBlock();
    ReleaseGeom();
    m_page_in_failed = 0;
    int read = 0;
    if (IsPagedStream(stream, stream->GetCurrentReadVersion())) {
        SetPageFile(ZuglDB::GetStreamContext(stream)->GetGeomPageFile());
    } else {
        ZuglNode *node = ZuglNode::ReadChecked(stream, ZuglGeometry::GetClassType());
        if (node) {
            SetGeometry(static_cast<ZuglGeometry *>(node));
            read = 1;
        }
    }
    ReadUserContents(stream);
    m_page_id = stream->ReadNat32();
    if (read)
        AddToScratchPageFile();
}

void ZuglGeomRef::WriteContentsTK3(LcUWriteStream *stream) const
{
    const ZuglGeometry *geometry = const_cast<ZuglGeomRef *>(this)->GetGeometry(0);
    if (!geometry) {
        PostError(LcUError::eERROR, "ZuglGeomRef: no geometry to write in the old layout");
        stream->SetError(LcUStream::eWRITE_METHOD_FAILED);
        return;
    }
    WriteUserContents(stream);
    geometry->WriteContents(stream);
}

void ZuglGeomRef::ReadContentsTK3(LcUReadStream *stream)
{
    ReadUserContents(stream);
    if (m_geometry) {
        m_geometry->ReadContents(stream);
        m_translucent_colors = m_geometry->HasTranslucentColors();
    }
    AddToScratchPageFile();
}
