// Reads OpenGL state back in the tests through entry points taken from the
// drawing layer's loader, so that the test program needs no OpenGL library
// of its own on its link line.
#pragma once

#include <GL/gl.h>

#include "context/ZuglExtensions.h"

struct TkGLState
{
    void(APIENTRY *m_matrix_mode)(GLenum) = nullptr;
    void(APIENTRY *m_load_identity)() = nullptr;
    void(APIENTRY *m_get_doublev)(GLenum, GLdouble *) = nullptr;
    void(APIENTRY *m_get_lightfv)(GLenum, GLenum, GLfloat *) = nullptr;
    GLboolean(APIENTRY *m_is_enabled)(GLenum) = nullptr;
    void(APIENTRY *m_disable)(GLenum) = nullptr;
    GLenum(APIENTRY *m_get_error)() = nullptr;

    // With a current context; 1 when every entry point was found.
    int Load()
    {
        m_matrix_mode =
            reinterpret_cast<decltype(m_matrix_mode)>(ZuglExtensions::GetProcAddress("glMatrixMode"));
        m_load_identity =
            reinterpret_cast<decltype(m_load_identity)>(ZuglExtensions::GetProcAddress("glLoadIdentity"));
        m_get_doublev =
            reinterpret_cast<decltype(m_get_doublev)>(ZuglExtensions::GetProcAddress("glGetDoublev"));
        m_get_lightfv =
            reinterpret_cast<decltype(m_get_lightfv)>(ZuglExtensions::GetProcAddress("glGetLightfv"));
        m_is_enabled =
            reinterpret_cast<decltype(m_is_enabled)>(ZuglExtensions::GetProcAddress("glIsEnabled"));
        m_disable = reinterpret_cast<decltype(m_disable)>(ZuglExtensions::GetProcAddress("glDisable"));
        m_get_error = reinterpret_cast<decltype(m_get_error)>(ZuglExtensions::GetProcAddress("glGetError"));
        return m_matrix_mode && m_load_identity && m_get_doublev && m_get_lightfv && m_is_enabled &&
               m_disable && m_get_error;
    }
    // A fresh model-view matrix.
    void ResetModelView()
    {
        m_matrix_mode(GL_MODELVIEW);
        m_load_identity();
    }
};
