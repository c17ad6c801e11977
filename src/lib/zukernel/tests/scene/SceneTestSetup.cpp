// Start-up of the scene, scene-set and cache tests: the scene components
// (partitions, values, element registry) and the file-URL layer the
// resolver asks about web addresses.

#include "TkTestSetup.h"
#include "fileurl/LcUFileURL.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpSceneSet.h"
#include "value/LcOaData.h"

namespace
{

const TkTestSetup kSceneComponents(
    [] {
        LcUFileURL::Initialise();
        LcOaData::Initialise();
        LcOpScene::Initialise();
        LcOpSceneSet::Initialise();
    },
    [] {
        LcOpSceneSet::Terminate();
        LcOpScene::Terminate();
        LcOaData::Terminate();
        LcUFileURL::Terminate();
    });

} // namespace
