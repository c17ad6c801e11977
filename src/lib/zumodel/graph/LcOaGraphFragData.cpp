// The fragment record handed from the graph reader to the graph writer.
#include "graph/LcOaGraphFragData.h"

#include "appearance/ZuglAppearance.h"
#include "shape/LcOaCoreShape.h"
#include "transform/LcOaRunTransform.h"

// Manages what one fragment record owns: counted references on the run transform and appearance,
// and the shapes until TakeShapes hands them over.
LcOaGraphFragData::~LcOaGraphFragData()
{
    SetRunTransform(nullptr);
    SetAppearance(nullptr);
    for (LcOaCoreShape *shape : m_shapes)
        delete shape;
}

void LcOaGraphFragData::SetRunPath(LcOaRunPath *path)
{
    for (LcOaCoreShape *shape : m_shapes)
        shape->SetRunPath(path);
}

void LcOaGraphFragData::SetRunTransform(LcOaRunTransform *transform)
{
    // The new transform is referenced before the old one is released, so setting the same object
    // again cannot destroy it in between. SetAppearance keeps the same order.
    if (transform)
        transform->Ref();
    if (m_run_transform)
        m_run_transform->Unref();
    m_run_transform = transform;
}

void LcOaGraphFragData::SetAppearance(ZuglAppearance *appearance)
{
    if (appearance)
        appearance->Ref();
    if (m_appearance)
        m_appearance->Unref();
    m_appearance = appearance;
}

std::vector<LcOaCoreShape *> LcOaGraphFragData::TakeShapes()
{
    std::vector<LcOaCoreShape *> shapes;
    shapes.swap(m_shapes);
    return shapes;
}
