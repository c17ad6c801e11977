// A host's start of the shipped library, shared by the host tests and
// benchmarks: the module entries the library exports, the modules
// installed in a host's order, the session manager opened over the data
// the library ships beside it, and a reader of the binary PPM images they
// write for the image shaders.
#pragma once

#include "RoadScene.h"
#include "dr_drivr.h"
#include "ligeom.h"
#include "ligeops.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "liogldrv.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "lisystem.h"
#include "liview.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// The module entries the library exports, with no header of their own.
LI_EXPORT LtStatus LiEntryAdvancedRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryColourUtilities(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryFilter(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometryOutput(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometrySelection(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryMeshIO(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryMultiThread(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryObject(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryOpenGL(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPhotometry(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPlugIn(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPlugInDataBase(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPolygons(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRadiosity(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceCore(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceFull(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceShadows(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySessionManager(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryShader(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySuperLiteShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryClassicShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryTree(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryLiteShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32, LtData *);

// The advanced renderer's z-buffer scan-line pass, which shades each pixel
// through the material's texture spaces and colour.
inline constexpr LtNat32 kAdvancedPreview = 0x200001;
// The session manager's data folder (a text) and the flags of a host's
// opening of it.
inline constexpr LtNat32 kSessionDataFolder = 0x170007, kSessionOpenFlags = 4;

enum class Modules
{
    All,
    // Without the OpenGL driver and renderer.
    NoOpenGL,
    // Without the OpenGL modules and the JPEG driver.
    NoOpenGLNoJpeg,
    // Without the OpenGL modules and the radiosity module.
    NoOpenGLNoRadiosity
};

// The host's start-up after the system has started with the memory and
// driver modules: the other modules the library holds in the host's order,
// started again. The answer of the second start.
inline LtStatus InstallHostModules(Modules which)
{
    const bool jpeg = which != Modules::NoOpenGLNoJpeg, opengl = which == Modules::All,
               radiosity = which != Modules::NoOpenGLNoRadiosity;
    for (LtEntryFunc entry : {LiEntryMultiThread,
                              LiEntryRLAIO,
                              LiEntryShaderDatabase,
                              LiEntryView,
                              LiEntryGeometry,
                              LiEntryTransforms,
                              LiEntryPolygons,
                              LiEntryShader,
                              LiEntryInterfaces,
                              LiEntryRayTraceCore,
                              LiEntryRayTraceShadows,
                              LiEntryRayTraceFull,
                              LiEntrySuperLiteShaders,
                              LiEntryLiteShaders,
                              LiEntryClassicShaders,
                              LiEntryRayTraceShaders,
                              LiEntryStandardRenderer,
                              LiEntryAdvancedRenderer,
                              jpeg ? LiEntryDriverJPG : nullptr,
                              LiEntryGeometryOperators,
                              radiosity ? LiEntryRadiosity : nullptr,
                              LiEntryGeometrySelection,
                              LiEntryTree,
                              LiEntryGeometryOutput,
                              LiEntryPhotometry,
                              LiEntryColourUtilities,
                              LiEntryMeshIO,
                              LiEntryFilter,
                              opengl ? LiEntryOGLDrv : nullptr,
                              opengl ? LiEntryOpenGL : nullptr,
                              LiEntryObject,
                              LiEntryIOManager,
                              LiEntryPlugIn,
                              LiEntryCrypto,
                              LiEntryPlugInDataBase,
                              LiEntrySessionManager})
        if (entry && LiInstallModule(entry) != 0)
            return 2;
    return LiSystemStart();
}

// The host's start-up: the system with the memory and driver modules, then
// the other modules. The answer of the second start.
inline LtStatus StartKit(Modules which)
{
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryDriver) != 0 || LiSystemStart() != 0)
        return 2;
    return InstallHostModules(which);
}

// Names the library's folder, where its data lie, as the session
// manager's data folder (the control answers only once the session manager
// is initialised), and opens the session manager.
inline LtStatus OpenSessionManager()
{
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    LiControlSet(kSessionDataFolder, &folder);
    return LiSessionManagerInitialise(kSessionOpenFlags);
}

// The kit's image-read callback, and a reader of the binary PPM files the
// tests and benchmarks write (the library's own image drivers read other
// formats): three bytes a pixel, none when the file is not one.
constexpr LtNat32 kImageReadCallBack = 0x1A0035;
inline LtImage ReadPpm(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned width = 0, height = 0;
    if (ppm.compare(0, 2, "P6") != 0 || std::sscanf(ppm.c_str() + 2, "%u %u", &width, &height) != 2 ||
        width == 0 || height == 0)
        return nullptr;
    const size_t start = RoadPpmPixelStart(ppm);
    if (start > ppm.size() || ppm.size() - start < size_t{width} * height * 3)
        return nullptr;
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    if (LiImageAllocateData(image) != 0) {
        LiImageDestroy(image);
        return nullptr;
    }
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image->data + size_t(y) * image->stride, ppm.data() + start + size_t(y) * width * 3,
                    size_t{width} * 3);
    return image;
}

// The road's view made current from camera, and the image-drawing driver
// current, drawing into a new image of the camera's size: what every road
// benchmark renders into. False when any of it could not be made (what was
// made is handed back all the same, for the caller to destroy).
inline bool StartRoadImageTarget(const RoadCamera &camera, LtView *view, _LtDriver **driver, LtImage *image)
{
    *view = RoadViewCreate(camera);
    bool ok = *view && LiViewSetClipping(*view, 0.1, 100) == 0 && LiViewSet(*view) == 0;
    *driver = ok ? LiDriverFindFromName("lidrvimg") : nullptr;
    *image = *driver ? LiImageCreate() : nullptr;
    ok = *image && LiDriverSet(*driver) == 0;
    if (!ok)
        return false;
    (*image)->width = camera.width;
    (*image)->height = camera.height;
    const LtData target = RlDataPointer(*image);
    return LiImageAllocateData(*image) == 0 && LiDriverDisplayBegin(*driver) == 0 &&
           LiDriverSetControl(*driver, kLiControlDriverImage, &target) == 0;
}
