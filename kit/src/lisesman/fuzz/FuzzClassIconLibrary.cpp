// Entity class icon libraries of any bytes, read as the session manager
// reads "rlentycl.lob" when it opens, over the driver module's images:
// every input ends in icons set or a clean failure, never a read outside
// the input, and nothing a failed read made is left behind (the leak
// checker sees each input's images).
//
// With ICON_SEEDS set to a folder, the first run writes the seeds there: a
// library of two icons and an unknown class in the object stream, as the
// kit's writer stores it, and the same in the tagged archive.
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "lisesman.h"
#include "liview.h"
#include "lixform.h"
#include "sn_appl.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

std::string &Folder()
{
    static std::string folder;
    return folder;
}

void SetControl(LtNat32 code, LtNat32 value)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = value;
    LiControlSet(code, &d);
}

LtImage Icon(LtNat32 width, LtNat32 height)
{
    LtImage image = LiImageCreate();
    image->width = width;
    image->height = height;
    if (LiImageAllocateData(image) != 0)
        std::abort();
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 i = 0; i < width * 3; ++i)
            image->data[size_t{y} * image->stride + i] = static_cast<unsigned char>(y * 7 + i);
    return image;
}

void WriteSeed(const std::string &path, LtNat32 mode)
{
    SetControl(0x950001, mode);
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || LiObjectOpen(file, 2) != 0)
        std::abort();
    LtImage light = Icon(3, 2), material = Icon(2, 2), other = Icon(1, 1);
    LtObject o{};
    o.kind = 2;
    o.value.n32 = 3;
    LiObjectWrite(file, &o);
    const std::pair<const char *, LtImage> pairs[] = {
        {"light", light}, {"no such class", other}, {"material", material}};
    for (const auto &[name, image] : pairs) {
        o = {};
        o.kind = 6;
        o.value.str = name;
        LiObjectWrite(file, &o);
        o = {};
        o.kind = 37;
        o.value.ptr = image;
        LiObjectWrite(file, &o);
    }
    LiObjectClose(file);
    std::fclose(file);
    for (LtImage image : {light, material, other})
        LiImageDestroy(image);
    SetControl(0x950001, 1);
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    // Lossless icons, so that damaged bytes reach the pixel rows.
    SetControl(0x700004, 2);
    char folder[] = "/tmp/fuzz-class-icons-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    Folder() = folder;
    if (const char *seeds = std::getenv("ICON_SEEDS")) {
        WriteSeed(std::string(seeds) + "/stream-library", 2);
        WriteSeed(std::string(seeds) + "/archive-library", 3);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string path = Folder() + "/rlentycl.lob";
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        std::abort();
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        std::abort();
    RlEntityClassIconsRead(in);
    std::fclose(in);
    return 0;
}
