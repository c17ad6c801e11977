// Stored entity trees of any bytes read through LiEntityRead, offered to
// both back ends in turn: every input ends in a tree or a clean failure,
// the IO manager's read callback is the one set before, and a failed read
// leaves no entity behind. Among the seeds are trees whose boxes hold
// reference entities, by target and by a path that names nothing, and
// sessions with two session views in both forms, read over the stand-ins
// of the drivers, view configurations and render-method slots.
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "../tests/ShadingModuleEntries.h"
#include "liview.h"
#include "../tests/SessionDrivers.h"
#include "FuzzByteStream.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"
#include "licrypto.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "ss_entry.h"
#include "lipoly.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// A container whose private data is a value and its children, stored as
// entity references, as the kit's containers store theirs.
struct Box
{
    LtNat32 value = 0;
    std::vector<LtEntity> children;
};

LtStatus BoxFree(LtEntity, void *data, LtNat32)
{
    auto *b = static_cast<Box *>(data);
    std::vector<LtEntity> children;
    if (b)
        children.swap(b->children);
    delete b;
    for (LtEntity c : children)
        RlEntityDestroy(c, 0xC0000001);
    return 0;
}

int BoxOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 word)
{
    auto &c = static_cast<Box *>(data)->children;
    if (word & 0x10000)
        for (auto it = c.begin(); it != c.end(); ++it)
            if (*it == entity) {
                c.erase(it);
                break;
            }
    return 0;
}

LtStatus BoxRead(LtEntity, void *stream, void **data)
{
    auto *b = new Box;
    *data = b;
    LtNat32 count = 0;
    LtStatus status = LiDataObjectRead(2, &b->value, static_cast<RlObjectStream *>(stream));
    status |= LiDataObjectRead(2, &count, static_cast<RlObjectStream *>(stream));
    for (LtNat32 i = 0; i < count && !(status & 2); ++i) {
        LtEntity c = nullptr;
        status |= RlEntityRefRead(&c, stream);
        if (c)
            b->children.push_back(c);
    }
    return status & 2;
}

// The box's archive element: its value as attribute 1, its children as
// "Entity" elements.
constexpr LtNat32 kBoxTag = 0x170090;

LtStatus BoxTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *b = new Box;
    if (LtData *v = RlArchiveElementGetAttribute(element, 1, 1))
        b->value = v->value.n32;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (LtEntity c = RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value)) {
                b->children.push_back(c);
                v->record = RlArchiveValue{};
            }
    if (RlArchiveElementReturnValue(element, b) != 0) {
        delete b;
        return 2;
    }
    return 0;
}

void BoxTagFree(RlArchiveValue *record)
{
    delete static_cast<Box *>(record->value);
    record->value = nullptr;
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
          LiEntryInterfaces, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    // The drivers the seeds' views name: the kit's null driver and a window
    // driver of the target's own.
    if (!MakeSessionDriver<0>({"window", 0, "", {0x1A000D}}))
        return false;
    _LtEntityClass *c = LiEntityClassCreate("box");
    LiEntityClassSetCallBack(c, RlClassFree, reinterpret_cast<LtFunc>(BoxFree));
    LiEntityClassSetCallBack(c, RlClassChildOperation, reinterpret_cast<LtFunc>(BoxOperation));
    LiEntityClassSetCallBack(c, RlClassRead, reinterpret_cast<LtFunc>(BoxRead));
    LcTagIntBase *tag = RlArchiveUserTagRegister(kBoxTag, "Box", nullptr, BoxTagEnd, nullptr, BoxTagFree,
                                                 nullptr, nullptr, nullptr);
    if (!tag || RlArchiveUserTagAddArg(tag, 1, "value", LtTypeNat32) != 0)
        return false;
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(kBoxTag));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtFunc before = LiCallBackGet(0x950001);
    const LtNat32 live = RlEntityLiveCount();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
        LiEntityDestroy(e);
    if (LiCallBackGet(0x950001) != before || RlEntityLiveCount() != live)
        std::abort();
    return 0;
}
