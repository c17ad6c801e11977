// The module's renderer of the review's view for the host's exports.
#include "plugin/ZurenderViewRenderer.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "paging/LcUPage.h"
#include "error/LcUError.h"
#include "lisesman.h"
#include "sn_api.h"
#include "panel/ZurenderDialog.h"
#include "plugin/ZurenderPluginComponents.h"
#include "runtime/ZurenderRuntime.h"
#include "session/ZurenderSession.h"
#include "views/LcOpAnonView.h"
#include "util/LcOwUtil.h"
#include "view/ZurenderSessionView.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

const char kBitmapDriver[] = "lidrvbmp";
const char kTempPrefix[] = "tk";
const char kTempSuffix[] = ".bmp";
// Session-view variables: its view configuration, width, height, output
// driver and output device; its render action.
constexpr LtNat32 kViewConfiguration = 0xB0800D, kViewWidth = 0xB08015, kViewHeight = 0xB08016;
constexpr LtNat32 kViewDriver = 0xB08017, kViewDevice = 0xB08018, kActionRender = 0xB08001;
// A render at once on the calling thread, so the file is whole when the
// action returns.
constexpr LtNat32 kRenderNow = 0x840000;
// The device value that leaves a view without a device.
const void *const kNoDevice = reinterpret_cast<const void *>(uintptr_t{1});

// The picture's rows as a device-independent bitmap's: blue-green-red,
// each row padded to 4 bytes, top row first (the caller flips them).
unsigned char *BitmapRows(const _LtImage *image, std::size_t *size)
{
    // Rounds the row up to a multiple of 4: a width of 5 needs 15 bytes, and (15 + 3) with the low
    // two bits cleared gives 16. The width is widened first so that the product is formed in
    // size_t.
    const std::size_t row = (std::size_t{image->width} * 3 + 3) & ~std::size_t{3};
    *size = row * image->height;
    // The trailing parentheses zero the buffer, so the padding bytes, which the loops below do not
    // write, have a defined value.
    auto *bits = new (std::nothrow) unsigned char[*size]();
    if (!bits)
        return nullptr;
    for (LtNat32 y = 0; y < image->height; ++y) {
        // The source advances by the image's own stride, which may differ from the padded row
        // length used for the output.
        const unsigned char *in = image->data + std::size_t{y} * image->stride;
        unsigned char *out = bits + std::size_t{y} * row;
        for (LtNat32 x = 0; x < image->width; ++x) {
            // The first and third bytes of each pixel change places and the middle one stays, so
            // source bytes 10, 20, 30 become 30, 20, 10.
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return bits;
}

} // namespace

ZurenderViewRenderer::~ZurenderViewRenderer()
{
    DestroyEntity();
    RemoveTempFile();
}

void ZurenderViewRenderer::DestroyEntity()
{
    if (m_entity)
        LiEntityDestroy(m_entity);
    // Resetting the pointer lets Init, InitFromView, Term and the destructor call this in any
    // sequence without destroying the copy twice.
    m_entity = nullptr;
}

void ZurenderViewRenderer::RemoveTempFile()
{
    // Also frees the picture, so a pointer that Render handed out is dead after this call. Each
    // member is reset once released, which makes repeated calls harmless.
    if (m_output)
        std::fclose(m_output);
    m_output = nullptr;
    if (!m_temp_name.empty())
        ::unlink(m_temp_name.c_str());
    m_temp_name.clear();
    delete[] m_bitmap;
    m_bitmap = nullptr;
}

int ZurenderViewRenderer::Init(int width, int height, LcOpKernelEx *)
{
    DestroyEntity();
    ZurenderRuntime *runtime = ZurenderRuntime::GetInstance();
    // m_dialog stays set when a later step of Init fails, so Term still releases the session's
    // geometry.
    m_dialog = runtime ? runtime->GetDialog() : nullptr;
    if (!m_dialog)
        return 0;
    m_dialog->SyncSessionForRender(1);
    ZurenderSessionView *view = m_dialog->GetSessionView();
    if (!view || !view->GetEntity())
        return 0;
    if (LcUPage::IsOutOfMemory())
        return 0;
    return InitFromView(view->GetEntity(), width, height, m_dialog);
}

int ZurenderViewRenderer::InitFromView(_LtEntity *view, int width, int height, ZurenderDialog *dialog)
{
    DestroyEntity();
    m_dialog = dialog;
    _LtDriver *driver = LiDriverFindFromName(kBitmapDriver);
    if (!driver) {
        LcUError::Post(LcUError::eWARNING, nullptr,
                       "The materials renderer cannot draw the view: the kit has no \"%s\" output driver",
                       kBitmapDriver);
        return 0;
    }
    if (!view || width <= 0 || height <= 0)
        return 0;
    // The driver, size and device are set on this copy, so the session view itself keeps its own
    // output settings.
    m_entity = LcOwUtil::CopyEntity(view, nullptr);
    if (!m_entity)
        return 0;
    const LtData output = RlDataPointer(driver);
    const LtData w = RlDataNat32(LtNat32(width)), h = RlDataNat32(LtNat32(height));
    // The bitwise or, unlike a logical one, makes all three calls run and merges their status
    // bits. Bit 2 marks a failure, so statuses 0, 2 and 0 merge to 2 and the copy is dropped.
    if ((LiEntitySetVariable(m_entity, kViewDriver, &output) | LiEntitySetVariable(m_entity, kViewWidth, &w) |
         LiEntitySetVariable(m_entity, kViewHeight, &h)) &
        2) {
        DestroyEntity();
        return 0;
    }
    m_width = width;
    m_height = height;
    return 1;
}

void ZurenderViewRenderer::Term()
{
    // The geometry is released through the dialog, so this has to come before the pointer is
    // cleared.
    if (m_dialog)
        m_dialog->ReleaseSessionGeometry();
    m_dialog = nullptr;
    DestroyEntity();
    RemoveTempFile();
}

int ZurenderViewRenderer::BeginImage()
{
    // Drops the file and picture of an earlier image, so the renderer holds at most one temporary
    // file.
    RemoveTempFile();
    m_output = OpenTempFile(GetTempFolder(), &m_temp_name);
    if (!m_output)
        return 0;
    if (m_entity) {
        // The view's device is the open FILE itself, not its name, so the render writes straight
        // into the file made above.
        const LtData device = RlDataPointer(m_output);
        LiEntitySetVariable(m_entity, kViewDevice, &device);
    }
    return 1;
}

int ZurenderViewRenderer::EndImage()
{
    RemoveTempFile();
    return 1;
}

void *ZurenderViewRenderer::Render(LcOpState *, const LcOpAnonView *view, LcOpProgress *)
{
    // Needs a successful Init and a BeginImage for each picture: the file is closed further down,
    // so a second Render without a new BeginImage ends here with null.
    if (!m_entity || !m_output)
        return nullptr;
    LtData config{};
    if (LiEntityGetVariable(m_entity, kViewConfiguration, &config) != 0 || !config.value.ptr)
        return nullptr;
    delete[] m_bitmap;
    m_bitmap = nullptr;
    // The viewpoint is converted at the picture's own size: the session's
    // view follows the viewer's window, which the host's picture need not
    // match.
    ZurenderSession *session = m_dialog ? m_dialog->GetSession() : nullptr;
    if (view && session) {
        // The clip planes come from the host's view, while the line width is passed back as the
        // session already has it.
        session->SetViewClipping(view->GetClipPlanes(), session->GetViewLineWidth());
        // Writes the camera into the view configuration found on the copy. If this fails, the file
        // stays open until RemoveTempFile closes it.
        if (LcOwUtil::ConvertView(view->GetViewPoint().GetRenderCamera(), m_width, m_height,
                                  static_cast<_LtView *>(config.value.ptr), nullptr) &
            2)
            return nullptr;
    }
    LtData request[1] = {RlDataNat32(kRenderNow)};
    const LtStatus rendered = LiEntityAction(m_entity, kActionRender, request);
    const LtData none = RlDataPointer(kNoDevice);
    // The copy lets go of the FILE before it is closed. Closing flushes the buffered bytes,
    // without which the read by name below could find a short file. The render's status is tested
    // only afterwards, so this happens on failure too.
    LiEntitySetVariable(m_entity, kViewDevice, &none);
    std::fclose(m_output);
    m_output = nullptr;
    if (rendered & 2)
        return nullptr;
    _LtImage *image = LiImageRead(m_temp_name.c_str());
    if (!image)
        return nullptr;
    std::size_t size = 0;
    // An image without data or with a zero side leaves m_bitmap null, and that null is the answer.
    if (image->data && image->width && image->height) {
        m_bitmap = BitmapRows(image, &size);
        if (m_bitmap)
            FlipRows(m_bitmap, int(image->height), size);
    }
    // The rows were copied into m_bitmap, so the image can go. The returned memory still belongs
    // to the renderer and the host must not free it.
    LiImageDestroy(image);
    return m_bitmap;
}

void ZurenderViewRenderer::SetNumAAPasses(int) {}

void ZurenderViewRenderer::FlipRows(unsigned char *bits, int height, std::size_t size)
{
    // The height is widened before it is negated, because the lowest int has no positive
    // counterpart in int.
    const std::size_t rows = std::size_t(height < 0 ? -(long long)height : height);
    if (!bits || rows < 2)
        return;
    const std::size_t row = size / rows;
    std::vector<unsigned char> scratch(row);
    // Stops at the middle. With 5 rows it swaps 0 with 4 and 1 with 3, then ends at i = 2 and
    // leaves row 2 alone; with 4 rows it swaps 0 with 3 and 1 with 2.
    for (std::size_t i = 0; i < rows - 1 - i; ++i) {
        unsigned char *a = bits + i * row;
        unsigned char *b = bits + (rows - 1 - i) * row;
        std::memcpy(scratch.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch.data(), row);
    }
}

FILE *ZurenderViewRenderer::OpenTempFile(const std::string &folder, std::string *name)
{
    if (name)
        name->clear();
    std::string path = folder + "/" + kTempPrefix + "XXXXXX" + kTempSuffix;
    // mkostemps replaces the six X characters in place and needs the length of what follows them:
    // sizeof counts the terminator, so 5 - 1 = 4 for ".bmp". O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    const int fd = ::mkostemps(path.data(), int(sizeof kTempSuffix - 1), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FILE *file = ::fdopen(fd, "wb+");
    if (!file) {
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    // Set only on success, so a name that is not empty belongs to a file that was made.
    if (name)
        *name = path;
    return file;
}

std::string ZurenderViewRenderer::GetTempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the file would be made directly below the root
    // folder.
    return tmp && *tmp ? tmp : "/tmp";
}
