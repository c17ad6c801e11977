// The IO manager (module 149): the single entry through which kit objects
// are stored and loaded. Each object call is routed, by the IO mode and the
// write version, to the object stream (module 112) or to the tagged archive
// (module 150); the manager itself owns no format.
#pragma once

#include "lisystem.h"

// What LiObjectWrite takes and the read calls fill: the kind word (kind in
// the low 24 bits, option bits above), a value area of 128 bytes holding the
// value itself or a pointer to the object, and the by-pointer flag.
struct LtObject
{
    LtNat32 kind;
    union
    {
        int32_t i32;
        uint32_t n32;
        double d;
        double reals[16];
        const char *str;
        void *ptr;
        unsigned char bytes[128];
    } value;
    LtNat32 byPointer;
};

struct _LtImage;
typedef _LtImage *LtImage;

// An image codec: the encoder returns a new kit-allocated buffer and its
// length; the decoder fills the image's pixel buffer from stored bytes.
typedef LtStatus (*LtImageEncodeFunc)(LtImage image, LtNat32 pixelBytes, void **buffer, LtNat32 *length);
typedef LtStatus (*LtImageDecodeFunc)(const void *bytes, LtNat32 length, LtImage image, LtNat32 pixelBytes);

typedef void (*LtObjectFunc)(void);

LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiObjectOpen(void *stream, LtNat32 flags);
LI_EXPORT LtStatus LiObjectClose(void *stream);
LI_EXPORT LtStatus LiObjectWrite(void *stream, const LtObject *object);
LI_EXPORT LtStatus LiObjectRead(void *stream, LtObject *object);
LI_EXPORT LtStatus LiObjectReadSpecific(void *stream, LtNat32 kind, LtObject *object);
LI_EXPORT LtStatus LiObjectGetNextObjectType(void *stream, LtNat32 *kind);
LI_EXPORT LtStatus LiObjectGetStoredObjectsCount(void *stream, LtNat32 *count);
LI_EXPORT LtNat32 LiObjectGetVersion(void *stream, LtNat32 kind);
LI_EXPORT LtStatus LiObjectSetVersion(LtNat32 kind, LtNat32 version);
LI_EXPORT LtStatus LiObjectDeclare(LtNat32 kind, LtNat32 version, LtObjectFunc write, LtObjectFunc read,
                                   LtObjectFunc allocate, LtObjectFunc deallocate);
LI_EXPORT LtStatus LiObjectSetFunc(LtNat32 kind, LtNat32 which, LtObjectFunc function);
LI_EXPORT LtObjectFunc LiObjectGetFunc(LtNat32 kind, LtNat32 which);
LI_EXPORT LtStatus LiObjectGetReadStatus(void *stream);
LI_EXPORT LtStatus LiImageCodecSetCallBack(LtNat32 codec, LtImageEncodeFunc encoder,
                                           LtImageDecodeFunc decoder);
LI_EXPORT LtStatus LiImageCodecGetCallBack(LtNat32 codec, LtImageEncodeFunc *encoder,
                                           LtImageDecodeFunc *decoder);

// The image services the codecs use belong to the image module; they are
// weak here so that the IO manager works, with its codecs refusing, where
// no image module is loaded.
LI_EXPORT void *RlImageGetPixelBuffer(LtImage image) __attribute__((weak));

// The fields of an image that its archive form carries. The samples point
// into the image when fetched and are copied when set.
struct LtImageFields
{
    LtNat32 width, height, bitsPerPixel;
    LtNat32 xOffset, yOffset, rowOffset;
    LtNat32 xMin, yMin, xMax, yMax;
    LtNat32 format, samplingType;
    LtNat32 sampleCount;
    const float *samples;
};
LI_EXPORT LtImage LiImageCreate() __attribute__((weak));
LI_EXPORT LtStatus LiImageDestroy(LtImage image);
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *out);
LI_EXPORT LtStatus LiImageAllocateData(LtImage image) __attribute__((weak));
LI_EXPORT LtStatus RlImageGetFields(LtImage image, LtImageFields *fields) __attribute__((weak));
LI_EXPORT LtStatus RlImageSetFields(LtImage image, const LtImageFields *fields) __attribute__((weak));
// The image's named attributes: the value stays the image's.
LI_EXPORT LtStatus LiImageGetAttribute(LtImage image, const char *name, LtData *value) __attribute__((weak));
// Keeps copies of the name and the value.
LI_EXPORT LtStatus LiImageSetAttribute(LtImage image, const char *name, const LtData *value)
    __attribute__((weak));
// The names of the attributes in collection order; none past the last.
LI_EXPORT const char *RlImageAttributeName(LtImage image, LtNat32 index);
// The JPEG driver's in-memory codec; it refuses while that driver is not
// started.
LI_EXPORT LtStatus LiDriverJPGCompress(LtImage image, void **bytes, LtNat32 *length);
LI_EXPORT LtStatus LiDriverJPGDecompress(const void *bytes, LtNat32 length, LtImage image);

// The built-in codecs 1 (copy), 2 (zlib) and 3 (JPEG).
LtStatus RlImageCodecCopyEncode(LtImage image, LtNat32 pixelBytes, void **buffer, LtNat32 *length);
LtStatus RlImageCodecCopyDecode(const void *bytes, LtNat32 length, LtImage image, LtNat32 pixelBytes);
LtStatus RlImageCodecZlibEncode(LtImage image, LtNat32 pixelBytes, void **buffer, LtNat32 *length);
LtStatus RlImageCodecZlibDecode(const void *bytes, LtNat32 length, LtImage image, LtNat32 pixelBytes);
LtStatus RlImageCodecJpegEncode(LtImage image, LtNat32 pixelBytes, void **buffer, LtNat32 *length);
LtStatus RlImageCodecJpegDecode(const void *bytes, LtNat32 length, LtImage image, LtNat32 pixelBytes);
LtStatus RlIOManagerRegisterInterpreter();
