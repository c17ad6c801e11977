// The RPC-object class (class 22): an entity around a primitive made by the
// optional RPC-object module (kit module 147) and the interface shader of
// class 0x8C0005 that describes it, held in a shader description, with a
// preview image. Without that module RPC objects can be neither made nor
// read. Internal to the kit.
#pragma once

#include "lisesman.h"
#include "sn_shdes.h"

class LcUnknownElement;
struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;

struct RlRpcObjectRecord
{
    LtShaderDesc description;
    LtShader prepared;
    // The module's primitive (owned); its interface is the description's
    // shader.
    LtPrimitive primitive;
    LtImage preview;
    LcUnknownElement *element;
};

// Body of LiEntityCreateRPCObject: an entity holding a duplicate of the
// shader (the caller keeps its own); none without the module or on failure.
LI_EXPORT LtEntity RlRpcObjectEntityCreate(const char *name, LtShader shader);
// A new primitive from the module for the record (0x20000006 when the
// module makes none).
LtStatus RlRpcObjectMakePrimitive(RlRpcObjectRecord *record);

LtStatus RlRpcObjectClassInitialise();
// Binds the module's calls when it is initialised, forgets them otherwise.
LtStatus RlRpcObjectClassStart();
LtStatus RlRpcObjectClassPurge();
LtStatus RlRpcObjectClassTerminate();
// Records alive (for tests of freeing).
LtNat32 RlRpcObjectRecordCount();
