// ZuglGeomRef: the counted handle through which the scene model holds its
// geometry. It either holds the geometry in memory or knows the page file
// and page id to page it in from, and it pages the geometry out again under
// memory pressure (writing it first when it is not on a page yet).
//
// States: empty (nothing loaded, no page); in memory, unpaged (loaded, page
// id 0); in memory, paged (loaded and on its page); paged out (not loaded,
// on its page). A page that cannot be read is reported (the page file is
// marked corrupt and a warning posted once) but the reference keeps its
// page: it draws nothing meanwhile, a later request reads the page again,
// and writing the reference while its geometry cannot be had fails the
// stream instead of storing it empty.
//
// The user box, offset, scale and checksum are the scene model's: they let
// a paged-out geometry be culled and compared without paging it in.
//
// Component "ZuglGeomRef": starts the geometry classes and registers
// "ZuglCacheNode" and "ZuglGeomRef".
#pragma once

#include "geometry/ZuglBufferedDraw.h"
#include "node/ZuglNode.h"
#include "paging/LcUPage.h"
#include "value/ZuglBox3f.h"
#include "vector/LcLVec3f.h"

class LcUPageOutProgress;
class ZuglCacheNode;
class ZuglContext;
class ZuglGeomPageFile;
class ZuglGeometry;
class ZuglVertexArray;
struct ZuglVertexBuffer;

class ZuglGeomRef : public ZuglNode
{
public:
    enum RequestType
    {
        eREQUEST_CACHE_ONLY = 0, // use the page file's cache only
        eREQUEST_NO_WAIT = 1,    // start or continue a read without waiting
        eREQUEST_WAIT = 2,       // read and wait
        // as eREQUEST_NO_WAIT, and without waiting for a page the file is
        // decoding on other threads either (read type 2)
        eREQUEST_POLL = 3
    };

    ZuglGeomRef();

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    int GetType() const override;

    ZuglGeometry *LoadedGeometry() const { return m_geometry; }
    ZuglGeomPageFile *GetPageFile() const { return m_page_file; }
    // Releases the old page file, stores file and takes a reference to it.
    void SetPageFile(ZuglGeomPageFile *file);
    unsigned GetPageId() const { return m_page_id; }
    void SetPageId(unsigned id) { m_page_id = id; }
    const ZuglBox3f &GetUserBox() const { return m_user_box; }
    void SetUserBox(const ZuglBox3f &box) { m_user_box = box; }
    const LcLVec3f &GetUserOffset() const { return m_user_offset; }
    void SetUserOffset(const LcLVec3f &offset) { m_user_offset = offset; }
    float GetUserScale() const { return m_user_scale; }
    void SetUserScale(float scale) { m_user_scale = scale; }
    unsigned GetUserChecksum() const { return m_user_checksum; }
    void SetUserChecksum(unsigned checksum) { m_user_checksum = checksum; }
    ZuglCacheNode *GetUserCache() const { return m_user_cache; }
    void SetUserCache(ZuglCacheNode *cache);

    // The process-wide scratch page file (not counted); the review kernel's
    // scene sets and clears it.
    static ZuglGeomPageFile *GetScratchPageFile();
    static void SetScratchPageFile(ZuglGeomPageFile *file);

    // Makes geometry the loaded one (nothing when it already is).
    void SetGeometry(ZuglGeometry *geometry);
    // The loaded geometry, paging it in (waiting) when needed; null when
    // none is available.
    const ZuglGeometry *GetGeometry(LcUPage::Action action);
    // GetGeometry, then tells the page file that the geometry is about to
    // change, and lets its buffer objects go. Callers change geometry only
    // through this.
    ZuglGeometry *EditGeometry(LcUPage::Action action);
    // 1 when nothing more is needed (loaded, nothing to load, or the read
    // failed: reported, retried by a later request); 0 when the geometry
    // is not available yet.
    int RequestGeometry(LcUPage::Action action, RequestType type, LcUPageOutProgress *progress);
    // Takes the geometry from the cache, or asks the page file to prefetch it.
    void PrepareGeometry();
    // 1 when memory was freed: the geometry was written (when it had no
    // page) and released, or the block kept for it went. The buffer
    // objects it was drawn from go in any case.
    int PageOut();
    // The geometry with a reference taken for the caller (null when none);
    // give it back with UnlockGeometry.
    const ZuglGeometry *LockGeometry();
    void UnlockGeometry(const ZuglGeometry *geometry);
    // 1 when both hold the same loaded geometry or name the same page.
    int IsSameGeometry(const ZuglGeomRef *other) const;
    // Shares other's geometry and page.
    void MergeGeometry(ZuglGeomRef *other);
    // Shares other's page without paging anything in: for a reference whose
    // geometry is not loaded and equals the geometry of other's page.
    void SharePage(ZuglGeomRef *other);
    // Draws the geometry, paging it in when needed.
    void GLRender(ZuglContext *ctx);
    // The same with the model-view translated by base + offset (double
    // precision); geometry uploaded moved by its offset shares the
    // context's placement with the rest of a run (ZuglGeometry::GLRenderAt).
    void GLRenderAt(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset);
    // Whether the geometry's vertex colours let what is behind show through:
    // known from the geometry when it is set (loaded), again after an edit
    // the first time it is asked, and remembered while it is paged out, so
    // that asking neither pages in nor reaches into the geometry each frame
    // (0 for a geometry not loaded yet).
    int HasTranslucentColors() const;
    // Whether references let their geometry go once it is drawn from a
    // block (ReleaseClientCopy); on at first.
    static void SetReleaseClientCopies(int on);
    static int IsReleasingClientCopies();
    // Lets the loaded geometry go while the block its filled strips were
    // uploaded to in ctx stays for drawing (GLRender, GLRenderAt and
    // GetKeptDraw draw from the block alone). Only for a geometry with a
    // page file, which can be read back as after any page-out, that is a
    // triangle-strip set whose block in ctx holds its joined strip and that
    // nobody else holds (so its memory goes); one not on its page yet (made
    // in memory, or edited) is written to the page file first, and keeps
    // its arrays and loses the page file when that fails. Anything that reads the
    // geometry (GetGeometry, LockGeometry, EditGeometry, writing) pages it
    // in again and the block goes then, as it does with PageOut. 1 when the
    // geometry was let go.
    int ReleaseClientCopy(ZuglContext *ctx);
    // The block kept for drawing while the geometry is out, or null.
    const ZuglVertexBuffer *GetKeptBlock() const { return m_kept_block; }
    // Whether the reference draws now without a read: its geometry is
    // loaded, or a block is kept for it in a live context.
    int IsDrawable() const;
    // As ZuglGeometry::GetBufferedDraw, for the block kept in ctx: 0 when
    // none is kept there or ctx cannot draw from it.
    int GetKeptDraw(ZuglContext *ctx, const LcLVec3f &base, const LcLVec3f &offset,
                    ZuglBufferedDraw *draw) const;
    // Hands the reference to the scratch page file, when one is set.
    void AddToScratchPageFile();

    // Non-zero while the last read of the page failed (reported once until
    // a read succeeds again): kFailedToRead when the page could not be
    // read, kFailedForMemory when there was not enough memory for it (the
    // read was refused to keep room for drawing, or an allocation of the
    // read found none).
    enum
    {
        kFailedToRead = 1,
        kFailedForMemory = 2
    };
    int IsPageInFailed() const { return m_page_in_failed; }
    int IsPageInFailedForMemory() const { return m_page_in_failed == kFailedForMemory; }

    unsigned InternalSizeOf() const override;
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    void WriteContentsTK3(LcUWriteStream *stream) const override;
    void ReadContentsTK3(LcUReadStream *stream) override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglGeomRef() override;
    // Always 0: references are never equal by contents.
    int EqualsImpl(const ZuglNode *other) const override;

private:
    int ReleaseGeom();
    void ReleaseKeptBlock();
    // 1 when set and each of its attribute sets has one count only: counts
    // are not atomic, so only such a geometry may go to another thread.
    static int IsHeldAlone(const ZuglVertexArray *set);
    // Records why the page was not read in, reporting it once.
    void ReportPageInFailed(int why);
    void WriteUserContents(LcUWriteStream *stream) const;
    void ReadUserContents(LcUReadStream *stream);

    ZuglGeometry *m_geometry = nullptr;
    ZuglGeomPageFile *m_page_file = nullptr;
    unsigned m_page_id = 0;
    ZuglBox3f m_user_box;
    LcLVec3f m_user_offset{0.0, 0.0, 0.0};
    float m_user_scale = 1.0f;
    unsigned m_user_checksum = 0;
    ZuglCacheNode *m_user_cache = nullptr;
    int m_page_in_failed = 0;
    // 0 or 1; -1 after an edit until asked.
    mutable int m_translucent_colors = 0;
    // Owned; m_kept_draw gives the kinds of its arrays (its placement is
    // worked out for each draw).
    ZuglVertexBuffer *m_kept_block = nullptr;
    ZuglBufferedDraw m_kept_draw;
};
