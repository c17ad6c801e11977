// The shader instances of the shader database and the materials of the
// shading module that are alive, counted around the free-list calls that
// hand out and take back their records (the program links with --wrap over
// them, see zurtkit_count_shaders in the kit's CMakeLists.txt), so that a
// test can check that an update or a failed read gave back every shader
// and material it made.
#pragma once

int KitShadersLive();
