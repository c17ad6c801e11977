// The tagged archive (module 150): the IO manager's second back end, which
// writes kit objects as elements under one root element and reads them
// back, and the element API through which tag and entity classes describe
// their own elements.
#pragma once

#include "lisystem.h"

#include <cstdio>

LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

// Which tag carries which object kind (pairs searched in the order added).
namespace rlaio
{
LtStatus RlArchiveTagMapAdd(int32_t code, LtNat32 kind);
// The first pair's tag code for the kind, -1 when none.
int32_t RlArchiveTagForObjectKind(LtNat32 kind);
// The first pair's kind for the tag code, 0 when none.
LtNat32 RlArchiveObjectKindForTag(int32_t code);
} // namespace rlaio

class LcDataSource;
class LcTagAttributes;
struct RlArchiveBinaryOptions;

// The element API's functions that have no callback code.
// The data source of an open stream, or none.
LcDataSource *RlArchiveFindDataSource(void *stream);
// Replaces a caller source's function by the IO manager's code 0x950001 to
// 0x950005; 0x20000012 for another code or source.
LtStatus RlArchiveDataSourceSetCallBack(LcDataSource *source, LtNat32 code, LtFunc function);
LcTagAttributes *RlArchiveAttributesCreate();
LtStatus RlArchiveAttributesDestroy(LcTagAttributes *attributes);
// Sets a tag's raw flag and the learned mark of its declarations.
LtStatus RlArchiveTagSetRaw(LtNat32 code, LtNat32 raw);
// Sets page flags, layout flags and, when in 8 to 21, the page size
// exponent (else 0x20000000 and the exponent is kept).
LtStatus RlArchiveSetBinaryOptions(const RlArchiveBinaryOptions *options);
// The archive's image codec setting (control 0x960001), 3 outside the module.
LtNat32 RlArchiveImageCodecSetting();
// The module's current binary options (the defaults outside the module).
LtStatus RlArchiveGetBinaryOptions(RlArchiveBinaryOptions *options);
LtStatus RlArchiveReport(int flag, const char *text);
LcDataSource *RlArchiveFileStreamSourceCreate(FILE *stream, LtNat32 kind, int text);
// The text parser's create, destroy and parse functions (callbacks
// 0x960401 to 0x960403); none outside the module.
LtStatus RlArchiveTextParser(LtFunc functions[3]);
