// LcOpElement: the base of every review element, and the process-wide
// registry of element classes.
//
// All review data of a document lives in elements: the current view, the
// saved views, the background, the selection, the overrides, the comments.
// A class registers once per process and gets the lowest free slot of the
// registry as its index; an element list keeps at most one element per
// class at that index. Indices are valid within one process run only:
// documents and records name classes by their internal names.
//
// Elements are changed under the review state's locks, and written and read
// through contexts that carry the purpose of the write. CopyFrom copies
// through an in-memory object archive, so every class gets a working copy
// from its WriteContents and ReadContents.
#pragma once

#include "state/LcOpPluginEnum.h"

class LcOaPartition;
class LcOpElementClass;
class LcOpElementCopy;
class LcOpElementReadContext;
class LcOpElementWriteContext;
class LcOpModelAction;
class LcUComponent;
class LcUWideStringBuffer;

class LcOpElement : public LcOpPluginEnum
{
public:
    LcOpElement() = default;
    // Nothing is copied: elements copy their contents through CopyFrom.
    LcOpElement(const LcOpElement &) : LcOpPluginEnum() {}
    LcOpElement &operator=(const LcOpElement &) { return *this; }
    virtual ~LcOpElement();

    virtual const LcOpElementClass *GetTypeData() const = 0;
    // A new element of the same class with default contents.
    virtual LcOpElement *Clone() const = 0;
    // Makes this element equal to another of its class, through a stream.
    virtual void CopyFrom(const LcOpElement *other);
    // The name is that of the document the other element came from, or none.
    virtual void AppendContents(LcOpElement *other, const unsigned short *name);
    virtual void MergeContents(LcOpElement *other, const unsigned short *name);
    virtual void OverlayContents(LcOpElement *other, const unsigned short *name);
    virtual int RemoveOverlayContents();
    virtual void WriteContents(LcOpElementWriteContext *context, void *detail) const = 0;
    virtual void ReadContents(LcOpElementReadContext *context, void *detail) = 0;
    virtual void PreWriteSceneOrSet(LcOpElementWriteContext *context);
    virtual void PostWriteSceneOrSet(LcOpElementWriteContext *context, SaveStatus status);
    virtual unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const;
    virtual void UpdateModel(LcOpModelAction *action);
    virtual LcOpElementCopy *CreateCopy() const;
    virtual int Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const;
    virtual int Apply(const LcOpElementCopy *copy, LcOaPartition *partition);

    // The class's record.
    const char *GetName() const;
    void GetUserNameA(LcUWideStringBuffer *out) const;
    unsigned GetFlags() const;
    int GetIndex() const;
    Part GetPart() const;
    LockType GetLockType() const;

    // Registry.
    static int GetNumElements();
    static const LcOpElementClass *GetClass(int index);
    static LcOpElement *Create(int index);
    static int FindElement(const char *name);
    static void SetElementUserName(int index, const unsigned short *userName);

    // Component "LcOpElement": the registry and the stream slot of the
    // element contexts.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Public for the element pattern (LcOpElementT) and plug-ins' classes.
    static LcOpElementClass *RegisterElement(const char *name, const unsigned short *userName, unsigned flags,
                                             LcOpElement *(*creator)(), Part part, LockType lockType);
    static void UnregisterElement(LcOpElementClass *elementClass);
};
