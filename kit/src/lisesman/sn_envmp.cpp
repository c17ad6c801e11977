// The environment class: records, variables, the update that fills the
// kit environment object, the display geometry of six textured squares,
// and both stored forms.
//
// Face images named by a shader's file-name arguments come from stored
// trees, so they are looked up only as names inside the session's search
// folders (the texture list): an absolute name or one that climbs with
// ".." is reduced to its last part before the search, and a name that is
// not found reaches the renderer as no file at all. The description keeps
// the name as it was given; only the prepared shader and the display
// faces get the path found.
//
// Images read from an object stream belong to nobody else, so the record
// keeps them and frees them with itself; a copy gets its own duplicates.
#include "sn_envmp.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liitface.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_notfy.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_shade.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

// Each environment record wraps a shader description, and creation, copying, stream reading and
// archive reading all obtain it from NewRecord and give it back through FreeRecord. The class must
// be initialised first, since the record list and count live in one shared State. Changes go into
// the description and mark the display stale; Update then prepares a shader from it, puts found
// face paths into that shader and fills the environment object. Display and the stream writer both
// take their faces from RlEnvironmentGetFaces, which turns argument pairs into face positions. Bit
// 2 in a status means failure throughout.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kClassNumber = 14;
constexpr LtNat32 kFreeListCode = 0x17002B;
constexpr LtNat32 kTag = 0x17001B, kMapTag = 0x170067;
constexpr LtNat32 kEnvironmentInterface = 0x8C000A, kReportedClass = 0x8C0001;
constexpr LtNat32 kImageObject = 0x1000025, kPointObject = 11, kDoubleObject = 4, kWordObject = 2;
constexpr LtNat32 kQueryValue = 0x170002;
// Code tests failure with "status & 2". The first two have that bit set (0x12 & 2 and 0x06 & 2
// both give 2), while kWarning and kUnchanged leave it clear and so count as success. Statuses can
// therefore be joined with | without losing a failure.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kWarning = 0x20000000,
                   kUnchanged = 0x8000000;
// Variable codes leave bits 16 to 19 free for call flags. 0xE18011 is variable 0xE08011 with
// kAskOnly set: masking with ~kCallFlags gives the plain code back, and the flag asks whether the
// variable is handled without touching the record.
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
// Passed as the destroy flags when a record or description is dropped before an entity holds it.
// FreeRecord hands it on to RlShaderDescDestroy.
constexpr LtNat32 kPartlyMade = 0x40000001;
// Entity streams hold environments from stream version 3 on.
constexpr LtNat32 kFirstStreamVersion = 3;
// The session view bounds the infinite cube map with room to spare.
constexpr double kInfiniteMargin = 1.5;
// New records start with settings 4 and 0. SetVariable accepts 0 to kLastSetting for both, so 5 is
// taken and 6 is refused.
constexpr LtNat32 kDefaultSettingA = 4, kDefaultSettingB = 0, kLastSetting = 5;
// The search list of textures.
constexpr LtNat32 kTextureList = kRlFileList0 << 2;
// The session-view variable holding the bounds of what it shows.
constexpr LtNat32 kViewBounds = 0xB0800C;

// Variables (the shared aliases beside them).
constexpr LtNat32 kShaderVar = 0xE00010;    // 0x41
constexpr LtNat32 kClassVar = 0xE00012;     // 0x47
constexpr LtNat32 kInterfaceVar = 0xE00014; // 0x4F
constexpr LtNat32 kIndexVar = 0xE08011;     // 0x8045
constexpr LtNat32 kEditVar = 0xE08013;      // 0x8046
constexpr LtNat32 kEnvironmentVar = 0xE0000E;
constexpr LtNat32 kDisplayVar = 0xE0000F;
// These six codes must stay consecutive: PairOf subtracts the first one to index
// kRlEnvironmentFaceOrder.
constexpr LtNat32 kFirstFaceVar = 0xE08001, kLastFaceVar = 0xE08006;
constexpr LtNat32 kSettingAVar = 0xE08008, kSettingBVar = 0xE08009;
constexpr LtNat32 kCentreVar = 0xE0800A, kSizeVar = 0xE0800B;

// The unit cube's corners and the four of each face by position.
constexpr double kCorner[8][3] = {
    {0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5},
    {0.5, 0.5, 0.5},  {0.5, -0.5, 0.5},  {-0.5, 0.5, 0.5},  {-0.5, -0.5, 0.5},
};
// Indexes into kCorner, so A is 0 and H is 7. The order of the letters must match the rows of that
// table.
enum
{
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H
};
// Positions run +x, -x, +y, -y, +z, -z. For position 0 the corners E, A, B, F all have x = 0.5.
// The order inside a row matters too, because RlEnvironmentFaceCreate pairs it with fixed texture
// coordinates; changing it would turn or mirror the picture.
constexpr int kFaceCorners[kRlEnvironmentFaces][4] = {{E, A, B, F}, {H, D, C, G}, {G, C, A, E},
                                                      {F, B, D, H}, {G, E, F, H}, {A, C, D, B}};

struct ClassState
{
    bool initialised = false;
    // Kept so that NewRecord and the purge can tell whether class number 14 still belongs to this
    // class.
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    // Live records: raised in NewRecord, lowered in FreeRecord, and reported by
    // RlEnvironmentRecordCount.
    LtNat32 count = 0;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

void DestroyShader(LtShader shader)
{
    // The library entry points are function pointers that may be unset, so they are tested before
    // use.
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

void DestroyImage(LtImage image)
{
    if (image)
        LiImageDestroy(image);
}

LtNat32 IndexOf(const RlEnvironmentRecord *r)
{
    // The index is the low 16 bits of what the description reports. A missing record, description
    // or entry point gives 0, which FaceBase treats as a shader without faces.
    return r && r->description && RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) & 0xFFFF : 0;
}

// The first face argument of a cube map's shader, 0 for other shaders.
LtNat32 FaceBase(LtNat32 index)
{
    // From the base on, a cube map's arguments come in pairs: base + 2 * pair is the image and the
    // next one the file name. Pair 2 is thus base + 4 and base + 5, and the six pairs end at base
    // + 11.
    return index == kRlFixedCubeMapIndex      ? kRlFixedCubeMapBase
           : index == kRlInfiniteCubeMapIndex ? kRlInfiniteCubeMapBase
                                              : 0;
}

// Takes over the description only when it succeeds. On null the caller still has to destroy it, as
// Copy and Read do. The archive reader passes null and fills the description in later.
RlEnvironmentRecord *NewRecord(LtShaderDesc description)
{
    ClassState &st = State();
    // If another class now holds the number, the free list went with the old registration, so
    // allocating from it is refused.
    if (!st.initialised || RlEntityClassFind(kClassNumber) != st.entityClass)
        return nullptr;
    auto *r = static_cast<RlEnvironmentRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    // Zeroing makes every pointer null. FreeRecord depends on this, since it may be handed a
    // record that has had little or nothing filled in.
    std::memset(r, 0, sizeof *r);
    r->description = description;
    r->settingA = kDefaultSettingA;
    r->settingB = kDefaultSettingB;
    // With no display built yet, the first request for it has to build one.
    r->flags = kRlEnvironmentDisplayStale;
    ++st.count;
    return r;
}

void ReleaseRing(LtReference *ring)
{
    if (!ring)
        return;
    // The walk stops on a null link as well as on coming back to the start, so a chain that is not
    // closed also ends.
    LtReference *n = ring;
    do {
        auto *p = static_cast<LtPrimitive>(n->object);
        // The polygons do not free their materials, so these are destroyed here, while the
        // primitives can still be asked for them. Afterwards the references and primitives go
        // together.
        LtMaterial m = p && LiPrimitiveGetMaterial ? LiPrimitiveGetMaterial(p) : nullptr;
        if (m && LiMaterialDestroy)
            LiMaterialDestroy(m);
        n = n->next;
    } while (n && n != ring);
    if (LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(ring, 1);
}

// Frees a record and everything it holds; a description that cannot be
// destroyed keeps the record.
LtStatus FreeRecord(RlEnvironmentRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    // The description goes first because its destruction can be refused. At this point nothing
    // else has been released, so the record is still whole when the failure is returned.
    if (r->description && RlShaderDescDestroy) {
        if (LtStatus status = RlShaderDescDestroy(r->description, flags); status & 2)
            return status;
    }
    DestroyShader(r->shader);
    if (r->environment && LiEnvironmentDestroy)
        LiEnvironmentDestroy(r->environment);
    RlEnvironmentDisplayRelease(r);
    // The images are freed after the description, whose shader may still name them. Slots without
    // an image are null and are skipped.
    for (LtImage image : r->images)
        DestroyImage(image);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    --State().count;
    LiFreeListDeallocate(State().records, r);
    return 0;
}

LtStatus DescriptionGet(LtEntity entity, RlEnvironmentRecord *r, LtNat32 argument, LtData *out)
{
    *out = LtData{};
    if (!RlShaderDescGetArg)
        return 2;
    return RlShaderDescGetArg(entity, r->description, argument, kQueryValue, 0, out);
}

LtStatus DescriptionSet(LtEntity entity, RlEnvironmentRecord *r, LtNat32 argument, const LtData *value)
{
    if (!RlShaderDescQueryArg)
        return 2;
    // The call takes a pointer it may write through, so it works on a copy and the caller's value
    // stays as it was.
    LtData copy = *value;
    return RlShaderDescQueryArg(entity, r->description, argument, kQueryValue, 0, &copy);
}

bool Climbs(const std::string &name)
{
    size_t start = 0;
    // Splits at both kinds of slash and compares whole parts. "a/../b" climbs because its middle
    // part is exactly "..", while "a..b" does not. The <= lets an empty last part end the loop
    // normally.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The path of a face image found through the texture search list, empty
// when the name is unusable or nothing is found.
std::string LocateFace(const char *name)
{
    if (!name || !*name)
        return {};
    std::string plain = name;
    // A leading slash of either kind or a colon in second place counts as absolute. Plain relative
    // names such as "sky/top.tif" keep their folder part and are searched for as they are.
    const bool absolute = plain[0] == '/' || plain[0] == '\\' || (plain.size() > 1 && plain[1] == ':');
    if (absolute || Climbs(plain)) {
        // "C:\maps\sky.tif" and "../maps/sky.tif" both become "sky.tif". "C:sky.tif" has no
        // separator to cut at, so it ends up empty and is not looked up.
        const size_t last = plain.find_last_of("/\\");
        plain = last == std::string::npos ? std::string() : plain.substr(last + 1);
        if (plain.empty() || plain == "." || plain == "..")
            return {};
        // The last part can itself begin with a drive: "/maps/c:sky.tif" leaves "c:sky.tif", which
        // is refused here.
        if (plain.size() > 1 && plain[1] == ':')
            return {};
    }
    const char *path = nullptr;
    if (RlSessionFindFile(plain.c_str(), kRlFileMustExist | kRlFileNotAsGiven | kTextureList, nullptr,
                          nullptr, &path) != 0 ||
        !path)
        return {};
    // Returning a std::string copies the text, so callers do not depend on how long the session
    // keeps its path.
    return path;
}

// The prepared shader gets the paths of its face files (or none).
LtStatus LocateFaces(LtEntity entity, RlEnvironmentRecord *r)
{
    // Names are read from the description but written to r->shader, the prepared one. A later
    // update therefore starts again from the name as given and not from a path found earlier.
    const LtNat32 base = FaceBase(IndexOf(r));
    if (!base || !r->shader || !RlShaderSetArgByIndex)
        return 0;
    LtStatus status = 0;
    for (LtNat32 pair = 0; pair < kRlEnvironmentFaces; ++pair) {
        LtData image{}, name{};
        DescriptionGet(entity, r, base + 2 * pair, &image);
        // A face with an image in memory needs no file, so its name is not searched for.
        if (image.type == LtTypeGenericPtr && image.value.ptr)
            continue;
        if (DescriptionGet(entity, r, base + 2 * pair + 1, &name) != 0 || name.type != LtTypeString)
            continue;
        const std::string path = LocateFace(name.value.str);
        LtData value{};
        value.type = LtTypeString;
        value.value.str = path.c_str();
        // The result is stored even when the search found nothing; otherwise the unresolved name
        // would stay in the prepared shader.
        status |= RlShaderSetArgByIndex(r->shader, base + 2 * pair + 1, 0, &value);
    }
    return status;
}

// The transform that places the unit cube.
LtStatus Placement(LtEntity entity, RlEnvironmentRecord *r, LtTransform *out)
{
    *out = nullptr;
    // A fixed cube map supplies centre and size from its own arguments. An infinite one takes them
    // from the session's current view, so its placement can differ from call to call.
    double centre[3] = {}, size = 0;
    const LtNat32 index = IndexOf(r);
    if (index == kRlFixedCubeMapIndex) {
        LtData c{}, s{};
        LtStatus status = DescriptionGet(entity, r, kRlCubeMapCentre, &c);
        status |= DescriptionGet(entity, r, kRlCubeMapSize, &s);
        if (status & 2)
            return status;
        // The types are checked before the union is read. A float size is read from the same
        // double member as a double one.
        if ((c.type != LtTypePoint && c.type != LtTypeVector) ||
            (s.type != LtTypeDouble && s.type != LtTypeFloat))
            return kBadArgument;
        std::copy(c.value.v, c.value.v + 3, centre);
        size = s.value.d;
    } else if (index == kRlInfiniteCubeMapIndex) {
        RlSessionRecord *session = RlSessionRecordOf(nullptr);
        LtEntity view = session ? session->currentView : nullptr;
        if (!view)
            return kBadArgument;
        LtData bounds{};
        if (LtStatus status = LiEntityGetVariable(view, kViewBounds, &bounds); status & 2)
            return status;
        double extent = 0;
        for (int i = 0; i < 3; ++i) {
            // Bounds come as low and high for x, y and z in turn. For x 0 to 10, y -2 to 2 and z 0
            // to 4, the centre is (5, 0, 2), the largest extent 10 and the size 15.
            const double low = bounds.value.v[2 * i], high = bounds.value.v[2 * i + 1];
            centre[i] = (low + high) / 2;
            extent = std::max(extent, high - low);
        }
        size = kInfiniteMargin * extent;
    } else {
        return kBadArgument;
    }
    LtTransform t = LiTransformCreate();
    if (!t)
        return kNoMemory;
    // The unit cube's corners lie at plus and minus 0.5, so scaling by size gives an edge of
    // exactly that length. If either step fails, the new transform is destroyed and *out stays
    // null.
    LtStatus status = LiTransformScale(t, size, size, size);
    status |= LiTransformTranslate(t, centre);
    // On success the caller owns the transform; Display destroys it in its answer helper.
    if (status & 2) {
        LiTransformDestroy(t);
        return status;
    }
    *out = t;
    return 0;
}

// Variable 0xE0000F: a copy of the display ring, made or placed anew.
LtStatus Display(LtEntity entity, RlEnvironmentRecord *r, LtData *out)
{
    *out = RlDataPointer(nullptr);
    LtTransform t = nullptr;
    if (LtStatus status = Placement(entity, r, &t); status & 2)
        return status;
    // Once the placement exists, each way out goes through this helper, so the transform is freed
    // exactly once. The caller receives a copy of the ring and the record keeps its own. After a
    // failure the answer stays a null pointer.
    auto answer = [&](LtStatus status) {
        LiTransformDestroy(t);
        if (!(status & 2) && r->display && LiPrimitiveReferenceCopy)
            *out = RlDataPointer(LiPrimitiveReferenceCopy(r->display, 0));
        return status;
    };
    // The faces have not changed, so the existing squares are kept and just moved. This still has
    // to happen on each request, because the centre, size or view may give a new transform.
    if (r->display && !(r->flags & kRlEnvironmentDisplayStale)) {
        if (!LiPrimitiveSetTransform)
            return answer(kBadArgument);
        LtStatus status = 0;
        LtReference *n = r->display;
        do {
            status |= LiPrimitiveSetTransform(static_cast<LtPrimitive>(n->object), t);
            n = n->next;
        } while (n && n != r->display);
        return answer(status);
    }
    RlEnvironmentDisplayRelease(r);
    const char *names[kRlEnvironmentFaces] = {};
    LtImage images[kRlEnvironmentFaces] = {};
    if (LtStatus status = RlEnvironmentGetFaces(entity, r, names, images, nullptr); status & 2) {
        r->flags &= ~kRlEnvironmentDisplayStale;
        return answer(status);
    }
    LtReference *ring = nullptr;
    for (LtNat32 p = 0; p < kRlEnvironmentFaces; ++p) {
        double corners[4][3];
        for (int k = 0; k < 4; ++k)
            std::copy(kCorner[kFaceCorners[p][k]], kCorner[kFaceCorners[p][k]] + 3, corners[k]);
        // An image in memory wins over a file name. A face with neither, or whose file is not
        // found, still gets its square, without a picture argument.
        const std::string path = images[p] ? std::string() : LocateFace(names[p]);
        LtStatus status =
            RlEnvironmentFaceCreate(&ring, corners, path.empty() ? nullptr : path.c_str(), images[p], t);
        // One failed face drops the squares made so far. The stale mark stays set, so the next
        // request builds the ring again.
        if (status & 2) {
            ReleaseRing(ring);
            return answer(status);
        }
    }
    r->display = ring;
    r->flags &= ~kRlEnvironmentDisplayStale;
    return answer(0);
}

// ---- Slot callbacks -----------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<RlEnvironmentRecord *>(data), flags);
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    *out = nullptr;
    auto *source = static_cast<RlEnvironmentRecord *>(data);
    // The display, prepared shader and environment object are not copied. They stay null in the
    // new record and are made when they are next needed.
    if (!source || !RlShaderDescCopy)
        return kBadArgument;
    LtShaderDesc description = nullptr;
    if (LtStatus status = RlShaderDescCopy(source->description, flags, &description); status & 2)
        return status;
    RlEnvironmentRecord *r = NewRecord(description);
    if (!r) {
        // NewRecord did not take the description, so it is destroyed here.
        RlShaderDescDestroy(description, kPartlyMade);
        return kNoMemory;
    }
    r->settingA = source->settingA;
    r->settingB = source->settingB;
    // The copy's shader names the images the source keeps: it gets its own.
    const LtNat32 base = FaceBase(IndexOf(source));
    LtShader shader = RlShaderDescGetShader ? RlShaderDescGetShader(description) : nullptr;
    for (LtNat32 pair = 0; base && shader && pair < kRlEnvironmentFaces; ++pair) {
        LtData held{};
        // Only an image that the source both keeps and still names in its shader is duplicated.
        // Images supplied from outside are not in the images array, so the copy goes on naming the
        // same ones.
        if (!source->images[pair] || DescriptionGet(nullptr, source, base + 2 * pair, &held) != 0 ||
            held.value.ptr != source->images[pair])
            continue;
        LtImage own = RlImageDuplicate(source->images[pair]);
        LtData value = RlDataPointer(own);
        // If duplication or the assignment fails, the argument is set to null. Otherwise the copy
        // would name an image that disappears when the source record is freed.
        if (!own || (RlShaderSetArgByIndex(shader, base + 2 * pair, 0, &value) & 2)) {
            DestroyImage(own);
            value = RlDataPointer(nullptr);
            RlShaderSetArgByIndex(shader, base + 2 * pair, 0, &value);
            continue;
        }
        r->images[pair] = own;
    }
    *out = r;
    return 0;
}

LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    // A missing value is reported as type 0. The result is nonzero on a mismatch, which lets
    // SetVariable return it directly.
    if (value && value->type == expected)
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kBadArgument;
}

// A face variable's face pair, or -1 for another variable.
int PairOf(LtNat32 code)
{
    // Code 0xE08003, for example, uses entry 2 of the order table. The table maps a face position
    // to its argument pair here and a pair to its position in RlEnvironmentGetFaces, so the two
    // agree only while it is its own inverse.
    return code >= kFirstFaceVar && code <= kLastFaceVar
               ? static_cast<int>(kRlEnvironmentFaceOrder[code - kFirstFaceVar])
               : -1;
}

LtStatus SetFace(LtEntity entity, RlEnvironmentRecord *r, LtNat32 pair, const LtData *value)
{
    const LtNat32 base = FaceBase(IndexOf(r));
    if (!base)
        return kBadArgument;
    // A pointer goes to the pair's image argument, a string to the file-name argument after it.
    const bool image = value->type == LtTypeGenericPtr;
    LtStatus status = DescriptionSet(entity, r, base + 2 * pair + (image ? 0 : 1), value);
    if (status & 2)
        return status;
    // An image this record kept and the shader no longer names goes.
    if (image && r->images[pair] && r->images[pair] != value->value.ptr) {
        // This waits until the new value has been accepted. Destroying the image earlier would
        // leave the shader naming a freed image if the assignment failed. Setting the same image
        // again keeps it.
        DestroyImage(r->images[pair]);
        r->images[pair] = nullptr;
    }
    r->flags |= kRlEnvironmentDisplayStale;
    return status;
}

LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlEnvironmentRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // The first switch only finds the type a variable needs, with 0 standing for an unknown code.
    // That lets unknown codes and kAskOnly be answered before the record or value is looked at;
    // the second switch does the work.
    LtNat32 expected = 0;
    switch (plain) {
    case kIndexVar:
    case 0x8045:
        expected = LtTypeNat32;
        break;
    case kEditVar:
    case 0x8046:
        expected = LtTypeBitfield;
        break;
    case kCentreVar:
        expected = LtTypePoint;
        break;
    case kSizeVar:
        expected = LtTypeDouble;
        break;
    case kSettingAVar:
    case kSettingBVar:
        expected = LtTypeEnum;
        break;
    default:
        if (PairOf(plain) >= 0)
            expected = LtTypeString;
        break;
    }
    if (!expected)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    const int pair = PairOf(plain);
    // Faces are handled before the common type check because they accept two types, while expected
    // can name just one.
    if (pair >= 0) {
        if (!value || (value->type != LtTypeString && value->type != LtTypeGenericPtr))
            return BadType(value, LtTypeString, plain);
        return SetFace(entity, r, static_cast<LtNat32>(pair), value);
    }
    if (LtStatus status = BadType(value, expected, plain))
        return status;
    switch (plain) {
    case kIndexVar:
    case 0x8045:
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : 2;
    case kEditVar:
    case 0x8046:
        return RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : 2;
    case kCentreVar:
    case kSizeVar: {
        // Centre and size can be set on both cube maps. Other environment shaders have no such
        // arguments and are refused.
        if (!FaceBase(IndexOf(r)))
            return kBadArgument;
        LtStatus status =
            DescriptionSet(entity, r, plain == kCentreVar ? kRlCubeMapCentre : kRlCubeMapSize, value);
        if (!(status & 2))
            r->flags |= kRlEnvironmentDisplayStale;
        return status;
    }
    default: {
        // The value is unsigned, so the upper limit is the whole range check. It also guarantees
        // that the value fits the uint8_t field.
        if (value->value.n32 > kLastSetting)
            return kBadArgument;
        uint8_t &setting = plain == kSettingAVar ? r->settingA : r->settingB;
        // Setting the value already held reports kUnchanged, which lacks the failure bit, and
        // leaves the display as it is.
        if (setting == value->value.n32)
            return kUnchanged;
        setting = static_cast<uint8_t>(value->value.n32);
        r->flags = kRlEnvironmentDisplayStale;
        return 0;
    }
    }
}

LtStatus GetVariable(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlEnvironmentRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    static const LtNat32 kKnown[] = {kShaderVar, 0x41,    kClassVar, 0x47,   kInterfaceVar,   0x4F,
                                     kIndexVar,  0x8045,  kEditVar,  0x8046, kEnvironmentVar, kDisplayVar,
                                     kCentreVar, kSizeVar};
    // Both spellings of a variable, such as 0xE00010 and 0x41, are accepted. Unknown codes return
    // 2 before the record is needed, so a kAskOnly call works with a null record and a null out.
    bool known = PairOf(plain) >= 0;
    for (LtNat32 k : kKnown)
        known = known || k == plain;
    if (!known)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    switch (plain) {
    case kShaderVar:
    case 0x41:
        *out = LtData{};
        out->type = LtTypeShader;
        out->value.ptr = r->shader;
        return 0;
    case kClassVar:
    case 0x47:
        *out = RlDataNat32(kReportedClass, LtTypeBitfield);
        return 0;
    case kInterfaceVar:
    case 0x4F:
        *out = RlDataNat32(kEnvironmentInterface, LtTypeBitfield);
        return 0;
    case kIndexVar:
    case 0x8045:
        *out = RlDataNat32(IndexOf(r));
        return 0;
    case kEditVar:
    case 0x8046:
        *out = RlDataNat32(RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0, LtTypeBitfield);
        return 0;
    // The hidden environment answers null even when the record holds a filled environment object.
    case kEnvironmentVar:
        *out = RlDataPointer(IndexOf(r) == kRlHiddenEnvironmentIndex ? nullptr : r->environment);
        return 0;
    case kDisplayVar:
        // This is the one variable whose reading can change the record: it may build the squares
        // or move them.
        return Display(entity, r, out);
    case kCentreVar:
    case kSizeVar:
        if (!FaceBase(IndexOf(r)))
            return kBadArgument;
        return DescriptionGet(entity, r, plain == kCentreVar ? kRlCubeMapCentre : kRlCubeMapSize, out);
    default: {
        const LtNat32 base = FaceBase(IndexOf(r));
        if (!base)
            return kBadArgument;
        return DescriptionGet(entity, r, base + 2 * static_cast<LtNat32>(PairOf(plain)), out);
    }
    }
}

LtStatus Update(LtEntity entity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlEnvironmentRecord *>(data);
    if (result)
        *result = 1;
    if (!r || !result || !RlShaderDescPrepare)
        return kBadArgument;
    // The current shader is handed over through place and the record takes back whatever the call
    // leaves there. That happens before the status test, so the record is up to date even when
    // preparing fails.
    LtShader place = r->shader;
    r->shader = nullptr;
    LtStatus status = RlShaderDescPrepare(r->description, &place, result);
    r->shader = place;
    if (status & 2)
        return status;
    // Must follow the preparation and precede the fill below, which reads the prepared shader and
    // so needs the face paths already in it.
    LocateFaces(entity, r);
    if (r->environment) {
        RlRenderContext *context = RlSessionRenderContext(nullptr);
        // The environment object is reused, so the render context is told to release what it holds
        // for it before new contents go in.
        if (context && context->textureRelease)
            context->textureRelease(r->environment, 1, 0);
    } else if (!RlEnvironmentRecordAllocate || !(r->environment = RlEnvironmentRecordAllocate())) {
        return kNoMemory;
    }
    const LtStatus fill =
        RlEnvironmentFromShader ? RlEnvironmentFromShader(r->environment, r->shader) : kBadArgument;
    if (fill & 2) {
        if (LiEnvironmentDestroy)
            LiEnvironmentDestroy(r->environment);
        // An environment that could not be filled is dropped. The null pointer makes the next
        // update allocate a new one instead of reusing it.
        r->environment = nullptr;
    }
    *result = 4;
    return fill;
}

LtStatus Action(LtEntity entity, void *data, LtNat32 action, LtData *arguments)
{
    auto *r = static_cast<RlEnvironmentRecord *>(data);
    if (!RlShaderDescAction)
        return 2;
    return RlShaderDescAction(entity, r ? r->description : nullptr, action, arguments);
}

LtStatus Write(LtEntity entity, void *data, void *stream)
{
    auto *r = static_cast<RlEnvironmentRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || RlEntityArchiveVersion() < kFirstStreamVersion)
        return kBadArgument;
    const char *names[kRlEnvironmentFaces] = {};
    LtImage images[kRlEnvironmentFaces] = {};
    LtNat32 mask = 0;
    // Another environment shader stores no faces.
    if (RlEnvironmentGetFaces(entity, r, names, images, &mask) & 2)
        mask = 0;
    // The low bits say which positions hold an image, and the settings sit in the top two bytes.
    // With an image at position 0 and the default settings 4 and 0, the word is 0x00040001.
    LtNat32 word = mask | LtNat32(r->settingA) << 16 | LtNat32(r->settingB) << 24;
    LtStatus status = LiDataObjectWrite(kWordObject, &word, s);
    // Faces are written in position order, as an image or as a name according to the mask. Read
    // follows the same bits to know which kind comes next, so both must keep this order.
    for (LtNat32 p = 0; p < kRlEnvironmentFaces; ++p)
        status |= (mask & (1u << p)) ? LiDataObjectWrite(kImageObject, &images[p], s)
                                     : RlEntityStreamTextWrite(names[p], stream);
    // Size 0 stands for a cube map without a size of its own, which Read turns back into an
    // infinite one. The centre is then just a filler.
    double centre[3] = {1, 1, 1}, size = 0;
    if (IndexOf(r) == kRlFixedCubeMapIndex) {
        LtData c{}, z{};
        if (DescriptionGet(entity, r, kRlCubeMapCentre, &c) == 0)
            std::copy(c.value.v, c.value.v + 3, centre);
        if (DescriptionGet(entity, r, kRlCubeMapSize, &z) == 0)
            size = z.value.d;
    }
    LtNat32 resolution = 0;
    status |= LiDataObjectWrite(kPointObject, centre, s);
    status |= LiDataObjectWrite(kDoubleObject, &size, s);
    return status | LiDataObjectWrite(kWordObject, &resolution, s);
}

// A stored value put into a new shader; one equal to the default already
// there is no news.
LtStatus SetStoredArg(LtShader shader, LtNat32 number, const LtData *value)
{
    const LtStatus status = RlShaderSetArgByIndex(shader, number, 0, value);
    // kUnchanged would otherwise be joined into the status that Read returns.
    return status == kUnchanged ? 0 : status;
}

LtStatus Read(LtEntity, void *stream, void **data)
{
    *data = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 word = 0, resolution = 0;
    char *names[kRlEnvironmentFaces] = {};
    LtImage images[kRlEnvironmentFaces] = {};
    double centre[3] = {}, size = 0;
    LtShader shader = nullptr;
    LtShaderDesc description = nullptr;
    RlEnvironmentRecord *r = nullptr;
    // Frees whatever exists at the moment of failure through its outermost owner: the record owns
    // the description, and the description owns the shader. Destroying an inner object as well
    // would free it twice. Names and images still in the local arrays have not been handed over,
    // so they are freed separately.
    auto fail = [&](LtStatus status) {
        for (LtNat32 p = 0; p < kRlEnvironmentFaces; ++p) {
            if (names[p])
                RlSessionStringOps()->free(names[p]);
            DestroyImage(images[p]);
        }
        if (r)
            FreeRecord(r, kPartlyMade);
        else if (description)
            RlShaderDescDestroy(description, kPartlyMade);
        else
            DestroyShader(shader);
        return status;
    };
    LtStatus status = LiDataObjectRead(kWordObject, &word, s);
    // Reading stops at the first failure, because the position in the stream is then no longer
    // known to match the layout.
    for (LtNat32 p = 0; p < kRlEnvironmentFaces && !(status & 2); ++p)
        status |= (word & (1u << p)) ? LiDataObjectRead(kImageObject, &images[p], s)
                                     : RlEntityStreamTextRead(&names[p], stream);
    if (!(status & 2))
        status |= LiDataObjectRead(kPointObject, centre, s);
    if (!(status & 2))
        status |= LiDataObjectRead(kDoubleObject, &size, s);
    if (!(status & 2))
        status |= LiDataObjectRead(kWordObject, &resolution, s);
    if (status & 2)
        return fail(status);
    // A legacy environment without a size is a cube around everything.
    const bool fixed = size > 0;
    if (!(shader = LiInterfaceCreate(kEnvironmentInterface, fixed ? "fixed cube map" : "infinite cube map")))
        return fail(kBadArgument);
    // Until the description exists the shader stands alone, and fail destroys it directly. From
    // then on it goes with the description.
    if (!RlShaderDescCreate || !(description = RlShaderDescCreate(shader, RlShaderGetIndex(shader))))
        return fail(kNoMemory);
    if (!(r = NewRecord(description)))
        return fail(kNoMemory);
    r->flags = (word & 0xFFFF) | kRlEnvironmentDisplayStale;
    // For the word 0x00040001 the casts keep one byte each, giving settings 4 and 0.
    r->settingA = static_cast<uint8_t>(word >> 16);
    r->settingB = static_cast<uint8_t>(word >> 24);
    if (!RlShaderSetArgByIndex)
        return fail(kBadArgument);
    if (fixed) {
        LtData c{};
        c.type = LtTypePoint;
        std::copy(centre, centre + 3, c.value.v);
        // The cube map shaders hold their size as a float.
        const LtData z = RlDataReal(size, LtTypeFloat);
        status |= SetStoredArg(shader, kRlCubeMapCentre, &c);
        status |= SetStoredArg(shader, kRlCubeMapSize, &z);
    }
    const LtNat32 base = fixed ? kRlFixedCubeMapBase : kRlInfiniteCubeMapBase;
    for (LtNat32 p = 0; p < kRlEnvironmentFaces && !(status & 2); ++p) {
        // The stream stores faces by position, the shader by argument pair; the order table
        // translates between them.
        const LtNat32 pair = kRlEnvironmentFaceOrder[p];
        if (images[p]) {
            const LtData value = RlDataPointer(images[p]);
            status |= SetStoredArg(shader, base + 2 * pair, &value);
            if (!(status & 2)) {
                // The image moves to the record once the shader has accepted it. Clearing the
                // local slot keeps fail from freeing it a second time.
                r->images[pair] = images[p];
                images[p] = nullptr;
            }
        } else if (names[p]) {
            LtData value{};
            value.type = LtTypeString;
            value.value.str = names[p];
            status |= SetStoredArg(shader, base + 2 * pair + 1, &value);
            RlSessionStringOps()->free(names[p]);
            names[p] = nullptr;
        }
    }
    if (status & 2)
        return fail(status);
    *data = r;
    // The kObjectSkipped bit is taken out before the status goes back; other warnings still reach
    // the caller.
    return status & ~LtNat32(kObjectSkipped);
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlEnvironmentRecord *>(data);
    if (!r)
        return kBadArgument;
    return RlShaderDescDebugPrint ? RlShaderDescDebugPrint(r->description, flags) : 0;
}

// ---- Archive form ---------------------------------------------------------

RlEnvironmentRecord *RecordOfWritten(void *value)
{
    // Writing receives the entity's node, so the record is reached through its body. The reading
    // side passes bare records instead, as TagEnd and TagFree show.
    auto *n = static_cast<RlEntityNode *>(value);
    return n && n->body ? static_cast<RlEnvironmentRecord *>(n->body->privateData) : nullptr;
}

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    RlEnvironmentRecord *r = RecordOfWritten(value);
    if (!r)
        return kBadArgument;
    // The settings occupy the same two top bytes as in the stream form, but the low half carries
    // the record's flags and not an image mask.
    const LtNat32 word = r->flags | (LtNat32(r->settingA) | LtNat32(r->settingB) << 8) << 16;
    const LtData flags = RlDataNat32(word, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kTag, attributes);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    return status | RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagBegin(LcElementFrame *element)
{
    // The record is made empty when the element opens and waits in the element's user data. TagEnd
    // adds the description once the nested elements have been read.
    RlEnvironmentRecord *r = NewRecord(nullptr);
    if (!r)
        return kNoMemory;
    if (RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(r)) != 0) {
        FreeRecord(r, kPartlyMade);
        return kNoMemory;
    }
    return 0;
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    auto *r = reinterpret_cast<RlEnvironmentRecord *>(RlArchiveElementGetUserData(element));
    // Cleared at once, because from here the record is either freed or returned and the element
    // must not point to it any more.
    RlArchiveElementSetUserData(element, 0);
    if (status & 2) {
        FreeRecord(r, kPartlyMade);
        return status;
    }
    if (!r)
        return kNoMemory;
    LtStatus answer = 0;
    if (LtData *word = RlArchiveElementGetAttribute(element, 1, 1)) {
        // The stored low bits are not taken over: a record just read has no display, so its state
        // starts as stale. Without the attribute the defaults from NewRecord stay.
        r->flags = kRlEnvironmentDisplayStale;
        r->settingA = static_cast<uint8_t>(word->value.n32 >> 16);
        r->settingB = static_cast<uint8_t>(word->value.n32 >> 24);
    }
    bool described = false;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *v = ring ? ring->Head() : nullptr; v; v = v->next) {
        RlArchiveValue &value = v->record;
        if (value.code != static_cast<int32_t>(kRlShaderDescTag))
            continue;
        // The first description is the one used. A further one raises a warning and is left in the
        // ring.
        if (described) {
            answer |= kWarning;
            continue;
        }
        if (!value.value) {
            answer |= 2;
            continue;
        }
        described = true;
        r->description = static_cast<LtShaderDesc>(value.value);
        // Emptying the ring's entry passes ownership to the record. Left in place, the same
        // description would be held twice.
        value = RlArchiveValue{};
    }
    if (!r->description) {
        FreeRecord(r, kPartlyMade);
        return answer | 2;
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        // The record was not accepted as the element's value, so it still belongs here and is
        // freed together with its description.
        FreeRecord(r, kPartlyMade);
        return answer | given;
    }
    return answer;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlEnvironmentRecord *>(record->value), kPartlyMade);
    // FreeRecord accepts null, so a second call for the same entry does nothing.
    record->value = nullptr;
}

// "EnvironmentMap" is declared for the stored forms of other kits and is
// neither written nor read here.
LtStatus MapTagWrite(LcWriter *, void *, LcTagAttributes *)
{
    return kBadArgument;
}

LtStatus MapTagEnd(LcElementFrame *, LtStatus)
{
    return kBadArgument;
}

LtStatus RegisterTags()
{
    // A tag that is already registered counts as success, so the class can be initialised again
    // without declaring its tags twice.
    if (LiModuleIsInitialised(150, 0) != 0 || RlArchiveTagFind(kTag))
        return 0;
    LcTagIntBase *tag =
        RlArchiveUserTagRegister(kTag, "EnvironmentEntity", TagBegin, TagEnd, TagWrite, TagFree, nullptr,
                                 RlKeptElementExchange<RlEnvironmentRecord>, nullptr);
    if (!tag)
        return kNoMemory;
    LtStatus status = RlArchiveUserTagAddArg(tag, 1, "envmp_flags", LtTypeBitfield);
    status |= RlArchiveUserTagAddArg(tag, 2, "centre", LtTypePoint);
    status |= RlArchiveUserTagAddArg(tag, 3, "size", LtTypeFloat);
    status |= RlArchiveUserTagAddArg(tag, 4, "resolution", LtTypeNat32);
    LcTagIntBase *map = RlArchiveUserTagRegister(kMapTag, "EnvironmentMap", nullptr, MapTagEnd, MapTagWrite,
                                                 nullptr, nullptr, nullptr, nullptr);
    if (!map)
        return kNoMemory;
    status |= RlArchiveUserTagAddArg(map, 1, "id", LtTypeNat8);
    status |= RlArchiveUserTagAddArg(map, 2, "filename", LtTypeString);
    return status;
}

template <typename F>
LtFunc Fn(F f)
{
    // The slot table stores one pointer type for callbacks of different shapes. C++ requires the
    // call to be made through the original type, so each function above must keep exactly the
    // signature its slot is called with.
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtEntity RlEnvironmentEntityCreate(const char *name, LtShader shader)
{
    ClassState &st = State();
    // From here on the shader belongs to this function. Each failure below destroys it, directly
    // or through the description or record that has taken it over, so the caller must not free it
    // after a null result.
    if (!shader)
        return nullptr;
    if (!st.initialised || !RlShaderDescCreate) {
        DestroyShader(shader);
        return nullptr;
    }
    LtShaderDesc description = RlShaderDescCreate(shader, RlShaderGetIndex(shader));
    if (!description) {
        DestroyShader(shader);
        return nullptr;
    }
    RlEnvironmentRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, kPartlyMade);
        return nullptr;
    }
    LtEntity entity = RlEntityCreate(name, st.entityClass, r);
    if (!entity)
        FreeRecord(r, kPartlyMade);
    return entity;
}

LtStatus RlEnvironmentGetFaces(LtEntity entity, RlEnvironmentRecord *record, const char *fileNames[6],
                               LtImage images[6], LtNat32 *imageMask)
{
    // The outputs are cleared before the shader is checked, so a caller that ignores the failure,
    // as Write does, sees no faces.
    if (imageMask)
        *imageMask = 0;
    for (LtNat32 p = 0; p < kRlEnvironmentFaces; ++p) {
        fileNames[p] = nullptr;
        images[p] = nullptr;
    }
    const LtNat32 base = FaceBase(IndexOf(record));
    if (!base)
        return kBadArgument;
    for (LtNat32 pair = 0; pair < kRlEnvironmentFaces; ++pair) {
        // Arguments are read by pair and stored by position. Image bits in the mask follow the
        // position as well.
        const LtNat32 p = kRlEnvironmentFaceOrder[pair];
        LtData image{}, name{};
        // An image takes precedence and the name is then not read, so a position never gets both.
        if (DescriptionGet(entity, record, base + 2 * pair, &image) == 0 && image.type == LtTypeGenericPtr &&
            image.value.ptr) {
            images[p] = static_cast<LtImage>(image.value.ptr);
            if (imageMask)
                *imageMask |= 1u << p;
        } else if (DescriptionGet(entity, record, base + 2 * pair + 1, &name) == 0 &&
                   name.type == LtTypeString) {
            fileNames[p] = name.value.str;
        }
    }
    return 0;
}

LtStatus RlEnvironmentFaceCreate(LtReference **ring, const double corners[4][3], const char *fileName,
                                 LtImage image, LtTransform transform)
{
    // The entry points are checked together up front, so the steps below need no tests of their
    // own. A transform is optional, and its setter is required only when one is given.
    if (!ring || !corners || !LiMaterialCreate || !LiMaterialDestroy || !LiMaterialSetShaderByPrototype ||
        !LiMaterialSetShader || !LiShaderCreate || !LiShaderSetArg || !LiPrimitiveCreatePolygon ||
        !LiPrimitiveDestroy || !LiPrimitiveSetMaterial || !LiPrimitiveReferenceCreate ||
        !LiPrimitiveReferenceAppend || (transform && !LiPrimitiveSetTransform))
        return kBadArgument;
    LtMaterial material = LiMaterialCreate();
    if (!material)
        return kNoMemory;
    // Three shaders are set by name; the picture itself goes into the separate "wrapped image"
    // shader made next.
    LtStatus status = LiMaterialSetShaderByPrototype(material, 0x50002, "constant");
    status |= LiMaterialSetShaderByPrototype(material, 0x50003, "none");
    status |= LiMaterialSetShaderByPrototype(material, 0x50004, "none");
    LtShader colour = (status & 2) ? nullptr : LiShaderCreate(0x50001, "wrapped image");
    if (!colour) {
        LiMaterialDestroy(material);
        return (status & 2) ? status : kNoMemory;
    }
    LtData value{};
    if (image) {
        value = RlDataPointer(image);
        status |= LiShaderSetArg(colour, "image", &value);
    } else if (fileName) {
        value.type = LtTypeString;
        value.value.str = fileName;
        status |= LiShaderSetArg(colour, "file name", &value);
    }
    status |= LiMaterialSetShader(material, colour);
    // Destroyed whether or not the material accepted it, which leaves only the material to clean
    // up on the failure path.
    LiShaderDestroy(colour);
    if (status & 2) {
        LiMaterialDestroy(material);
        return status;
    }
    // The corners and their texture coordinates.
    double points[12];
    for (int k = 0; k < 4; ++k)
        std::copy(corners[k], corners[k] + 3, points + 3 * k);
    // One pair per corner in order: the first corner gets (0, 0), then (0, 1), (1, 1) and (1, 0).
    static const double kTexture[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    // Property codes and data arrays match by position: the corner points first, the texture
    // coordinates second.
    static const LtNat32 kProperties[2] = {0x401, 0x40A};
    const double *const data[2] = {points, kTexture};
    LtPrimitive polygon = LiPrimitiveCreatePolygon(4, 2, kProperties, data);
    if (!polygon) {
        LiMaterialDestroy(material);
        return kNoMemory;
    }
    status = LiPrimitiveSetMaterial(polygon, material);
    if (!(status & 2) && transform)
        status |= LiPrimitiveSetTransform(polygon, transform);
    // Shadow casting is switched off where the library offers the call. It is not in the check
    // above, so a library without it can still build the face.
    if (!(status & 2) && LiPrimitiveSetShadowCast)
        status |= LiPrimitiveSetShadowCast(polygon, 0);
    LtReference *node = (status & 2) ? nullptr : LiPrimitiveReferenceCreate(polygon);
    if (!node) {
        // Until a reference holds the polygon, both it and its material belong to this function.
        // Once the node is in the ring, ReleaseRing frees them.
        LiPrimitiveDestroy(polygon);
        LiMaterialDestroy(material);
        return (status & 2) ? status : kNoMemory;
    }
    *ring = LiPrimitiveReferenceAppend(*ring, node);
    return 0;
}

void RlEnvironmentDisplayRelease(RlEnvironmentRecord *record)
{
    if (!record)
        return;
    ReleaseRing(record->display);
    // The null pointer makes the next display request build a new ring, and a repeated release
    // does nothing.
    record->display = nullptr;
}

LtStatus RlEnvironmentClassInitialise()
{
    ClassState &st = State();
    // A second initialisation would replace the free list while live records still come from the
    // old one, so it is refused.
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassCopy, Fn(Copy)},
        {RlClassAction, Fn(Action)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassUpdate, Fn(Update)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    RlFreeList *list = nullptr;
    _LtEntityClass *c = RlEntityClassMake("environment", kClassNumber, slots, std::size(slots), kTag,
                                          kFreeListCode, sizeof(RlEnvironmentRecord), &list);
    if (!c)
        return kNoMemory;
    st.entityClass = c;
    st.records = list;
    st.count = 0;
    // Set before the tags are registered, so the class stays usable even when that step returns a
    // failure.
    st.initialised = true;
    return RegisterTags();
}

LtStatus RlEnvironmentClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // A class registered over this one took the free list with it.
    if (RlEntityClassFind(kClassNumber) != st.entityClass)
        return 0;
    return LiFreeListPurge(st.records);
}

LtStatus RlEnvironmentClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // Only the flag is cleared. New records are refused from then on, but FreeRecord does not look
    // at it, so records still alive can be given back. Initialising again is allowed.
    st.initialised = false;
    return 0;
}

LtNat32 RlEnvironmentRecordCount()
{
    return State().count;
}
