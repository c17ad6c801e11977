#pragma once
// LcOmWin32Font: the description of a GL text's font: its face (family
// name, UTF-8), its character height in pixels and its weight and slant.
// A text made from a description owns it.

#include <string>

class LcOmWin32Font
{
public:
    std::string m_face;
    int m_height = 0;
    int m_bold = 0;
    int m_italic = 0;
};
