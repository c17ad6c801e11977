// Fragment paths: the geometry instances and their fragments.
#include "path/LcOaFragPath.h"

#include "node/LcOcShape.h"

LcOaFragPath::~LcOaFragPath() = default;

void LcOaFragPath::Notify(unsigned bits)
{
    for (LcOcShape *fragment : m_fragments)
        fragment->Notify(bits);
}
