// A stand-in for restoring entity trees from files: a test maps file names
// to the entities "stored" in them; every name asked for is recorded.
#pragma once

#include "lisesman.h"

#include <map>
#include <string>
#include <vector>

std::map<std::string, LtEntity> &FakeStoredFiles();
std::vector<std::string> &FakeRestoreRequests();
LI_EXPORT LtEntity RlEntityRestoreFromFile(const char *name, const char *path, LtNat32 searchFlags,
                                           LtNat32 readFlags);
