// Fragment paths: the geometry instances and their fragments.
#include "path/LcOaFragPath.h"

#include <algorithm>

#include "node/LcOcShape.h"

LcOaFragPath::~LcOaFragPath() = default;

void LcOaFragPath::Notify(unsigned bits)
{
    for (LcOcShape *fragment : m_fragments)
        fragment->Notify(bits);
}

void LcOaFragPath::RemoveFragment(LcOcShape *fragment)
{
    auto it = std::find(m_fragments.begin(), m_fragments.end(), fragment);
    if (it != m_fragments.end())
        m_fragments.erase(it);
}
