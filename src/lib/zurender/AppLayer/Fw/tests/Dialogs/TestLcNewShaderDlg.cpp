// The new-shader question: the classes the mask allows, one class chosen at
// once with its shaders listed, the shader entity made on OK.
#include "Dialogs/LcNewShaderDlg.h"
#include "FwTestSupport.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QListWidget>

namespace
{
// Exercises the new-shader dialog without a modal loop: a mask and the address of an answer go
// into Initialise, the lists are read back, and accept and reject are called directly. OnlyKind
// builds its mask by adding one kind to the pointer value 1, which the second test also uses alone
// as the mask that allows no class. The dialog writes through the answer's address later on, so
// the answer is declared before it and outlives it.
_LtEntityMask *OnlyKind(LtNat32 kind)
{
    return LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &kind);
}
} // namespace

TEST_F(FwTest, AMaskOfOneShaderKindShowsThatClassChosenWithItsShaders)
{
    LtNat32 flags = 0, count = 0;
    const uint16_t *indices = nullptr;
    ASSERT_EQ(LiShaderClassGetIndices(0x50002, 0, &flags, &count, &indices) & 2, 0u);
    ASSERT_GT(count, 0u);
    // A marker that is neither null nor a real entity, so that an untouched answer, a made shader
    // and a cleared answer can be told apart.
    _LtEntity *answer = reinterpret_cast<_LtEntity *>(uintptr_t{1});
    LcNewShaderDlg dialog;
    dialog.Initialise(&answer, OnlyKind(193));
    ASSERT_EQ(dialog.ClassCount(), 1);
    EXPECT_EQ(dialog.ClassId(0), 0x50002u);
    EXPECT_EQ(dialog.ClassList()->item(0)->text().toStdString(), LiShaderIndexGetString(2));
    EXPECT_TRUE(dialog.ClassList()->item(0)->isSelected());
    ASSERT_EQ(dialog.ShaderList()->count(), static_cast<int>(count));
    EXPECT_EQ(dialog.ShaderList()->item(0)->text().toStdString(), LiShaderIndexGetString(indices[0]));
    // OK without a shader chosen leaves the answer.
    dialog.accept();
    EXPECT_EQ(answer, reinterpret_cast<_LtEntity *>(uintptr_t{1}));
    // The same dialog goes on after the first accept; only now, with a row chosen, may the answer
    // change.
    dialog.ShaderList()->setCurrentRow(0);
    dialog.accept();
    ASSERT_NE(answer, reinterpret_cast<_LtEntity *>(uintptr_t{1}));
    ASSERT_NE(answer, nullptr);
    EXPECT_NE(LiEntityGetType(answer, nullptr), 0u);
    // Destroyed before reject, which sets the answer to null and would lose the only pointer to
    // the entity.
    LiEntityDestroy(answer);
    dialog.reject();
    EXPECT_EQ(answer, nullptr);
}

TEST_F(FwTest, TheShaderClassesFollowTheMask)
{
    struct Case
    {
        const char *name;
        _LtEntityMask *mask;
        std::vector<unsigned> classes;
    };
    const LtNat32 two[] = {192, 17};
    const Case cases[] = {
        {"any shader", OnlyKind(4), {0x50001, 0x50002, 0x50003, 0x50004}},
        {"surface and interface",
         LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 2, two),
         {0x50001, 0x8C0001}},
        {"none", reinterpret_cast<_LtEntityMask *>(1), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _LtEntity *answer = nullptr;
        LcNewShaderDlg dialog;
        dialog.Initialise(&answer, c.mask);
        // Gathered in the dialog's order, so the comparison checks the order of the classes as
        // well as which ones are there.
        std::vector<unsigned> shown;
        for (int i = 0; i < dialog.ClassCount(); ++i)
            shown.push_back(dialog.ClassId(i));
        EXPECT_EQ(shown, c.classes);
        EXPECT_EQ(dialog.ClassList()->count(), dialog.ClassCount());
        // More than one class: none is chosen for the user.
        if (c.classes.size() > 1) {
            EXPECT_TRUE(dialog.ClassList()->selectedItems().isEmpty());
            EXPECT_EQ(dialog.ShaderList()->count(), 0);
        }
    }
}
