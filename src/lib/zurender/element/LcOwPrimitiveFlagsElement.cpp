// The primitive-flags element: its flag-word protocol, the look-up of the
// nearest entry up a fragment's path, and its undoable changes.
#include "element/LcOwPrimitiveFlagsElement.h"

#include "element/LcOwModuleElement.h"
#include "error/LcUComponent.h"
#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "pathset/LcOaObjectProtocol.h"
#include "resource/LcUResource.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

#include <cstdint>

namespace
{

constexpr const char *kUserNameKey = "lcow_primitive_flags_undo";
constexpr LcUWideLiteral kUserNameDefault(u"Primitive Flags");

// A flag word held in place of a pointer.
void *Value(unsigned flags)
{
    return reinterpret_cast<void *>(static_cast<std::uintptr_t>(flags));
}

unsigned Flags(const void *value)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value));
}

// Flag words are the values themselves: nothing to free, a copy is the same
// word, and every entry is written as one Nat32.
class FlagsProtocol : public LcOaObjectProtocol
{
public:
    void FreeObject(void *) const override {}
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        stream->WriteNat32(Flags(value));
    }
    void *LoadObject(LcUReadStream *stream) const override { return Value(stream->ReadNat32()); }
    void *CopyObject(const void *value) const override { return const_cast<void *>(value); }
};

LcUComponent s_component;
// One protocol for the program's life: it holds nothing, and a review's
// element may outlive the module's start (a host that stops the module
// before it destroys its document still empties the element through it).
const FlagsProtocol s_flags_protocol;
const FlagsProtocol *s_protocol = nullptr;

} // namespace

const unsigned short *LcOwPrimitiveFlagsElement::ClassUserName()
{
    return LcUResource::FindString(kUserNameKey, kUserNameDefault);
}

LcOwPrimitiveFlagsElement::LcOwPrimitiveFlagsElement() : ElementT(s_protocol) {}

LcOwPrimitiveFlagsElement::LcOwPrimitiveFlagsElement(const LcOwPrimitiveFlagsElement &other)
    : ElementT(s_protocol)
{
    CopyFrom(&other);
}

LcOwPrimitiveFlagsElement &LcOwPrimitiveFlagsElement::operator=(const LcOwPrimitiveFlagsElement &other)
{
    CopyFrom(&other);
    return *this;
}

int LcOwPrimitiveFlagsElement::Initialise()
{
    return LcOwModuleElement::StartComponent(&s_component, kClassName, [] {
        LcOpPathDictElement::Initialise();
        s_protocol = &s_flags_protocol;
        ElementT::Initialise();
    });
}

int LcOwPrimitiveFlagsElement::Terminate()
{
    return LcOwModuleElement::StopComponent(&s_component, [] {
        ElementT::Terminate();
        s_protocol = nullptr;
        LcOpPathDictElement::Terminate();
    });
}

int LcOwPrimitiveFlagsElement::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOwPrimitiveFlagsElement::GetComponent()
{
    return &s_component;
}

const LcOaObjectProtocol *LcOwPrimitiveFlagsElement::GetProtocol()
{
    return s_protocol;
}

int LcOwPrimitiveFlagsElement::GetPathFlags(const LcOaPathLink *link, unsigned *flags) const
{
    void *value = nullptr;
    if (!link || !Find(link, &value))
        return 0;
    if (flags)
        *flags = Flags(value);
    return 1;
}

unsigned LcOwPrimitiveFlagsElement::GetPathKIVOFlags(const LcOaFragPath *path) const
{
    for (const LcOaPathLink *link = path; link; link = link->GetParent()) {
        unsigned flags = 0;
        if (GetPathFlags(link, &flags))
            return (flags & eSHADOWS_OFF) ? kKitNoShadows : 0;
    }
    return 0;
}

unsigned LcOwPrimitiveFlagsElement::GetFragmentKIVOFlags(const LcOaFragment *fragment) const
{
    return fragment ? GetPathKIVOFlags(fragment->GetFragPath()) : 0;
}

int LcOwPrimitiveFlagsElement::SetPathFlags(LcOpState *state, const LcOaPathLink *link, unsigned flags)
{
    if (!link)
        return 0;
    return DeltaAddEntry(state, GetClassIndex(), link, Value(flags));
}

int LcOwPrimitiveFlagsElement::RemovePathFlags(LcOpState *state, const LcOaPathLink *link)
{
    if (!link)
        return 0;
    return DeltaRemoveEntry(state, GetClassIndex(), link);
}
