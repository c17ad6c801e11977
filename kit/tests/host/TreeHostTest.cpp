// The ray-trace shaders and the tree module through libzurtkit.so alone,
// started as a host starts the kit: mirror, glass and treemask made by
// name under the numbers the shipped index gives them, and a birch that
// finds its picture among the ones the build put beside the library and
// expands into two squares of its material.
#include "KitHost.h"
#include "lishader.h"
#include "litree.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <string>

TEST(TreeHostTest, TracedReflectancesAndTreesComeFromTheShippedLibrary)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
        LtNat32 number;
    } shaders[] = {{0x50002, "mirror", 2500}, {0x50002, "glass", 2506}, {0x50001, "treemask", 2512}};
    for (const auto &s : shaders) {
        LtShader shader = LiShaderCreate(s.shaderClass, s.name);
        ASSERT_NE(shader, nullptr) << s.name;
        EXPECT_EQ(LiShaderGetIndex(shader) & 0xFFFF, s.number) << s.name;
        LiShaderDestroy(shader);
    }
    const std::string trees = std::string(ZURTKIT_LIBRARY_DIR) + "/trees";
    const LtData path = RlDataText(trees.c_str());
    ASSERT_EQ(LiControlSet(kRlTreeImagePath, &path), 0u);
    const double at[3] = {1, 2, 0};
    LtPrimitive tree = LiPrimitiveCreateSimpleTree("birch", 8, 30, at);
    ASSERT_NE(tree, nullptr);
    LtReference *squares = LiPrimitiveExpand(tree, nullptr, 0);
    ASSERT_NE(squares, nullptr);
    auto *last = reinterpret_cast<RlGenericReference *>(squares);
    int count = 0;
    for (RlGenericReference *n = last->next;; n = n->next) {
        ++count;
        LtMaterial m = LiPrimitiveGetMaterial(static_cast<LtPrimitive>(n->data));
        LtShader colour = m ? LiMaterialGetShader(m, 0x50001) : nullptr;
        LtData name{};
        ASSERT_NE(colour, nullptr);
        ASSERT_EQ(LiShaderPrototypeEnquire(LiShaderGetShaderPrototype(colour), 0x9B0001, nullptr, &name), 0u);
        EXPECT_STREQ(name.value.str, "treemask");
        if (n == last || count > 4)
            break;
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(LiPrimitiveReferenceDestroy(squares, 1), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(tree), 0u);
    LiSystemTerminate();
}
