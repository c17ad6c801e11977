/*
 * Ties ellipses to the XML name that LcOpRedlineList matches when reading.
 */
#include "redline/LcOpRedlineEllipse.h"

#include "string/LcUWideLiteral.h"

void LcOpRedlineEllipse::SerialiseXML(LcUXMLStream *stream)
{
    static constexpr LcUWideLiteral kElement(u"rlellipse");
    SerialiseElementXML(stream, kElement);
}
