/*
 * Keeps the next comment identifier ahead of those in use. Refresh scans the comments and raises
 * the number, and appending keeps the larger one, while copying and reading simply replace it.
 */
#include "standard/LcOpNextCommentIdElement.h"

#include "comment/LcOpCommentIt.h"
#include "comment/LcOpCommentList.h"
#include "comment/LcOpCommentPlugin.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "plugindb/LcOpDB.h"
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
    if (!state)
        return;
    // Stays 0 when there are no comments, so a missing element would be given 1.
    std::uint64_t largest = 0;
    for (int p = 0; p < LcOpDB::GetNumPlugins(); ++p) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(p);
        // Makes the cast below valid.
        if (!LcOpCommentPlugin::IsA(plugin))
            continue;
        LcOpCommentIt *it = static_cast<LcOpCommentPlugin *>(plugin)->Begin(state);
        // Begin may give null, which the loop and the delete both accept; the iterator is owned
        // here.
        for (; it && it->IsOn(); it->Next()) {
            const LcOpCommentList *comments = it->GetComments();
            for (int i = 0; comments && i < comments->Size(); ++i)
                if ((*comments)[i]->GetId() > largest)
                    largest = (*comments)[i]->GetId();
        }
        delete it;
    }
    // The held number is the next to hand out, so it must be strictly greater. With a largest of
    // 7, a held 8 stays and a held 7 becomes 8. Returning here also avoids a needless lock and
    // edit.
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
        // Holding 5 and appending 9 gives 9; the reverse also leaves 9.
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
