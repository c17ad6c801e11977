// ZuglVertexArray: the abstract base of geometry whose vertices live in up
// to four shared data sets: coordinates, texture coordinates, normals and
// colours. Each set is a counted node, so geometries may share sets and a
// document stores a shared set once. The triangle-strip, line-strip and
// point sets derive from it and add their primitive tables.
#pragma once

#include "geometry/ZuglGeometry.h"
#include "value/ZuglArray.h"

#include <vector>

class ZuglColorSet;
class ZuglCoordSet;
class ZuglCoordSet3f;
class ZuglNormalSet;
class ZuglTexCoordSet;
class ZuglVertexArrayContext;
struct ZuglVertexBuffer;

class ZuglVertexArray : public ZuglGeometry
{
public:
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

    int GetType() const override;

    // Each setter releases the old set, stores the new one (may be null) and
    // takes a reference to it.
    void SetCoordSet(ZuglCoordSet *set);
    void SetTexCoordSet(ZuglTexCoordSet *set);
    void SetNormalSet(ZuglNormalSet *set);
    void SetColorSet(ZuglColorSet *set);
    ZuglCoordSet *GetCoordSet() { return m_coord_set; }
    const ZuglCoordSet *GetCoordSet() const { return m_coord_set; }
    ZuglTexCoordSet *GetTexCoordSet() { return m_tex_coord_set; }
    const ZuglTexCoordSet *GetTexCoordSet() const { return m_tex_coord_set; }
    ZuglNormalSet *GetNormalSet() { return m_normal_set; }
    const ZuglNormalSet *GetNormalSet() const { return m_normal_set; }
    ZuglColorSet *GetColorSet() { return m_color_set; }
    const ZuglColorSet *GetColorSet() const { return m_color_set; }

    // 4 with texture coordinates, plus 1 with normals, plus 2 with colours.
    unsigned GetVertexProps() const override;
    // Those of the colour set, when there is one.
    int HasTranslucentColors() const override;
    // The box of the coordinates of a ZuglCoordSet3f (else empty).
    ZuglBox3f GetBoundingBox() const override;
    // Draws through one array context over the sets.
    void GLRender(ZuglContext *ctx) override;
    // SetVertexArray of this array.
    void InitArrayContext(ZuglVertexArrayContext *arrays, unsigned props) const override;
    // 1 when each of the four sets is missing in both or present in both as
    // ZuglCoordSet3f, ZuglTexCoordSet2f, ZuglNormalSet3f, ZuglColorSet4f.
    // other must be a vertex array.
    int CanMerge(const ZuglGeometry *other) const override;
    // Appends other's coordinates moved by offset and its other arrays: 1,
    // or 0 with every array unchanged when memory runs out.
    int Merge(const ZuglGeometry *other, const ZuglVec3f &offset) override;

    // Releases the buffers of AcquireGLBuffers (their bytes leave the memory
    // manager's external count at once; the names are deleted in their own
    // context).
    void ReleaseGLBuffers() const override;
    // The buffer objects in use, or null (for tests and statistics).
    const ZuglVertexBuffer *GetGLBuffers() const { return m_gl_buffers; }
    // Hands the buffer objects in use (may be null) to the caller, which
    // gives them back with ReleaseBlock: the geometry no longer knows them,
    // so it may go while they are drawn from.
    ZuglVertexBuffer *TakeGLBuffers() const;
    // Lets go of buffers as ReleaseGLBuffers does (null: nothing).
    static void ReleaseBlock(ZuglVertexBuffer *buffers);

    unsigned InternalSizeOf() const override;
    // The sizes of the sets present, each shared set counted once.
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    // The four sets as node references: coordinates, texture coordinates,
    // normals, colours (a missing set is a null reference).
    void WriteContents(LcUWriteStream *stream) const override;
    // Reads the four references in the same order, each checked against its
    // slot's class (error 24 and a null slot otherwise). An attribute set
    // with fewer elements than the coordinates sets error 16 and is dropped.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ZuglVertexArray() = default;
    ~ZuglVertexArray() override;
    // Each set equal in turn (same pointer, or both present and Equals).
    int EqualsImpl(const ZuglNode *other) const override;

    // The coordinates when they are a ZuglCoordSet3f (or derive from it),
    // else null.
    const ZuglCoordSet3f *GetCoordSet3f() const;

    // Class registration shared by the concrete sets: starts the geometry
    // classes and the geometry reference, then registers the class under
    // name (created by create) and gives it the old-layout name oldName
    // (created by createOld). UnregisterSet undoes it.
    static void RegisterSet(int *classType, const char *name, const char *oldName, CreateFunction create,
                            CreateFunction createOld);
    static void UnregisterSet(int *classType);
    // In the old layout a reference and its set are one object: a new
    // reference is created with set (new, held by nobody) as its geometry
    // and reads both. Null, with both released, when either is missing.
    static void *CreateRefWithSet(ZuglVertexArray *set);

    // The grown arrays of a merge, built aside and put in place only once
    // every one of them (the sets' and the subclass's tables) could be
    // made, so that a merge that runs out of memory changes nothing.
    struct MergedArrays
    {
        ZuglArray m_built[4];
        ZuglArray *m_target[4] = {};
    };
    // What a block's indices were made from: the strip index table (may be
    // null) and the strip lengths, with their counts. A block whose tables
    // were replaced since is uploaded anew.
    struct StripTables
    {
        const int *m_indices = nullptr;
        int m_num_indices = 0;
        const int *m_lengths = nullptr;
        int m_num_strips = 0;
    };
    // Builds the indices to upload after the vertices (counted from vertex
    // 0 of the block) for arrays; 0 when memory runs out.
    typedef int (*BuildIndices)(const ZuglVertexArray *set, const ZuglVertexArrayContext &arrays,
                                std::vector<unsigned> *indices);
    // The buffers holding this array's vertices (the arrays that arrays,
    // set from this array, points at, interleaved, coordinates moved by
    // the rest of offset, the offset the array is placed by, split for the
    // coordinates' size (ZuglContext::SplitPlacement), or not moved when
    // offset is null) and the indices build makes, in the pool of the
    // context being rendered: uploaded on the first draw, and again when
    // the arrays or tables were replaced since (a block uploaded for
    // another offset is kept: its draw translates by the difference, from
    // the block's m_baked). Null when the context has no buffer objects, draws from
    // client arrays only, the buffers belong to another live context, or
    // the upload failed (no buffer memory, no memory to build it): the
    // caller then draws from client memory.
    const ZuglVertexBuffer *AcquireGLBuffers(ZuglContext *ctx, const ZuglVertexArrayContext &arrays,
                                             const StripTables &tables, const double *offset,
                                             BuildIndices build) const;

    // Builds the coordinates with other's moved by offset appended, and the
    // attribute arrays joined with other's, into merged; 0 when memory fails.
    int BuildMerge(const ZuglVertexArray *other, const ZuglVec3f &offset, MergedArrays *merged);
    // Puts the built arrays in place of the sets' arrays; cannot fail.
    static void CommitMerge(MergedArrays *merged);

private:
    friend class ZuglGeometry;

    ZuglCoordSet *m_coord_set = nullptr;
    ZuglTexCoordSet *m_tex_coord_set = nullptr;
    ZuglNormalSet *m_normal_set = nullptr;
    ZuglColorSet *m_color_set = nullptr;
    mutable ZuglVertexBuffer *m_gl_buffers = nullptr;
};
