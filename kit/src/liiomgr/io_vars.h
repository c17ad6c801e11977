// The IO manager's per-context record and its back-end table.
#pragma once

#include "liiomgr.h"

namespace iomgr
{

constexpr LtNat32 kModule = 149;
constexpr LtNat32 kModeAutomatic = 1;
constexpr LtNat32 kModeObjectStream = 2;
constexpr LtNat32 kModeArchive = 3;
constexpr LtNat32 kDefaultWriteVersion = 0x07040300;
// Versions above this are written as tagged archives in automatic mode.
constexpr LtNat32 kLastObjectStreamVersion = 0x0702FFFF;

// Rows of the back-end table, in the order of their callback codes below.
enum Row : int
{
    RowWrite,
    RowNextKind,
    RowReadSpecific,
    RowRead,
    RowOpen,
    RowClose,
    RowGetVersion,
    RowSetVersion,
    RowDeclare,
    RowSetFunc,
    RowGetFunc,
    RowReadStatus,
    RowCount,
    RowCodecSet,
    RowCodecGet,
    RowTotal
};

enum Column : int
{
    ObjectStream,
    Archive
};

struct Record
{
    LtNat32 mode;
    LtNat32 writeVersion;
    void *callerPointer;
    LtFunc table[RowTotal][2];
};

Record *Current();
LtStatus FillTable(Record *record);

} // namespace iomgr
