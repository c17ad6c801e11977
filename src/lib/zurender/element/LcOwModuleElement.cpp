// The start and stop of the module's smaller elements, and the
// shader-entity record of those holding one shader.
#include "element/LcOwModuleElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "element/LcOwVistrelElement.h"
#include "error/LcUComponent.h"
#include "material/LcOwShaderEntity.h"
#include "util/LcOwUtil.h"

// Gives each small element the same counted life cycle, nesting its class registration inside a
// start of the Vistrel component, and the same null-tolerant way to store one shader entity.
// StartComponent and StopComponent must be paired by the caller, since only the first start and
// the last stop do any work. The record methods quietly do nothing when there is no context or
// stream.
int LcOwModuleElement::StartComponent(LcUComponent *component, const char *name, void (*registerClass)())
{
    LcUComponent::Start start(component, name, __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOwVistrelElement::Initialise();
    registerClass();
    return 1;
}

int LcOwModuleElement::StopComponent(LcUComponent *component, void (*unregisterClass)())
{
    if (!component->Terminate())
        return 0;
    // The class goes first, so that it never stays registered without the Vistrel component it was
    // started on.
    unregisterClass();
    LcOwVistrelElement::Terminate();
    return 1;
}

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
    // ReadContents takes only the stream, so the context travels through state in LcOwUtil. It is
    // reset straight afterwards, or a later read could see a context that is gone.
    LcOwUtil::SetReadContext(context);
    entity->ReadContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
    LcOwUtil::SetReadContext(nullptr);
}
