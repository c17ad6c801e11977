// Avatars: the models of one figure and the choice of the model that fits
// the viewer's current height.
#include "avatar/LcOaAvatar.h"

#include "avatar/LcOaAvatarModel.h"
#include "error/LcUComponent.h"
#include "partition/LcOaPartition.h"
#include "primitive/ZuglPrim.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

LcUComponent s_component;

// A model fits the viewer's actual height with this much to spare, so that
// a model scaled to exactly that height is not refused by rounding.
constexpr double kFitTolerance = 1.0001;

} // namespace

int LcOaAvatar::Initialise()
{
    if (s_component.Initialise("LcOaAvatar", "zumodel avatar/LcOaAvatar.cpp")) {
        LcOaPartition::Initialise();
        ZuglPrim::Initialise();
    }
    return 1;
}

int LcOaAvatar::Terminate()
{
    if (s_component.Terminate()) {
        ZuglPrim::Terminate();
        LcOaPartition::Terminate();
    }
    return 1;
}

int LcOaAvatar::IsInitialised()
{
    return s_component.IsInitialised();
}

LcOaAvatar::LcOaAvatar() : m_name(""), m_height(0.0), m_radius(0.0) {}

LcOaAvatar::~LcOaAvatar() = default;

void LcOaAvatar::SetUserName(const unsigned short *name)
{
    static const unsigned short kEmpty[1] = {0};
    m_user_name = name ? name : kEmpty;
}

int LcOaAvatar::AddModel(LcOaPartition *partition)
{
    auto model = std::make_unique<LcOaAvatarModel>();
    if (!model->Init(partition))
        return 0;
    m_models.push_back(std::move(model));
    return 1;
}

int LcOaAvatar::Init()
{
    if (m_models.empty())
        return 0;
    m_height = m_models.front()->GetHeight();
    m_radius = m_models.front()->GetRadius();
    for (const auto &model : m_models) {
        if (model->GetHeight() > m_height)
            m_height = model->GetHeight();
        if (model->GetRadius() > m_radius)
            m_radius = model->GetRadius();
    }
    return 1;
}

void LcOaAvatar::Render(LcOaGLContext *context, const LcNvViewPoint &vp, ZuglAppearance *override,
                        const LcLUnitVec3f &facing)
{
    // A figure without size cannot be scaled to the body.
    if (m_models.empty() || !(m_height > 0.0) || !(m_radius > 0.0))
        return;
    const LcNvViewer &viewer = vp.GetViewer();
    const double actual = viewer.GetActualHeight();
    const double s = viewer.GetHeight() / m_height;
    const double horizontal = viewer.GetRadius() / m_radius;

    // The tallest model that fits the actual height at the body's scale
    // (the first among equals) ...
    LcOaAvatarModel *fit = nullptr;
    for (const auto &model : m_models) {
        if (s * model->GetHeight() <= actual * kFitTolerance &&
            (!fit || model->GetHeight() > fit->GetHeight()))
            fit = model.get();
    }
    if (fit) {
        fit->Render(context, vp, override, facing, horizontal, s, s * fit->GetHeight() - actual);
        return;
    }
    // ... or else the shortest, squeezed to the actual height.
    LcOaAvatarModel *shortest = m_models.front().get();
    for (const auto &model : m_models) {
        if (model->GetHeight() < shortest->GetHeight())
            shortest = model.get();
    }
    if (shortest->GetHeight() > 0.0)
        shortest->Render(context, vp, override, facing, horizontal, actual / shortest->GetHeight(), 0.0);
}
