// The session manager's state record and the session function lock.
//
// The lock keeps one record per function code (and per sub-code where a
// call is qualified by one) that counts nested entries. The render-queue
// thread makes session calls too, so the table and the records' shared
// fields change under one mutex, and each thread counts its own depth: a
// call on one thread never sees another thread's entry as its own nesting.
#include "sn_vars.h"

#include "limemman.h"
#include "sn_strng.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <unordered_map>

// Holds the process-wide session state and counts nested entries into each session function.
// RlSessionVarsCreate must have run before rl_sn_func_begin accepts an entry. Begin looks the
// function code up in the hash table, makes a record where there is none, and raises both the
// calling thread's depth and the record's shared depth; rl_sn_func_end lowers the two again. A
// record outlives its entries and stays in the table at depth 0 until RlSessionVarsRelease frees
// the table and the state.
RlSessionManagerState *g_snState = nullptr;

namespace
{

constexpr LtNat32 kLockFreeList = 0x170003;
constexpr LtNat32 kLockTableSize = 211;
// kEntered is set while some thread is inside the record and cleared when the shared depth falls
// to 0; kEnteredOnce is not cleared by the end of an entry.
constexpr LtNat32 kEntered = 0x1, kOwnedReentry = 0x2, kEnteredOnce = 0x4, kMayRecurse = 0x8;
constexpr LtNat32 kRefusalReported = 0x1000000;

std::mutex g_lockMutex;

// This thread's depth in each record it has entered.
std::unordered_map<const RlSessionFuncLock *, LtNat32> &Depths()
{
    // rl_sn_func_end erases an entry that reaches 0, so the map holds just the records this thread
    // is inside now.
    thread_local std::unordered_map<const RlSessionFuncLock *, LtNat32> depths;
    return depths;
}

// Called with g_lockMutex held, since it reads and raises the record count. With a limit of 2 and
// a count of 2 the third request gets none, as it does when the free list yields nothing.
RlSessionFuncLock *NewRecord(LtNat32 code, LtNat32 subCode)
{
    RlSessionManagerState *st = g_snState;
    if (st->lockRecordCount >= st->lockRecordLimit)
        return nullptr;
    auto *r = static_cast<RlSessionFuncLock *>(LiFreeListAllocate(st->lockRecords));
    if (!r)
        return nullptr;
    *r = RlSessionFuncLock{code, subCode, 0, 0, kMayRecurse, nullptr};
    ++st->lockRecordCount;
    return r;
}

// A record's refusal is traced once: its flag silences repeats until an entry finds the shared
// depth back at 0. A failed lookup has no record to mark, so each one is traced.
void Refuse(RlSessionFuncLock *record, LtNat32 code, LtNat32 subCode, const char *reason)
{
    if (record) {
        if (record->flags & kRefusalReported)
            return;
        record->flags |= kRefusalReported;
    }
    char text[160];
    std::snprintf(text, sizeof text, "rl_sn_func_begin(%d:%d): %s", static_cast<int>(code),
                  static_cast<int>(subCode), reason);
    const char *session = RlSessionStringConvert(text, RlEncodingNarrow, RlEncodingCurrent);
    RlSessionTrace(nullptr, "%s\n", session ? session : text);
}

} // namespace

// The top bit is tested first, so 0xC0000001 clears bits and does not add them. From a word of
// 0x5, the value 0x40000002 gives 0x7, 0x80000001 gives 0x4 and 0x8 gives 0x8.
void RlFlagsUpdate(LtNat32 *word, LtNat32 value)
{
    if (value & 0x80000000u)
        *word &= ~value;
    else if (value & 0x40000000u)
        *word |= value & ~0x40000000u;
    else
        *word = value;
}

LtNat32 &RlSessionAccessOverride()
{
    thread_local LtNat32 rights = 0;
    return rights;
}

LtStatus RlSessionVarsCreate()
{
    if (g_snState)
        return 0;
    RlSessionAccessOverride() = 0;
    auto *st = new (std::nothrow) RlSessionManagerState;
    if (!st)
        return 0x20000006;
    st->lockRecords = LiFreeListCreate(kLockFreeList, sizeof(RlSessionFuncLock));
    st->lockTable = LiHashTableCreate(kLockTableSize);
    // Either both parts exist or neither is kept, and g_snState is set only after this test, so a
    // half-made state is not seen through it.
    if (!st->lockRecords || !st->lockTable) {
        if (st->lockRecords)
            LiFreeListDestroy(st->lockRecords);
        if (st->lockTable)
            LiHashTableDestroy(st->lockTable);
        delete st;
        return 0x20000006;
    }
    g_snState = st;
    return 0;
}

LtStatus RlSessionVarsPurge()
{
    return 0;
}

LtStatus RlSessionVarsRelease()
{
    RlSessionManagerState *st = g_snState;
    if (!st)
        return 0;
    std::lock_guard<std::mutex> lock(g_lockMutex);
    LtNat32 key = 0;
    void *data = nullptr;
    // The records are gathered before one is given back, because the walk reads each record's next
    // field.
    std::vector<RlSessionFuncLock *> records;
    for (int more = LiHashTableGetFirst(st->lockTable, &key, &data); more;
         more = LiHashTableGetNext(st->lockTable, &key, &data))
        for (auto *r = static_cast<RlSessionFuncLock *>(data); r; r = r->next)
            records.push_back(r);
    for (RlSessionFuncLock *r : records)
        LiFreeListDeallocate(st->lockRecords, r);
    LiHashTableDestroy(st->lockTable);
    LiFreeListDestroy(st->lockRecords);
    LiDeallocate(st->dataDirectory);
    LiDeallocate(st->shaderIndexFile);
    delete st;
    g_snState = nullptr;
    Depths().clear();
    RlSessionAccessOverride() = 0;
    return 0;
}

RlSessionFuncLock *rl_sn_func_begin(LtNat32 code, LtNat32 subCode)
{
    RlSessionManagerState *st = g_snState;
    if (!st)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_lockMutex);
    auto *head = static_cast<RlSessionFuncLock *>(LiHashTableExtractRecord(st->lockTable, code));
    RlSessionFuncLock *record = nullptr;
    if (!head) {
        head = NewRecord(code, 0);
        if (!head) {
            Refuse(nullptr, 0, 0, "Function lookup failed");
            return nullptr;
        }
        // A record that could not be stored would be out of reach of later lookups and of the
        // release walk, so it goes back at once and the count is lowered with it.
        if (LiHashTableStoreRecord(st->lockTable, code, head) != 0) {
            LiFreeListDeallocate(st->lockRecords, head);
            --st->lockRecordCount;
            Refuse(nullptr, 0, 0, "Function lookup failed");
            return nullptr;
        }
    }
    if (subCode == 0) {
        record = head;
    } else {
        // The head stands for sub-code 0, so the search starts behind it. A new sub-code record is
        // also linked behind the head, which leaves the table's pointer unchanged.
        for (RlSessionFuncLock *r = head->next; r && !record; r = r->next)
            if (r->subCode == subCode)
                record = r;
        if (!record) {
            record = NewRecord(code, subCode);
            if (!record) {
                Refuse(nullptr, 0, 0, "Function lookup failed");
                return nullptr;
            }
            record->next = head->next;
            head->next = record;
        }
    }
    // The first access by a thread inserts a depth of 0, which marks an outermost entry even when
    // another thread is already inside.
    LtNat32 &mine = Depths()[record];
    if (mine == 0) {
        if (record->depth == 0) {
            record->owner = 0;
            record->flags &= ~kRefusalReported;
        }
        record->flags |= kEntered;
    } else if (record->owner) {
        if (!(record->flags & kOwnedReentry)) {
            Refuse(record, code, subCode, "Defective function lock");
            return nullptr;
        }
    } else if (!(record->flags & kMayRecurse)) {
        Refuse(record, code, subCode, "Recursive call");
        return nullptr;
    }
    // With thread A entered twice and thread B once, the shared depth is 3 while A counts 2 and B
    // counts 1.
    ++mine;
    ++record->depth;
    if (!(record->flags & kOwnedReentry))
        record->flags |= kEnteredOnce;
    return record;
}

LtStatus rl_sn_func_end(RlSessionFuncLock *record)
{
    if (!record)
        return 2;
    std::lock_guard<std::mutex> lock(g_lockMutex);
    auto &depths = Depths();
    auto it = depths.find(record);
    // Begin and end must run on the same thread for its depth to balance; the tests keep both
    // counts from wrapping below 0.
    if (it != depths.end() && it->second > 0 && --it->second == 0)
        depths.erase(it);
    if (record->depth > 0 && --record->depth == 0)
        record->flags &= ~kEntered;
    return 0;
}

LtNat32 RlSessionFuncLockDepth(const RlSessionFuncLock *record)
{
    std::lock_guard<std::mutex> lock(g_lockMutex);
    // A lookup with find leaves the map as it was, where indexing would insert an entry of 0.
    auto it = Depths().find(record);
    return it == Depths().end() ? 0 : it->second;
}
