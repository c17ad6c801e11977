#include "element/LcOpElementClass.h"

#include "element/LcOpElement.h"
#include "element/LcOpElementCopy.h"

LcOpElementCopy *LcOpElementClass::CreateElementCopy() const
{
    if (!(m_flags & LcOpPluginEnum::eELEMENT_COPY) || !m_creator)
        return nullptr;
    LcOpElement *element = m_creator();
    if (!element)
        return nullptr;
    LcOpElementCopy *copy = element->CreateCopy();
    delete element;
    return copy;
}
