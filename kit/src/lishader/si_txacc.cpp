// Data links of byte textures: a caller takes a texture's block (its size
// word, offset table and levels, or its summed-area table), detaches it,
// may store it, and attaches it (or a stored copy) again. A block handed
// back is trusted for nothing: its size word must be the texture's, and
// every offset word must put its level inside the block before any
// pointer is made from it. Float textures are refused: their levels are
// not relocated.
#include "si_tex.h"
#include "limemman.h"

#include <cstring>

namespace
{

constexpr LtStatus kBad = 0x20000012;

bool IsByte(const RlTexture *t)
{
    return t->storage == kRlTextureBytePyramid || t->storage == kRlTextureByteTable;
}

void Detach(RlTexture *t)
{
    t->unlinked = 1;
    t->block = nullptr;
    if (t->storage == kRlTextureByteTable) {
        t->table = nullptr;
        return;
    }
    if (!t->adopted)
        t->baseData = nullptr;
    for (LtNat32 i = 0; i <= t->levelCount && i < LtNat32(kRlTextureMaxLevels); ++i)
        if (i < t->levelCount || !t->adopted)
            t->levels[i] = nullptr;
}

// Whether offset word `word` of the block places `bytes` bytes after the
// header and inside the block.
bool LevelFits(const LtNat32 *words, LtNat32 word, size_t bytes, LtNat32 blockSize)
{
    const LtNat32 offset = words[word];
    return offset >= kRlTextureBlockHeader && offset <= blockSize && bytes <= size_t(blockSize - offset);
}

} // namespace

LtStatus LiTextureDataGet(RlTexture *t, LtInt32 *count, LtNat32 **size, void ***block)
{
    if (!t || !count || !size || !block)
        return kBad;
    *count = 1;
    *size = &t->blockSize;
    *block = &t->block;
    return 0;
}

LtStatus LiTextureDataUnlink(RlTexture *t)
{
    if (!t || t->unlinked || !IsByte(t))
        return kBad;
    Detach(t);
    return 0;
}

LtStatus LiTextureDataFree(RlTexture *t)
{
    if (!t || t->unlinked || !IsByte(t))
        return kBad;
    LiDeallocate(t->block);
    Detach(t);
    return 0;
}

LtStatus LiTextureDataLink(RlTexture *t, void **blockPointer)
{
    if (!t || !t->unlinked || !IsByte(t) || !blockPointer || !*blockPointer)
        return kBad;
    auto *bytes = static_cast<unsigned char *>(*blockPointer);
    const auto *words = static_cast<const LtNat32 *>(*blockPointer);
    if (words[0] != t->blockSize)
        return kBad;
    if (t->storage == kRlTextureByteTable) {
        const size_t tableBytes = size_t(t->tableColumns) * t->tableRows * t->channels * sizeof(LtNat32);
        if (t->blockSize < 4 || tableBytes > t->blockSize - 4)
            return kBad;
        t->block = bytes;
        t->table = bytes + 4;
        t->unlinked = 0;
        return 0;
    }
    if (t->blockSize < kRlTextureBlockHeader || t->levelCount >= LtNat32(kRlTextureMaxLevels))
        return kBad;
    for (LtNat32 i = 0; i < t->levelCount; ++i)
        if (!LevelFits(words, i + 1, RlTextureLevelBytes(t, i), t->blockSize))
            return kBad;
    if (!t->adopted &&
        !LevelFits(words, t->levelCount + 1, RlTextureLevelBytes(t, t->levelCount), t->blockSize))
        return kBad;
    t->block = bytes;
    for (LtNat32 i = 0; i < t->levelCount; ++i)
        t->levels[i] = bytes + words[i + 1];
    if (!t->adopted) {
        t->levels[t->levelCount] = bytes + words[t->levelCount + 1];
        t->baseData = t->levels[t->levelCount];
    }
    t->unlinked = 0;
    return 0;
}

LtInt32 LiTextureDataIsLinked(RlTexture *t)
{
    return t && !t->unlinked ? 1 : 0;
}

LtStatus LiTextureDataSize(LtInt32 width, LtInt32 height, LtInt32 channels, LtInt32 pyramid, LtNat32 *size)
{
    if (!size)
        return 0;
    *size = 0;
    if (width < 1 || height < 1 || channels < 1)
        return 0;
    uint64_t bytes;
    if (pyramid) {
        // Every halving, however large the size asked about.
        uint64_t texels = uint64_t(width) * LtNat32(height);
        uint64_t w = LtNat32(width), h = LtNat32(height);
        do {
            w = (w + 1) / 2, h = (h + 1) / 2;
            texels += w * h;
        } while (w > 1 || h > 1);
        bytes = texels * LtNat32(channels) + (kRlTextureBlockHeader - 4);
    } else {
        bytes = (uint64_t(width) + 1) * (uint64_t(height) + 1) * LtNat32(channels) * 4;
    }
    *size = bytes > UINT32_MAX ? UINT32_MAX : LtNat32(bytes);
    return 0;
}
