/*
 * Carries images into and out of an archive as an outer element with a child element per named
 * attribute. On reading, the image is created when the outer element opens and is kept in the
 * frame's user word, where the children find it as they close; the end of the outer element then
 * takes it out, applies the geometry, allocates the pixels and decodes them. On writing, geometry
 * and encoded pixels are set as attributes before the element begins, and the children follow
 * before it ends. Both directions find the codec by number in one locked list.
 */
#include "LcTagIntImage.h"
#include "LcElementFrame.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "LcWriter.h"
#include "lirlaio.h"

#include <cstring>

namespace
{

void DestroyImage(LtImage image)
{
    if (image)
        LiImageDestroy(image);
}

LtStatus SetWord(LcTagAttributes *attributes, LtNat32 number, LtNat32 type, LtNat32 word)
{
    LtData value{};
    value.type = type;
    value.value.n32 = word;
    return RlArchiveAttributeSet(attributes, number, &value, 0);
}

// Gives an image whose content is absent or has no codec defined pixels instead of whatever the
// allocation left. The size must be the one the buffer was allocated for.
void ZeroPixels(LtImage image, uint64_t size)
{
    void *pixels = RlImageGetPixelBuffer ? RlImageGetPixelBuffer(image) : nullptr;
    if (pixels && size)
        std::memset(pixels, 0, size);
}

} // namespace

LcTagIntLtImage::LcTagIntLtImage() : LcTagIntBase(static_cast<int32_t>(kCode), "LtImage", 0x07040300)
{
    // ReadEnd and Write address attributes by these numbers, not by name, so a number here must
    // change together with both of them.
    static const struct
    {
        LtNat32 number;
        const char *name;
        LtNat32 type;
    } args[] = {{0, nullptr, 47},    {1, "width", 2},          {2, "height", 2},     {3, "bpp", 2},
                {4, "xoffset", 2},   {5, "yoffset", 2},        {6, "row_offset", 2}, {7, "xmin", 2},
                {8, "ymin", 2},      {9, "xmax", 2},           {10, "ymax", 2},      {11, "codec", 5},
                {12, "samples", 25}, {13, "sampling_type", 5}, {14, "format", 5}};
    if (TableValid())
        for (const auto &a : args)
            DeclareArg(a.number, a.name, a.type);
}

// The list owns its codecs: they are deleted one by one, while the array holding them came from
// LiAllocate and goes back to LiDeallocate.
LcTagIntLtImage::~LcTagIntLtImage()
{
    for (LtNat32 i = 0; i < m_codecCount; ++i)
        delete m_codecs[i];
    LiDeallocate(m_codecs);
}

LtStatus LcTagIntLtImage::CodecAdd(LcImageCodecUser *codec)
{
    if (!codec)
        return 2;
    // Held over both the lookup and the append, so two threads cannot add the same identifier. The
    // mutex has to be recursive because CodecFind locks it again.
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    if (CodecFind(codec->Identifier()))
        return 2;
    // The array grows by one slot into a new block, and the old one is untouched until the copy is
    // complete, so running out of memory leaves the list as it was.
    auto **grown = static_cast<LcImageCodecUser **>(LiAllocate((m_codecCount + 1) * sizeof *m_codecs));
    if (!grown)
        return 2;
    if (m_codecCount)
        std::memcpy(grown, m_codecs, m_codecCount * sizeof *m_codecs);
    grown[m_codecCount] = codec;
    LiDeallocate(m_codecs);
    m_codecs = grown;
    ++m_codecCount;
    return 0;
}

// The pointer stays good after the lock is released: growing the list replaces the array, not the
// codecs, which live until the tag is destroyed.
LcImageCodecUser *LcTagIntLtImage::CodecFind(LtNat32 id) const
{
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    for (LtNat32 i = 0; i < m_codecCount; ++i)
        if (m_codecs[i] && m_codecs[i]->Identifier() == id)
            return m_codecs[i];
    return nullptr;
}

LtStatus LcTagIntLtImage::ReadBegin(LcElementFrame *element)
{
    if (!element)
        return 0x20000012;
    LtImage image = LiImageCreate ? LiImageCreate() : nullptr;
    if (!image)
        return 0x20000006;
    element->userWord = reinterpret_cast<intptr_t>(image);
    return 0;
}

LtStatus LcTagIntLtImage::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    auto image = reinterpret_cast<LtImage>(element->userWord);
    if (!image)
        return 2;
    // The frame gives up the image here, so from now on each early return must destroy it.
    element->userWord = 0;
    LtStatus status = elementStatus;
    // Bit 2 is the failure bit tested here. The compound codes contain it too: 0x20000006 & 2 is
    // 2, so running out of memory also ends the read.
    if (status & 2) {
        DestroyImage(image);
        return status;
    }
    // Indexed by attribute number, slot 0 unused. Attributes 1 to 11 are required, and a missing
    // one sets bit 2 without stopping the loop; 12 to 14 are optional.
    LtNat32 words[12] = {};
    for (LtNat32 n = 1; n <= 11; ++n) {
        LtData *value = RlArchiveElementGetAttribute(element, n, 1);
        if (value)
            words[n] = value->value.n32;
        else
            status |= 2;
    }
    LtImageFields fields{};
    fields.width = words[1], fields.height = words[2], fields.bitsPerPixel = words[3];
    fields.xOffset = words[4], fields.yOffset = words[5], fields.rowOffset = words[6];
    fields.xMin = words[7], fields.yMin = words[8], fields.xMax = words[9], fields.yMax = words[10];
    // Write leaves out a format of 0 and a sampling type of 1, so an absent attribute stands for
    // exactly those values.
    LtData *format = RlArchiveElementGetAttribute(element, 14, 1);
    fields.format = format ? format->value.n32 : 0;
    LtData *sampling = RlArchiveElementGetAttribute(element, 13, 1);
    fields.samplingType = sampling ? sampling->value.n32 : 1;
    float *samples = nullptr;
    if (LtData *stored = RlArchiveElementGetAttribute(element, 12, 1); stored && stored->value.arr.count) {
        // Reals are 8 bytes in the archive and 4 in the image.
        samples = static_cast<float *>(LiAllocate(stored->value.arr.count * sizeof(float)));
        if (samples) {
            const auto *reals = static_cast<const double *>(stored->value.arr.elements);
            for (uint32_t i = 0; i < stored->value.arr.count; ++i)
                samples[i] = static_cast<float>(reals[i]);
            // Count and pointer are set together once the array is filled, so the fields never
            // announce samples that are not there.
            fields.sampleCount = stored->value.arr.count;
            fields.samples = samples;
        } else {
            status |= 0x20000006;
        }
    }
    if (status & 2) {
        LiDeallocate(samples);
        DestroyImage(image);
        return status;
    }
    // At 32 bits per pixel, 16384 x 16384 gives 4 x 16384 x 16384 = 1073741824 bytes, exactly the
    // limit, and passes; one more row is refused. The limit also keeps the later casts of the size
    // to LtNat32 lossless.
    const uint64_t size = DataSize(fields.width, fields.height, fields.bitsPerPixel);
    if (size > kMaxDataSize) {
        LiDeallocate(samples);
        DestroyImage(image);
        return status | 2;
    }
    status |= RlImageSetFields ? RlImageSetFields(image, &fields) : 2;
    // An image with a zero dimension or depth has no pixel block: it skips the allocation and is
    // handed up with its fields alone.
    if (size != 0) {
        status |= LiImageAllocateData ? LiImageAllocateData(image) : 2;
        // The buffer itself is checked, whatever the allocation returned, because the codec is
        // about to write into it.
        if (!RlImageGetPixelBuffer || !RlImageGetPixelBuffer(image)) {
            LiDeallocate(samples);
            DestroyImage(image);
            return 6;
        }
        // Allocating the pixels makes the whole image its extent: the
        // stored extent is given back after.
        status |= RlImageSetFields ? RlImageSetFields(image, &fields) : 2;
    }
    // Both calls that set the fields are given this array, so it can be released only after the
    // second.
    LiDeallocate(samples);
    LcImageCodecUser *codec = CodecFind(words[11]);
    // An unknown codec does not lose the image: it is handed up with zeroed pixels, its geometry
    // and its named attributes, and bit 2 in the status reports the missing content.
    if (!codec) {
        ZeroPixels(image, size);
        LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kCode), image);
        // A non-zero result means the element did not take the image, which then still has to be
        // destroyed here.
        if (handed != 0)
            DestroyImage(image);
        return status | handed | 2;
    }
    const LtData *encoded = RlArchiveElementGetAttribute(element, 0, 1);
    LtData *fromChild = nullptr;
    // Content not given as attribute 0 may have come as a child value: the first record with code
    // 32 in group 0 is used.
    if (!encoded) {
        LcValueRing *values = RlArchiveElementGetValues(element);
        for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next)
            if (n->record.code == 32 && n->record.group == 0 && n->record.value) {
                fromChild = static_cast<LtData *>(n->record.value);
                // Emptying the record moves the data out of the ring, so the free below is the
                // only one.
                n->record.code = -1;
                n->record.value = nullptr;
                break;
            }
        encoded = fromChild;
    }
    // A decoding error is added to the status but does not stop the image from being handed up.
    if (encoded && encoded->value.arr.count && size)
        status |= codec->Decode(encoded->value.arr.elements, encoded->value.arr.count, image,
                                static_cast<LtNat32>(size));
    else
        ZeroPixels(image, size);
    // The encoded bytes belong to this record, so it is released only after decoding: first what
    // it points to, then the record itself.
    if (fromChild) {
        LcTagAttrValue::FreeData(*fromChild);
        LiDataDestroy(fromChild);
    }
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kCode), image);
    if (handed != 0)
        DestroyImage(image);
    return status | handed;
}

LtStatus LcTagIntLtImage::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto image = static_cast<LtImage>(value);
    LtImageFields f{};
    if (!RlImageGetFields || RlImageGetFields(image, &f) != 0)
        return 0x40000012;
    LtStatus status = 0;
    // In attribute order, one slot lower: attribute 6, the row offset, is words[5].
    const LtNat32 words[] = {f.width,     f.height, f.bitsPerPixel, f.xOffset, f.yOffset,
                             f.rowOffset, f.xMin,   f.yMin,         f.xMax,    f.yMax};
    for (LtNat32 n = 1; n <= 10; ++n)
        status |= SetWord(attributes, n, LtTypeNat32, words[n - 1]);
    // The codec comes from the archive's setting, not from the image. It is stored as attribute 11
    // so that ReadEnd can find the matching decoder.
    const LtNat32 setting = RlArchiveImageCodecSetting();
    // This combination is only reported; writing goes on with the same setting.
    if (f.format == 3 && setting == 3) {
        LiDiagnosticBegin(0x20000000, 1391, 150);
        LiDiagnosticNat32(setting);
        LiDiagnosticNat32(f.format);
        LiDiagnosticEnd();
    }
    status |= SetWord(attributes, 11, LtTypeEnum, setting);
    if (f.format != 0)
        status |= SetWord(attributes, 14, LtTypeEnum, f.format);
    if (f.samplingType != 1)
        status |= SetWord(attributes, 13, LtTypeEnum, f.samplingType);
    if (f.sampleCount && f.samples) {
        auto *reals = static_cast<double *>(LiAllocate(f.sampleCount * sizeof(double)));
        if (reals) {
            for (LtNat32 i = 0; i < f.sampleCount; ++i)
                reals[i] = f.samples[i];
            LtData samples{};
            samples.type = 25;
            samples.value.arr = {f.sampleCount, reals};
            // The last argument 1 passes the buffer to the attributes, so it is freed here only
            // when the set fails. The 0 in SetWord leaves ownership alone.
            LtStatus set = RlArchiveAttributeSet(attributes, 12, &samples, 1);
            if (set != 0)
                LiDeallocate(reals);
            status |= set;
        } else {
            status |= 0x20000006;
        }
    }
    const uint64_t size = DataSize(f.width, f.height, f.bitsPerPixel);
    LcImageCodecUser *codec = CodecFind(setting);
    // Without a codec the element is still written, with its geometry but no content, and the
    // status carries bit 2.
    if (!codec) {
        status |= 2;
    } else if (size && size <= kMaxDataSize && RlImageGetPixelBuffer && RlImageGetPixelBuffer(image)) {
        void *bytes = nullptr;
        LtNat32 length = 0;
        // The codec allocates the bytes. They go to the attributes on success and are freed here
        // if encoding or the set fails.
        LtStatus encoded = codec->Encode(image, static_cast<LtNat32>(size), &bytes, &length);
        status |= encoded;
        if (encoded == 0 && bytes) {
            LtData content{};
            content.type = 47;
            content.value.arr = {length, bytes};
            LtStatus set = RlArchiveAttributeSet(attributes, 0, &content, 1);
            if (set != 0)
                LiDeallocate(bytes);
            status |= set;
        } else if (bytes) {
            LiDeallocate(bytes);
        }
    }
    status |= RlArchiveWriterBeginElement(writer, kCode, attributes);
    LcTagIntBase *attr = RlArchiveTagFind(LcTagIntLtImageAttr::kCode);
    // The names are walked by index until none is returned. Without a registered child tag the
    // loop does not run.
    for (LtNat32 i = 0; attr; ++i) {
        const char *name = RlImageAttributeName(image, i);
        if (!name)
            break;
        RlArchiveImageAttribute pair{image, name};
        status |= attr->WriteElement(LcTagIntLtImageAttr::kCode, writer, &pair, 1, 0);
    }
    return status | writer->EndElement(static_cast<int32_t>(kCode));
}

// The record is cleared after the destroy, so a second call on it does nothing.
void LcTagIntLtImage::ValueFree(RlArchiveValue *record)
{
    if (!record || !record->value)
        return;
    DestroyImage(static_cast<LtImage>(record->value));
    record->value = nullptr;
}

LcTagIntLtImageAttr::LcTagIntLtImageAttr()
    : LcTagIntBase(static_cast<int32_t>(kCode), "LtImageAttr", 0x07040300)
{
    if (TableValid()) {
        DeclareArg(1, "name", LtTypeString);
        // Despite its name, this attribute carries the value of the named image attribute, of
        // whatever type that has.
        DeclareArg(2, "width", 0);
    }
}

LtStatus LcTagIntLtImageAttr::ReadBegin(LcElementFrame *element)
{
    return element ? 0 : 0x20000012;
}

LtStatus LcTagIntLtImageAttr::ReadEnd(LcElementFrame *element, LtStatus)
{
    if (!element)
        return 0x20000012;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    auto image = parent ? reinterpret_cast<LtImage>(parent->userWord) : nullptr;
    // The user word holds an image only in an "LtImage" frame. Under another parent it could be
    // something else, so the tag code is checked before the pointer is used.
    if (!image || !parent->tag || parent->tag->Code() != LcTagIntLtImage::kCode)
        return 2;
    LtData *nameRecord = RlArchiveElementGetAttribute(element, 1, 0);
    if (!nameRecord)
        return 2;
    // Fetched with 0 as the last argument, the name and value become this function's to free, on
    // the failing paths too.
    LtData name = *nameRecord;
    LtData *valueRecord = RlArchiveElementGetAttribute(element, 2, 0);
    if (!valueRecord) {
        LcTagAttrValue::FreeData(name);
        return 2;
    }
    LtData value = *valueRecord;
    LtStatus status = LiImageSetAttribute && name.value.str
                          ? LiImageSetAttribute(image, name.value.str, &value)
                          : 0x20000012;
    LcTagAttrValue::FreeData(name);
    // The image keeps its own copy of the value.
    LcTagAttrValue::FreeData(value);
    return status;
}

LtStatus LcTagIntLtImageAttr::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto *pair = static_cast<RlArchiveImageAttribute *>(value);
    LtData stored{};
    LtStatus status = LiImageGetAttribute ? LiImageGetAttribute(pair->image, pair->name, &stored) : 2;
    // An attribute that cannot be fetched returns before the element is begun, so no half-filled
    // child is written.
    if (status != 0)
        return status;
    status |= attributes->Set(2, stored, false);
    LtData name{};
    name.type = LtTypeString;
    name.value.str = pair->name;
    status |= attributes->Set(1, name, false);
    status |= RlArchiveWriterBeginElement(writer, kCode, attributes);
    return status | writer->EndElement(static_cast<int32_t>(kCode));
}
