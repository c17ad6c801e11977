#pragma once
// LcOwPrimitiveFlagsElement: the model items whose shadows the review
// switches off, as a flag word per instance (path link).
//
// A path-dictionary element of the kernel whose values are 32-bit flag
// words held in place of pointers, so nothing is allocated per entry and
// nothing needs freeing. Bit value 1 of a word (eSHADOWS_OFF) switches the
// shadows of the item and of everything below it off; an entry with the bit
// clear switches them back on below a switched-off item. The nearest entry
// up a fragment's path decides, which is what the kit session and the
// module's own render ask for each fragment they draw. Every change is an
// undoable delta of the kernel's path-dictionary element.

#include "dictelem/LcOpPathDictElement.h"
#include "element/LcOpElementT.h"
#include "state/LcOpPluginEnum.h"

class LcOaFragment;
class LcOaFragPath;
class LcOaObjectProtocol;
class LcOaPathLink;
class LcOpState;
class LcUComponent;

class LcOwPrimitiveFlagsElement : public LcOpElementT<LcOwPrimitiveFlagsElement, LcOpPathDictElement>
{
    using ElementT = LcOpElementT<LcOwPrimitiveFlagsElement, LcOpPathDictElement>;

public:
    static constexpr const char *kClassName = "LcOwPrimitiveFlagsElement";
    static const unsigned short *ClassUserName();
    // Undo, published documents and file sets (both optional), modifies the
    // review; and a delta element (0x8000): the kernel applies a committed
    // entry change itself only when it records the change for undo, so
    // without the bit a change made while undo is off would be lost.
    static constexpr unsigned kClassFlags = 0x9331;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    // Bits of a flag word.
    enum : unsigned
    {
        eSHADOWS_OFF = 0x1
    };
    // The kit's primitive flag of a primitive that casts no shadow.
    static constexpr unsigned kKitNoShadows = 0x4000;

    LcOwPrimitiveFlagsElement();
    LcOwPrimitiveFlagsElement(const LcOwPrimitiveFlagsElement &other);
    LcOwPrimitiveFlagsElement &operator=(const LcOwPrimitiveFlagsElement &other);

    // Counted start of the component "LcOwPrimitiveFlagsElement": the
    // Vistrel element's component first, then the value protocol and the
    // class; the stop undoes it in reverse.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    // The flag-word protocol; null while the component is stopped.
    static const LcOaObjectProtocol *GetProtocol();

    // 1 and *flags when the link has an entry, else 0.
    int GetPathFlags(const LcOaPathLink *link, unsigned *flags) const;
    // kKitNoShadows when the nearest entry from path's link up has
    // eSHADOWS_OFF set; 0 when it is clear or no link up the path has one.
    unsigned GetPathKIVOFlags(const LcOaFragPath *path) const;
    unsigned GetFragmentKIVOFlags(const LcOaFragment *fragment) const;

    // Undoable changes of the state's element: the entry of link set to
    // flags (the element made when missing), or removed.
    static int SetPathFlags(LcOpState *state, const LcOaPathLink *link, unsigned flags);
    static int RemovePathFlags(LcOpState *state, const LcOaPathLink *link);
};
