/*
 * Holds images in memory, converts them to and from JPEG and PNG, and keeps a locked set of the
 * images alive. Creating, duplicating and destroying an image goes through Track and Untrack, and
 * the pixel and field functions look a pointer up in that set before touching it. An image made by
 * LiImageCreate gets its size from RlImageSetFields and then its buffer from LiImageAllocateData,
 * in that order. The codecs work directly on the pixel buffer, whose rows are packed without
 * padding.
 */
#include "FakeImage.h"

#include "limemman.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace
{

// Every image alive, so that a stand-in renderer can tell an image from
// another kind of output device.
std::mutex g_liveLock;
std::set<LtImage> &Live()
{
    static std::set<LtImage> live;
    return live;
}

LtImage Track(LtImage image)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    Live().insert(image);
    return image;
}

void Untrack(LtImage image)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    Live().erase(image);
}

} // namespace

bool FakeImageIsLive(const void *image)
{
    // The pointer is only compared with the set's entries and not followed, so any address may be
    // asked about, including that of a destroyed image or another kind of object.
    std::lock_guard<std::mutex> guard(g_liveLock);
    return image && Live().count(static_cast<LtImage>(const_cast<void *>(image)));
}

LtImage FakeImageCreate(LtNat32 width, LtNat32 height, LtNat32 bitsPerPixel)
{
    auto *image = Track(new _LtImage);
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    // Bits round up to whole bytes: 24 bits take 3 and 12 bits take 2, so a 4 by 2 image of 24
    // bits gets 24 bytes. The cast makes the product run in size_t.
    image->pixels.assign(static_cast<size_t>(width) * height * ((bitsPerPixel + 7) / 8), 0);
    image->hasData = true;
    return image;
}

void FakeImageDestroy(LtImage image)
{
    Untrack(image);
    delete image;
}

void *RlImageGetPixelBuffer(LtImage image)
{
    // The live test comes first, so hasData is read only from an image that still exists.
    return FakeImageIsLive(image) && image->hasData ? image->pixels.data() : nullptr;
}

LtImage LiImageCreate()
{
    return Track(new _LtImage);
}

LtStatus LiImageAllocateData(LtImage image)
{
    if (!FakeImageIsLive(image))
        return 0x20000012;
    const size_t size = static_cast<size_t>(image->width) * image->height * ((image->bitsPerPixel + 7) / 8);
    // With no size set the call answers 2 and leaves the existing buffer alone.
    if (size == 0)
        return 2;
    image->pixels.assign(size, 0);
    image->hasData = true;
    return 0;
}

// The samples pointer in the answer is borrowed from the image and holds only until its sample
// list changes or the image is destroyed.
LtStatus RlImageGetFields(LtImage image, LtImageFields *f)
{
    if (!FakeImageIsLive(image) || !f)
        return 0x20000012;
    *f = {image->width,
          image->height,
          image->bitsPerPixel,
          image->xOffset,
          image->yOffset,
          image->rowOffset,
          image->xMin,
          image->yMin,
          image->xMax,
          image->yMax,
          image->format,
          image->samplingType,
          static_cast<LtNat32>(image->samples.size()),
          image->samples.data()};
    return 0;
}

// Changes the description only. The pixel buffer keeps its old size until LiImageAllocateData is
// called.
LtStatus RlImageSetFields(LtImage image, const LtImageFields *f)
{
    if (!FakeImageIsLive(image) || !f)
        return 0x20000012;
    image->width = f->width, image->height = f->height, image->bitsPerPixel = f->bitsPerPixel;
    image->xOffset = f->xOffset, image->yOffset = f->yOffset, image->rowOffset = f->rowOffset;
    image->xMin = f->xMin, image->yMin = f->yMin, image->xMax = f->xMax, image->yMax = f->yMax;
    image->format = f->format, image->samplingType = f->samplingType;
    // A null samples pointer gives an empty list, whatever sampleCount says.
    image->samples.assign(f->samples, f->samples + (f->samples ? f->sampleCount : 0));
    return 0;
}

// String values are borrowed from the image, so the caller must not free them or use them after it
// is destroyed.
LtStatus LiImageGetAttribute(LtImage image, const char *name, LtData *value)
{
    if (!image || !name || !value)
        return 0x20000012;
    for (auto &a : image->attributes)
        if (a.first == name) {
            *value = a.second;
            return 0;
        }
    return 2;
}

LtStatus LiImageSetAttribute(LtImage image, const char *name, const LtData *value)
{
    if (!image || !name || !value || value->type == 0)
        return 0x20000012;
    LtData copy = *value;
    // Strings and scalars are all the tests store.
    if (value->type == LtTypeString && value->value.str) {
        // The text is copied, so the caller's string may go away afterwards. A list keeps earlier
        // texts in place as it grows, and a replaced value's text stays in it, so strings already
        // handed out remain readable while the image lives.
        image->texts.emplace_back(value->value.str);
        copy.value.str = image->texts.back().c_str();
    }
    for (auto &a : image->attributes)
        if (a.first == name) {
            a.second = copy;
            return 0;
        }
    image->attributes.emplace_back(name, copy);
    return 0;
}

// Null marks the end, so a caller can count up from 0 until it gets null.
const char *RlImageAttributeName(LtImage image, LtNat32 index)
{
    return image && index < image->attributes.size() ? image->attributes[index].first.c_str() : nullptr;
}

LtImage LiImageDuplicate(LtImage image)
{
    return image ? Track(new _LtImage(*image)) : nullptr;
}

LtStatus LiImageDestroy(LtImage image)
{
    Untrack(image);
    delete image;
    return 0;
}

// JPEG through libjpeg-turbo, as the image drivers compress 8-bit RGB or
// grey images; a stream whose size or depth differs from the image's is
// refused.
#include <cstdio>
#include <jpeglib.h>
#include <setjmp.h>

namespace
{

struct JpegError
{
    // Must stay the first member: OnJpegError gets a pointer to it and casts that to the whole
    // struct.
    jpeg_error_mgr base;
    jmp_buf jump;
};

// The library's own handler ends the process. This one jumps back to the setjmp of the running
// codec function, which cleans up and returns 2.
void OnJpegError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

} // namespace

LtStatus LiDriverJPGCompress(LtImage image, void **bytes, LtNat32 *length)
{
    if (!image || !bytes || !length || (image->bitsPerPixel != 24 && image->bitsPerPixel != 8))
        return 2;
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.base);
    // Set after jpeg_std_error, which fills in the default handler and would overwrite this one.
    error.base.error_exit = OnJpegError;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // Placed before the compressor is created, so that an error from any later library call lands
    // here. The struct was zeroed, so destroying it works even when creation itself failed.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return 2;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = image->width;
    info.image_height = image->height;
    info.input_components = image->bitsPerPixel / 8;
    info.in_color_space = info.input_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Needs the input colour space set first, since the defaults are chosen from it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t row = size_t(image->width) * info.input_components;
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = image->pixels.data() + info.next_scanline * row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library allocates its output with malloc, so the stream is copied into kit memory for
    // the caller and the original freed here.
    void *copy = LiAllocate(size);
    if (!copy) {
        std::free(out);
        return 6;
    }
    std::memcpy(copy, out, size);
    std::free(out);
    *bytes = copy;
    *length = static_cast<LtNat32>(size);
    return 0;
}

LtStatus LiDriverJPGDecompress(const void *bytes, LtNat32 length, LtImage image)
{
    if (!bytes || !image)
        return 2;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char *>(bytes), length);
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the choice has to come after it
    // and before decompression starts.
    info.out_color_space = image->bitsPerPixel == 24 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    // Rows go straight into the image's buffer at its own width, so the stream has to match
    // exactly: a 24-bit image needs three components, an 8-bit one a single component.
    if (info.output_width != image->width || info.output_height != image->height ||
        info.output_components * 8 != static_cast<int>(image->bitsPerPixel)) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    const size_t row = size_t(image->width) * info.output_components;
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = image->pixels.data() + info.output_scanline * row;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

// PNG through libpng: 8-bit RGB rows, any PNG read converted to that.
#include "sn_utils.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Finishes a read begun on a PNG as 8-bit RGB.
LtImage FinishPng(png_image &png)
{
    // Set between the beginning and the end of the read, this makes libpng convert palette, grey
    // or 16-bit files to three bytes a pixel, matching the 24-bit image made below.
    png.format = PNG_FORMAT_RGB;
    // The file's claimed size is not trusted beyond what a test needs.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        return nullptr;
    }
    LtImage image = FakeImageCreate(png.width, png.height, 24);
    if (!png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        FakeImageDestroy(image);
        return nullptr;
    }
    return image;
}

} // namespace

namespace
{

// Opens the path for reading only when it is a regular file: opened without
// blocking (a pipe would wait for a writer) and checked on the descriptor.
FILE *OpenRegular(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Checking the descriptor rather than the path means the file tested is the file read. Once it
    // is known to be regular, the fcntl call turns blocking reads back on.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE *file = ::fdopen(fd, "rb");
    // A successful fdopen takes over the descriptor and fclose releases it; only on failure must
    // it be closed by hand.
    if (!file)
        ::close(fd);
    return file;
}

// The name as given when it is there, else the first folder of the second
// image search path that holds it.
std::string Resolve(const char *fileName)
{
    struct stat st;
    if (::stat(fileName, &st) == 0)
        return fileName;
    LtData path{};
    if (LiControlGet(0x50018, &path) != 0 || path.type != LtTypeString || !path.value.str)
        return fileName;
    for (const char *entry = path.value.str; *entry;) {
        const char *end = std::strchr(entry, ';');
        std::string folder(entry, end ? size_t(end - entry) : std::strlen(entry));
        if (!folder.empty()) {
            if (folder.back() != '/')
                folder += '/';
            if (::stat((folder + fileName).c_str(), &st) == 0)
                return folder + fileName;
        }
        if (!end)
            break;
        entry = end + 1;
    }
    return fileName;
}

} // namespace

LtImage LiImageRead(const char *fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    const LtData name = RlDataText(fileName);
    // Paired with the closing report below, which is sent even when the read fails. An empty name
    // returns before either.
    LiProgress(0x1A0102, &name);
    LtImage image = nullptr;
    if (FILE *file = OpenRegular(Resolve(fileName).c_str())) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_stdio(&png, file))
            image = FinishPng(png);
        std::fclose(file);
    }
    if (image)
        image->name = fileName;
    LiProgress(0x1A0108, nullptr);
    return image;
}

// The caller keeps ownership of the open file, which is not closed here. An image read this way
// gets no name and reports no progress.
LtImage LiImageReadFromFile(FILE *file, const char *fileName)
{
    if (!file)
        return LiImageRead(fileName);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, file))
        return nullptr;
    return FinishPng(png);
}

namespace
{

LtStatus WritePng(FILE *file, void *context)
{
    auto *image = static_cast<LtImage>(context);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image->width;
    png.height = image->height;
    png.format = PNG_FORMAT_RGB;
    // libpng answers nonzero for success, which is turned into the kit's 0 here.
    return png_image_write_to_stdio(&png, file, 0, image->pixels.data(), 0, nullptr) ? 0 : 2;
}

} // namespace

LtStatus FakeImageWritePng(LtImage image, const char *fileName)
{
    // WritePng relies on these checks. The buffer length is tested too because RlImageSetFields
    // can enlarge the image without enlarging its pixels.
    if (!image || !image->hasData || image->bitsPerPixel != 24 || !image->width || !image->height ||
        image->pixels.size() < size_t(image->width) * image->height * 3)
        return 2;
    return RlSessionReplaceFile(fileName, WritePng, image);
}

const char *RlImageGetName(LtImage image)
{
    return image && !image->name.empty() ? image->name.c_str() : nullptr;
}


LtStatus LiImageDup(LtImage image, LtImage *copy)
{
    if (!image || !copy)
        return 0x20000012;
    *copy = LiImageDuplicate(image);
    return *copy ? 0 : 0x20000006;
}
