#include "element/LcOpElement.h"

#include <cstddef>
#include <vector>

#include "action/LcOpModelAction.h"
#include "archive/LcOaArchive.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;
// Slot i holds the class of index i, none for an emptied slot.
std::vector<LcOpElementClass *> *s_registry = nullptr;

} // namespace

LcOpElement::~LcOpElement() = default;

namespace
{

// Writes from into an in-memory archive and reads it into to; 1 when the
// write, the read and the archive's end all went through.
int CopyThroughStream(const LcOpElement *from, LcOpElement *to)
{
    LcUStreamBlockBuffer buffer;
    LcOaArchive archive(&buffer);
    archive.SetAscii(0);
    archive.SetCompressed(0);
    {
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_COPY, nullptr, nullptr,
                                        nullptr);
        LcOpModelAction prepare(context.GetPathLinkMap(), &context, nullptr);
        const_cast<LcOpElement *>(from)->UpdateModel(&prepare);
        if (!archive.BeginWrite(0))
            return 0;
        from->WriteContents(&context, nullptr);
        if (archive.IsError() || !archive.EndWrite())
            return 0;
    }
    LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_COPY, nullptr,
                                   nullptr, nullptr);
    if (!archive.BeginRead(0))
        return 0;
    to->ReadContents(&context, nullptr);
    int ok = !archive.GetReadStream()->IsError();
    return archive.EndRead(1) && ok;
}

} // namespace

void LcOpElement::CopyFrom(const LcOpElement *other)
{
    if (!other || other == this)
        return;
    // A copy that fails half-way must leave this element as it was: the
    // copy is made into a fresh element of the class first, and into this
    // one only when that went through.
    LcOpElement *trial = Clone();
    int ok = trial && CopyThroughStream(other, trial);
    delete trial;
    if (ok)
        CopyThroughStream(other, this);
}

void LcOpElement::AppendContents(LcOpElement *, const unsigned short *) {}

void LcOpElement::MergeContents(LcOpElement *other, const unsigned short *name)
{
    AppendContents(other, name);
}

void LcOpElement::OverlayContents(LcOpElement *other, const unsigned short *)
{
    CopyFrom(other);
}

int LcOpElement::RemoveOverlayContents()
{
    return 0;
}

void LcOpElement::PreWriteSceneOrSet(LcOpElementWriteContext *) {}

void LcOpElement::PostWriteSceneOrSet(LcOpElementWriteContext *, SaveStatus) {}

unsigned LcOpElement::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return 0;
}

void LcOpElement::UpdateModel(LcOpModelAction *) {}

LcOpElementCopy *LcOpElement::CreateCopy() const
{
    return nullptr;
}

int LcOpElement::Capture(LcOpElementCopy *, const LcOaPartition *) const
{
    return 0;
}

int LcOpElement::Apply(const LcOpElementCopy *, LcOaPartition *)
{
    return 0;
}

const char *LcOpElement::GetName() const
{
    const LcOpElementClass *c = GetTypeData();
    return c ? c->GetName() : nullptr;
}

void LcOpElement::GetUserNameA(LcUWideStringBuffer *out) const
{
    const LcOpElementClass *c = GetTypeData();
    if (out)
        out->SetString(c ? c->GetUserNameA() : nullptr);
}

unsigned LcOpElement::GetFlags() const
{
    const LcOpElementClass *c = GetTypeData();
    return c ? c->GetFlags() : 0;
}

int LcOpElement::GetIndex() const
{
    const LcOpElementClass *c = GetTypeData();
    return c ? c->GetIndex() : -1;
}

LcOpPluginEnum::Part LcOpElement::GetPart() const
{
    const LcOpElementClass *c = GetTypeData();
    return c ? c->GetShadowedPart() : ePART_NONE;
}

LcOpPluginEnum::LockType LcOpElement::GetLockType() const
{
    const LcOpElementClass *c = GetTypeData();
    return c ? c->GetShadowedType() : eLOCK_PARTS;
}

LcOpElementClass *LcOpElement::RegisterElement(const char *name, const unsigned short *userName,
                                               unsigned flags, LcOpElement *(*creator)(), Part part,
                                               LockType lockType)
{
    if (!s_registry)
        s_registry = new std::vector<LcOpElementClass *>();
    LcOpElementClass *c = new LcOpElementClass(name, userName, flags, creator, part, lockType);
    size_t slot = 0;
    while (slot < s_registry->size() && (*s_registry)[slot])
        ++slot;
    if (slot == s_registry->size())
        s_registry->push_back(c);
    else
        (*s_registry)[slot] = c;
    c->m_index = (int)slot;
    return c;
}

void LcOpElement::UnregisterElement(LcOpElementClass *elementClass)
{
    if (!elementClass)
        return;
    int index = elementClass->m_index;
    if (s_registry && index >= 0 && index < (int)s_registry->size() &&
        (*s_registry)[(size_t)index] == elementClass)
        (*s_registry)[(size_t)index] = nullptr;
    elementClass->m_index = -1;
    delete elementClass;
}

int LcOpElement::GetNumElements()
{
    return s_registry ? (int)s_registry->size() : 0;
}

const LcOpElementClass *LcOpElement::GetClass(int index)
{
    if (!s_registry || index < 0 || index >= (int)s_registry->size())
        return nullptr;
    return (*s_registry)[(size_t)index];
}

LcOpElement *LcOpElement::Create(int index)
{
    const LcOpElementClass *c = GetClass(index);
    return c && c->GetCreator() ? c->GetCreator()() : nullptr;
}

int LcOpElement::FindElement(const char *name)
{
    if (!s_registry || !name)
        return -1;
    for (size_t i = 0; i < s_registry->size(); ++i) {
        const LcOpElementClass *c = (*s_registry)[i];
        if (c && c->GetName() && LcUString::Equal(c->GetName(), name))
            return (int)i;
    }
    return -1;
}

void LcOpElement::SetElementUserName(int index, const unsigned short *userName)
{
    LcOpElementClass *c = const_cast<LcOpElementClass *>(GetClass(index));
    if (c)
        c->m_user_name = userName;
}

int LcOpElement::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpElement", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    LcOaPartition::Initialise();
    LcOaArchive::Initialise();
    if (!s_registry)
        s_registry = new std::vector<LcOpElementClass *>();
    LcOpElementRWContext::SetStreamSlot(LcUStream::RegisterUserData());
    return 1;
}

int LcOpElement::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    if (LcOpElementRWContext::GetStreamSlot() >= 0)
        LcUStream::UnregisterUserData(LcOpElementRWContext::GetStreamSlot());
    LcOpElementRWContext::SetStreamSlot(-1);
    delete s_registry;
    s_registry = nullptr;
    LcOaArchive::Terminate();
    LcOaPartition::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpElement::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpElement::GetComponent()
{
    return &s_component;
}
