// LcOmJpegFile: JPEG reading and writing over libjpeg, with libjpeg's
// errors turned into answers.
#include "jpeg/LcOmJpegFile.h"

#include <cerrno>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chunk/LcUChunkFileReplace.h"
#include "imageformat/LcOpImage.h"
#include "imageformat/LcOpImageHeader.h"

namespace
{

// libjpeg's error manager with a way back: error_exit jumps to m_jump
// instead of calling exit(), and warnings (made-up data for a truncated or
// damaged file) are kept instead of printed.
struct ErrorManager
{
    // Must stay the first member: libjpeg hands the callbacks a pointer to this base, and they
    // cast it back to the whole ErrorManager.
    jpeg_error_mgr m_base;
    // Must be filled by setjmp before the first libjpeg call that can fail, and is valid only
    // until the function that called setjmp returns.
    std::jmp_buf m_jump;
    char m_message[JMSG_LENGTH_MAX];
    char m_warning[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->m_message);
    // Lands in the setjmp branch of Encode or ReadMemory, which destroys the libjpeg object; the
    // message is therefore formatted before the jump.
    std::longjmp(manager->m_jump, 1);
}

void EmitMessage(j_common_ptr info, int level)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    // Level -1 is a warning; higher levels are trace messages.
    if (level < 0) {
        // Keeps the text of the first warning only, while the count goes on; ReadMemory refuses an
        // image for a count above zero.
        if (info->err->num_warnings == 0)
            (*info->err->format_message)(info, manager->m_warning);
        ++info->err->num_warnings;
    }
}

void OutputMessage(j_common_ptr) {}

void InitErrors(ErrorManager *manager)
{
    // jpeg_std_error sets the default callbacks, so the three replacements must come after it.
    jpeg_std_error(&manager->m_base);
    manager->m_base.error_exit = ErrorExit;
    manager->m_base.emit_message = EmitMessage;
    manager->m_base.output_message = OutputMessage;
    manager->m_message[0] = 0;
    manager->m_warning[0] = 0;
}

} // namespace

// Hands the rows to libjpeg from the last one up and copies the finished stream to out. Since out
// is cleared first and filled only at the end, a refusal leaves it empty.
int LcOmJpegFile::Encode(const LcOpImageHeader &header, const unsigned char *pixels, int quality,
                         std::vector<unsigned char> *out, std::string *error)
{
    out->clear();
    const LcOpImageHeader::ImageFormat format = header.GetFormat();
    if (format != LcOpImageHeader::eRGB && format != LcOpImageHeader::eGREY) {
        *error = "only colour (blue, green, red) and grey images can be written as JPEG";
        return 0;
    }
    if (!pixels || header.GetWidth() == 0 || header.GetHeight() == 0) {
        *error = "the image is empty";
        return 0;
    }
    // JPEG's own limit on a side.
    if (header.GetWidth() > JPEG_MAX_DIMENSION || header.GetHeight() > JPEG_MAX_DIMENSION) {
        *error = "the image is larger than a JPEG file can be (65500 pixels a side)";
        return 0;
    }
    // Rows are stepped by their padded size: 5 colour pixels are 15 bytes but take 16.
    const size_t row = LcOpImageHeader::GetPaddedRowSize(header.GetWidth(), format);
    const unsigned height = header.GetHeight();

    jpeg_compress_struct info;
    ErrorManager errors;
    InitErrors(&errors);
    info.err = &errors.m_base;
    // libjpeg's memory destination: its buffer is freed here, whichever way
    // the compression ends.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Everything a long jump may skip over is set up before setjmp.
    if (setjmp(errors.m_jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        *error = std::string("the JPEG image could not be made: ") + errors.m_message;
        return 0;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = header.GetWidth();
    info.image_height = height;
    if (format == LcOpImageHeader::eRGB) {
        info.input_components = 3;
        // This libjpeg-turbo colour space takes the bitmap's blue, green, red rows as they are,
        // without a swapped copy.
        info.in_color_space = JCS_EXT_BGR;
    } else {
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
    }
    // The defaults depend on in_color_space, so that is set before; they also load quantisation
    // tables, so jpeg_set_quality comes after. Its TRUE caps the table entries at 255, which a
    // baseline file needs at low qualities.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    // The bitmap's last row is the top of the picture, JPEG's first.
    while (info.next_scanline < height) {
        // With 3 rows, scanline 0 reads row 2 and scanline 2 reads row 0. The cast is there
        // because libjpeg's row type has no const; compressing only reads the row.
        JSAMPROW line = const_cast<JSAMPROW>(pixels + size_t(height - 1 - info.next_scanline) * row);
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only once jpeg_finish_compress has ended the memory destination.
    out->assign(buffer, buffer + size);
    std::free(buffer);
    return 1;
}

int LcOmJpegFile::Write(const char *path, const LcOpImageHeader &header, const unsigned char *pixels,
                        int quality, std::string *error)
{
    std::vector<unsigned char> bytes;
    // Encoding comes before the target is opened, so an image that is refused never touches the
    // file.
    if (!Encode(header, pixels, quality, &bytes, error))
        return 0;
    if (!path || !*path) {
        *error = "no file name";
        return 0;
    }
    LcUChunkFileReplace target;
    if (!target.Open(path)) {
        *error = std::string("the file cannot be written: ") + std::strerror(target.GetError());
        return 0;
    }
    // The order matters: Commit runs only after fwrite took all the bytes and the stream shows no
    // error.
    if (std::fwrite(bytes.data(), 1, bytes.size(), target.GetStream()) != bytes.size() ||
        std::ferror(target.GetStream()) || !target.Commit()) {
        *error = "the JPEG file could not be written (is the disk full?)";
        return 0;
    }
    return 1;
}

int LcOmJpegFile::Read(const char *path, LcOpImage *image, std::string *error)
{
    image->Clear();
    if (!path || !*path) {
        *error = "no file name";
        return 0;
    }
    // Not blocking: a FIFO named here must not hang the reader.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return 0;
    }
    struct stat st;
    // Asked of the open descriptor, not of the name, so that what is checked is what gets read. A
    // directory or FIFO stops here, and the size limit is tested before a buffer of that size is
    // made.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = "the name is not a regular file";
        return 0;
    }
    if (st.st_size > kMaxFileSize) {
        close(fd);
        *error = "the file is too large for a JPEG image";
        return 0;
    }
    std::vector<unsigned char> bytes(size_t(st.st_size));
    size_t got = 0;
    // read may return fewer bytes than asked, and is repeated when a signal interrupts it. A file
    // that shrank since fstat gives 0 early, and the count after the loop then refuses it.
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    if (got != bytes.size()) {
        *error = "the file cannot be read";
        return 0;
    }
    // An empty file gets this far with size 0 and is refused there as not being a JPEG.
    return ReadMemory(bytes.data(), bytes.size(), image, error);
}

// Goes from signature to header, limits and colours before it creates the image and decodes into
// it. Once the decompressor exists, each way out destroys it, and each failure also empties the
// image.
int LcOmJpegFile::ReadMemory(const unsigned char *data, size_t size, LcOpImage *image, std::string *error)
{
    image->Clear();
    // FF D8 is the marker that begins a JPEG stream.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        *error = "the file is not a JPEG image";
        return 0;
    }
    jpeg_decompress_struct info;
    ErrorManager errors;
    InitErrors(&errors);
    info.err = &errors.m_base;
    if (setjmp(errors.m_jump)) {
        jpeg_destroy_decompress(&info);
        // The jump may come after some rows were decoded, so a half-filled image is dropped.
        image->Clear();
        *error = std::string("the JPEG image is damaged: ") + errors.m_message;
        return 0;
    }
    jpeg_create_decompress(&info);
    // libjpeg's own working memory stays bounded whatever the file claims.
    info.mem->max_memory_to_use = 256l * 1024 * 1024;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    auto refuse = [&](const char *why) {
        jpeg_destroy_decompress(&info);
        image->Clear();
        *error = why;
        return 0;
    };
    if (info.image_width == 0 || info.image_height == 0)
        return refuse("the JPEG image has no pixels");
    // 16384 × 1024 is exactly kMaxPixels and passes, 16384 × 1025 does not. The sides are tested
    // first, so the product is at most 16384 × 16384 and cannot overflow.
    if (info.image_width > kMaxSide || info.image_height > kMaxSide ||
        (unsigned long)info.image_width * info.image_height > kMaxPixels)
        return refuse("the JPEG image is larger than the largest image read (16384 pixels a side, 16777216 "
                      "pixels)");
    LcOpImageHeader::ImageFormat format;
    // jpeg_color_space is what the file holds, out_color_space what libjpeg converts to. It must
    // be set between jpeg_read_header, which puts in a default, and jpeg_start_decompress. The
    // component count is checked as well, so that a decoded row fits the format chosen for the
    // image.
    if (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1) {
        info.out_color_space = JCS_GRAYSCALE;
        format = LcOpImageHeader::eGREY;
    } else if ((info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) &&
               info.num_components == 3) {
        info.out_color_space = JCS_EXT_BGR;
        format = LcOpImageHeader::eRGB;
    } else
        return refuse("the JPEG image's colours are neither grey nor RGB (CMYK is not read)");
    jpeg_start_decompress(&info);
    // No scaling was asked for, so these equal the sides checked above. Mind that LcOpImageHeader
    // takes the height first.
    const unsigned width = info.output_width;
    const unsigned height = info.output_height;
    if (!image->CreateImage(LcOpImageHeader(height, width, format)))
        return refuse("no memory for the JPEG image");
    const size_t row = LcOpImageHeader::GetPaddedRowSize(width, format);
    unsigned char *pixels = image->GetPixels();
    // A new block is not cleared; the rows' padding is zero.
    std::memset(pixels, 0, image->GetImageSize());
    while (info.output_scanline < height) {
        // The same flip as in Encode: the first decoded line goes to the last row of the block.
        JSAMPROW line = pixels + size_t(height - 1 - info.output_scanline) * row;
        // Without this way out a call that yields no row would repeat for ever; the check after
        // the loop then refuses the image.
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            break;
    }
    // Data made up for a cut or damaged file is no picture of it.
    if (info.output_scanline < height || errors.m_base.num_warnings > 0) {
        std::string why = "the JPEG image is cut short or damaged";
        if (errors.m_warning[0])
            why += std::string(": ") + errors.m_warning;
        jpeg_destroy_decompress(&info);
        image->Clear();
        *error = why;
        return 0;
    }
    // Finishing reads on to the end marker and can raise the first warning after the last row, for
    // instance when that marker is missing, so the count is tested once more.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (errors.m_base.num_warnings > 0) {
        image->Clear();
        *error = std::string("the JPEG image is damaged: ") + errors.m_warning;
        return 0;
    }
    return 1;
}
