/*
 * Builds the default output name of an animation from the open document, the sequence's short name
 * and the format's own suffix.
 */
#include "imageformat/LcOpAnimationFormatPlugin.h"

#include "file/LcUSysFile.h"
#include "kernel/LcOpKernel.h"
#include "string/LcUWideStringBuffer.h"

void LcOpAnimationFormatPlugin::IGetSuggestedFileName(LcOpState *state, const unsigned short *shortName,
                                                      LcUWideStringBuffer *out)
{
    // A state that is null or not a kernel gives a null pointer here, so the document part stays
    // empty and the name starts with the dash.
    const LcOpKernel *kernel = dynamic_cast<const LcOpKernel *>(state);
    const unsigned short empty[] = {0};
    const unsigned short dash[] = {'-', 0};
    const unsigned short *document =
        kernel && kernel->GetCurrentFilename() ? kernel->GetCurrentFilename() : empty;
    LcUSysFile::RemoveFileExtensionW(document, out);
    out->Append(dash);
    if (shortName)
        out->Append(shortName);
    LcUWideStringBuffer suffix;
    GetFormatSuffix(&suffix);
    if (suffix.GetString())
        out->Append(suffix.GetString());
}
