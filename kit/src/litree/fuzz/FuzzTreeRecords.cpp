// Damaged tree records as documents may hold them: the first byte picks
// the form. 0: the bytes as a binary archive whose first object is read
// (a "Tree" element with unknown types, missing fields, NaN scales, long
// names, missing or doubled nested objects); 1: the bytes as an object
// stream holding one tree record; 2: the bytes as the arguments of trees
// made, expanded, copied and destroyed (NaN, infinite and negative scales
// and turns, unknown and long type names). Nothing crashes, reads out of
// bounds or leaks, and a record read back is whole.
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "dr_drivr.h"
#include "licrypto.h"
#include "lidriver.h"
#include "lidrvrli.h"
#include "ligeom.h"
#include "liiomgr.h"
#include "limemman.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "litree.h"
#include "liview.h"
#include "livm.h"
#include "lixform.h"
#include "tr_state.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryMultiThread(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32 query, LtData *answer);
LcDataSource *RlArchiveMemorySourceCreate(int text);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);
LtStatus RlArchiveMemorySourceAttach(class LcDataSourceMemory *source, const void *bytes, LtNat32 length);

namespace
{

bool StartKit()
{
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryDriver) != 0 || LiSystemStart() != 0)
        return false;
    for (LtEntryFunc entry : {LiEntryMultiThread, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryView,
                              LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryShader,
                              LiEntryInterfaces, LiEntrySuperLiteShaders, LiEntryDriverRli, LiEntryTree,
                              LiEntryObject, LiEntryIOManager, LiEntryCrypto, LiEntryVirtualMachine})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    // The pictures the build draws beside the library, when it is named.
    if (const char *folder = std::getenv("ZURTKIT_TREE_PICTURES")) {
        const LtData path = RlDataText(folder);
        LiControlSet(kRlTreeImagePath, &path);
    }
    return true;
}

// A record read back has what a tree needs.
void CheckWhole(const RlTreeRecord *r)
{
    if (!r)
        return;
    if (!r->type || !r->placement || !r->space1 || !r->space2 || r->sharers != 1 || !(r->scale > 0))
        std::abort();
}

void ReadArchive(const uint8_t *data, size_t size)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(0);
    if (!s)
        return;
    if (RlArchiveMemorySourceAttach(reinterpret_cast<LcDataSourceMemory *>(s), data, LtNat32(size)) == 0) {
        RlArchiveValue read{};
        if (RlArchiveReadValue(s, &read) == 0 && read.code == static_cast<int32_t>(kRlTreeTag))
            CheckWhole(static_cast<RlTreeRecord *>(read.value));
        RlArchiveValueFree(&read);
    }
    RlArchiveDataSourceRelease(s);
}

void ReadStream(const uint8_t *data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    if (!s)
        return;
    RlObjectStreamSetMemory(s, bytes.data(), LtNat32(bytes.size()), false);
    void *record = nullptr;
    if (!(RlObjectStreamHeader(s) & 2))
        RlTreeStreamRead(nullptr, &record, s);
    RlObjectStreamClose(s, false);
    CheckWhole(static_cast<RlTreeRecord *>(record));
    RlTreeRecordFree(static_cast<RlTreeRecord *>(record));
}

double Real(const uint8_t *&p, const uint8_t *end)
{
    double v = 0;
    if (end - p >= 8) {
        std::memcpy(&v, p, 8);
        p += 8;
    }
    return v;
}

void MakeTrees(const uint8_t *data, size_t size)
{
    const char *const kTypes[] = {"birch", "conifer", "xmastree", "Birch", "", "palm"};
    const uint8_t *p = data, *end = data + size;
    std::vector<LtPrimitive> made;
    for (int i = 0; i < 8 && p < end; ++i) {
        const uint8_t pick = *p++;
        std::string type = kTypes[pick % 6];
        if (pick & 0x80)
            type.append(size_t(pick) * 9, 'x');
        const double scale = Real(p, end), theta = Real(p, end);
        double at[3] = {Real(p, end), Real(p, end), Real(p, end)};
        LtPrimitive t = LiPrimitiveCreateSimpleTree(type.c_str(), scale, theta, at);
        if (!t)
            continue;
        made.push_back(t);
        if (pick & 0x10) {
            if (LtReference *ring = LiPrimitiveExpand(t, nullptr, 0))
                LiPrimitiveReferenceDestroy(ring, 1);
        }
        if (pick & 0x20)
            if (LtPrimitive copy = RlPrimitiveCopyRecord(t))
                made.push_back(copy);
    }
    for (LtPrimitive t : made)
        LiPrimitiveDestroy(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartKit();
    if (!started || size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        ReadArchive(data + 1, size - 1);
        break;
    case 1:
        ReadStream(data + 1, size - 1);
        break;
    default:
        MakeTrees(data + 1, size - 1);
        break;
    }
    return 0;
}
