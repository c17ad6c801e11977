// Object streams of any content read object by object, then skipped to
// their end: through the IO manager's LiObjectOpen / LiObjectRead /
// LiObjectClose over the caller's source, and with LiDataObjectReadAny over
// a memory backing. No read outside a buffer, no hang, no deep recursion,
// and every object the reader made is freed.
#include "../../liiomgr/fuzz/FuzzInput.h"
#include "liiomgr.h"
#include "liobject.h"

#include <cstdlib>
#include <set>

namespace
{

constexpr LtNat32 kNode = 1000, kPair = 1001;

struct Node
{
    LtNat32 value;
    Node *next;
};

struct Pair
{
    Node *a;
    Node *b;
};

std::set<void *> &Made()
{
    static std::set<void *> made;
    return made;
}

// As the kit's own allocator: none for size 0.
void *Allocate(LtNat32 size)
{
    void *p = size ? std::calloc(1, size) : nullptr;
    if (p)
        Made().insert(p);
    return p;
}

void Deallocate(void *p)
{
    if (Made().erase(p))
        std::free(p);
}

LtStatus ReadNode(LtNat32, LtNat32, void *target, LtNat32, RlObjectStream *s)
{
    auto *n = static_cast<Node *>(target);
    RlObjectType *t = RlObjectTypeFind(kNode);
    return RlObjectRead(t, 2, &n->value, s) | RlObjectRead(t, kNode | kObjectPointer, &n->next, s);
}

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryObject);
    LiInstallModule(LiEntryIOManager);
    LiSystemStart();
    // Object streams only: the archive back end has its own fuzz targets.
    LtData mode{};
    mode.type = 5;
    mode.value.n32 = 2;
    LiControlSet(0x950001, &mode);
    RlObjectTypeDeclare(kNode, 1, 0, nullptr, nullptr, nullptr, nullptr, sizeof(Node));
    RlObjectTypeSetReadFunc(kNode, ReadNode, nullptr);
    RlObjectTypeSetAllocator(kNode, Allocate, Deallocate);
    LiObjectSetFlags(kNode, 8);
    const LtNat32 codes[] = {kNode | kObjectPointer, kNode | kObjectPointer}, counts[] = {1, 1},
                  offsets[] = {offsetof(Pair, a), offsetof(Pair, b)}, since[] = {1, 1};
    RlObjectTypeDeclare(kPair, 1, 2, codes, counts, offsets, since, sizeof(Pair));
    for (LtNat32 code = 1; code <= 21; ++code)
        RlObjectTypeSetAllocator(code, Allocate, Deallocate);
    RlObjectTypeSetAllocator(kPair, Allocate, Deallocate);
    // Strings, arrays and typed values take their memory here too, so
    // that whatever a damaged stream leaves behind is freed below.
    for (LtNat32 code : {6u, 7u, kObjectArray, 25u, 0x5000Au})
        RlObjectTypeSetAllocator(code, Allocate, Deallocate);
    LiCallBackSet(0x950001, reinterpret_cast<LtFunc>(FuzzInputRead));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = Start();
    (void)started;
    FuzzInput in{data, size, 0};
    if (size & 1) {
        if (LiObjectOpen(&in, 1) == 0) {
            for (int i = 0; i < 64; ++i) {
                LtObject record{};
                if (LiObjectRead(&in, &record) & 2 || record.kind == 9)
                    break;
            }
            LiObjectClose(&in);
        }
    } else {
        RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(s, const_cast<uint8_t *>(data), static_cast<LtNat32>(size), false);
        if (RlObjectStreamHeader(s) == 0) {
            for (int i = 0; i < 64 && !RlObjectStreamEndSeen(s); ++i) {
                LtNat32 code = 0;
                void *object = nullptr;
                if (LiDataObjectReadAny(&code, &object, s) & 2)
                    break;
            }
            RlObjectStreamSkipToEnd(s);
        }
        RlObjectStreamClose(s, false);
    }
    for (void *p : Made())
        std::free(p);
    Made().clear();
    return 0;
}
