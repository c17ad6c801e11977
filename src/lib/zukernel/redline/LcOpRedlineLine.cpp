/*
 * Writes lines under the element name by which LcOpRedlineList recognises them.
 */
#include "redline/LcOpRedlineLine.h"

#include "string/LcUWideLiteral.h"

void LcOpRedlineLine::SerialiseXML(LcUXMLStream *stream)
{
    static constexpr LcUWideLiteral kElement(u"rlline");
    SerialiseElementXML(stream, kElement);
}
