// LcOgTriMeshDecimate: registration of the triangle-mesh decimation
// component. No decimation is offered; the component exists so that the
// family's start-up and shut-down can name it.
#pragma once

class LcUComponent;

class LcOgTriMeshDecimate
{
public:
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    static LcUComponent m_component;
};
