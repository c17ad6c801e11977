#pragma once
// LcOmGLPixelFormat: the description of one pixel format a display offers.
//
// The formats of a display are its EGL configurations in the order EGL
// lists them, numbered from 1. Each is described by the flags and bit counts
// that the format chooser ranks (LcOmGLWnd::ChooseFormat): a configuration
// that renders desktop OpenGL in RGB supports OpenGL in RGBA; one with a
// window surface and a native visual draws to windows (double-buffered, as
// every EGL window surface is); one with a pbuffer surface draws to
// off-screen buffers. A display whose device is a software renderer
// (llvmpipe, softpipe) offers only "generic" formats, the software ones; no
// format here is a generic-accelerated one, and none needs a palette.
//
// A window's format becomes a QSurfaceFormat with the chosen configuration's
// sizes, from which Qt picks the matching configuration for the window
// surface and its context.

#include <QSurfaceFormat>

#include <vector>

class LcOmGLPixelFormat
{
public:
    // Format flags.
    enum Flags : unsigned long
    {
        eDOUBLEBUFFER = 0x00000001,
        eSTEREO = 0x00000002,
        eDRAW_TO_WINDOW = 0x00000004,
        eDRAW_TO_BITMAP = 0x00000008,
        eSUPPORT_GDI = 0x00000010,
        eSUPPORT_OPENGL = 0x00000020,
        eGENERIC_FORMAT = 0x00000040,
        eNEED_PALETTE = 0x00000080,
        eNEED_SYSTEM_PALETTE = 0x00000100,
        eSWAP_EXCHANGE = 0x00000200,
        eSWAP_COPY = 0x00000400,
        eGENERIC_ACCELERATED = 0x00001000,
        eDRAW_TO_PBUFFER = 0x00010000
    };
    enum PixelType
    {
        eTYPE_RGBA = 0,
        eTYPE_COLORINDEX = 1
    };

    unsigned long m_flags = 0;
    int m_pixel_type = eTYPE_RGBA;
    int m_color_bits = 0; // red + green + blue
    int m_red_bits = 0;
    int m_green_bits = 0;
    int m_blue_bits = 0;
    int m_alpha_bits = 0;
    int m_accum_bits = 0;
    int m_depth_bits = 0;
    int m_stencil_bits = 0;
    int m_samples = 0;
    int m_config_id = 0; // EGL_CONFIG_ID, 0 for a format not from EGL

    // Pure software: generic and not generic-accelerated.
    int IsGeneric() const { return (m_flags & eGENERIC_FORMAT) && !(m_flags & eGENERIC_ACCELERATED); }
    // Generic and generic-accelerated.
    int IsMCD() const { return (m_flags & eGENERIC_FORMAT) && (m_flags & eGENERIC_ACCELERATED); }
    // Neither flag: the installed driver's own format.
    int IsICD() const { return !(m_flags & eGENERIC_FORMAT) && !(m_flags & eGENERIC_ACCELERATED); }
    int NeedsPalette() const { return (m_flags & (eNEED_PALETTE | eNEED_SYSTEM_PALETTE)) != 0; }

    // The surface format with this format's sizes: a compatibility-profile
    // desktop OpenGL format, double-buffered when the format is, with depth
    // only when depthWanted, and without alpha for a window (an opaque one).
    QSurfaceFormat ToSurfaceFormat(int depthWanted) const;

    // The EGL display (EGLDisplay) of the windows Qt makes, initialised; null
    // when the application has no X11 connection or EGL refuses it.
    static void *GetWindowDisplay();
    // The process-wide surfaceless EGL display of the off-screen contexts.
    static void *GetOffscreenDisplay();
    // 1 when the display's device is a software renderer.
    static int IsSoftwareDisplay(void *display);

    // Describes format index (1-based) of the display into out when both are
    // given and the index is valid; returns the number of formats the
    // display has (0 when there is no display).
    static int Describe(void *display, int index, LcOmGLPixelFormat *out);
    // All formats of the display, in index order (index i + 1 at i).
    static int GetFormats(void *display, std::vector<LcOmGLPixelFormat> *out);
};
