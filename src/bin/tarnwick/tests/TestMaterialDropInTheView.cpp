// A material dragged from the materials module's page onto an item of the
// view, as the user drags it: the program runs in the test process on the
// published plant with the Vistrel bar shown; the library's "Brick" is
// added to the document (the page's list then shows it), and xdotool
// presses on the list's Brick, moves the pointer onto a pipe in the viewer
// and releases. The drag is the platform's own (Qt's drag through the X
// server), so the moves and the release go on from a timer while the
// drag's loop runs. The pipe's path is then mapped to the material in one
// undo step, the picture changed only where the pipe is seen (its pixels
// found by picking each one), in the material's colour, and Edit, Undo
// gives the first picture back.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "liitface.h"
#include "sn_api.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QDeadlineTimer>
#include <QImage>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "LcTwApp.h"
#include "PipeDragProgram.h"
#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "fragment/LcOaFragment.h"
#include "material/LcOwMaterial.h"
#include "options/LcOpGlobalProps.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderMaterialManager.h"
#include "panels/ZurenderViewDropZone.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpSelectTool.h"
#include "util/LcOwUtil.h"
#include "view/ViewTestKit.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

namespace
{

// The library material's colour.
constexpr double kBrick[3] = {0.70, 0.30, 0.15};
// A pixel whose strongest channel is this bright tells the colour's
// proportions within a 64th.
constexpr int kLit = 64;

// A material's colour slot: its child shader of the colour class.
_LtEntity *ColourSlot(_LtEntity *material)
{
    constexpr LtNat32 kShaderType = 4, kShaderClassVariable = 0x400003, kColourClass = 0x50001;
    for (_LtEntity *child : LfEntityChildren(material)) {
        LtData cls{};
        if (LiEntityGetType(child, nullptr) == kShaderType &&
            !(LiEntityGetVariable(child, kShaderClassVariable, &cls) & 2) && cls.value.n32 == kColourClass)
            return child;
    }
    return nullptr;
}

class MaterialDropInTheView : public tarnwicktest::PipeDragProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-material-drop"));
        m_plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(m_plant, 3000, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_plant));
    }

    // After a drop of material on the pipe: only the pipe is mapped to it,
    // in one undo step more than steps; the picture changed only where the
    // pipe is seen, in the proportions of colour (the headlight only
    // darkens a matte one); Edit, Undo removes the mapping and gives the
    // first picture back.
    enum class Shine
    {
        eMatte,
        eShiny
    };
    void CheckMappedThenUndone(const QImage &before, const Target &t, const std::string &material,
                               const double colour[3], Shine shine, int steps)
    {
        EXPECT_EQ(Mappings(), std::vector<std::string>{NameOf(t.pipe) + ">" + material});
        EXPECT_EQ(UndoSteps(), steps + 1);
        const QImage after = Shown("after.png");
        ASSERT_EQ(after.size(), before.size());
        long changed = 0, outside = 0;
        QRect away;
        // Each lit pixel of the pipe as its channels over its strongest one.
        std::vector<double> shares[3];
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (t.mask[y][x]) {
                    const QRgb p = after.pixel(x, y);
                    const int top = std::max({qRed(p), qGreen(p), qBlue(p)});
                    if (top >= kLit) {
                        shares[0].push_back(double(qRed(p)) / top);
                        shares[1].push_back(double(qGreen(p)) / top);
                        shares[2].push_back(double(qBlue(p)) / top);
                    }
                }
                if (Near(after.pixel(x, y), before.pixel(x, y)))
                    continue;
                ++changed;
                // An edge pixel may go either way, and the pick's edges lie
                // a pixel or two off the picture's.
                bool near = false;
                for (int dy = -3; dy <= 3 && !near; ++dy)
                    for (int dx = -3; dx <= 3 && !near; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        near =
                            yy >= 0 && xx >= 0 && yy < after.height() && xx < after.width() && t.mask[yy][xx];
                    }
                outside += !near;
                if (!near)
                    away |= QRect(x, y, 1, 1);
            }
        EXPECT_GT(changed, t.pixels / 2) << "the pipe does not look different";
        EXPECT_EQ(outside, 0) << "the picture changed away from the pipe, within (" << away.left() << ", "
                              << away.top() << ")-(" << away.right() << ", " << away.bottom()
                              << "); the pipe within (" << t.box.left() << ", " << t.box.top() << ")-("
                              << t.box.right() << ", " << t.box.bottom() << ")";
        // The headlight only darkens the material's colour; a plastic's
        // highlight whitens a few pixels, so the median pixel is taken.
        const double strongest = std::max({colour[0], colour[1], colour[2]});
        ASSERT_GT(strongest, 0);
        ASSERT_GT(shares[0].size(), static_cast<std::size_t>(t.pixels / 2)) << "the pipe is dark";
        double median[3];
        for (int c = 0; c < 3; ++c) {
            std::nth_element(shares[c].begin(), shares[c].begin() + shares[c].size() / 2, shares[c].end());
            median[c] = shares[c][shares[c].size() / 2];
        }
        for (int c = 0; c < 3; ++c) {
            if (shine == Shine::eMatte) {
                EXPECT_NEAR(median[c], colour[c] / strongest, 0.03) << "channel " << c;
                continue;
            }
            // A shiny material's highlight adds white to every pixel, which
            // keeps the order of the channels.
            for (int d = 0; d < 3; ++d) {
                if (colour[c] < colour[d]) {
                    EXPECT_LT(median[c], median[d]) << "channels " << c << " and " << d;
                }
            }
        }

        m_frame->GetRouter()->UpdateAll();
        ASSERT_EQ(m_frame->GetRouter()->Route(LcTwApp::kIdEditUndo), 1);
        QApplication::processEvents();
        EXPECT_TRUE(Mappings().empty());
        EXPECT_GE(Agreement(Shown("undone.png"), before), 0.99);
    }

    // The test's own Brick goes while the kit still stands.
    void TearDown() override
    {
        if (m_brick)
            LiEntityDestroy(m_brick);
        m_brick = nullptr;
        VistrelBarProgram::TearDown();
    }

    std::string m_plant;
    _LtEntity *m_brick = nullptr;
};

TEST_F(MaterialDropInTheView, BrickFromTheLibraryDraggedFromTheListOntoAPipeMapsItAndUndoGivesThePictureBack)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    // The library's tree stands, with the repository's archives.
    _LtEntity *library = bar->GetManager(0)->GetTreeDirectory();
    ASSERT_NE(library, nullptr);
    ASSERT_FALSE(LfEntityChildren(library).empty());
    {
        LcOaVistrelMaterial description;
        auto *colour = new LcOaShader;
        colour->SetName("plain");
        colour->AddColorArg("colour", kBrick[0], kBrick[1], kBrick[2]);
        description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
        _LtMaterial *material = LcOwUtil::MakeMaterial(description);
        ASSERT_NE(material, nullptr);
        m_brick = LiEntityCreateMaterial("Brick", material);
        LiMaterialDestroy(material);
    }
    ASSERT_NE(m_brick, nullptr);
    // Brick stands for a material of one of the library's archives,
    // activated as the tree activates it: that adds it to the document and
    // opens the editor on it; the user closes the editor.
    auto *materials = dynamic_cast<ZurenderMaterialManager *>(bar->GetManager(0));
    ASSERT_NE(materials, nullptr);
    CancelFileQuestions();
    ASSERT_EQ(materials->EditArchiveMaterial(m_brick), "Brick");
    ASSERT_NE(materials->PeekEditDialog(), nullptr);
    materials->PeekEditDialog()->HideAndForget();
    QApplication::processEvents();
    // The page's list shows the document's Brick.
    auto *list = dynamic_cast<LcListCtrl *>(materials->GetList().GetWindow());
    ASSERT_NE(list, nullptr);
    _LtEntity *entry = nullptr;
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            entry = materials->GetList().FindByName("Brick");
            return entry && list->FindItem(entry) >= 0;
        },
        30))
        << "the material list does not show Brick: entries " << materials->GetList().GetEntryCount()
        << " rows " << list->count() << " document materials "
        << (LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()))
                ? LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()))->GetNumMaterials()
                : -1)
        << " asked " << m_asked;
    list->scrollToItem(list->item(list->FindItem(entry)));
    QApplication::processEvents();
    const int steps = UndoSteps();

    const QImage before = Shown("before.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(Mappings().empty());
    Target target;
    ASSERT_NO_FATAL_FAILURE(FindPipe(before, &target));

    LcOmView *view = m_frame->GetActiveOmView();
    const QPoint from =
        list->viewport()->mapToGlobal(list->visualItemRect(list->item(list->FindItem(entry))).center());
    const QPoint to = view->mapToGlobal(view->GetRenderRect().topLeft() + target.drop);
    ASSERT_NO_FATAL_FAILURE(Drag(list, from, to, target.pipe));
    ASSERT_NO_FATAL_FAILURE(CheckMappedThenUndone(before, target, "Brick", kBrick, Shine::eMatte, steps));
    EXPECT_EQ(m_asked, 0) << "the kit asked for a file of its data";
}

// The same drag from the library's tree: the user opens an archive of the
// tree and drags one of its materials, which the document does not hold
// yet, onto the pipe. The tree's rows are the archive's own entities (the
// kit's notifications of children put anywhere, which name them only by
// texts, once made empty rows whose drag carried no entity).
TEST_F(MaterialDropInTheView, AMaterialDraggedFromTheLibraryTreeOntoAPipeJoinsTheDocumentAndMapsIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    _LtEntity *library = bar->GetManager(0)->GetTreeDirectory();
    LcTreeCtrl *tree = LibraryTree(library);
    ASSERT_NE(tree, nullptr);
    // Every row of the tree is a kit entity of the library.
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(LfEntityChildren(library).size()));
    QTreeWidgetItem *archive = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QStringLiteral("Stock Materials"))
            archive = tree->topLevelItem(i);
    ASSERT_NE(archive, nullptr) << "no stock archive in the library's tree";
    tree->expandItem(archive);
    QApplication::processEvents();
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < archive->childCount(); ++i)
        if (archive->child(i)->text(0) == QStringLiteral("Blue Plastic"))
            row = archive->child(i);
    ASSERT_NE(row, nullptr) << "the stock archive shows no Blue Plastic";
    _LtEntity *material = LcTreeCtrl::EntityOf(row);
    constexpr LtNat32 kMaterialType = 3;
    ASSERT_EQ(LiEntityGetType(material, nullptr), kMaterialType);
    double colour[3] = {0, 0, 0};
    ASSERT_NE(LcOwVistrelElement::GetColour(ColourSlot(material), &colour), 0);
    tree->scrollToItem(row);
    QApplication::processEvents();
    CancelFileQuestions();
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()));
    ASSERT_TRUE(!element || !element->GetMaterialDict().FindMaterialHandle("Blue Plastic"));
    const int steps = UndoSteps();

    const QImage before = Shown("before.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(Mappings().empty());
    Target target;
    ASSERT_NO_FATAL_FAILURE(FindPipe(before, &target));

    LcOmView *view = m_frame->GetActiveOmView();
    const QPoint from = tree->viewport()->mapToGlobal(tree->visualItemRect(row).center());
    const QPoint to = view->mapToGlobal(view->GetRenderRect().topLeft() + target.drop);
    ASSERT_NO_FATAL_FAILURE(Drag(tree, from, to, target.pipe));
    // The document holds the library's material under its own name.
    element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()));
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element->GetMaterialDict().FindMaterialHandle("Blue Plastic"), nullptr);
    ASSERT_NO_FATAL_FAILURE(
        CheckMappedThenUndone(before, target, "Blue Plastic", colour, Shine::eShiny, steps));
    EXPECT_EQ(m_asked, 0) << "the kit asked for a file of its data";
}

} // namespace
