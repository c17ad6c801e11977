// The saved solution in the data-object streams, and the hand-over of an
// application's own solution file.
#include "rp_sarch.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liobject.h"
#include "lirlaio.h"
#include "limeshio.h"
#include "rp_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace
{

constexpr LtStatus kRefused = 0x40000012, kNoMemory = 0x40000006;
constexpr LtNat32 kObjectStreamModule = 112, kArchiveModule = 150;
// The tag archive's "RadiositySolution" element and its one field, the
// saved mesh as a byte block.
constexpr LtNat32 kSolutionTag = 0x60002, kBlockField = 1, kByteBlock = 47;
constexpr LtNat32 kWord = 2;
// A saved mesh the reader accepts: no solution of the kit's reaches it,
// and a damaged count must not make it allocate gigabytes.
constexpr LtNat32 kMostBytes = 1u << 30;

typedef LtStatus (*ValueFunc)(LtNat32 code, void *value, RlObjectStream *stream);
typedef LtStatus (*BytesOutFunc)(const void *bytes, LtNat32 length, RlObjectStream *stream);
typedef LtStatus (*BytesInFunc)(void *buffer, LtNat32 length, RlObjectStream *stream);
typedef LtStatus (*CompressFunc)(const void *bytes, LtNat32 length, unsigned char **out, LtNat32 *outLength);
typedef LtStatus (*DecompressFunc)(const void *bytes, LtNat32 length, void *destination, LtNat32 capacity);
typedef LtStatus (*DeclareFunc)(LtNat32, LtNat32, LtFunc, LtFunc, LtFunc, LtFunc);

bool g_registered = false;
// The bytes the mesh writer hands over while a save goes to memory.
std::vector<unsigned char> *g_sink = nullptr;

LtStatus SinkWrite(LtNat32 length, const void *bytes)
{
    if (!g_sink)
        return kRefused;
    const auto *b = static_cast<const unsigned char *>(bytes);
    try {
        g_sink->insert(g_sink->end(), b, b + length);
    } catch (...) {
        return kNoMemory;
    }
    return 0;
}

// The bytes the mesh reader takes while a restore reads from memory.
struct Source
{
    const unsigned char *bytes = nullptr;
    size_t count = 0, at = 0;
};
Source *g_source = nullptr;

LtStatus SourceRead(LtNat32 *length, void *buffer)
{
    if (!g_source || !length || !buffer || *length == 0)
        return 2;
    if (*length > g_source->count - g_source->at)
        return 2;
    std::memcpy(buffer, g_source->bytes + g_source->at, *length);
    g_source->at += *length;
    return 0;
}

// The object is the place of the application's file: none there for the
// module's own solution.
FILE *FileOf(void *object)
{
    return object ? *static_cast<FILE **>(object) : nullptr;
}

// The element's block: the handed-over file's whole content (the place of
// the file is the value; none there for the solution in the module) or
// the module's solution saved; 2 when the mesh cannot be made.
LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    FILE *file = value ? *static_cast<FILE **>(value) : nullptr;
    std::vector<unsigned char> bytes;
    const LtStatus made = file ? RlRadiosityFileReadWhole(file, &bytes) : RlRadiositySaveToMemory(&bytes);
    if (made & 2)
        return file ? made : 2;
    LtData block{};
    block.type = kByteBlock;
    block.value.arr.count = static_cast<uint32_t>(bytes.size());
    block.value.arr.elements = bytes.data();
    LtStatus status = RlArchiveAttributeSet(attributes, kBlockField, &block, 0);
    status |= RlArchiveWriterBeginElement(writer, kSolutionTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kSolutionTag);
}

// The element read: its block goes into the file handed over in control
// 0x60400 (cut to it), else the solution is restored from it. The
// restore's answer is the element's, so a damaged archive is reported.
LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    const LtData *block = RlArchiveElementGetAttribute(element, kBlockField, 1);
    if (!block || block->type != kByteBlock || (block->value.arr.count && !block->value.arr.elements))
        return 2;
    const auto *bytes = static_cast<const unsigned char *>(block->value.arr.elements);
    const size_t count = block->value.arr.count;
    LtData target{};
    if (LiControlGet(0x60400, &target) == 0 && target.value.ptr)
        return RlRadiosityFileReplace(static_cast<FILE *>(target.value.ptr), bytes, count);
    return RlRadiosityRestoreFromMemory(bytes, count);
}

} // namespace

LtStatus RlRadiositySolutionTagRegister()
{
    if (LiModuleIsInitialised(kArchiveModule, 0) != 0)
        return 0;
    if (!RlArchiveTagFind(kSolutionTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kSolutionTag, "RadiositySolution", nullptr, TagEnd,
                                                     TagWrite, nullptr, nullptr, nullptr, nullptr);
        if (!tag || (RlArchiveUserTagAddArg(tag, kBlockField, "data", kByteBlock) & 2))
            return kNoMemory;
    }
    // The archive's map of object kinds goes with its context, which a new
    // start of that module makes afresh.
    if (rlaio::RlArchiveTagForObjectKind(kRlSolutionObject) == -1 &&
        rlaio::RlArchiveTagMapAdd(static_cast<int32_t>(kSolutionTag), kRlSolutionObject))
        return kNoMemory;
    return 0;
}

LtStatus RlRadiosityFileReadWhole(FILE *file, std::vector<unsigned char> *bytes)
{
    if (!file || !bytes || fseeko(file, 0, SEEK_END) != 0)
        return kNoMemory;
    const off_t size = ftello(file);
    if (size < 0 || static_cast<uint64_t>(size) > kMostBytes || fseeko(file, 0, SEEK_SET) != 0)
        return kNoMemory;
    try {
        bytes->resize(static_cast<size_t>(size));
    } catch (...) {
        return kNoMemory;
    }
    return std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size() ? 0 : kNoMemory;
}

LtStatus RlRadiosityFileReplace(FILE *file, const unsigned char *bytes, size_t count)
{
    if (!file || fseeko(file, 0, SEEK_SET) != 0)
        return kNoMemory;
    if (count && std::fwrite(bytes, 1, count, file) != count)
        return kNoMemory;
    if (std::fflush(file) != 0)
        return kNoMemory;
    // An older, longer content would leave its tail after the new bytes.
    const off_t end = ftello(file);
    return end >= 0 && ftruncate(fileno(file), end) == 0 ? 0 : kNoMemory;
}

LtStatus RlRadiositySaveToMemory(std::vector<unsigned char> *bytes)
{
    if (!bytes || g_sink)
        return kRefused;
    const LtFunc output = LiCallBackGet(0x460001);
    LtData form{};
    if (!output || LiControlGet(0x460002, &form) != 0)
        return kRefused;
    LtData binary{};
    binary.type = LtTypeEnum;
    binary.value.n32 = 1;
    bytes->clear();
    g_sink = bytes;
    LtStatus status =
        LiCallBackSet(0x460001, reinterpret_cast<LtFunc>(SinkWrite)) | LiControlSet(0x460002, &binary);
    if (!(status & 2))
        status |= LiRadiositySave();
    g_sink = nullptr;
    status |= LiCallBackSet(0x460001, output) | LiControlSet(0x460002, &form);
    return status;
}

LtStatus RlRadiosityDataObjectWrite(void *place, RlObjectStream *stream)
{
    auto value = reinterpret_cast<ValueFunc>(LiCallBackGet(0x700004));
    auto bytesOut = reinterpret_cast<BytesOutFunc>(LiCallBackGet(0x70000C));
    auto compress = reinterpret_cast<CompressFunc>(LiCallBackGet(0x70000E));
    if (!value || !bytesOut || !compress || !LiCallBackGet(0x700005) || !LiCallBackGet(0x70000D) ||
        !LiCallBackGet(0x70000F))
        return kRefused;
    std::vector<unsigned char> mesh;
    FILE *file = FileOf(place);
    LtStatus status = file ? RlRadiosityFileReadWhole(file, &mesh) : RlRadiositySaveToMemory(&mesh);
    if (status & 2)
        return status;
    if (mesh.size() > kMostBytes)
        return kNoMemory;
    unsigned char *packed = nullptr;
    LtNat32 packedCount = 0;
    status |= compress(mesh.data(), static_cast<LtNat32>(mesh.size()), &packed, &packedCount);
    if (status & 2) {
        std::free(packed);
        return status;
    }
    LtNat32 count = static_cast<LtNat32>(mesh.size());
    status |= value(kWord, &packedCount, stream);
    status |= value(kWord, &count, stream);
    if (!(status & 2))
        status |= bytesOut(packed, packedCount, stream);
    std::free(packed);
    return status;
}

LtStatus RlRadiosityDataObjectRead(void *place, RlObjectStream *stream)
{
    auto value = reinterpret_cast<ValueFunc>(LiCallBackGet(0x700005));
    auto bytesIn = reinterpret_cast<BytesInFunc>(LiCallBackGet(0x70000D));
    auto decompress = reinterpret_cast<DecompressFunc>(LiCallBackGet(0x70000F));
    if (!value || !bytesIn || !decompress || !LiCallBackGet(0x700004) || !LiCallBackGet(0x70000C) ||
        !LiCallBackGet(0x70000E))
        return kRefused;
    LtNat32 packedCount = 0, count = 0;
    LtStatus status = value(kWord, &packedCount, stream);
    status |= value(kWord, &count, stream);
    if (status & 2)
        return status;
    // zlib expands a byte to at most about a thousand: a count beyond that
    // is damage, not a solution.
    if (packedCount > kMostBytes || count > kMostBytes || count / 1032 > packedCount + 1)
        return 2;
    // The compressed bytes are read in pieces, so that a damaged count
    // meets the stream's end before it has had its memory.
    std::vector<unsigned char> packed, mesh;
    constexpr LtNat32 kPiece = 1u << 20;
    for (LtNat32 done = 0; done < packedCount;) {
        const LtNat32 step = std::min(kPiece, packedCount - done);
        try {
            packed.resize(size_t{done} + step);
        } catch (...) {
            return kNoMemory;
        }
        status |= bytesIn(packed.data() + done, step, stream);
        if (status & 2)
            return status;
        done += step;
    }
    try {
        mesh.resize(count);
    } catch (...) {
        return kNoMemory;
    }
    // An empty solution (a state saved before it had one) has no bytes to
    // inflate into: the decompressor is still handed a place, since it
    // refuses none, and checks that the stored bytes hold nothing.
    unsigned char none = 0;
    status |= decompress(packed.data(), packedCount, count ? mesh.data() : &none, count);
    if (status & 2)
        return status;
    if (FILE *file = FileOf(place))
        return status | RlRadiosityFileReplace(file, mesh.data(), mesh.size());
    return status | RlRadiosityRestoreFromMemory(mesh.data(), mesh.size());
}

LtStatus RlRadiosityRestoreFromMemory(const unsigned char *bytes, size_t count)
{
    if (g_source)
        return kRefused;
    const LtFunc input = LiCallBackGet(0x460002);
    LtData form{};
    if (!input || LiControlGet(0x460002, &form) != 0)
        return kRefused;
    LtData binary{};
    binary.type = LtTypeEnum;
    binary.value.n32 = 1;
    Source source{bytes, count, 0};
    g_source = &source;
    LtStatus status =
        LiCallBackSet(0x460002, reinterpret_cast<LtFunc>(SourceRead)) | LiControlSet(0x460002, &binary);
    // The reader bounds the file's counts by the bytes there are.
    if (!(status & 2))
        status |= LiMeshLoadSourceLength(count);
    if (!(status & 2))
        status |= LiRadiosityRestore();
    // A restore refused before it read leaves no length for another load.
    LiMeshLoadSourceLength(0);
    g_source = nullptr;
    status |= LiCallBackSet(0x460002, input) | LiControlSet(0x460002, &form);
    return status;
}

LtStatus RlRadiositySolutionRegister()
{
    if (g_registered || LiModuleIsInitialised(kObjectStreamModule, 0) != 0)
        return 0;
    auto declare = reinterpret_cast<DeclareFunc>(LiCallBackGet(0x950006));
    if (!declare)
        return 0;
    const LtStatus status =
        declare(kRlSolutionObject, 1, reinterpret_cast<LtFunc>(RlRadiosityDataObjectWrite),
                reinterpret_cast<LtFunc>(RlRadiosityDataObjectRead), nullptr, nullptr);
    if (status & 2)
        return status;
    g_registered = true;
    return status;
}

void RlRadiositySolutionRegisterForget()
{
    g_registered = false;
}
