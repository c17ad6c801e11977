#include "standard/LcOpRedlineElement.h"

#include "string/LcUWideLiteral.h"

const unsigned short *LcOpRedlineElement::ClassUserName()
{
    static constexpr LcUWideLiteral kUserName(u"LcOpRedlineElement");
    return kUserName;
}

void LcOpRedlineElement::WriteContents(LcOpElementWriteContext *, void *) const {}

void LcOpRedlineElement::ReadContents(LcOpElementReadContext *, void *) {}
