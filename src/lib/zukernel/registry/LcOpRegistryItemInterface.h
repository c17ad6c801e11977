// LcOpRegistryItemInterface: describes the items of an enable list - each
// item's default switch, whether users may change it, the settings value
// that stores it and the text a dialog shows for it.
#pragma once

class LcUStringBuffer;
class LcUWideStringBuffer;

class LcOpRegistryItemInterface
{
public:
    LcOpRegistryItemInterface() = default;
    LcOpRegistryItemInterface(const LcOpRegistryItemInterface &) = default;
    LcOpRegistryItemInterface &operator=(const LcOpRegistryItemInterface &) = default;
    virtual ~LcOpRegistryItemInterface() = default;

    virtual int GetDefault(int item) = 0;
    virtual int CanEdit(int item) = 0;
    virtual void GetRegistryName(int item, LcUStringBuffer *name) = 0;
    virtual void GetUserName(int item, LcUWideStringBuffer *name) = 0;
};
