// Line mesh builder: component record and the list building at the end.

#include "linemesh/ZugLineMeshBuilder.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{
// Finishes a line mesh once the base builder has collected its points and corners, by building the
// line lists that walks around a point rely on.
constinit LcUComponent s_component;
}

int ZugLineMeshBuilder::Initialise()
{
    if (s_component.Initialise("ZugLineMeshBuilder", "ZugLineMeshBuilder.cpp")) {
        LcUError::Initialise();
        LcOgEntityMeshBuilder::Initialise();
        ZugLineMesh::Initialise();
    }
    return 1;
}

int ZugLineMeshBuilder::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    ZugLineMesh::Terminate();
    LcOgEntityMeshBuilder::Terminate();
    LcUError::Terminate();
    return 1;
}

int ZugLineMeshBuilder::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZugLineMeshBuilder::GetComponent()
{
    return &s_component;
}

void ZugLineMeshBuilder::End(int exact)
{
    ZugLineMesh *mesh = static_cast<ZugLineMesh *>(GetBuildMesh());
    if (!mesh)
        return;
    // The base End runs first because Init needs the filled arrays: it drops lines whose vertices
    // or points lie outside them.
    LcOgEntityMeshBuilder::End(exact);
    if (mesh->GetECornersArray()->IsValid())
        mesh->Init();
    SetBuildMesh(nullptr);
}
