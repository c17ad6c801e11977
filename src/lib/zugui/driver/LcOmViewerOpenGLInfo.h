#pragma once
// LcOmViewerOpenGLInfo: the OpenGL driver report of a viewer window, which
// the viewer logs and a host shows to users.

#include "string/LcUString.h"

class LcOmViewerOpenGLInfo
{
public:
    int m_pixel_format = 0;         // the window's pixel format index
    int m_color_bits = 0;           // colour bits of that format (0 until read)
    int m_depth_bits = 0;           // depth bits of that format
    int m_hardware = 0;             // 1 when the format is not pure software
    LcUString m_vendor;             // GL_VENDOR
    LcUString m_renderer;           // GL_RENDERER
    LcUString m_version;            // GL_VERSION
    LcUString m_extensions;         // GL_EXTENSIONS
    int m_max_texture_units = 1;    // texture units of the context
    LcUString m_driver_description; // the display adapter's driver, "(version)" when known
    LcUString m_driver_file;        // the OpenGL driver's file
    LcUString m_driver_version;     // its version, four numbers separated by points
};
