// The plug-in class (class 24): an entity around a kit plug-in object. An
// owning entity holds a reference on its plug-in for its whole life. Plug-in
// entities are stored only in the tagged archive; copies are links.
// Internal to the kit.
#pragma once

#include "lisesman.h"

struct RlPlugIn;
class LcUnknownElement;

struct RlPlugInRecord
{
    RlPlugIn *plugIn;
    // A reference is held on the plug-in and dropped with the record.
    LtNat32 owning;
    LcUnknownElement *element;
};

// Body of LiEntityCreatePlugIn: the owning flag is given as the pointer's
// value. None when memory runs out (the reference taken is dropped).
LI_EXPORT LtEntity RlPlugInEntityCreate(const char *name, void *plugIn, void *owning);
// A record made the same way, for a reader that makes the entity itself.
RlPlugInRecord *RlPlugInRecordCreate(RlPlugIn *plugIn, LtNat32 owning);

LtStatus RlPlugInClassInitialise();
LtStatus RlPlugInClassPurge();
LtStatus RlPlugInClassTerminate();
// Records alive (for tests of freeing).
LtNat32 RlPlugInRecordCount();
