// Starts the scene classes once for the whole test program.
#define TK_SCENE_FIXTURE_IMPLEMENTATION
#include "support/TkSceneFixture.h"

#include <gtest/gtest.h>

namespace
{

class SceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TkSceneClasses::Initialise(); }
    void TearDown() override { TkSceneClasses::Terminate(); }
};

::testing::Environment *const s_environment = ::testing::AddGlobalTestEnvironment(new SceneEnvironment);

} // namespace
