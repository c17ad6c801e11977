// LcOmGraphicsDriver: the driver-test flag and the OpenGL driver report.
#include "driver/LcOmGraphicsDriver.h"

#include <GL/gl.h>
#include <sys/utsname.h>

#include <QOpenGLContext>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/LcOmViewerOpenGLInfo.h"
#include "error/LcUError.h"
#include "registry/LcUSysRegistry.h"
#include "state/ZuglContext.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "window/LcOmGLWnd.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

// Settings modes: user copy first with the default written back; the same
// with older versions' sections searched too.
constexpr LcUSysRegistry::Mode kFlagMode = 9;
constexpr LcUSysRegistry::Mode kAccelerationMode = 11;

// The hardware test is made once per process.
struct HardwareCache
{
    bool computed = false;
    int current = 0;
    int best = 0;
};
HardwareCache s_hardware;

// Reads a small text file whole; "" when it cannot be read.
std::string ReadSmallFile(const char *path)
{
    // Stays empty if the open fails, so callers cannot tell a missing file from an empty one.
    std::string text;
    FILE *f = std::fopen(path, "r");
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    // Appended in chunks until fread gives 0, because files under /proc and /sys do not report a
    // usable size in advance.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

std::string Trim(std::string text)
{
    // The cast keeps bytes above 127 from reaching isspace as negative values, which is undefined.
    while (!text.empty() && std::isspace((unsigned char)text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace((unsigned char)text[start]))
        ++start;
    return text.substr(start);
}

// Up to four numbers separated by points at text, as "a.b.c.d" (missing ones
// 0). 0 when text does not start with a digit.
int FourNumbers(const char *text, LcUStringBuffer *out)
{
    // Refused before anything is written, so out keeps its former text when the answer is 0.
    if (!text || !std::isdigit((unsigned char)*text))
        return 0;
    unsigned long numbers[4] = {0, 0, 0, 0};
    const char *p = text;
    for (int i = 0; i < 4; ++i) {
        char *end = nullptr;
        numbers[i] = std::strtoul(p, &end, 10);
        p = end;
        if (*p != '.' || !std::isdigit((unsigned char)p[1]))
            break;
        ++p;
    }
    out->Format("%lu.%lu.%lu.%lu", numbers[0], numbers[1], numbers[2], numbers[3]);
    return 1;
}

} // namespace

int LcOmGraphicsDriver::Initialise()
{
    if (s_component.Initialise("LcOmGraphicsDriver", nullptr)) {
        LcUSysRegistry::Initialise();
        LcOmGLWnd::Initialise();
        ZuglContext::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmGraphicsDriver::Terminate()
{
    // The three services are stopped in the reverse of the order in which Initialise started them.
    if (s_component.Terminate()) {
        ZuglContext::Terminate();
        LcOmGLWnd::Terminate();
        LcUSysRegistry::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmGraphicsDriver::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmGraphicsDriver::GetComponent()
{
    return &s_component;
}

void LcOmGraphicsDriver::SetGraphicsDriverTest(int on)
{
    LcUSysRegistry::SetBoolean(kSection, kTestFlag, on != 0, kFlagMode);
}

int LcOmGraphicsDriver::GetGraphicsDriverTest()
{
    return LcUSysRegistry::GetBoolean(kSection, kTestFlag, 0, kFlagMode);
}

int LcOmGraphicsDriver::HasGraphicsDriverTestFailed()
{
    // With the flag raised and "Acceleration" at 1, the first call stores 2 and answers 1. A
    // second call reads 2 and answers 0, so the fallback is reported once even though the flag is
    // still raised.
    if (!GetGraphicsDriverTest())
        return 0;
    // The flag stays raised: the next bracket lowers it.
    if (LcUSysRegistry::GetInt32(kSection, kAcceleration, kDefaultAcceleration, kAccelerationMode) ==
        kSoftwareAcceleration)
        return 0;
    LcUSysRegistry::SetInt32(kSection, kAcceleration, kSoftwareAcceleration, kAccelerationMode);
    return 1;
}

void LcOmGraphicsDriver::GetOpenGLInfo(LcOmGLWnd *window, LcOmViewerOpenGLInfo *info)
{
    LcUError::Log("LcOmViewer::GetOpenGLInfo\n");
    // The fields set here are what the report shows when there is no window or its context cannot
    // be made current.
    info->m_pixel_format = window ? window->GetPixelFormat() : 0;
    info->m_color_bits = 0;
    info->m_depth_bits = 0;
    info->m_hardware = 0;
    info->m_max_texture_units = 1;

    {
        // This block limits the flag to the driver calls. It is lowered again before the file and
        // module lookups below, which make no OpenGL calls.
        LcOmGraphicsDriverBracket bracket;
        QOpenGLContext *context = window ? window->GetRC() : nullptr;
        LcOmWindow *surface = window ? window->GetWnd() : nullptr;
        // A Qt window has no platform handle until it is created, and makeCurrent needs one.
        if (surface && !surface->handle())
            surface->create();
        if (context && surface && surface->handle() && context->makeCurrent(surface)) {
            LcOmGLPixelFormat format;
            if (window->DescribePixelFormat(&format)) {
                info->m_color_bits = format.m_color_bits;
                info->m_depth_bits = format.m_depth_bits;
                info->m_hardware = !format.IsGeneric();
            }
            // glGetString may return null, for instance for GL_EXTENSIONS in a core profile, so
            // null becomes an empty string.
            auto text = [](GLenum name) {
                const char *s = reinterpret_cast<const char *>(glGetString(name));
                return s ? s : "";
            };
            info->m_vendor = text(GL_VENDOR);
            info->m_renderer = text(GL_RENDERER);
            info->m_version = text(GL_VERSION);
            info->m_extensions = text(GL_EXTENSIONS);
            // The texture unit query needs the current context, so the drawing object begins and
            // ends before doneCurrent.
            ZuglContext drawing;
            drawing.Begin(0);
            info->m_max_texture_units = drawing.GetMaxTextureUnitsARB();
            drawing.End();
            context->doneCurrent();
        }
    }

    LcUStringBuffer text;
    GetDriverDescription(&text);
    info->m_driver_description = text.GetString() ? text.GetString() : "";
    // GetDriverFile leaves its argument alone when it finds no module. Without this reset the
    // driver description would then be reported as the driver's file.
    text = "";
    GetDriverFile(&text);
    info->m_driver_file = text.GetString() ? text.GetString() : "";
    LcUStringBuffer version;
    // The file name is tried first. A module such as "swrast_dri.so" has no ".so." in its name, so
    // the version then comes from the GL_VERSION string read above, and is empty if that does not
    // name Mesa either.
    if (!info->m_driver_file.IsEmpty() && GetFileVersion(info->m_driver_file, &version))
        info->m_driver_version = version.GetString();
    else if (GetMesaVersion(info->m_version, &version))
        // A Mesa driver module carries no version of its own: Mesa's is it.
        info->m_driver_version = version.GetString();
    else
        info->m_driver_version = "";
}

int LcOmGraphicsDriver::GetFileVersionInfoA(const unsigned short *file, LcUStringBuffer *out)
{
    if (!file)
        return 0;
    LcUStringBuffer name;
    LcUWideString::ExtractUTF8String(file, &name);
    return GetFileVersion(name, out);
}

int LcOmGraphicsDriver::GetFileVersion(const char *file, LcUStringBuffer *out)
{
    // A shared library's version is in its file name (libGL.so.1.7.0), or in
    // that of the file a link names.
    if (!file || !*file)
        return 0;
    std::string path = file;
    // With a null buffer realpath allocates the result, which has to be freed here. If it fails,
    // the name is used as given.
    if (char *resolved = realpath(file, nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    for (const std::string &candidate : {path, std::string(file)}) {
        size_t slash = candidate.rfind('/');
        std::string base = slash == std::string::npos ? candidate : candidate.substr(slash + 1);
        size_t so = base.find(".so.");
        // The 4 skips ".so." so that the parse begins at the first digit.
        if (so != std::string::npos && FourNumbers(base.c_str() + so + 4, out))
            return 1;
    }
    return 0;
}

int LcOmGraphicsDriver::IsUsingHardwareAccel(LcOmGLWnd *window, int &best)
{
    // Until a window with a pixel format arrives nothing is cached, and both answers are 0. A
    // later call can still make the test; once made, the window argument no longer matters.
    if (!s_hardware.computed && window && window->GetWnd() && window->GetPixelFormat() > 0) {
        LcOmGLPixelFormat format;
        s_hardware.current = window->DescribePixelFormat(&format) && !format.IsGeneric();
        int index = LcOmGLWnd::ChooseFormat(window->GetWnd(), 1, 5, 6, 2, 1);
        LcOmGLPixelFormat bestFormat;
        // The best format counts only if one was chosen, Describe answers at least its index, and
        // it is not generic. The index test comes first, so Describe is not called without a valid
        // format.
        s_hardware.best =
            index > 0 &&
            LcOmGLPixelFormat::Describe(LcOmGLPixelFormat::GetWindowDisplay(), index, &bestFormat) >= index &&
            !bestFormat.IsGeneric();
        s_hardware.computed = true;
    }
    best = s_hardware.best;
    return s_hardware.current;
}

int LcOmGraphicsDriver::FindDriverModule(const char *maps, LcUStringBuffer *out)
{
    if (!maps)
        return 0;
    static const char kSuffix[] = "_dri.so";
    // sizeof counts the terminating null, so 1 is taken off: the suffix is 7 characters.
    const size_t suffixLength = sizeof kSuffix - 1;
    const char *line = maps;
    while (*line) {
        const char *end = std::strchr(line, '\n');
        // The last line may lack a newline; its length then runs to the end of the text.
        size_t length = end ? size_t(end - line) : std::strlen(line);
        // The path is the sixth field and starts with '/'.
        const char *path = static_cast<const char *>(std::memchr(line, '/', length));
        // Lines without a '/' are skipped, such as anonymous memory or "[heap]". The search is
        // bounded by the line's length, so it cannot pick up the next line's path.
        if (path) {
            size_t pathLength = length - size_t(path - line);
            // The length is tested first, so the comparison cannot start before the path does.
            if (pathLength >= suffixLength &&
                std::memcmp(path + pathLength - suffixLength, kSuffix, suffixLength) == 0) {
                *out = std::string(path, pathLength).c_str();
                return 1;
            }
        }
        if (!end)
            break;
        line = end + 1;
    }
    return 0;
}

int LcOmGraphicsDriver::GetDriverFile(LcUStringBuffer *out)
{
    std::string maps = ReadSmallFile("/proc/self/maps");
    return FindDriverModule(maps.c_str(), out);
}

int LcOmGraphicsDriver::GetDriverDescription(LcUStringBuffer *out)
{
    // The first graphics card the kernel lists, by the name of its driver.
    for (int card = 0; card < 16; ++card) {
        // Looks at card0 to card15. A number that does not resolve is passed over rather than
        // ending the search, since card numbers may have gaps.
        char link[96];
        std::snprintf(link, sizeof link, "/sys/class/drm/card%d/device/driver", card);
        char *target = realpath(link, nullptr);
        if (!target)
            continue;
        std::string driver = target;
        std::free(target);
        // The link resolves to a folder such as "/sys/bus/pci/drivers/i915", whose last part is
        // the driver's name.
        size_t slash = driver.rfind('/');
        if (slash != std::string::npos)
            driver = driver.substr(slash + 1);
        std::string version = Trim(ReadSmallFile(("/sys/module/" + driver + "/version").c_str()));
        // Many modules publish no version file, which leaves the text empty here.
        if (version.empty()) {
            // A driver built into the kernel has the kernel's version.
            struct utsname names;
            if (uname(&names) == 0)
                version = names.release;
        }
        // Gives, for example, "i915 (6.1.0)", or the bare name if no version was found.
        if (!version.empty())
            driver += " (" + version + ")";
        *out = driver.c_str();
        return 1;
    }
    return 0;
}

int LcOmGraphicsDriver::GetMesaVersion(const char *glVersion, LcUStringBuffer *out)
{
    if (!glVersion)
        return 0;
    const char *mesa = std::strstr(glVersion, "Mesa ");
    // The 5 skips "Mesa " with its space. The answer is 0 if the marker is missing or no digit
    // follows it.
    return mesa && FourNumbers(mesa + 5, out);
}
