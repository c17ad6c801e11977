// The environment maps of the shading services that a program's other
// modules made and have not destroyed yet, counted around the record
// allocation and destroy calls (the program links with --wrap over them,
// see zurtkit_count_environments in the kit's CMakeLists.txt), so that a
// test or fuzz target can check that nothing it read left a map behind.
// A test can also make the record allocation answer none, as a shading
// context out of records would.
#pragma once

int KitEnvironmentsLive();
// While set, the record allocation answers none without asking the module.
void KitEnvironmentsFailAllocation(bool fail);
