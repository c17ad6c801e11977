// The registry of the libraries' test set-up and tear-down steps.
#include "TkTestSetup.h"

#include <vector>

namespace
{

struct Steps
{
    TkTestSetup::Step setUp;
    TkTestSetup::Step tearDown;
};

// Function-local, so that registrations from other files' static
// initialisation find it constructed whatever the order.
std::vector<Steps> &Registered()
{
    static std::vector<Steps> steps;
    return steps;
}

} // namespace

TkTestSetup::TkTestSetup(Step setUp, Step tearDown)
{
    Registered().push_back({setUp, tearDown});
}

void TkTestSetup::SetUpAll()
{
    for (const Steps &s : Registered())
        if (s.setUp)
            s.setUp();
}

void TkTestSetup::TearDownAll()
{
    const std::vector<Steps> &steps = Registered();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->tearDown)
            it->tearDown();
}
