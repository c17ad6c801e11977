#include "standard/LcOpNextCommentIdElement.h"

#include "comment/LcOpCommentIt.h"
#include "comment/LcOpCommentList.h"
#include "comment/LcOpCommentPlugin.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "state/LcOpAutoLock.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

const unsigned short *LcOpNextCommentIdElement::ClassUserName()
{
    static constexpr LcUWideLiteral kUserName(u"LcOpNextCommentIdElement");
    return kUserName;
}

void LcOpNextCommentIdElement::Refresh(LcOpState *state)
{
    Refresh(state, LcOpCommentPlugin::GetPlugins());
}

void LcOpNextCommentIdElement::Refresh(LcOpState *state, const LcUPtrVector<LcOpCommentPlugin> &plugins)
{
    if (!state)
        return;
    std::uint64_t largest = 0;
    for (int p = 0; p < plugins.Size(); ++p) {
        LcOpCommentIt *it = plugins[p]->Begin(state);
        for (; it && it->IsOn(); it->Next()) {
            const LcOpCommentList *comments = it->GetComments();
            for (int i = 0; comments && i < comments->Size(); ++i)
                if ((*comments)[i]->GetId() > largest)
                    largest = (*comments)[i]->GetId();
        }
        delete it;
    }
    const LcOpNextCommentIdElement *held = Get(state);
    if (held && held->GetId() > largest)
        return;
    LcOpAutoLock lock(GetClass(), state, 0);
    if (LcOpNextCommentIdElement *element = Edit(state, lock))
        element->m_id = largest + 1;
}

void LcOpNextCommentIdElement::CopyFrom(const LcOpElement *other)
{
    if (other && other->GetTypeData() == GetTypeData())
        m_id = static_cast<const LcOpNextCommentIdElement *>(other)->m_id;
}

void LcOpNextCommentIdElement::AppendContents(LcOpElement *other, const unsigned short *)
{
    if (other && other->GetTypeData() == GetTypeData()) {
        std::uint64_t id = static_cast<const LcOpNextCommentIdElement *>(other)->m_id;
        if (id > m_id)
            m_id = id;
    }
}

void LcOpNextCommentIdElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    context->GetStream()->WriteNat64(m_id);
}

void LcOpNextCommentIdElement::ReadContents(LcOpElementReadContext *context, void *)
{
    m_id = context->GetStream()->ReadNat64();
}
