// Callback slots: module 1 keeps its own slots in the system state; every
// other slot is handed to the module whose number it carries. The kit's own
// functions are also handed out by slot number.
#include "limemman.h"
#include "ss_entry.h"
#include "ss_state.h"

#include <unordered_map>

namespace
{

// Erases a function's signature so that functions of many shapes fit in one table or slot array.
// Whoever fetches such a pointer must cast it back to the function's real type before calling it,
// as a call through a mismatched type is undefined.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Settable slots of module 1 (low halves).
bool IsSettableSlot(LtNat32 low)
{
    // Accepts 0 to 0xE, 0x10 to 0x15 and 0x17. LiCallBackSet and LiCallBackGet both test this
    // before indexing the slots array, so the array needs at least 0x18 entries, and widening the
    // ranges means checking its size. 0xF is left out because LiCallBackGet answers it with
    // LiExecute, and 0x16 is refused as well.
    return low <= 0xE || (low >= 0x10 && low <= 0x15) || low == 0x17;
}

// Supplies the function that takes over when a caller sets a slot to null. Only the three file
// slots have one here; any other slot is simply left empty, including 0 and 0xC, whose starting
// values come from RlCallBackDefaults.
LtFunc DefaultFileSlot(LtNat32 low)
{
    switch (low) {
    case 0x12:
        return Fn(RlFileOpenDefault);
    case 0x13:
        return Fn(RlFileCloseDefault);
    case 0x14:
        return Fn(RlFileSearchDefault);
    default:
        return nullptr;
    }
}

} // namespace

// Looks up a kit function by its full slot number, module number included, so the key is 0x104D6
// and not 0x4D6. Numbers without an entry, such as 0x10488, give null, and callers have to allow
// for that.
LtFunc RlKitFunctionBySlot(LtNat32 slot)
{
    // Built once, on the first call, and constant afterwards, so later lookups only read it. Each
    // key must be unique: in an initialiser list with a repeated key, one entry is kept and the
    // other silently dropped.
    static const std::unordered_map<LtNat32, LtFunc> table = {
        {0x10400, Fn(LiSystemDumpModuleInfo)},
        {0x10401, Fn(LiByteOrderConvert)},
        {0x10402, Fn(LiByteOrderEnquire)},
        {0x10423, Fn(LiCollectionDump)},
        {0x10424, Fn(LiCollectionAddList)},
        {0x10425, Fn(LiCollectionCreateIndex)},
        {0x10426, Fn(LiCollectionCreate)},
        {0x10427, Fn(LiCollectionAddElement)},
        {0x10428, Fn(LiCollectionGetPosition)},
        {0x10429, Fn(LiCollectionRemoveFromIndex)},
        {0x1042A, Fn(LiCollectionAddToIndex)},
        {0x1042B, Fn(LiCollectionGetCount)},
        {0x1042C, Fn(LiCollectionDestroy)},
        {0x1042D, Fn(LiCollectionRemoveElement)},
        {0x1042E, Fn(LiCollectionSearchBy)},
        {0x1042F, Fn(LiCollectionGetElement)},
        {0x10431, Fn(LiContext)},
        {0x10432, Fn(LiThreadDebugTSDGet)},
        {0x10433, Fn(LiThreadDebugTSDSet)},
        {0x10434, Fn(LiThreadDebugWait)},
        {0x10435, Fn(LiThreadDebugUnlock)},
        {0x10436, Fn(LiThreadDebugLock)},
        {0x10437, Fn(LiThreadUnlockRecursive)},
        {0x10438, Fn(LiThreadLockRecursive)},
        {0x10439, Fn(LiThreadLockRecursiveDestroy)},
        {0x1043A, Fn(LiThreadLockRecursiveCreate)},
        {0x1043B, Fn(LiThreadLockNameSet)},
        {0x1043C, Fn(LiThreadEnd)},
        {0x1043D, Fn(LiThreadBegin)},
        {0x1043E, Fn(LiClock)},
        {0x10441, Fn(LiMarshalReset)},
        {0x10442, Fn(LiMarshalForwards)},
        {0x10443, Fn(LiTimeDateGetTime)},
        {0x10444, Fn(LiTimeDateGetDate)},
        {0x10445, Fn(LiTimeDateSetTime)},
        {0x10446, Fn(LiTimeDateSetDate)},
        {0x10447, Fn(LiTimeDateSetDefault)},
        {0x10448, Fn(LiTimeDateDestroy)},
        {0x10449, Fn(LiTimeDateCreate)},
        {0x1044A, Fn(LiTimeGet)},
        {0x1044B, Fn(LiTimeSet)},
        {0x1044C, Fn(LiHashTableGetNext)},
        {0x1044D, Fn(LiHashTableGetFirst)},
        {0x1044E, Fn(LiHashTableStoreRecord)},
        {0x1044F, Fn(LiHashTableExtractRecord)},
        {0x10450, Fn(LiHashTableReset)},
        {0x10451, Fn(LiHashTableDestroy)},
        {0x10452, Fn(LiHashTableCreate)},
        {0x10453, Fn(LiBinaryTreeGetLastNode)},
        {0x10454, Fn(LiBinaryTreeGetNextNode)},
        {0x10455, Fn(LiBinaryTreeGetFirstNode)},
        {0x10456, Fn(LiBinaryTreeGetData)},
        {0x10457, Fn(LiBinaryTreeRemove)},
        {0x10458, Fn(LiBinaryTreeInsert)},
        {0x10459, Fn(LiBinaryTreeDestroy)},
        {0x1045A, Fn(LiBinaryTreeCreate)},
        {0x1045B, Fn(LiDataCoerce)},
        {0x1045C, Fn(LiDataIsEquivalent)},
        {0x1045D, Fn(LiDataGetTypeName)},
        {0x1045E, Fn(LiTypeGetDefaultConstraintType)},
        {0x1045F, Fn(LiTypeGetTypeSize)},
        {0x10460, Fn(LiTypeGetTypeName)},
        {0x10461, Fn(LiTypeGetRangeBaseType)},
        {0x10462, Fn(LiTypeGetBaseType)},
        {0x10463, Fn(LiTypeGetTransferType)},
        {0x10464, Fn(LiDataToString)},
        {0x10465, Fn(LiDataCompare)},
        {0x10466, Fn(LiDataArraySetElement)},
        {0x10467, Fn(LiDataArrayGetElement)},
        {0x10468, Fn(LiDataArrayDestroy)},
        {0x10469, Fn(LiDataArrayCreate)},
        {0x1046A, Fn(LiDataDestroy)},
        {0x1046B, Fn(LiDataCreate)},
        {0x1046C, Fn(LiDiagnosticEnd)},
        {0x1046D, Fn(LiDiagnosticGenericPtr)},
        {0x1046E, Fn(LiDiagnosticString)},
        {0x1046F, Fn(LiDiagnosticDouble)},
        {0x10470, Fn(LiDiagnosticNat32)},
        {0x10471, Fn(LiDiagnosticInt32)},
        {0x10472, Fn(LiDiagnosticBegin)},
        {0x10473, Fn(LiSqrtFast)},
        {0x10474, Fn(LiIntPower)},
        {0x10475, Fn(LiRandomGeneratorDouble)},
        {0x10476, Fn(LiRandomGeneratorFloat)},
        {0x10477, Fn(LiRandomGeneratorCopy)},
        {0x10478, Fn(LiRandomGeneratorDestroy)},
        {0x10479, Fn(LiRandomGeneratorInitialise)},
        {0x1047A, Fn(LiRandomGeneratorCreate)},
        {0x1047B, Fn(LiSimpleRandomFloat)},
        {0x1047C, Fn(LiSimpleRandomFloatReset)},
        {0x1047D, Fn(LiSimpleRandomFloatTerminate)},
        {0x1047E, Fn(LiSimpleRandomFloatInitialise)},
        {0x1047F, Fn(LiRandomDouble)},
        {0x10480, Fn(LiRandomFloat)},
        {0x10481, Fn(LiRandomInt32)},
        {0x10482, Fn(LiRandomPop)},
        {0x10483, Fn(LiRandomPush)},
        {0x10484, Fn(LiRandomInitialise)},
        {0x10485, Fn(LiFileGetContext)},
        {0x10486, Fn(LiFileSetContext)},
        {0x10487, Fn(LiFileOpenExtended)},
        {0x10489, Fn(LiDirectoryCreate)},
        {0x1048A, Fn(LiFileFlush)},
        {0x1048D, Fn(LiGenericReferenceGeneratorCopy)},
        {0x1048E, Fn(LiGenericGeneratorListCreate)},
        {0x1048F, Fn(LiGenericReferenceGetFreeList)},
        {0x10490, Fn(LiGenericReferenceGeneratorDeallocate)},
        {0x10491, Fn(LiGenericReferenceGeneratorAllocate)},
        {0x10492, Fn(LiGenericReferenceGeneratorDestroy)},
        {0x10493, Fn(LiGenericReferenceGeneratorDebugCreate)},
        {0x10494, Fn(LiGenericReferenceGeneratorCreate)},
        {0x10495, Fn(LiGenericListCreate)},
        {0x10496, Fn(LiGenericReferenceDebug)},
        {0x10497, Fn(LiGenericReferenceRemove)},
        {0x10498, Fn(LiGenericReferenceAppend)},
        {0x10499, Fn(LiGenericReferenceDestroy)},
        {0x1049A, Fn(LiGenericReferenceCopy)},
        {0x1049B, Fn(LiGenericReferenceCreate)},
        {0x1049C, Fn(LiMemoryDiagnostic)},
        {0x1049D, Fn(LiFreeListChildDestroy)},
        {0x1049E, Fn(LiFreeListChildCreateDebug)},
        {0x1049F, Fn(LiFreeListChildCreate)},
        {0x104A0, Fn(LiFreeListGarbageCollect)},
        {0x104A1, Fn(LiFreeListAppend)},
        {0x104A2, Fn(LiFreeListThreadSafetyGet)},
        {0x104A3, Fn(LiFreeListThreadSafetySet)},
        {0x104A8, Fn(LiFreeListCreateVariableDebug)},
        {0x104AA, Fn(LiFreeListCreateDebug)},
        {0x104AC, Fn(LiMatrixMultiplyDoubleHPoint)},
        {0x104AD, Fn(LiMatrixCreateMirror)},
        {0x104AE, Fn(LiMatrixCreateShear)},
        {0x104AF, Fn(LiMatrixCreateAxisRotation)},
        {0x104B0, Fn(LiMatrixCreateTranslation)},
        {0x104B1, Fn(LiMatrixCreateScale)},
        {0x104B2, Fn(LiMatrixTranspose)},
        {0x104B3, Fn(LiMatrixInverse)},
        {0x104B4, Fn(LiMatrixDeterminant)},
        {0x104B5, Fn(LiMatrixMultiply)},
        {0x104B6, Fn(LiMatrixAssign)},
        {0x104B7, Fn(LiMatrixSetIdentity)},
        {0x104B8, Fn(LiMatrixSetZero)},
        {0x104B9, Fn(LiProgressGetProcessString)},
        {0x104BA, Fn(LiProgressControlGet)},
        {0x104BB, Fn(LiProgressControlSet)},
        {0x104BE, Fn(LiExecuteGet)},
        {0x104BF, Fn(LiControlGet)},
        {0x104C0, Fn(LiControlSet)},
        {0x104C1, Fn(LiCallBackGet)},
        {0x104C2, Fn(LiCallBackSet)},
        {0x104C3, Fn(LiAlignmentGet)},
        {0x104C4, Fn(LiAssert)},
        {0x104C5, Fn(LiSprintf)},
        {0x104C6, Fn(LiVersionCurrent)},
        {0x104C7, Fn(LiVersionConvert)},
        {0x104C8, Fn(LiVersionString)},
        {0x104C9, Fn(LiStringToVersion)},
        {0x104CA, Fn(LiVersionToString)},
        {0x104CB, Fn(LiModuleString)},
        {0x104CD, Fn(LiModuleVersionDiagnostic)},
        {0x104CE, Fn(LiModuleGetVersion)},
        {0x104D0, Fn(LiModuleIsInitialised)},
        {0x104D1, Fn(LiInstallModule)},
        {0x104D2, Fn(LiSystemUpdate)},
        {0x104D3, Fn(LiSystemGarbageCollect)},
        {0x104D4, Fn(LiSystemPurge)},
        {0x104D5, Fn(LiSystemTerminate)},
        {0x104D6, Fn(LiSystemStart)},
        {0x104D7, Fn(LiSystemInitialise)},
    };
    // This slot is answered ahead of the table, which goes from 0x1042F to 0x10431 without it.
    if (slot == 0x10430)
        return reinterpret_cast<LtFunc>(LiContextThreadSpecificData);
    auto it = table.find(slot);
    return it == table.end() ? nullptr : it->second;
}

// The high 16 bits of the slot choose the owner and the low 16 bits the entry. Slot 0x10012 is
// entry 0x12 of module 1 and is stored here, while 0x30005 belongs to module 3 and is passed on.
// Nothing can be set until the registry is marked initialised.
LtStatus LiCallBackSet(LtNat32 slot, LtFunc function)
{
    RlSystemState *st = g_rlState;
    if (!st || !g_rlRegistry || !g_rlRegistry->initialised)
        return 0x20000012;
    LtStatus result;
    if ((slot >> 16) != 1) {
        RlModuleRecord *m = RlModuleFindActive(slot >> 16);
        // A module that is not active, or that registered no callBacks function, cannot accept the
        // slot. This gives kStFailed, whereas a refused slot of module 1 gives the same code as a
        // system that is not initialised.
        if (!m || !m->callBacks)
            return kStFailed;
        // The module receives the address of this local, so it must take the function pointer out
        // during the call and not keep the address. The first argument selects the direction: 1
        // stores, and LiCallBackGet passes 0 to read.
        LtFunc value = function;
        result = m->callBacks(1, slot, &value);
    } else {
        LtNat32 low = slot & 0xFFFF;
        if (!IsSettableSlot(low))
            return 0x20000012;
        // Passing null restores the default for the file slots, so 0x12 goes back to
        // RlFileOpenDefault instead of becoming empty.
        st->slots[low] = function ? function : DefaultFileSlot(low);
        result = 0;
    }
    // Runs for both routes, but only once the new value is in place; a refused or failed change
    // triggers no update.
    if (result == 0)
        RlSystemUpdateAfterChange();
    return result;
}

// Module 1 slots are resolved in a fixed order: LiExecute for 0xF, then RlFileThreadSlot, then the
// stored slot, then the kit function table. Unlike LiCallBackSet, it does not require the registry
// to be marked initialised, so slots can be read earlier than they can be set.
LtFunc LiCallBackGet(LtNat32 slot)
{
    RlSystemState *st = g_rlState;
    if (!st || !g_rlRegistry)
        return nullptr;
    if ((slot >> 16) != 1) {
        RlModuleRecord *m = RlModuleFindActive(slot >> 16);
        // Starts as null so that an unknown module, or one that leaves the value untouched, yields
        // null rather than an indeterminate pointer.
        LtFunc value = nullptr;
        if (m && m->callBacks)
            m->callBacks(0, slot, &value);
        return value;
    }
    LtNat32 low = slot & 0xFFFF;
    if (low == 0xF)
        return Fn(LiExecute);
    // A non-null answer here hides the shared slot, so the result can differ from what
    // LiCallBackSet last stored.
    if (LtFunc own = RlFileThreadSlot(low))
        return own;
    if (low < 0x18 && IsSettableSlot(low))
        return st->slots[low];
    // Reached by every remaining number. Slot 0x104C1 finds LiCallBackGet itself, while 0x10016 is
    // neither settable nor in the table and gives null.
    return RlKitFunctionBySlot(slot);
}

// Writes directly to the state, so g_rlState must already exist, but the registry need not, and no
// system update follows. Slots other than these two keep whatever they held.
void RlCallBackDefaults()
{
    RlSystemState *st = g_rlState;
    st->slots[0x0] = Fn(RlDiagnosticDefaultHandler);
    st->slots[0xC] = Fn(RlProgressCallbackNone);
}
