// The module's renderer of the review's view for the host's exports.
#include "plugin/ZurenderViewRenderer.h"

#include "dr_drivr.h"
#include "error/LcUError.h"
#include "lisesman.h"
#include "panel/ZurenderDialog.h"
#include "plugin/ZurenderPluginComponents.h"
#include "runtime/ZurenderRuntime.h"
#include "util/LcOwUtil.h"
#include "view/ZurenderSessionView.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

const char kBitmapDriver[] = "lidrvbmp";
const char kTempPrefix[] = "tk";
const char kTempSuffix[] = ".bmp";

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
    m_entity = nullptr;
}

void ZurenderViewRenderer::RemoveTempFile()
{
    if (m_output)
        std::fclose(m_output);
    m_output = nullptr;
    if (!m_temp_name.empty())
        ::unlink(m_temp_name.c_str());
    m_temp_name.clear();
    delete[] m_bitmap;
    m_bitmap = nullptr;
}

int ZurenderViewRenderer::Init(int, int, LcOpKernelEx *)
{
    DestroyEntity();
    ZurenderRuntime *runtime = ZurenderRuntime::GetInstance();
    m_dialog = runtime ? runtime->GetDialog() : nullptr;
    if (!m_dialog)
        return 0;
    m_dialog->SyncSessionForRender(1);
    ZurenderSessionView *view = m_dialog->GetSessionView();
    if (!view || !view->GetEntity())
        return 0;
    if (!LiDriverFindFromName(kBitmapDriver)) {
        LcUError::Post(LcUError::eWARNING, nullptr,
                       "The materials renderer cannot draw the view: the kit has no \"%s\" output driver",
                       kBitmapDriver);
        return 0;
    }
    m_entity = LcOwUtil::CopyEntity(view->GetEntity(), nullptr);
    return m_entity ? 1 : 0;
}

void ZurenderViewRenderer::Term()
{
    if (m_dialog)
        m_dialog->ReleaseSessionGeometry();
    m_dialog = nullptr;
    DestroyEntity();
    RemoveTempFile();
}

int ZurenderViewRenderer::BeginImage()
{
    RemoveTempFile();
    m_output = OpenTempFile(GetTempFolder(), &m_temp_name);
    return m_output ? 1 : 0;
}

int ZurenderViewRenderer::EndImage()
{
    RemoveTempFile();
    return 1;
}

void *ZurenderViewRenderer::Render(LcOpState *, const LcOpAnonView *, LcOpProgress *)
{
    // Without a session view copy there is nothing to draw; the kit's
    // bitmap output driver that the copy renders through comes with the
    // kit's further output formats.
    if (!m_entity || !m_output)
        return nullptr;
    return m_bitmap;
}

void ZurenderViewRenderer::SetNumAAPasses(int) {}

void ZurenderViewRenderer::FlipRows(unsigned char *bits, int height, std::size_t size)
{
    const std::size_t rows = std::size_t(height < 0 ? -(long long)height : height);
    if (!bits || rows < 2)
        return;
    const std::size_t row = size / rows;
    std::vector<unsigned char> scratch(row);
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
    const int fd = ::mkostemps(path.data(), int(sizeof kTempSuffix - 1), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FILE *file = ::fdopen(fd, "wb+");
    if (!file) {
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    if (name)
        *name = path;
    return file;
}

std::string ZurenderViewRenderer::GetTempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}
