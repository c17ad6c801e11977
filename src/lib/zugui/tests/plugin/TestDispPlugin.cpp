// The automation descriptors: the disp value is a plain pointer that only
// GetDispValue adds references to, for its caller, and that copies share.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "plugin/LcOmDispPlugin.h"

namespace
{

// An automation object that counts its references.
class CountedObject : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++m_refs); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--m_refs); }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, std::uint16_t, DISPPARAMS *, VARIANT *, EXCEPINFO *, unsigned *) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }
    int m_refs = 1;
};

// The descriptors add no virtual operations: the kind's slots are the
// kernel's, the destructor stays virtual.
static_assert(std::has_virtual_destructor_v<LcOmPropertyPlugin2>);
static_assert(sizeof(LcOmCollidorPlugin) == sizeof(LcOpCollidorPlugin) + sizeof(void *));

template <class Descriptor>
class DispPlugin : public ::testing::Test
{};

using Concrete = ::testing::Types<LcOmExportPlugin, LcOmVistrelPlugin>;
TYPED_TEST_SUITE(DispPlugin, Concrete);

TYPED_TEST(DispPlugin, OnlyGetDispValueAddsReferencesForItsCaller)
{
    TypeParam fresh(0, "tk_disp", 3);
    EXPECT_EQ(fresh.GetDispValue(), nullptr);

    CountedObject object;
    fresh.SetDispValue(&object);
    EXPECT_EQ(object.m_refs, 1);
    EXPECT_EQ(fresh.GetDispValue(), &object);
    EXPECT_EQ(fresh.GetDispValue(), &object);
    EXPECT_EQ(object.m_refs, 3);
    object.m_refs = 1;

    fresh.KillRef();
    EXPECT_EQ(fresh.GetDispValue(), nullptr);
    EXPECT_EQ(object.m_refs, 1);

    // Replacing the value releases nothing either.
    CountedObject other;
    fresh.SetDispValue(&object);
    fresh.SetDispValue(&other);
    EXPECT_EQ(object.m_refs, 1);
    EXPECT_EQ(other.m_refs, 1);
}

TYPED_TEST(DispPlugin, ACopySharesTheObjectAndTheKernelFields)
{
    CountedObject object;
    auto source = std::make_unique<TypeParam>(0x2, "tk_disp_source", 5);
    source->SetDispValue(&object);

    auto copy = std::make_unique<TypeParam>(*source);
    EXPECT_STREQ(copy->GetName(), "tk_disp_source");
    EXPECT_EQ(copy->GetCapBits(), 0x2u);
    EXPECT_EQ(copy->GetVersion(), 5);
    EXPECT_EQ(object.m_refs, 1);
    // Each is destroyed on its own without touching the object (ASan sees
    // any double release or use after free).
    source.reset();
    EXPECT_EQ(copy->GetDispValue(), &object);
    EXPECT_EQ(object.m_refs, 2);
    copy.reset();
    EXPECT_EQ(object.m_refs, 2);

    TypeParam assigned(0, "tk_disp_assigned", 1);
    TypeParam from(0, "tk_disp_from", 2);
    from.SetDispValue(&object);
    assigned = from;
    EXPECT_STREQ(assigned.GetName(), "tk_disp_from");
    from.KillRef();
    EXPECT_EQ(assigned.GetDispValue(), &object);
    EXPECT_EQ(object.m_refs, 3);
}

} // namespace
