// LcXLibrary: the component of the XML reader and writer.

#include "document/LcXLibrary.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "xml/LcUXMLStream.h"

namespace
{
LcUComponent s_component;
const char s_info[] = "$Id: LcXLibrary.cpp $";
xmlExternalEntityLoader s_previous_loader = nullptr;

// Documents are read from memory only; any entity, DTD or schema the parser
// would fetch from outside is refused.
xmlParserInputPtr RefuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}
} // namespace

int LcXLibrary::Initialise()
{
    if (s_component.Initialise("LcXLibrary", s_info)) {
        LcUError::Initialise();
        LcUXMLStream::Initialise();
        xmlInitParser();
        s_previous_loader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    }
    return 1;
}

int LcXLibrary::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    xmlSetExternalEntityLoader(s_previous_loader);
    s_previous_loader = nullptr;
    LcUXMLStream::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcXLibrary::IsInitialised()
{
    return s_component.IsInitialised();
}

const LcUComponent *LcXLibrary::GetComponent()
{
    return &s_component;
}
