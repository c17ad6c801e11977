// tkContainerWatch: what a collection of the review's views and comments
// does when the kernel container it lists goes away under it (a saved view
// removed with everything below it, a standalone view freed). Collections
// hold their container by address, like wrappers, but are not wrappers:
// each one that may outlive its container registers here, and whoever frees
// a container first tells its watchers, which let go of it and answer 513
// from then on instead of reaching freed memory.
#pragma once

class tkContainerWatch
{
public:
    tkContainerWatch() = default;
    tkContainerWatch(const tkContainerWatch &) = delete;
    tkContainerWatch &operator=(const tkContainerWatch &) = delete;

    // `container` is about to be freed: every watcher of it lets go of it
    // and is forgotten.
    static void Gone(const void *container);

protected:
    virtual ~tkContainerWatch();
    // Watches `container` (null: nothing) instead of what was watched before.
    void Watch(const void *container);
    // The container went: the collection empties and holds none any more.
    virtual void ContainerGone() = 0;
};
