/*
 * Hands a photographer down the XML writing code through one user-data slot of the stream, so no
 * call needs an extra parameter.
 */
#include "views/LcOpViewPhotographer.h"

#include "xml/LcUXMLStream.h"

void LcOpViewPhotographer::AttachToXMLStream(LcUXMLStream *stream)
{
    if (stream)
        stream->SetUserData(LcUXMLStream::eSLOT_PHOTOGRAPHER, this);
}

LcOpViewPhotographer *LcOpViewPhotographer::GetFromXMLStream(LcUXMLStream *stream)
{
    if (!stream)
        return nullptr;
    return static_cast<LcOpViewPhotographer *>(stream->GetUserData(LcUXMLStream::eSLOT_PHOTOGRAPHER));
}
