// Component registration of triangle-mesh decimation.
#include "trimesh/LcOgTriMeshDecimate.h"

#include "error/LcUComponent.h"

// Forwards start-up, shut-down and the started query to one static component and hands its results
// back unchanged; no mesh is involved.
LcUComponent LcOgTriMeshDecimate::m_component;

int LcOgTriMeshDecimate::Initialise()
{
    return m_component.Initialise("LcOgTriMeshDecimate", "zugeom trimesh/LcOgTriMeshDecimate.cpp");
}

int LcOgTriMeshDecimate::Terminate()
{
    return m_component.Terminate();
}

int LcOgTriMeshDecimate::IsInitialised()
{
    return m_component.IsInitialised();
}
