// Keeps a test's picture for looking at, as a PNG file in the folder that an
// environment variable names (nothing when it names none). The background
// is cleared with alpha 0, which a window ignores; the file gets opaque
// pixels so that it looks as the window does.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "context/ZuglImage.h"

inline void KeepOpaquePicture(const ZuglImage &image, const char *folder_variable, const std::string &name)
{
    const char *dir = std::getenv(folder_variable);
    if (!dir)
        return;
    ZuglImage opaque;
    if (!opaque.SetSize(image.GetWidth(), image.GetHeight()))
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            unsigned char *p = opaque.EditPixel(x, y);
            std::memcpy(p, image.GetPixel(x, y), 3);
            p[3] = 255;
        }
    opaque.WritePNG((std::string(dir) + "/" + name + ".png").c_str());
}
