/*
 * Supplies the defaults that progress classes inherit: a refused password request, a remembered
 * last error, and the pair of functions that stores a progress in an XML stream and fetches it
 * back.
 */
#include "progress/LcOpProgress.h"

#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"

namespace
{

// "" as a wide text, for an empty error message.
const unsigned short kEmpty[1] = {0};

} // namespace

LcOpProgress::~LcOpProgress() = default;

void LcOpProgress::Cancel() {}

void LcOpProgress::GetPasswordText(LcUWideStringBuffer *text)
{
    // An absent key leaves the key itself as the text.
    LcUResource::FindString(kPasswordTextKey, text);
    if (text->IsNull())
        text->SetString(kEmpty);
}

int LcOpProgress::ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password)
{
    if (!password)
        return 1;
    LcUWideStringBuffer text;
    GetPasswordText(&text);
    // The answer of ProgressError is ignored, so 0 is returned even when it says to go on.
    ProgressError(kPasswordErrorCode, text.GetString(), 1);
    return 0;
}

void LcOpProgress::SetError(int code, const unsigned short *message)
{
    m_error_code = code;
    m_error_message = message ? message : kEmpty;
}

void LcOpProgress::AttachToXMLStream(LcUXMLStream *stream)
{
    if (stream)
        stream->SetUserData(LcUXMLStream::eSLOT_PROGRESS, this);
}

LcOpProgress *LcOpProgress::GetFromXMLStream(LcUXMLStream *stream)
{
    if (!stream)
        return nullptr;
    // The cast checks nothing, so the slot must hold only what AttachToXMLStream put there.
    return static_cast<LcOpProgress *>(stream->GetUserData(LcUXMLStream::eSLOT_PROGRESS));
}
