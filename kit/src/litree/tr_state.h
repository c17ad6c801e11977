// The tree module's state: the tree type table (a ring with a pointer to
// the newest entry), the names array handed out, the instance records'
// free list, the procedural class, the tree image path and the "Tree"
// tag, made by the initialise step and freed by the terminate step.
#pragma once

#include "litree.h"

#include "ligeom.h"
#include "lishader.h"
#include "lixform.h"

struct RlTreeType
{
    RlTreeType *next;
    char *name;
    char *image;
    // Made by the first tree of the type; the entry owns it.
    LtMaterial material;
};

// The data of a tree primitive, shared by the primitive and its copies.
struct RlTreeRecord
{
    double scale, theta;
    double position[3];
    // Minimum and maximum x, then y, then z.
    double bounds[6];
    LtTransform placement;
    // The type's material (not owned).
    LtMaterial material;
    // The two squares' texture spaces (owned).
    LtShader space1, space2;
    RlTreeType *type;
    LtNat32 sharers;
};

struct RlTreeState
{
    char *imagePath = nullptr;
    RlTreeType *newest = nullptr;
    RlFreeList *types = nullptr;
    char **names = nullptr;
    LtNat32 namesCount = 0;
    RlFreeList *records = nullptr;
    LtProceduralClass procClass = nullptr;
    void *tag = nullptr;
};

// The state while the module lives, none outside.
RlTreeState *RlTreeStateGet();

// The entry of the name (exact comparison), none when there is none.
RlTreeType *RlTreeTypeFind(const char *name);
// Makes the type's material when it has none: 0, or 2 when the picture
// is found in neither path or a part cannot be made.
LtStatus RlTreeTypeMaterial(RlTreeType *type);

// A zeroed record from the free list (none when there is none), and the
// return of a record with its transform and texture spaces.
RlTreeRecord *RlTreeRecordAllocate();
void RlTreeRecordFree(RlTreeRecord *record);
// Sets the record's type and first sharer. An unknown type name makes the
// record useless: 0x40000002, and the caller frees it.
LtStatus RlTreeRecordSetType(RlTreeRecord *record, const char *name);

// The procedural class's callbacks and the tag's handlers (tr_prim.cpp,
// tr_store.cpp).
LtStatus RlTreeClassCreate(RlTreeState *state);
LtStatus RlTreeTagRegister(RlTreeState *state);

// The stream and archive callbacks of the class (tr_store.cpp), typed as
// the primitive model calls them.
struct RlObjectStream;
struct RlArchiveValue;
class LcWriter;
LtStatus RlTreeStreamRead(LtPrimitive primitive, void **data, RlObjectStream *stream);
LtStatus RlTreeStreamWrite(LtPrimitive primitive, void *data, RlObjectStream *stream);
LtStatus RlTreeArchiveTake(LtPrimitive primitive, void **data, RlArchiveValue *item);
LtStatus RlTreeArchiveWrite(LtPrimitive primitive, void *data, LcWriter *writer, void *object);

// Registers the interpreter stubs once per interpreter (tr_vmstb.cpp).
LtStatus RlTreeRegisterStubs(void);

// A copy of a string in the kit's memory, none without memory.
char *RlTreeCopyString(const char *text);
