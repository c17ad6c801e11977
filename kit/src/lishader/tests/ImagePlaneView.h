// A perspective view's image plane given to the shading context for one
// test: the eye point (the context's and the globals'), the image corner
// and axes, and the anti-aliasing state's eye-to-image vector as a
// thread's start takes it; the pointers and values it replaced are put
// back at the end.
#pragma once

#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"

#include <cstring>

struct ImagePlaneView
{
    double eye[3], corner[3], axes[6];
};

class ImagePlaneViewScope
{
public:
    ImagePlaneViewScope(RlShadingContext *context, RlShaderGlobals *globals, const ImagePlaneView &view)
        : m_context(context), m_globals(globals), m_view(view)
    {
        m_state = static_cast<RlAAState *>(context->aaState);
        m_keptAxis = context->imageAxisX, m_keptAxisY = context->imageAxisY;
        m_keptCorner = context->imageCorner, m_keptEye = context->viewEyePoint;
        m_keptPerspective = context->perspectiveView;
        std::memcpy(m_keptGlobalsEye, globals->E, sizeof m_keptGlobalsEye);
        std::memcpy(m_keptEyeToImage, m_state->eyeToImage, sizeof m_keptEyeToImage);
        context->imageAxisX = m_view.axes;
        context->imageAxisY = m_view.axes + 3;
        context->imageCorner = m_view.corner;
        context->viewEyePoint = m_view.eye;
        context->perspectiveView = 1;
        for (int i = 0; i < 3; ++i) {
            globals->E[i] = m_view.eye[i];
            m_state->eyeToImage[i] = m_view.corner[i] - m_view.eye[i];
        }
    }
    ~ImagePlaneViewScope()
    {
        m_context->imageAxisX = m_keptAxis, m_context->imageAxisY = m_keptAxisY;
        m_context->imageCorner = m_keptCorner, m_context->viewEyePoint = m_keptEye;
        m_context->perspectiveView = m_keptPerspective;
        std::memcpy(m_globals->E, m_keptGlobalsEye, sizeof m_keptGlobalsEye);
        std::memcpy(m_state->eyeToImage, m_keptEyeToImage, sizeof m_keptEyeToImage);
    }
    ImagePlaneViewScope(const ImagePlaneViewScope &) = delete;
    ImagePlaneViewScope &operator=(const ImagePlaneViewScope &) = delete;

private:
    RlShadingContext *m_context;
    RlShaderGlobals *m_globals;
    RlAAState *m_state = nullptr;
    ImagePlaneView m_view;
    double *m_keptAxis = nullptr, *m_keptAxisY = nullptr, *m_keptCorner = nullptr, *m_keptEye = nullptr;
    LtInt32 m_keptPerspective = 0;
    double m_keptGlobalsEye[3] = {}, m_keptEyeToImage[3] = {};
};

// The eye at the origin looking along +z through the image plane z = 5
// with unit axes along x and y: its eye rays meet that plane at (x, y, 5)
// of screen (x, y), where the identity projection's rays do.
inline constexpr ImagePlaneView kImagePlaneAtFive = {{0, 0, 0}, {0, 0, 5}, {1, 0, 0, 0, 1, 0}};
