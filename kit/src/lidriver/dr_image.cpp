// Kit images: creation by kind, the pixel block, copies and depths.
#include "dr_image.h"

#include "dr_drivr.h"
#include "limemman.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{

// The largest pixel block an image may have. Width, height and depth are
// 32-bit words whose product passes 32 bits long before memory runs out;
// sizes are multiplied in 64 bits and a block past this is refused as out
// of memory rather than allocated short.
constexpr uint64_t kMaxBlockBytes = uint64_t{1} << 31;

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;
constexpr LtStatus kUnknownImage = 18;

// The images of a thread whose kit context has no driver state (before the
// driver framework runs, or without it).
thread_local RlImageState t_state;

void Unlink(RlImageState &s, RlImageNode *node)
{
    (node->prev ? node->prev->next : s.head) = node->next;
    (node->next ? node->next->prev : s.tail) = node->prev;
    node->prev = node->next = nullptr;
}

// Adds the status to the kit's accumulated error word.
void Accumulate(LtStatus status)
{
    LtData word{};
    if (LiControlGet(0x10007, &word) == 0 && word.type == LtTypeGenericPtr && word.value.ptr)
        static_cast<std::atomic<LtStatus> *>(word.value.ptr)->fetch_or(status);
}

// Frees the node's own block; a caller's block draws the diagnostic and
// stays where it is.
void FreeBlock(RlImageNode *node, LtNat32 callerBlockMessage)
{
    if (node->image.data && node->image.data != node->owned)
        RlImageDiagnostic(0x10000000, callerBlockMessage);
    LiDeallocate(node->owned);
    if (node->image.data == node->owned)
        node->image.data = nullptr;
    node->owned = nullptr;
}

char *CopyText(const char *text)
{
    size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

} // namespace

RlImageState &RlImageStateGet()
{
    RlDriverState *s = RlDriverStateGet();
    return s ? s->images : t_state;
}

void RlImageStateAdopt(RlImageState &into)
{
    into = t_state;
    t_state = RlImageState{};
}

void RlImageStateRelease(RlImageState &s)
{
    while (RlImageNode *node = s.head) {
        Unlink(s, node);
        FreeBlock(node, 494);
        LiDeallocate(node->image.name);
        LiDeallocate(node->image.axes);
        RlImageAttributesFree(node);
        delete node;
    }
}

RlImageNode *RlImageFind(LtImage image)
{
    if (!image)
        return nullptr;
    for (RlImageNode *n = RlImageStateGet().head; n; n = n->next)
        if (&n->image == image)
            return n;
    return nullptr;
}

void RlImageDiagnostic(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kRlDriverModule);
    LiDiagnosticEnd();
}

int RlImageAllow32BitDepths(int allow)
{
    RlImageState &s = RlImageStateGet();
    int previous = s.allow32 ? 1 : 0;
    s.allow32 = allow != 0;
    return previous;
}

LtImage RlImageCreateKind(LtNat32 kind, LtInt32 utilityKind)
{
    LtNat32 depth = 24;
    if (kind == kLiImageKindLirt)
        depth = 8;
    else if (kind == kLiImageKindHDRI)
        depth = 96;
    else if (kind == kLiImageKindDisplay) {
        if (utilityKind == 1)
            depth = 24;
        else if (utilityKind == 3 || utilityKind == 4 || utilityKind == 6)
            depth = 8;
        else {
            LiDiagnosticBegin(0x10000000, 637, kRlDriverModule);
            LiDiagnosticInt32(utilityKind);
            LiDiagnosticEnd();
            kind = kLiImageKindRGB;
        }
    }
    auto *node = new (std::nothrow) RlImageNode{};
    if (!node)
        return nullptr;
    node->image.kind = kind;
    node->image.depth = depth;
    node->image.sampling = kLiImageSamplingRegular;
    RlImageState &s = RlImageStateGet();
    node->prev = s.tail;
    (s.tail ? s.tail->next : s.head) = node;
    s.tail = node;
    return &node->image;
}

LtImage LiImageCreate(void)
{
    return RlImageCreateKind(kLiImageKindRGB);
}

LtImage LiLirtImageCreate(void)
{
    return RlImageCreateKind(kLiImageKindLirt);
}

LtImage LiHDRIImageCreate(void)
{
    return RlImageCreateKind(kLiImageKindHDRI);
}

LtStatus LiImageDestroy(LtImage image)
{
    RlImageNode *node = RlImageFind(image);
    if (!node)
        return 16;
    Unlink(RlImageStateGet(), node);
    FreeBlock(node, 494);
    LiDeallocate(node->image.name);
    LiDeallocate(node->image.axes);
    RlImageAttributesFree(node);
    delete node;
    return 0;
}

LtStatus LiImageAllocateData(LtImage image)
{
    RlImageNode *node = RlImageFind(image);
    if (!node)
        return kUnknownImage;
    if (image->data || node->owned)
        FreeBlock(node, 495);
    uint64_t row = uint64_t{image->width} * RlImagePixelBytes(image->depth);
    uint64_t bytes = row * image->height;
    if (bytes == 0)
        return kUnknownImage;
    unsigned char *block =
        bytes <= kMaxBlockBytes ? static_cast<unsigned char *>(LiAllocate(bytes)) : nullptr;
    if (!block) {
        image->stride = 0;
        Accumulate(kOutOfMemory);
        return kOutOfMemory;
    }
    node->owned = block;
    image->data = block;
    image->stride = static_cast<LtNat32>(row);
    image->xmin = 0;
    image->xmax = static_cast<LtInt32>(image->width - 1);
    image->ymin = 0;
    image->ymax = static_cast<LtInt32>(image->height - 1);
    return 0;
}

LtStatus LiImageDeallocateData(LtImage image)
{
    RlImageNode *node = RlImageFind(image);
    if (!node || !image->data)
        return kUnknownImage;
    if (image->data != node->owned) {
        RlImageDiagnostic(0x10000000, 494);
        return kUnknownImage;
    }
    FreeBlock(node, 494);
    return 0;
}

LtStatus LiImageDup(LtImage image, LtImage *out)
{
    if (!out)
        return kBadArgument;
    *out = nullptr;
    RlImageNode *source = RlImageFind(image);
    if (!source)
        return kBadArgument;
    LtImage copy = RlImageCreateKind(kLiImageKindRGB);
    if (!copy)
        return kOutOfMemory;
    *copy = *image;
    copy->file = nullptr;
    copy->name = nullptr;
    copy->data = nullptr;
    copy->axes = nullptr;
    if (LtStatus status = LiImageAllocateData(copy)) {
        copy->axis_count = 0;
        LiImageDestroy(copy);
        return status;
    }
    // The window is the source's, not the whole image the allocation set.
    copy->xmin = image->xmin;
    copy->xmax = image->xmax;
    copy->ymin = image->ymin;
    copy->ymax = image->ymax;
    // Row by row: a block a caller put into the source may have a stride of
    // its own, longer than the packed rows of the copy or (when the caller
    // got it wrong) shorter.
    size_t row = copy->stride;
    if (image->data) {
        size_t take = image->stride < row ? image->stride : row;
        for (LtNat32 r = 0; r < copy->height; ++r) {
            std::memcpy(copy->data + r * row, image->data + size_t{r} * image->stride, take);
            std::memset(copy->data + r * row + take, 0, row - take);
        }
    } else {
        std::memset(copy->data, 0, row * copy->height);
    }
    LtStatus status = 0;
    if (image->name && !(copy->name = CopyText(image->name)))
        status = kOutOfMemory;
    if (!status && image->axes && image->axis_count) {
        size_t bytes = size_t{image->axis_count} * sizeof(float);
        copy->axes = static_cast<float *>(LiAllocate(bytes));
        if (copy->axes)
            std::memcpy(copy->axes, image->axes, bytes);
        else
            status = kOutOfMemory;
    } else if (!image->axes) {
        copy->axis_count = 0;
    }
    if (status) {
        LiImageDestroy(copy);
        return status;
    }
    *out = copy;
    return 0;
}

LtStatus LiImageSetDepth(LtImage image, LtNat32 depth)
{
    if (!image || (depth == 32 && !RlImageStateGet().allow32))
        return kBadArgument;
    image->depth = depth;
    return 0;
}

LtStatus LiImageSetArchiveFmtDepth(LtImage image, LtNat32 depth)
{
    if (!image || image->kind != kLiImageKindRGB || (image->depth != 24 && image->depth != 32) ||
        (depth != 24 && depth != 32))
        return kBadArgument;
    if (depth == image->depth)
        return 0;
    if (depth == 32 && !RlImageStateGet().allow32)
        return kBadArgument;
    if (image->data)
        return kBadArgument;
    image->depth = depth;
    return 0;
}
