// AdaptorKernelFixture: a real desktop kernel with a plant loaded, into whose
// plug-in database the tests register adaptors of automation plug-ins, as
// the control does after CreatePlugin. The database owns them and deletes
// them when the fixture ends the review.
#pragma once

#include "../state/StateTestKit.h"
#include "AdaptorTestKit.h"
#include "adaptor/LcOieKinds.h"
#include "name/LcOaName.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "scene/LcOaNode.h"

namespace adaptortest
{

class AdaptorKernelFixture : public statetest::StateFixture
{
protected:
    // The adaptor of `plugin`, registered with the kernel's plug-in
    // database, its parameter names read; null when no kind matched.
    LcOieAdaptor *Register(FakePlugin *plugin) { return Register(plugin->Main()); }
    LcOieAdaptor *Register(IDispatch *plugin)
    {
        LcOieAdaptor *adaptor = LcOieAdaptor::CreateFromAutomation(plugin);
        if (!adaptor)
            return nullptr;
        adaptor->LoadParameterNames();
        LcOpDB::LoadPlugin(adaptor->GetKernelPlugin(), LcOpDB::eLOAD_DEFAULT);
        return adaptor;
    }

    // The first link below the root, depth first, whose node carries an
    // attribute; null when the plant has none.
    const LcOaPathLink *LinkWithAttribute(const LcOaPathLink *from = nullptr)
    {
        if (!from)
            from = m_kernel->GetPartition()->GetRootLink();
        for (const LcOaPathLink *c = from->GetFirstChild(); c; c = c->GetNextSibling()) {
            if (c->GetNode() && c->GetNode()->GetNumAttributes() > 0)
                return c;
            if (const LcOaPathLink *deeper = LinkWithAttribute(c))
                return deeper;
        }
        return nullptr;
    }

    // The index of the property named `name` in `props`; -1 when none.
    static int Find(const LcOaPropertyVector &props, const char *name)
    {
        for (int i = 0; i < props.Size(); ++i)
            if (props[i]->GetName() && std::string(props[i]->GetName()->GetInternalName()) == name)
                return i;
        return -1;
    }
};

} // namespace adaptortest
