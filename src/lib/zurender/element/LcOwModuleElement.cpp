// The shader-entity record of the module's one-shader elements.
#include "element/LcOwModuleElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "material/LcOwShaderEntity.h"
#include "util/LcOwUtil.h"

void LcOwModuleElement::WriteShaderEntity(LcOpElementWriteContext *context, const LcOwShaderEntity &entity)
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    // The record's write leaves the entity as it is.
    if (stream)
        const_cast<LcOwShaderEntity &>(entity).WriteContents(stream, LcOpElementRWContext::eACTION_NONE,
                                                             LcOwSerialize::eHINT_SINGLE);
}

void LcOwModuleElement::ReadShaderEntity(LcOpElementReadContext *context, LcOwShaderEntity *entity)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    LcOwUtil::SetReadContext(context);
    entity->ReadContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
    LcOwUtil::SetReadContext(nullptr);
}
