/*
 * Evaluates, pre-checks, compares and stores an ordered list of find conditions read as an OR of
 * AND groups. Groups have no object of their own: a flag on a condition marks where one starts, so
 * matching and pre-checking walk the list once and settle a group when the next begins or the list
 * ends. Both readers empty the list before adding conditions one by one.
 */
#include "find/LcOpFindConditionVector.h"

#include "error/LcUError.h"
#include "search/LcOpFind.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Room reserved up front for a count read from a document.
constexpr int kMaxReserve = 50;

constexpr LcUWideLiteral kConditionsElement(u"conditions");
constexpr LcUWideLiteral kConditionElement(u"condition");

} // namespace

bool LcOpFindConditionVector::operator==(const LcOpFindConditionVector &other) const
{
    if (Size() != other.Size())
        return false;
    // Contents are compared, not pointers, and the flags count, so lists that differ only in their
    // grouping are unequal.
    for (int i = 0; i < Size(); ++i)
        if (*(*this)[i] != *other[i])
            return false;
    return true;
}

int LcOpFindConditionVector::DependsOn(const LcOpUserPropertyData &data) const
{
    for (int i = 0; i < Size(); ++i)
        if ((*this)[i]->DependsOn(data))
            return 1;
    return 0;
}

void LcOpFindConditionVector::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteContents(stream);
}

void LcOpFindConditionVector::ReadContents(LcUReadStream *stream)
{
    Clear();
    int n = stream->ReadInt32();
    if (n <= 0 || stream->IsError())
        return;
    // The count comes from the stream, so it is trusted only up to the limit: a count of 1000
    // reserves room for 50 and leaves the rest to PushBackOwn.
    Reserve(n < kMaxReserve ? n : kMaxReserve);
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOpFindCondition *c = new LcOpFindCondition();
        c->ReadContents(stream);
        // The vector owns a condition only once PushBackOwn succeeds; one cut short or refused is
        // deleted here, while those read earlier stay.
        if (stream->IsError() || !PushBackOwn(c)) {
            delete c;
            return;
        }
    }
}

int LcOpFindConditionVector::IsMatch(const LcOaPathLink *path, LcOpFindContext *context,
                                     LcOaData *values) const
{
    int n = Size();
    // Cleared up front because conditions after a failed one, or after a group that holds, are not
    // tested and would keep values from an earlier call.
    if (values)
        for (int i = 0; i < n; ++i)
            values[i].SetNone();
    int failed = 0;
    for (int i = 0; i < n; ++i) {
        const LcOpFindCondition *c = (*this)[i];
        // The flag means nothing on the first condition, which has no group before it. For results
        // false, true | true, the second is skipped, the third resets failed, and the final return
        // gives 1.
        if (i > 0 && (c->GetFlags() & LcOpFindCondition::eNEW_GROUP)) {
            if (!failed)
                return 1;
            failed = 0;
        }
        if (failed)
            continue;
        if (!c->IsMatch(path, context, values ? values + i : nullptr))
            failed = 1;
    }
    return !failed;
}

LcOpFindCondition::Any LcOpFindConditionVector::AnyMatch(LcOpFindContext *context, LcOpFindCache *cache,
                                                         int validate) const
{
    if (Empty())
        return LcOpFindCondition::eANY_CERTAIN;
    int anyUnknown = 0;
    // The answer of the group being combined: 1 until a condition says
    // otherwise.
    LcOpFindCondition::Any group = LcOpFindCondition::eANY_CERTAIN;
    for (int i = 0; i <= Size(); ++i) {
        // The extra pass at i == Size() closes the last group, and testing the size first avoids
        // fetching past the end. For answers 2, 1 | 0 the groups end as unknown and none, so the
        // result is eANY_UNKNOWN.
        if (i == Size() || (i > 0 && ((*this)[i]->GetFlags() & LcOpFindCondition::eNEW_GROUP))) {
            if (group == LcOpFindCondition::eANY_CERTAIN)
                return LcOpFindCondition::eANY_CERTAIN;
            if (group == LcOpFindCondition::eANY_UNKNOWN)
                anyUnknown = 1;
            if (i == Size())
                break;
            group = LcOpFindCondition::eANY_CERTAIN;
        }
        if (group == LcOpFindCondition::eANY_NONE)
            continue;
        LcOpFindCondition::Any a = (*this)[i]->AnyMatch(context, cache, validate);
        if (a == LcOpFindCondition::eANY_NONE)
            group = LcOpFindCondition::eANY_NONE;
        else if (a == LcOpFindCondition::eANY_UNKNOWN)
            group = LcOpFindCondition::eANY_UNKNOWN;
    }
    return anyUnknown ? LcOpFindCondition::eANY_UNKNOWN : LcOpFindCondition::eANY_NONE;
}

void LcOpFindConditionVector::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kConditionsElement);
    if (stream->IsWriting()) {
        for (int i = 0; i < Size(); ++i)
            (*this)[i]->SerialiseXML(stream);
    } else {
        Clear();
        stream->ChildElements(newconditionCallback, this);
    }
    stream->EndElement();
}

void LcOpFindConditionVector::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpFindConditionVector *>(data)->SerialiseXML(stream);
}

void LcOpFindConditionVector::newconditionCallback(LcUXMLStream *stream, const unsigned short *name,
                                                   void *data)
{
    // A child of another name costs a warning and is left unread; the conditions around it still
    // load.
    if (!LcUWideString::Equal(name, kConditionElement)) {
        LcUError::Post(LcUError::eWARNING, LcOpFind::GetComponent(), "Invalid condition type found");
        return;
    }
    LcOpFindConditionVector *vector = static_cast<LcOpFindConditionVector *>(data);
    LcOpFindCondition *condition = new LcOpFindCondition();
    condition->SerialiseXML(stream);
    if (!vector->PushBackOwn(condition))
        delete condition;
}
