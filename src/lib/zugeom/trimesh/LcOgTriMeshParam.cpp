// Component registration of the triangle-mesh parameter record.
#include "trimesh/LcOgTriMeshParam.h"

#include "error/LcUComponent.h"

// Passes the static component's results straight back to the caller; the record's 32-bit word
// plays no part in starting or stopping.
LcUComponent LcOgTriMeshParam::m_component;

int LcOgTriMeshParam::Initialise()
{
    return m_component.Initialise("LcOgTriMeshParam", "zugeom trimesh/LcOgTriMeshParam.cpp");
}

int LcOgTriMeshParam::Terminate()
{
    return m_component.Terminate();
}

int LcOgTriMeshParam::IsInitialised()
{
    return m_component.IsInitialised();
}
