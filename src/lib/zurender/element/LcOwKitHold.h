#pragma once
// LcOwKitHold: keeps the module's kit running while an object that owns kit
// entities lives. A review's elements, their deltas and undo copies can
// outlive the plug-ins that started the kit (a kernel emptied after the
// module's watchers stopped): the kit stops only once the last holder has
// destroyed its entities. Take is called once the owner holds an entity,
// so an owner made before the kit started holds it from then on.

class LcOwKitHold
{
public:
    LcOwKitHold() = default;
    // A copy holds the kit for itself once it takes an entity of its own.
    LcOwKitHold(const LcOwKitHold &) {}
    LcOwKitHold &operator=(const LcOwKitHold &) { return *this; }
    ~LcOwKitHold();

    // Holds the kit when it runs and this does not hold it yet.
    void Take();

private:
    bool m_held = false;
};
