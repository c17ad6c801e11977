#include "FakeRestore.h"

std::map<std::string, LtEntity> &FakeStoredFiles()
{
    static std::map<std::string, LtEntity> files;
    return files;
}

std::vector<std::string> &FakeRestoreRequests()
{
    static std::vector<std::string> requests;
    return requests;
}

LtEntity RlEntityRestoreFromFile(const char *name, const char *, LtNat32, LtNat32)
{
    if (!name)
        return nullptr;
    FakeRestoreRequests().push_back(name);
    auto it = FakeStoredFiles().find(name);
    if (it == FakeStoredFiles().end())
        return nullptr;
    LtEntity e = it->second;
    FakeStoredFiles().erase(it);
    return e;
}
