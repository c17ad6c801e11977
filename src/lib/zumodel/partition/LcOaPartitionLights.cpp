// A partition's lights: the counted list and how the lights that are on
// take OpenGL's lights before a frame.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "light/LcOaLight.h"
#include "partition/LcOaPartition.h"

void LcOaPartition::SetupLights()
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    const int limit = GL_LIGHT0 + maxLights;
    int index = GL_LIGHT0;
    // Lights are served in list order until OpenGL's run out; one that is off uses up none.
    for (LcOaLight *light : m_lights) {
        if (index >= limit)
            break;
        if (light->IsOn())
            light->GLRender(&index);
    }
    // Light state persists in OpenGL between frames. With 8 lights and index at GL_LIGHT0 + 3,
    // lights 3 to 7 are turned off here.
    for (int i = index; i < limit; ++i)
        glDisable((GLenum)i);
    const GLfloat ambient[4] = {(GLfloat)m_global_ambient[0], (GLfloat)m_global_ambient[1],
                                (GLfloat)m_global_ambient[2], 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// Each entry holds its own reference: a light added twice is listed twice, and RemoveLight drops
// one entry and one reference.
void LcOaPartition::AddLight(LcOaLight *light)
{
    if (!light)
        return;
    light->Ref();
    m_lights.push_back(light);
}

void LcOaPartition::RemoveLight(LcOaLight *light)
{
    auto it = std::find(m_lights.begin(), m_lights.end(), light);
    if (it == m_lights.end())
        return;
    m_lights.erase(it);
    light->Unref();
}

void LcOaPartition::RemoveAllLights()
{
    // The member list is emptied before the first Unref, which may destroy a light.
    std::vector<LcOaLight *> lights;
    lights.swap(m_lights);
    for (LcOaLight *light : lights)
        light->Unref();
}
