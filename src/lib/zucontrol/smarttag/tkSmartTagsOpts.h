// tkSmartTagsOpts: the list of find conditions that says which categories
// and properties smart tags show, while a script builds it. A script makes
// one through the object factory, fills it through Conditions (a
// conditions collection over the list, editing it in place) and hands it
// to the global properties, which read the conditions at that moment. The
// test and value of a condition play no part in smart tags.
//
// An options object from the factory or from Copy owns its list (and the
// conditions in it) under the permanent lock; freeing it detaches every
// wrapper of its conditions first, so such a wrapper answers 513.
#pragma once

#include "ItkSmartTagsOpts.h"
#include "find/LcOpFindConditionVector.h"
#include "wrapper/tkWrapper.h"

class tkSmartTagsOpts : public tkWrapper<tkSmartTagsOpts, ItkSmartTagsOpts, LcOpFindConditionVector>
{
public:
    static constexpr const char16_t *kObjectName = u"tkSmartTagsOpts";
    static constexpr const char *kKernelType = "LcOpFindConditionVector";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkSmartTagsOptsTable; }

    tkSmartTagsOpts() : tkWrapper(Table()) {}

    static void DeleteOwned(LcOpFindConditionVector *conditions);

    HRESULT Conditions(IDispatch **result) override;
};
