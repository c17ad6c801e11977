// Interpreter stubs of the IO manager, in the kit's stub convention
// (ss_vmstb.h). Every name stays known to the interpreter, but none is
// callable from interpreted code: the entry function installs modules,
// the codec and object calls take or hand out host functions (callback
// slots), and the object-stream calls work on host streams for which the
// program holds no handle keys. Their stubs answer 0x20000012.
#include "io_vars.h"
#include "ss_vmstb.h"

namespace
{

constexpr RlVmTableRow kStubs[] = {
    {"LiEntryIOManager", nullptr},
    {"LiImageCodecGetCallBack", nullptr},
    {"LiImageCodecSetCallBack", nullptr},
    {"LiObjectClose", nullptr},
    {"LiObjectDeclare", nullptr},
    {"LiObjectGetCallBack", nullptr},
    {"LiObjectGetFunc", nullptr},
    {"LiObjectGetNextObjectType", nullptr},
    {"LiObjectGetReadStatus", nullptr},
    {"LiObjectGetVersion", nullptr},
    {"LiObjectOpen", nullptr},
    {"LiObjectRead", nullptr},
    {"LiObjectReadSpecific", nullptr},
    {"LiObjectSetCallBack", nullptr},
    {"LiObjectSetFunc", nullptr},
    {"LiObjectSetVersion", nullptr},
    {"LiObjectWrite", nullptr},
};

} // namespace

LtStatus RlIOManagerRegisterInterpreter()
{
    return RlVmRegisterTable(kStubs);
}
