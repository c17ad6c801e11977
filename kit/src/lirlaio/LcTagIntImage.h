// The image tags: a kit image is an "LtImage" element whose numbered
// attributes carry its geometry and format, whose content is the pixel
// data encoded by one of the archive's image codecs, and whose "LtImageAttr"
// children carry the image's named attributes. The "LtImage" class keeps
// the list of codecs the archive can use.
#pragma once

#include "LcTagIntBase.h"
#include "liiomgr.h"

// One image codec: an identifier with its encoder and decoder.
class LcImageCodecUser : public LcRLObject
{
public:
    LcImageCodecUser(LtNat32 id, LtImageEncodeFunc encode, LtImageDecodeFunc decode)
        : m_id(id), m_encode(encode), m_decode(decode)
    {}
    LtNat32 Identifier() const { return m_id; }
    // 2 when the codec has no such function.
    LtStatus Encode(LtImage image, LtNat32 size, void **bytes, LtNat32 *length) const
    {
        return m_encode ? m_encode(image, size, bytes, length) : 2;
    }
    LtStatus Decode(const void *bytes, LtNat32 length, LtImage image, LtNat32 size) const
    {
        return m_decode ? m_decode(bytes, length, image, size) : 2;
    }

private:
    LtNat32 m_id;
    LtImageEncodeFunc m_encode;
    LtImageDecodeFunc m_decode;
};

class LcTagIntLtImage : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 18;
    // The largest pixel block an archived image may declare (1 GiB): the
    // geometry comes from the file and is checked before memory is taken.
    static constexpr uint64_t kMaxDataSize = uint64_t(1) << 30;
    LcTagIntLtImage();
    ~LcTagIntLtImage() override;
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *record) override;

    // 0; 2 for none, a taken identifier or no memory (the caller keeps the
    // codec then). Codecs are appended, never replaced or removed.
    LtStatus CodecAdd(LcImageCodecUser *codec);
    LcImageCodecUser *CodecFind(LtNat32 id) const;
    // Bytes of pixel data: ((bits per pixel + 7) / 8) x height x width.
    static uint64_t DataSize(LtNat32 width, LtNat32 height, LtNat32 bitsPerPixel)
    {
        return uint64_t((bitsPerPixel + 7) / 8) * height * width;
    }

private:
    LcImageCodecUser **m_codecs = nullptr;
    LtNat32 m_codecCount = 0;
};

// The value of an "LtImageAttr" element when writing.
struct RlArchiveImageAttribute
{
    LtImage image;
    const char *name;
};

class LcTagIntLtImageAttr : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 19;
    LcTagIntLtImageAttr();
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
};
