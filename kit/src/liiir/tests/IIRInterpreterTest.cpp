// The module's names registered with the kit's interpreter.
#include "KitTestFixture.h"
#include "ii_vmstb.h"
#include "livm.h"
#include "ss_vmstb.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(IIRInterpreterTest, NamesRegisterOnceAndRefuseEveryCall)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlIIRInterpreterTable(&count);
    ASSERT_EQ(count, 13u);
    EXPECT_STREQ(rows[0].name, "LiEntryIIR");
    EXPECT_STREQ(rows[12].name, "LiPrimitiveSetIIRObject");
    // Without the interpreter nothing registers and nothing fails.
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory}));
    EXPECT_EQ(RlIIRInterpreterRegister(), 0u);
    EndKit();
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine}));
    typedef RlVmStub (*LookUp)(const char *);
    typedef LtStatus (*Unregister)(const char *);
    auto lookUp = reinterpret_cast<LookUp>(LiCallBackGet(0x9A0016));
    auto unregister = reinterpret_cast<Unregister>(LiCallBackGet(0x9A0015));
    ASSERT_NE(lookUp, nullptr);
    EXPECT_EQ(lookUp("LiIIRObjectCreate"), nullptr);
    ASSERT_EQ(RlIIRInterpreterRegister(), 0u);
    for (size_t i = 0; i < count; ++i)
        EXPECT_NE(lookUp(rows[i].name), nullptr) << rows[i].name;
    // A second registration finds "LiEntryIIR" and skips: a name taken out
    // in between stays out.
    ASSERT_EQ(unregister("LiIIRObjectSet"), 0u);
    ASSERT_EQ(RlIIRInterpreterRegister(), 0u);
    EXPECT_EQ(lookUp("LiIIRObjectSet"), nullptr);
    LtData arguments[8] = {}, result{};
    RlVmCall call;
    EXPECT_EQ(lookUp("LiIIRObjectCreate")(arguments, &call, &result), 0x20000012u);
    EXPECT_EQ(lookUp("LiIIRObjectDestroy")(arguments, &call, &result), 0x20000012u);
    EndKit();
}

} // namespace
