// Recolouring every item of a loaded plant is one undo step that names each
// item: undo gives every item the appearance it had (no material, or the
// same colour, transparency and vertex-colour switch), redo gives the new
// one back, and a review saved after each leaves the same bytes as the one
// saved at the matching moment before.
#include <gtest/gtest.h>

#include "KernelDocumentTest.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "../document/TkdTestBoxes.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelectFragIt.h"
#include "selection/LcOpSelection.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KernelRecolourUndo : public KernelDocumentTest
{
protected:
    KernelRecolourUndo() : KernelDocumentTest("tk-recolour-undo") {}

    // Every fragment of the review in walking order with what it shows.
    std::string Looks(LcOpKernel *kernel) const
    {
        std::ostringstream out;
        LcOpSelection all;
        all.AddPath(kernel->GetPartition()->GetRootLink());
        for (LcOpSelectFragIt it(&all); it.IsValid(); it.Next()) {
            const ZuglAppearance *a = it->Appearance();
            const ZuglMaterial *m = a ? a->GetMaterial() : nullptr;
            out << "frag";
            if (a)
                out << " novc" << a->IsNoVertexColor();
            if (m)
                out << " d" << m->GetDiffuse()[0] << "," << m->GetDiffuse()[1] << "," << m->GetDiffuse()[2]
                    << " a" << m->GetAmbient()[0] << "," << m->GetAmbient()[1] << "," << m->GetAmbient()[2]
                    << " t" << m->GetTransparency();
            out << "\n";
        }
        return out.str();
    }

    // The review saved over the same file each time, so that the name
    // stored within stays the same.
    std::string SavedBytes(LcOpKernel *kernel)
    {
        const std::string path = Path("review.tkf");
        EXPECT_EQ(kernel->SaveFile(W(Wide(path)), nullptr), 1);
        return FileBytes(path);
    }
};

TEST_F(KernelRecolourUndo, UndoAndRedoOfARecolourRestoreEveryItemAndTheSavedReview)
{
    // Six boxes instanced in five groups: 30 items, none with a material.
    LcOpTkdDocument doc;
    ASSERT_EQ(TkdFillBoxes(&doc, 6, 5), 1);
    const std::string plant = Path("plant.tkd");
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    ASSERT_EQ(writer.Save(W(Wide(plant)), &doc, nullptr), LcOpTkdWriter::eSAVED);

    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(plant)), nullptr), 0);
    const LcOaPathLink *root = kernel.GetPartition()->GetRootLink();
    ASSERT_NE(root, nullptr);

    // The first group gets a grey appearance of its own first, so that the
    // recolour replaces both kinds: none and an earlier one.
    auto *grey = new ZuglAppearance;
    auto *greyMaterial = new ZuglMaterial;
    greyMaterial->SetDiffuse(ZuglVec3f(0.5f, 0.5f, 0.5f));
    greyMaterial->SetTransparency(0.25f);
    grey->SetMaterial(greyMaterial);
    grey->Ref();
    LcUConstPtrVector<LcOaPathLink> first;
    first.PushBack(root->GetFirstChild());
    LcOpShadFragMaterialElement::Override(&kernel, first, grey);
    kernel.ClearUndo();

    const std::string looksBefore = Looks(&kernel);
    const std::string savedBefore = SavedBytes(&kernel);
    ASSERT_FALSE(savedBefore.empty());
    ASSERT_NE(looksBefore.find("t0.25"), std::string::npos);

    auto *red = new ZuglAppearance;
    auto *redMaterial = new ZuglMaterial;
    redMaterial->SetDiffuse(ZuglVec3f(1.0f, 0.0f, 0.0f));
    redMaterial->SetAmbient(ZuglVec3f(1.0f, 0.0f, 0.0f));
    red->SetMaterial(redMaterial);
    red->SetNoVertexColor(1);
    red->Ref();
    LcUConstPtrVector<LcOaPathLink> everything;
    everything.PushBack(root);
    LcOpShadFragMaterialElement::Override(&kernel, everything, red);
    const std::string looksAfter = Looks(&kernel);
    const std::string savedAfter = SavedBytes(&kernel);
    ASSERT_NE(looksAfter, looksBefore);
    ASSERT_NE(savedAfter, savedBefore);
    EXPECT_EQ(looksAfter.find("t0.25"), std::string::npos);

    // One step holds the whole recolour.
    ASSERT_EQ(kernel.Undo(), 1);
    EXPECT_EQ(Looks(&kernel), looksBefore);
    EXPECT_TRUE(SavedBytes(&kernel) == savedBefore);
    ASSERT_EQ(kernel.Redo(), 1);
    EXPECT_EQ(Looks(&kernel), looksAfter);
    EXPECT_TRUE(SavedBytes(&kernel) == savedAfter);
    // And back once more: the redo made its own step to undo.
    ASSERT_EQ(kernel.Undo(), 1);
    EXPECT_EQ(Looks(&kernel), looksBefore);
    EXPECT_TRUE(SavedBytes(&kernel) == savedBefore);

    red->Unref();
    grey->Unref();
}

} // namespace
