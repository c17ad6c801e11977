// LcOgTriMeshParam: the parameter record of the triangle-mesh family.
//
// One 32-bit word, kept for the components that pass mesh settings around;
// the component is registered so that it can be started and stopped with the
// rest of the family.
#pragma once

#include <cstdint>

class LcUComponent;

class LcOgTriMeshParam
{
public:
    LcOgTriMeshParam() : m_word(0) {}
    LcOgTriMeshParam(const LcOgTriMeshParam &other) = default;
    LcOgTriMeshParam &operator=(const LcOgTriMeshParam &other) = default;

    uint32_t GetWord() const { return m_word; }
    void SetWord(uint32_t word) { m_word = word; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    uint32_t m_word;

    static LcUComponent m_component;
};
