/*
 * Builds and guards the single table that maps 24-bit tag codes to tag classes. The first call to
 * RlArchiveTagManagerGet constructs the manager, whose constructor registers the built-in classes;
 * later additions come either from callers registering their own tags or from LearnTag and
 * LearnArg. The table takes a class over only when Add returns 0, so each adding path deletes its
 * own object on refusal. The free functions fetch the manager first and then work through its
 * locking methods or take Lock() themselves.
 */
#include "LcTagManager.h"
#include "LcTagArgUnknown.h"
#include "LcTagIntRoot.h"
#include "LcTagIntUnknown.h"
#include "LcTagIntImage.h"
#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"
#include "LcTagIntValue.h"
#include "LcTagIntWrappers.h"

namespace
{

// Read and replaced only under LcTagManager::Lock().
LcTagManager *g_manager = nullptr;

} // namespace

// Atomic because the accessors in the header read and set these without taking Lock().
std::atomic<bool> LcTagManager::s_keepUnknown{true};
std::atomic<bool> LcTagManager::s_writeKept{true};

// The lock is a function-local static, so it exists from the first call, even one made during
// another module's static initialisation. It must be recursive: LearnTag holds it while calling
// FindTag, which takes it again.
std::recursive_mutex &LcTagManager::Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Takes ownership of the tag in either outcome. Failures only set bits in m_failure and the
// constructor carries on: 4 for an invalid tag, 2 for one the table refused.
void LcTagManager::Register(LcTagIntBase *tag)
{
    auto *value = dynamic_cast<LcTagIntValue *>(tag);
    if (!tag || !tag->NameValid() || !tag->TableValid() || (value && !value->Declared())) {
        delete tag;
        m_failure |= 4;
        return;
    }
    if (Add(tag) != 0) {
        delete tag;
        m_failure |= 2;
    }
}

LcTagManager::LcTagManager() : LcElementHashTable(101)
{
    // Without a table no Add could work, so nothing is registered. The non-zero m_failure makes
    // RlArchiveTagManagerGet discard this object.
    if (!TableValid()) {
        m_failure = 0x20000006;
        return;
    }
    // Built-in tags in their registration order.
    Register(new LcTagIntRoot);
    LcTagIntValue::RegisterAll(
        [](void *manager, LcTagIntBase *tag) { static_cast<LcTagManager *>(manager)->Register(tag); }, this);
    Register(new LcTagIntNull);
    Register(new LcTagIntLtImage);
    Register(new LcTagIntLtImageAttr);
    Register(new LcTagIntShader);
    Register(new LcTagIntMaterial);
    Register(new LcTagIntShaderArg);
    Register(new LcTagIntTimeDate);
    Register(new LcTagIntSkyType);
    Register(new LcTagIntEmissionSet);
    Register(new LcTagIntView);
    Register(new LcTagIntMatrix);
    Register(new LcTagIntEmbeddedLOB);
    Register(new LcTagIntEncryptedData);
}

LcTagManager::~LcTagManager()
{
    for (LcElement *e = First(); e; e = Next())
        delete static_cast<LcTagIntBase *>(e);
}

// Only the low 24 bits select a tag: 0x01000022 finds the same class as 0x22, which is 34,
// LcTagIntEmbeddedLOB.
LcTagIntBase *LcTagManager::FindTag(LtNat32 code) const
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return static_cast<LcTagIntBase *>(Find(code & 0xFFFFFF));
}

int32_t LcTagManager::FindTagByName(const char *name)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return FindByName(name);
}

LtStatus LcTagManager::AddTag(LcTagIntBase *tag)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Add(tag);
}

// Lookup and addition share one hold of the lock, so two threads meeting the same new code cannot
// both add it. A known code is returned before the budget is looked at, so it still resolves when
// the budget is spent.
LcTagIntBase *LcTagManager::LearnTag(LtNat32 code, const char *name, LtNat32 version, LtNat32 &budget)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    code &= 0xFFFFFF;
    if (LcTagIntBase *known = FindTag(code))
        return known;
    if (budget == 0)
        return nullptr;
    auto *tag = new LcTagIntUnknown(code, name, version);
    if (!tag || !tag->NameValid() || !tag->TableValid() || Add(tag) != 0) {
        delete tag;
        return nullptr;
    }
    // Charged only after Add succeeded; a failed attempt costs the archive nothing.
    --budget;
    return tag;
}

LtStatus LcTagManager::LearnArg(LcTagIntBase *tag, LtNat32 number, const char *name, LtNat32 type,
                                LtNat32 &budget)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!tag)
        return 0x20000012;
    // The first declaration of a number stays: a differing name or type in a later archive is
    // ignored and costs no budget.
    if (tag->Arg(number))
        return 0;
    if (budget == 0)
        return 2;
    auto *arg = new LcTagArgUnknown(number, name, type);
    if (!arg || !arg->NameValid() || tag->Add(arg) != 0) {
        delete arg;
        return 0x20000006;
    }
    --budget;
    return 0;
}

LcTagManager *RlArchiveTagManagerGet()
{
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    if (!g_manager) {
        auto *manager = new LcTagManager;
        // Only a manager with its built-ins complete is published; otherwise g_manager stays null.
        if (manager && manager->Failure() == 0)
            g_manager = manager;
        else
            delete manager;
    }
    return g_manager;
}

// Tag and manager pointers handed out earlier dangle after this, including the one an LcTxtReader
// stores when constructed. The next RlArchiveTagManagerGet builds a new manager with the built-in
// tags only, so user tags have to be registered again.
LtStatus RlArchiveTagManagerDestroy()
{
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    if (!g_manager)
        return 2;
    delete g_manager;
    g_manager = nullptr;
    return 0;
}

LcTagIntBase *RlArchiveTagFind(LtNat32 code)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    return manager ? manager->FindTag(code) : nullptr;
}

LcTagIntBase *RlArchiveUserTagRegisterEx(LtNat32 code, const char *name, LtNat32 version,
                                         RlTagBeginReadFunc beginRead, RlTagEndReadFunc endRead,
                                         RlTagWriteFunc write, RlTagFreeValueFunc freeValue,
                                         RlTagShareValueFunc shareValue, RlTagPreservedExchangeFunc exchange,
                                         RlTagCallerOperationFunc operation)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    if (!manager)
        return nullptr;
    RlTagUserCallbacks callbacks;
    callbacks.beginRead = beginRead;
    callbacks.endRead = endRead;
    callbacks.write = write;
    callbacks.freeValue = freeValue;
    callbacks.shareValue = shareValue;
    callbacks.preservedExchange = exchange;
    callbacks.callerOperation = operation;
    auto *tag = new LcTagIntUser(code, name, version, callbacks);
    // AddTag leaves a refused class with its caller, hence the delete.
    if (!tag || !tag->NameValid() || !tag->TableValid() || manager->AddTag(tag) != 0) {
        delete tag;
        return nullptr;
    }
    return tag;
}

LcTagIntBase *RlArchiveUserTagRegister(LtNat32 code, const char *name, RlTagBeginReadFunc beginRead,
                                       RlTagEndReadFunc endRead, RlTagWriteFunc write,
                                       RlTagFreeValueFunc freeValue, RlTagShareValueFunc shareValue,
                                       RlTagPreservedExchangeFunc exchange,
                                       RlTagCallerOperationFunc operation)
{
    return RlArchiveUserTagRegisterEx(code, name, 0, beginRead, endRead, write, freeValue, shareValue,
                                      exchange, operation);
}

LtStatus RlArchiveUserTagAddArg(LcTagIntBase *tag, LtNat32 number, const char *name, LtNat32 type)
{
    if (!tag || tag->IsUserTag() != 1)
        return 0x20000012;
    LtStatus status = tag->DeclareArg(number, name, type);
    // DeclareArg reports 4 where this interface promises 0x20000006; other results pass unchanged.
    return status == 4 ? 0x20000006 : status;
}

LtStatus RlArchiveUserTagCopyArgs(LcTagIntBase *from, LcTagIntBase *to)
{
    if (!from || !to || to->IsUserTag() != 1)
        return 0x20000012;
    std::lock_guard<std::recursive_mutex> lock(LcTagManager::Lock());
    // Every number of a tag onto itself is taken: nothing to add.
    if (from == to)
        return 0;
    LtStatus status = 0;
    // Each declaration is copied, so the two tags never share an LcTagArg. A refused one does not
    // end the loop, and the remaining numbers are still copied.
    for (LcElement *e = from->First(); e; e = from->Next()) {
        auto *arg = new LcTagArg(*static_cast<LcTagArg *>(e));
        if (!arg || !arg->NameValid()) {
            delete arg;
            status |= 0x20000006;
            continue;
        }
        if (LtStatus added = to->Add(arg)) {
            delete arg;
            // Statuses are ORed. Since 0x20000006 already contains bit 2, a mix of a taken number
            // and a memory failure comes back as 0x20000006.
            status |= added == 2 ? 2 : 0x20000006;
        }
    }
    return status;
}

int32_t RlArchiveTypeToTagCode(LtNat32 type)
{
    // Type and code often differ, so neither can replace the other: type 3 gives code 4, while
    // type 45 gives code 3.
    static const struct
    {
        LtNat32 type;
        int32_t code;
    } table[] = {{1, 1},    {2, 2},    {3, 4},    {4, 5},    {5, 12},   {6, 14},   {7, 6},
                 {8, 8},    {9, 9},    {10, 17},  {23, 116}, {24, 115}, {25, 117}, {26, 118},
                 {27, 119}, {32, 121}, {37, 114}, {38, 113}, {39, 13},  {41, 120}, {42, 10},
                 {43, 11},  {44, 15},  {45, 3},   {48, 16},  {49, 7}};
    for (const auto &entry : table)
        if (entry.type == type)
            return entry.code;
    return -1;
}
