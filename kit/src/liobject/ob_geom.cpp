// The geometry codecs (types 33 and 36) and transforms (type 22). A
// primitive reference list is stored through the geometry codec chosen by
// control 0x700005; the built-in version 1 saves the list as a binary mesh
// file through the mesh module (module 70), compressed. Before the list a
// small probe (a cube) is stored the same way, and each primitive's
// transform and material follow it.
#include "LcTagIntShader.h"
#include "ligeom.h"
#include "limeshio.h"
#include "ob_vars.h"

#include <cstdlib>
#include <cstring>

typedef struct _LtTransform *LtTransform;
#define OB_WEAK __attribute__((weak))
// These weak symbols resolve to null when nothing in the process defines them, so their callers
// test the function's address before calling. The transform functions declared after them are not
// weak and are called without a test.
LI_EXPORT LtTransform LiPrimitiveGetTransform(LtPrimitive primitive) OB_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetTransform(LtPrimitive primitive, LtTransform transform) OB_WEAK;
LI_EXPORT LtMaterial LiPrimitiveGetMaterial(LtPrimitive primitive) OB_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetMaterial(LtPrimitive primitive, LtMaterial material) OB_WEAK;
LI_EXPORT LtPrimitive LiPrimitiveCopy(LtPrimitive primitive, LtContents contents) OB_WEAK;
LI_EXPORT LtContents LiContentsSubtract(LtContents contents, LtNat32 count, const LtNat32 *ids) OB_WEAK;
LI_EXPORT LtTransform LiTransformCreate();
LI_EXPORT LtTransform LiTransformDefine(const double *matrix);
LI_EXPORT LtStatus LiTransformGetMatrix(LtTransform transform, double *matrix);
LI_EXPORT LtStatus LiTransformConcatenate(LtTransform first, LtTransform second);
LI_EXPORT LtStatus LiTransformDestroy(LtTransform transform);
#undef OB_WEAK

namespace
{

constexpr LtNat32 kGeometry = 33, kGeometrySecond = 36, kTransform = 22;
// Bit 2, which the status tests here treat as failure, is clear in this value, so a caller testing
// only that bit goes on with a null list. The 258 used for an unregistered version when writing
// does carry it.
constexpr LtStatus kNoCodec = 0x20000100;
typedef LtStatus (*GeometryWriteFunc)(LtReference *list, RlObjectStream *stream);
typedef LtStatus (*GeometryReadFunc)(LtReference **list, RlObjectStream *stream);
typedef LtStatus (*MeshSaveFunc)(LtReference *list, LtNat32 count, const LtNat32 *ids);
typedef LtReference *(*MeshLoadFunc)();

// The streams the mesh module's callbacks write to and read from while the
// mesh codec runs.
thread_local RlObjectStream *t_writeStream = nullptr;
// Both pointers are per thread. The codec functions put back the earlier value when they finish,
// so one run inside another does not lose the outer stream.
thread_local RlObjectStream *t_readStream = nullptr;

// Takes length before bytes, as the mesh module's callback does, and swaps them for the stream
// call. With no stream set on this thread the write is refused.
LtStatus MeshSink(LtNat32 length, const void *bytes)
{
    return t_writeStream ? RlObjectStreamWrite(bytes, length, t_writeStream) : 0x20000012;
}

// A zero length is refused, not treated as an empty read. The length is only read here and never
// updated.
LtStatus MeshSource(LtNat32 *length, void *buffer)
{
    if (!t_readStream || !length || *length == 0)
        return 2;
    return RlObjectStreamRead(buffer, *length, t_readStream);
}

// Sets the mesh module's output form, handing back the one it had.
LtNat32 MeshForm(LtNat32 form)
{
    // Both structures start zeroed, so a type still 0 after the query means no answer came, and
    // form 1 is reported as the one to restore.
    LtData old{}, value{};
    LiControlGet(0x460002, &old);
    value.type = LtTypeEnum;
    value.value.n32 = form;
    LiControlSet(0x460002, &value);
    return old.type ? old.value.n32 : 1;
}

// Accepts a null list, which lets the error paths call it without checking.
void DestroyList(LtReference *list)
{
    if (LiPrimitiveReferenceDestroy && list)
        LiPrimitiveReferenceDestroy(list, 1);
}

// Copies without the properties that only the running session needs.
LtReference *Copies(LtReference *list)
{
    static const LtNat32 dropped[] = {0x10C, 0x211, 0x301, 0x307, 0x13D, 0x13E, 0x309, 0x212};
    // Null tells MeshCodecWrite to save the caller's own list instead of copies.
    if (!LiPrimitiveCopy || !LiContentsSubtract)
        return nullptr;
    LtReference *copies = nullptr;
    // A list pointer names the last node of a ring and its next is the first. The walk therefore
    // starts at list->next and stops after handling the node equal to list; in a ring of one node
    // both are the same.
    for (LtReference *node = list ? list->next : nullptr; node;) {
        auto p = static_cast<LtPrimitive>(node->object);
        LtPrimitive copy =
            LiPrimitiveCopy(p, LiContentsSubtract(LiPrimitiveGetContents(p), std::size(dropped), dropped));
        if (copy) {
            // Clears only bit 0x100 on the copy; its other flags, and the original primitive, stay
            // as they were.
            LiPrimitiveSetFlags(copy, LiPrimitiveGetFlags(copy) & ~0x100u);
            copies = LiPrimitiveReferenceAppend(copies, LiPrimitiveReferenceCreate(copy));
        }
        if (node == list)
            break;
        node = node->next;
    }
    return copies;
}

// The mesh module hands its output to a callback, so the callback is pointed at a side stream in
// memory for the length of the save. The collected bytes are then compressed and put into the real
// stream with both lengths.
LtStatus MeshCodecWrite(LtReference *list, RlObjectStream *s)
{
    // The save function comes from a callback slot. Without it nothing has been written or
    // redirected yet, so failing here needs no undoing.
    auto save = reinterpret_cast<MeshSaveFunc>(LiCallBackGet(0x460004));
    if (!list || !save)
        return 2;
    RlObjectModuleState &st = RlObjectState();
    RlObjectStream *side = RlObjectStreamCreateSide(nullptr, 0, s);
    if (!side)
        return 0x20000006;
    // MeshCodecRead clears the same flag on its side stream; the two settings must stay alike.
    side->permute = false;
    LtReference *copies = Copies(list);
    // The sink callback, the thread's stream and the output form are all borrowed and given back
    // after the save. There must be no return between here and the last restore, or later mesh
    // saves would keep writing to a side stream that is gone.
    LtFunc savedSink = LiCallBackGet(0x460001);
    RlObjectStream *savedStream = t_writeStream;
    LiCallBackSet(0x460001, reinterpret_cast<LtFunc>(MeshSink));
    t_writeStream = side;
    LtNat32 form = MeshForm(1);
    // The property list and count are the ones set through controls 0x700001 and 0x700002.
    LtStatus status = save(copies ? copies : list, st.propertyCount, st.propertyList);
    MeshForm(form);
    t_writeStream = savedStream;
    LiCallBackSet(0x460001, savedSink);
    DestroyList(copies);
    unsigned char *packed = nullptr;
    LtNat32 packedLength = 0, plain = side->position;
    // Compression reads the side stream's own buffer, so it has to come before that stream is
    // closed.
    if (!(status & 2))
        status |= LiDataObjectCompress(side->buffer, plain, &packed, &packedLength);
    RlObjectStreamCloseSide(side, true, s);
    // The real stream is touched only once saving and compressing have succeeded, so a failure
    // before this leaves no partial mesh in it.
    if (!(status & 2)) {
        RlObjectType *outer = RlObjectTypeFind(kGeometry);
        status |= RlObjectWrite(outer, 2, &packedLength, s) | RlObjectWrite(outer, 2, &plain, s) |
                  LiDataObjectWriteBytes(packed, packedLength, s);
    }
    // Still null if compression was skipped, which free accepts.
    std::free(packed);
    return status;
}

// Expects the packed length, the plain length and then the packed bytes. It unpacks them into
// memory and lets the mesh module load from there through MeshSource, using the same borrow and
// restore steps as MeshCodecWrite.
LtStatus MeshCodecRead(LtReference **list, RlObjectStream *s)
{
    *list = nullptr;
    RlObjectType *outer = RlObjectTypeFind(kGeometry);
    LtNat32 packedLength = 0, plain = 0;
    LtStatus status = RlObjectRead(outer, 2, &packedLength, s);
    if (!(status & 2))
        status |= RlObjectRead(outer, 2, &plain, s);
    if (status & 2)
        return status;
    // The compressed bytes must lie in the stream, and zlib's best ratio
    // bounds what they can unpack to.
    if (packedLength > RlObjectStreamRemaining(s) || uint64_t{plain} > uint64_t{packedLength} * 1032 ||
        plain > (256u << 20))
        return 2;
    // Both lengths are bounded by now, so neither allocation can be driven past them: 1000 packed
    // bytes allow at most 1,032,000 plain ones, and 256 MiB is the ceiling for any input. The
    // product is taken in 64 bits because in 32 it would wrap from 4,161,791 packed bytes on.
    std::vector<unsigned char> packed(packedLength);
    if ((status |= LiDataObjectReadBytes(packed.data(), packedLength, s)) & 2)
        return status;
    // Asking for at least one byte keeps an empty mesh from looking like lack of memory, since
    // malloc(0) may return null. Until a side stream exists over this buffer each error path frees
    // it; afterwards closing that stream is the only release here.
    auto *buffer = static_cast<unsigned char *>(std::malloc(plain ? plain : 1));
    if (!buffer)
        return 0x20000006;
    if (LiDataObjectDecompress(packed.data(), packedLength, buffer, plain) != 0) {
        std::free(buffer);
        return 2;
    }
    auto load = reinterpret_cast<MeshLoadFunc>(LiCallBackGet(0x460003));
    RlObjectStream *side = RlObjectStreamCreateSide(buffer, plain, s);
    if (!side) {
        std::free(buffer);
        return 0x20000006;
    }
    side->permute = false;
    // Callback 0x460002 is the byte source, while control 0x460002, which MeshForm sets, is the
    // output form; the two share a number but not a meaning.
    LtFunc savedSource = LiCallBackGet(0x460002);
    RlObjectStream *savedStream = t_readStream;
    LiCallBackSet(0x460002, reinterpret_cast<LtFunc>(MeshSource));
    t_readStream = side;
    LtNat32 form = MeshForm(1);
    *list = load ? load() : nullptr;
    MeshForm(form);
    t_readStream = savedStream;
    LiCallBackSet(0x460002, savedSource);
    RlObjectStreamCloseSide(side, true, s);
    return status;
}

// Each primitive's transform and material, as shared objects.
LtStatus WritePairs(LtReference *list, RlObjectStream *s)
{
    RlObjectType *outer = RlObjectTypeFind(kGeometry);
    LtStatus status = 0;
    for (LtReference *node = list ? list->next : nullptr; node && !(status & 2);) {
        auto p = static_cast<LtPrimitive>(node->object);
        // An unavailable getter yields a null that is still written, so each primitive takes
        // exactly two entries and ReadPairs stays in step.
        void *transform = LiPrimitiveGetTransform ? LiPrimitiveGetTransform(p) : nullptr;
        void *material = LiPrimitiveGetMaterial ? LiPrimitiveGetMaterial(p) : nullptr;
        status |= RlObjectWrite(outer, kTransform | kObjectPointer, &transform, s) |
                  RlObjectWrite(outer, 31 | kObjectPointer, &material, s);
        if (node == list)
            break;
        node = node->next;
    }
    return status;
}

// No count is stored: the list just loaded decides how many pairs are read. It must hold the same
// number of primitives, in the same order, as the list WritePairs walked, or everything after it
// in the stream is misread.
LtStatus ReadPairs(LtReference *list, RlObjectStream *s)
{
    RlObjectType *outer = RlObjectTypeFind(kGeometry);
    LtStatus status = 0;
    for (LtReference *node = list ? list->next : nullptr; node && !(status & 2);) {
        auto p = static_cast<LtPrimitive>(node->object);
        void *transform = nullptr, *material = nullptr;
        status |= RlObjectRead(outer, kTransform | kObjectPointer, &transform, s);
        if (!(status & 2))
            status |= RlObjectRead(outer, 31 | kObjectPointer, &material, s);
        // A null leaves the primitive's own transform or material alone. A transform already read
        // is attached even when the material after it failed.
        if (transform && LiPrimitiveSetTransform)
            LiPrimitiveSetTransform(p, static_cast<LtTransform>(transform));
        if (material && LiPrimitiveSetMaterial)
            LiPrimitiveSetMaterial(p, static_cast<LtMaterial>(material));
        if (node == list)
            break;
        node = node->next;
    }
    return status;
}

// The probe: a cube of eight vertices at plus and minus 1 and six
// quadrilaterals.
LtReference *Cube()
{
    // Returning null here makes WriteGeometry fail before it writes anything.
    if (!LiContentsMatch || !LiContentsFindOffset || !RlPrimitiveRecord || !LiPrimitiveReferenceCreate)
        return nullptr;
    static const LtNat32 ids[] = {262, 266, 267, 514, 515, 516, 518, 1025, 1026, 1027};
    LtContents contents = LiContentsMatch(std::size(ids), ids);
    LtPrimitive cube = contents ? LiPrimitiveCreate(contents, 3) : nullptr;
    if (!cube)
        return nullptr;
    // Offsets are looked up in the contents the new primitive reports, not in those requested, so
    // they fit its actual records.
    contents = LiPrimitiveGetContents(cube);
    auto *record = static_cast<unsigned char *>(RlPrimitiveRecord(cube));
    int32_t position = LiContentsFindOffset(contents, 1025),
            vertexLink = LiContentsFindOffset(contents, 1026),
            polygonLink = LiContentsFindOffset(contents, 516), ring = LiContentsFindOffset(contents, 514),
            firstVertex = LiContentsFindOffset(contents, 266),
            firstPolygon = LiContentsFindOffset(contents, 262);
    // A negative offset means the property is absent; storing through it would write in front of
    // the record.
    if (position < 0 || vertexLink < 0 || polygonLink < 0 || ring < 0 || firstVertex < 0 ||
        firstPolygon < 0) {
        LiPrimitiveDestroy(cube);
        return nullptr;
    }
    unsigned char *vertices[8], *faces[6];
    for (int i = 0; i < 8; ++i) {
        vertices[i] = static_cast<unsigned char *>(LiVertexCreate(cube));
        // Bits 0, 1 and 2 of the index choose the signs of x, y and z: vertex 5 (binary 101) lies
        // at (1, -1, 1).
        double p[3] = {i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0};
        std::memcpy(vertices[i] + position, p, sizeof p);
    }
    // Each row holds the four vertices that agree in one coordinate, ordered so that the
    // right-hand normal points outwards. The first, 0 2 3 1, has bit 2 clear throughout and is the
    // face at z = -1.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        faces[f] = static_cast<unsigned char *>(LiPolygonCreate(cube));
        LtReference *r = nullptr;
        for (int v : quads[f])
            r = LiVertexReferenceAppend(r, LiVertexReferenceCreate(vertices[v]));
        RlGeomKeyStore(faces[f] + ring, r, kRlKeyReferenceRing);
    }
    // Links and ring heads hold keys of the records they lead to.
    for (int i = 0; i < 8; ++i)
        RlGeomKeyStore(vertices[i] + vertexLink, vertices[(i + 1) % 8], kRlKeyVertex);
    // The modulo closes the ring, so face 5 leads back to face 0, as vertex 7 leads back to vertex
    // 0.
    for (int f = 0; f < 6; ++f)
        RlGeomKeyStore(faces[f] + polygonLink, faces[(f + 1) % 6], kRlKeyPolygon);
    RlGeomKeyStore(record + firstVertex, vertices[0], kRlKeyVertex);
    RlGeomKeyStore(record + firstPolygon, faces[0], kRlKeyPolygon);
    return LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(cube));
}

// A record is the probe, the probe's pairs, the codec version, the list as that codec writes it
// and, if pairs is set, the list's pairs. The probe goes through the built-in mesh codec whatever
// version is chosen, and its pairs are written even when pairs is false. ReadGeometry relies on
// this layout.
LtStatus WriteGeometry(bool pairs, void *object, RlObjectStream *s)
{
    auto *list = static_cast<LtReference *>(object);
    LtReference *probe = Cube();
    LtStatus status = probe ? MeshCodecWrite(probe, s) : 2;
    if (!(status & 2))
        status |= WritePairs(probe, s);
    DestroyList(probe);
    if (status & 2)
        return status;
    LtNat32 version = RlObjectState().geometryCodec;
    status |= LiDataObjectWrite(3, &version, s);
    LtFunc write = nullptr, read = nullptr;
    LtStatus found = LiGeometryCodecGetCallBack(version, &write, &read);
    // By now the probe and version are in the stream. A codec registered without a write function
    // is reported like an unregistered one, as 258.
    if (found != 0 || !write)
        return status | (found ? found : 258);
    status |= reinterpret_cast<GeometryWriteFunc>(write)(list, s);
    if (pairs && !(status & 2))
        status |= WritePairs(list, s);
    return status;
}

// Fills the target only on full success; on failure it stays null and whatever list was built is
// destroyed.
LtStatus ReadGeometry(bool pairs, void *target, LtNat32 storedVersion, RlObjectStream *s)
{
    auto **place = static_cast<LtReference **>(target);
    *place = nullptr;
    LtReference *list = nullptr;
    LtStatus status = 0;
    // Stored versions 0 and 1 hold the list directly in mesh codec form, with no probe and no
    // codec version before it.
    if (storedVersion < 2) {
        status = MeshCodecRead(&list, s);
    } else {
        // The probe is read only to get past it. Its pairs must be read as well, since the codec
        // version follows them.
        LtReference *probe = nullptr;
        status = MeshCodecRead(&probe, s);
        if (!(status & 2))
            status |= ReadPairs(probe, s);
        DestroyList(probe);
        LtNat32 version = 0;
        if (!(status & 2))
            status |= LiDataObjectRead(3, &version, s);
        if (status & 2)
            return status;
        // The returned status can be ignored because the lookup clears both pointers first, so an
        // unknown version shows as a null read function.
        LtFunc write = nullptr, read = nullptr;
        LiGeometryCodecGetCallBack(version, &write, &read);
        if (!read)
            return status | kNoCodec;
        status |= reinterpret_cast<GeometryReadFunc>(read)(&list, s);
    }
    if (pairs && !(status & 2))
        status |= ReadPairs(list, s);
    if (status & 2) {
        DestroyList(list);
        return status;
    }
    *place = list;
    return status;
}

// Types 33 and 36 share all their code and differ only in this flag: 33 stores the list's
// transforms and materials, 36 leaves them out.
LtStatus WriteGeometryFull(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    return WriteGeometry(true, object, s);
}

LtStatus ReadGeometryFull(LtNat32, LtNat32, void *target, LtNat32 version, RlObjectStream *s)
{
    return ReadGeometry(true, target, version, s);
}

LtStatus WriteGeometrySecond(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    return WriteGeometry(false, object, s);
}

LtStatus ReadGeometrySecond(LtNat32, LtNat32, void *target, LtNat32 version, RlObjectStream *s)
{
    return ReadGeometry(false, target, version, s);
}

void FreeGeometry(void *list)
{
    DestroyList(static_cast<LtReference *>(list));
}

// Transforms: the 4 x 4 matrix; reading concatenates a transform defined
// from it onto the one the allocator made.
LtStatus WriteTransform(void *object, RlObjectStream *s)
{
    double matrix[16];
    if (LiTransformGetMatrix(static_cast<LtTransform>(object), matrix) != 0)
        return 2;
    // The sixteen doubles go out as one object of type 19, and ReadTransform must ask for the same
    // type.
    return RlObjectWrite(RlObjectTypeFind(kTransform), 19, matrix, s);
}

LtStatus ReadTransform(void *target, RlObjectStream *s)
{
    double matrix[16];
    LtStatus status = RlObjectRead(RlObjectTypeFind(kTransform), 19, matrix, s);
    if (status & 2)
        return status;
    // No transform for a matrix that maps nothing or holds a value that is
    // not a number: a damaged stream far more often than no memory.
    LtTransform defined = LiTransformDefine(matrix);
    if (!defined)
        return 2;
    // The defined transform is only a temporary and is destroyed whether or not this succeeds; the
    // target belongs to the caller.
    status |= LiTransformConcatenate(static_cast<LtTransform>(target), defined);
    LiTransformDestroy(defined);
    return status;
}

void *AllocateTransform(LtNat32)
{
    return LiTransformCreate();
}

void FreeTransform(void *transform)
{
    if (transform)
        LiTransformDestroy(static_cast<LtTransform>(transform));
}

} // namespace

// The geometry types use the read slot that receives the stored version, which ReadGeometry needs
// to tell the layouts apart. Transforms use the plain slots and supply an allocator, because
// ReadTransform works on an object that already exists.
void RlObjectGeometryCodecTypes(std::vector<RlObjectCodecType> &types)
{
    types.push_back({kGeometry, 2, 8, 0, 4, nullptr, nullptr, WriteGeometryFull, ReadGeometryFull, nullptr,
                     FreeGeometry, nullptr});
    types.push_back({kGeometrySecond, 2, 8, 0, 4, nullptr, nullptr, WriteGeometrySecond, ReadGeometrySecond,
                     nullptr, FreeGeometry, nullptr});
    types.push_back({kTransform, 1, 8, 0, 0, WriteTransform, ReadTransform, nullptr, nullptr,
                     AllocateTransform, FreeTransform, nullptr});
}

// LiGeometryCodecSetCallBack refuses a version already present, so a second call on the same state
// returns 2 and the first registration stays.
LtStatus RlObjectMeshCodecRegister()
{
    return LiGeometryCodecSetCallBack(1, reinterpret_cast<LtFunc>(MeshCodecWrite),
                                      reinterpret_cast<LtFunc>(MeshCodecRead));
}

// Affects only the calling thread and lasts until set again. Passing null makes MeshSink refuse
// further writes.
LtStatus RlObjectMeshCodecSink(RlObjectStream *stream)
{
    t_writeStream = stream;
    return 0;
}

// The reading counterpart: with null set, MeshSource answers 2.
LtStatus RlObjectMeshCodecSource(RlObjectStream *stream)
{
    t_readStream = stream;
    return 0;
}

// Hands out the two stream setters and the two callbacks that use them, so code outside can drive
// the mesh module over an object stream: set the stream on the same thread first, then let the
// callback run.
LtFunc RlObjectMeshCodecFunction(LtNat32 code)
{
    switch (code) {
    case 0x700010:
        return reinterpret_cast<LtFunc>(RlObjectMeshCodecSink);
    case 0x700011:
        return reinterpret_cast<LtFunc>(MeshSink);
    case 0x700012:
        return reinterpret_cast<LtFunc>(RlObjectMeshCodecSource);
    case 0x700013:
        return reinterpret_cast<LtFunc>(MeshSource);
    default:
        return nullptr;
    }
}
