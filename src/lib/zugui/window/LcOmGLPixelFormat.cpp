// LcOmGLPixelFormat: EGL configurations described as pixel formats.
#include "window/LcOmGLPixelFormat.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <QGuiApplication>

#include "context/ZuglExtensions.h"

namespace
{

// Finds the EGL display for windows or for off-screen work, describes its configurations as pixel
// formats, and turns a format into a QSurfaceFormat for Qt. GetWindowDisplay and
// GetOffscreenDisplay return a display only after eglInitialize succeeded, and that handle is what
// Describe, GetFormats and IsSoftwareDisplay expect. Configs fixes the numbering: format n is
// entry n - 1 of the list EGL returns. Failures appear as a null display, an empty list or a zero
// value.
EGLDisplay InitialiseDisplay(EGLDisplay display)
{
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    return display;
}

// Both extensions are required: the base one provides the entry point, the other makes the
// platform's enum value valid for it. Null tells the caller that this route is closed.
PFNEGLGETPLATFORMDISPLAYEXTPROC PlatformDisplayProc(const char *platform)
{
    // Client extensions belong to no display, so they can be queried before one exists.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!ZuglExtensions::HasExtension(client, "EGL_EXT_platform_base") ||
        !ZuglExtensions::HasExtension(client, platform))
        return nullptr;
    return reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        ZuglExtensions::GetProcAddress("eglGetPlatformDisplayEXT"));
}

// A failed query gives 0, which the callers take as no bits, no samples or no native visual.
EGLint Attrib(EGLDisplay display, EGLConfig config, EGLint name)
{
    EGLint value = 0;
    if (!eglGetConfigAttrib(display, config, name, &value))
        return 0;
    return value;
}

void DescribeConfig(EGLDisplay display, EGLConfig config, int software, LcOmGLPixelFormat *out)
{
    *out = LcOmGLPixelFormat();
    EGLint renderable = Attrib(display, config, EGL_RENDERABLE_TYPE);
    EGLint surfaces = Attrib(display, config, EGL_SURFACE_TYPE);
    EGLint bufferType = Attrib(display, config, EGL_COLOR_BUFFER_TYPE);
    // For example, a hardware configuration with OpenGL, a window surface, a native visual and a
    // pbuffer surface gets 0x20 | 0x4 | 0x1 | 0x10000 = 0x10025. On a software display
    // eGENERIC_FORMAT makes it 0x10065.
    unsigned long flags = 0;
    if (renderable & EGL_OPENGL_BIT)
        flags |= LcOmGLPixelFormat::eSUPPORT_OPENGL;
    // A window surface needs a visual of the window system to show it.
    if ((surfaces & EGL_WINDOW_BIT) && Attrib(display, config, EGL_NATIVE_VISUAL_ID) != 0)
        flags |= LcOmGLPixelFormat::eDRAW_TO_WINDOW | LcOmGLPixelFormat::eDOUBLEBUFFER;
    if (surfaces & EGL_PBUFFER_BIT)
        flags |= LcOmGLPixelFormat::eDRAW_TO_PBUFFER;
    // A configuration that EGL marks as slow counts as generic even when the display's device is
    // not a software one.
    if (software || Attrib(display, config, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG)
        flags |= LcOmGLPixelFormat::eGENERIC_FORMAT;
    out->m_flags = flags;
    out->m_pixel_type =
        bufferType == EGL_RGB_BUFFER ? LcOmGLPixelFormat::eTYPE_RGBA : LcOmGLPixelFormat::eTYPE_COLORINDEX;
    out->m_red_bits = Attrib(display, config, EGL_RED_SIZE);
    out->m_green_bits = Attrib(display, config, EGL_GREEN_SIZE);
    out->m_blue_bits = Attrib(display, config, EGL_BLUE_SIZE);
    out->m_alpha_bits = Attrib(display, config, EGL_ALPHA_SIZE);
    // Alpha is left out of the sum: 8 bits in each of the four channels give 24 here, not 32.
    out->m_color_bits = out->m_red_bits + out->m_green_bits + out->m_blue_bits;
    out->m_depth_bits = Attrib(display, config, EGL_DEPTH_SIZE);
    out->m_stencil_bits = Attrib(display, config, EGL_STENCIL_SIZE);
    out->m_samples = Attrib(display, config, EGL_SAMPLES);
    // This is EGL's own id of the configuration, not the 1-based index that Describe takes.
    out->m_config_id = Attrib(display, config, EGL_CONFIG_ID);
}

std::vector<EGLConfig> Configs(EGLDisplay display)
{
    std::vector<EGLConfig> configs;
    // The first call only asks for the number, the second fills the array and reports how many
    // entries it wrote.
    EGLint count = 0;
    if (display == EGL_NO_DISPLAY || !eglGetConfigs(display, nullptr, 0, &count) || count <= 0)
        return configs;
    configs.resize(size_t(count));
    if (!eglGetConfigs(display, configs.data(), count, &count) || count <= 0)
        count = 0;
    // Cuts the list to what was written, so no unset entry is left behind; after a failure it is
    // empty.
    configs.resize(size_t(count));
    return configs;
}

} // namespace

QSurfaceFormat LcOmGLPixelFormat::ToSurfaceFormat(int depthWanted) const
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(m_red_bits);
    format.setGreenBufferSize(m_green_bits);
    format.setBlueBufferSize(m_blue_bits);
    // A window asks for no alpha: with an alpha channel the window system
    // would give it a translucent visual, and a compositor would show the
    // picture (cleared to alpha 0) as transparent.
    format.setAlphaBufferSize((m_flags & eDRAW_TO_WINDOW) ? 0 : m_alpha_bits);
    // Passing 0 for depthWanted drops the depth buffer whatever the format has.
    format.setDepthBufferSize(depthWanted ? m_depth_bits : 0);
    format.setStencilBufferSize(m_stencil_bits);
    // With 0 or 1 samples there is no multisampling to ask for, and -1 is Qt's value for an unset
    // count.
    format.setSamples(m_samples > 1 ? m_samples : -1);
    format.setSwapBehavior((m_flags & eDOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                     : QSurfaceFormat::SingleBuffer);
    format.setStereo((m_flags & eSTEREO) != 0);
    return format;
}

void *LcOmGLPixelFormat::GetWindowDisplay()
{
    // Qt binds its windows to the EGL display of its X11 connection; the
    // same native display gives the same EGL display.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The interface is null when Qt runs on a platform other than X11, and there is then no native
    // display to hand to EGL.
    if (!x11 || !x11->display())
        return nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (auto getPlatformDisplay = PlatformDisplayProc("EGL_EXT_platform_x11"))
        display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, x11->display(), nullptr);
    // Reached both when the platform extension is absent and when its call yields no display.
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x11->display()));
    return InitialiseDisplay(display);
}

void *LcOmGLPixelFormat::GetOffscreenDisplay()
{
    // A surfaceless display has no native counterpart, so there is no older call to fall back on
    // and the result is null without the extension.
    auto getPlatformDisplay = PlatformDisplayProc("EGL_MESA_platform_surfaceless");
    if (!getPlatformDisplay)
        return nullptr;
    return InitialiseDisplay(getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
}

int LcOmGLPixelFormat::IsSoftwareDisplay(void *display)
{
    if (!display)
        return 0;
    // The device behind the display says whether it is a software renderer.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Where the device cannot be queried the answer is 0, so the display counts as hardware, and
    // only a slow caveat can still make its formats generic.
    if (!ZuglExtensions::HasExtension(client, "EGL_EXT_device_query"))
        return 0;
    auto queryDisplay = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
        ZuglExtensions::GetProcAddress("eglQueryDisplayAttribEXT"));
    auto queryDevice = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        ZuglExtensions::GetProcAddress("eglQueryDeviceStringEXT"));
    EGLAttrib device = 0;
    // Any failed step on the way to the device, including a null device handle, also answers 0.
    if (!queryDisplay || !queryDevice || !queryDisplay(display, EGL_DEVICE_EXT, &device) || !device)
        return 0;
    const char *extensions = queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
    return ZuglExtensions::HasExtension(extensions, "EGL_MESA_device_software");
}

int LcOmGLPixelFormat::Describe(void *display, int index, LcOmGLPixelFormat *out)
{
    std::vector<EGLConfig> configs = Configs(display);
    int count = int(configs.size());
    // With 3 configurations the valid indices are 1 to 3, and index 3 reads configs[2]. An index
    // outside the range leaves out untouched, and the count is returned all the same, so a null
    // out serves to ask for it.
    if (out && index >= 1 && index <= count)
        DescribeConfig(display, configs[size_t(index - 1)], IsSoftwareDisplay(display), out);
    return count;
}

int LcOmGLPixelFormat::GetFormats(void *display, std::vector<LcOmGLPixelFormat> *out)
{
    std::vector<EGLConfig> configs = Configs(display);
    // Asked once for the whole display, as the answer is the same for each configuration.
    int software = IsSoftwareDisplay(display);
    // Replaces whatever the vector held, so a null display leaves it empty and the result is 0.
    // The vector itself must not be null.
    out->assign(configs.size(), LcOmGLPixelFormat());
    for (size_t i = 0; i < configs.size(); ++i)
        DescribeConfig(display, configs[i], software, &(*out)[i]);
    return int(configs.size());
}
