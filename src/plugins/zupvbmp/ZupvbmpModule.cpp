// libzupvbmp.so: the image-format plug-in module of 24-bit bitmap files,
// the image export's default format.
//
// It holds one image-format plug-in, "zupvbmp" (LcOmBmpFormatPlugin), with
// the suffix ".bmp": an eRGB image is written as it is after the bitmap's
// headers, through the system's file replacement.

#include "export/LcOmBmpFile.h"
#include "plugin/LcOpPluginList.h"

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupvbmp(LcOpPluginList *list)
{
    list->PushBack(new LcOmBmpFormatPlugin);
}
