/*
 * Compares parameter lists and carries them to and from XML. SerialiseXML serves both directions:
 * writing walks the vector, while reading passes newparamCallback to the stream, and that callback
 * builds the parameters and appends them.
 */
#include "rule/LcOpRuleParamVec.h"

#include "rule/LcOpRuleVec.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kParamsElement(u"ruleparams");

} // namespace

bool LcOpRuleParamVec::operator==(const LcOpRuleParamVec &other) const
{
    return EqualObjects(other) != 0;
}

void LcOpRuleParamVec::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kParamsElement);
    if (stream->IsWriting()) {
        for (int i = 0; i < Size(); ++i)
            (*this)[i]->SerialiseXML(stream);
    } else {
        stream->ChildElements(newparamCallback, this);
    }
    stream->EndElement();
}

const unsigned short *LcOpRuleParamVec::elementName()
{
    return kParamsElement;
}

void LcOpRuleParamVec::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpRuleParamVec *>(data)->SerialiseXML(stream);
}

void LcOpRuleParamVec::newparamCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOpRuleParamVec *params = static_cast<LcOpRuleParamVec *>(data);
    // Children with another element name are skipped without an error, and so are parameters
    // beyond the limit.
    if (!LcUWideString::Equal(name, LcOpRuleParam::elementName()))
        return;
    // A document cannot make a rule without end.
    if (params->Size() >= LcOpRuleVec::kMaxParams)
        return;
    LcOpRuleParam *param = new LcOpRuleParam;
    param->SerialiseXML(stream);
    // The vector owns the parameter only when PushBackOwn succeeds; after a failure it still
    // belongs to this function, which must delete it.
    if (!params->PushBackOwn(param))
        delete param;
}
