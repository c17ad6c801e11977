// The entity tree's and list's item images: an entity's preview at 16 x 16
// (its 3 x 3 block means) or 48 x 48, a mark on a link whose type is in the
// reference-image mask, the list's ".." picture, the default picture outside
// the image mask and for an entity with neither preview nor class icon,
// the widget's replacement image, and the images made again after a
// change, a size switch, a rebuild notice and with images switched off.
#include "FwTestSupport.h"

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Utils/LfImage.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lidriver.h"
#include "liiomgr.h"
#include "sn_api.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <map>
#include <memory>

namespace
{
constexpr LtNat32 kPreviewVariable = 0x8040, kMaterialKind = 3;
const QColor kRed(200, 0, 0), kBlue(0, 0, 200), kGreen(0, 160, 0);

_LtEntityMask *OnlyKind(LtNat32 kind)
{
    return LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &kind);
}

// A 48 x 48 kit image, its left half `left`, its right half `right`.
_LtImage *Halves(const QColor &left, const QColor &right)
{
    _LtImage *image = LiImageCreate();
    image->width = image->height = 48;
    EXPECT_EQ(LiImageAllocateData(image) & 2, 0u);
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 48; ++x) {
            const QColor &c = x < 24 ? left : right;
            unsigned char *p = image->data + y * image->stride + x * 3;
            p[0] = static_cast<unsigned char>(c.red());
            p[1] = static_cast<unsigned char>(c.green());
            p[2] = static_cast<unsigned char>(c.blue());
        }
    return image;
}

_LtEntity *Material(_LtEntity *parent, const char *name, _LtImage *preview)
{
    LtMaterial m = LiMaterialCreate();
    _LtEntity *material = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    EXPECT_NE(material, nullptr);
    if (preview) {
        // The material owns its preview from here on.
        const LtData value = RlDataPointer(preview);
        EXPECT_EQ(LiEntitySetVariable(material, kPreviewVariable, &value), 0u);
    }
    EXPECT_EQ(LiEntitySetEntity(parent, material, nullptr, 0x20000), 0u);
    return material;
}

QImage Shown(const QTreeWidgetItem *item, int size)
{
    const QIcon icon = item->icon(0);
    return icon.isNull() ? QImage()
                         : icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the pixel is within a few levels of the colour.
bool Near(const QImage &image, int x, int y, const QColor &colour)
{
    const QColor c(image.pixel(x, y));
    return std::abs(c.red() - colour.red()) <= 3 && std::abs(c.green() - colour.green()) <= 3 &&
           std::abs(c.blue() - colour.blue()) <= 3;
}

// A widget that gives a green-and-red image of its own for one entity.
class ReplacingTreeWidget : public LcWidgetTreeCtrl
{
public:
    _image *OnModifyImage(_LtEntity *entity, _image *image) override
    {
        asked[entity] = image;
        if (entity != replaced)
            return nullptr;
        given = Halves(kGreen, kRed);
        return reinterpret_cast<_image *>(given);
    }
    _LtEntity *replaced = nullptr;
    _LtImage *given = nullptr;
    std::map<_LtEntity *, _image *> asked;
};

class EntityControlImagesTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = LiEntityCreateDirectory("root", nullptr);
        m_ball = Material(m_root, "ball", Halves(kRed, kBlue));
        m_other = Material(m_root, "other", Halves(kRed, kBlue));
        m_plain = Material(m_root, "plain", nullptr);
        m_link = LiEntityCreateReference("ball link", m_ball);
        ASSERT_EQ(LiEntitySetEntity(m_root, m_link, nullptr, 0x20000), 0u);
        m_folder = LiEntityCreateDirectory("folder", nullptr);
        ASSERT_EQ(LiEntitySetEntity(m_root, m_folder, nullptr, 0x20000), 0u);
        m_parent = std::make_unique<RecordingWnd>();
        m_parent->resize(300, 400);
        ASSERT_EQ(LcTreeCtrl::CreateForWidget(&m_widget, m_parent.get(), "tree", 0, 0, 1), 0);
        ASSERT_EQ(LfApp()->AddWidget(&m_widget), 0u);
        m_tree = dynamic_cast<LcTreeCtrl *>(m_widget.GetWindow());
        ASSERT_NE(m_tree, nullptr);
        m_tree->setGeometry(0, 0, 300, 400);
        m_parent->show();
        m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
        m_tree->LFM_SetActive(1, 0);
        m_tree->LFM_SetEntity(m_root, 1);
    }
    void TearDown() override
    {
        LfApp()->DestroyWidget(&m_widget);
        m_parent.reset();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    QImage Of(_LtEntity *entity)
    {
        QTreeWidgetItem *item = m_tree->FindItem(entity);
        EXPECT_NE(item, nullptr);
        return item ? Shown(item, m_tree->ImageSize()) : QImage();
    }

    _LtEntity *m_root = nullptr, *m_ball = nullptr, *m_other = nullptr, *m_plain = nullptr, *m_link = nullptr,
              *m_folder = nullptr;
    std::unique_ptr<RecordingWnd> m_parent;
    ReplacingTreeWidget m_widget;
    LcTreeCtrl *m_tree = nullptr;
};
} // namespace

TEST_F(EntityControlImagesTest, EachItemShowsItsPreviewWithItsMarkOrTheDefaultPictureAtBothSizes)
{
    for (const int size : {16, 48}) {
        SCOPED_TRACE(size);
        m_tree->LFM_ModifyStyle(size == 48 ? 0 : LcTreeCtrl::kLargeImages,
                                size == 48 ? LcTreeCtrl::kLargeImages : 0);
        ASSERT_EQ(m_tree->ImageSize(), size);
        EXPECT_EQ(m_tree->iconSize(), QSize(size, size));
        const int u = size / 16;
        const QImage ball = Of(m_ball), other = Of(m_other), link = Of(m_link), plain = Of(m_plain),
                     folder = Of(m_folder);
        for (const QImage *image : {&ball, &other, &link, &plain, &folder})
            ASSERT_EQ(image->size(), QSize(size, size));
        // The preview, shrunk by its 3 x 3 block means at 16: red left,
        // blue right, everywhere.
        for (int y = 0; y < size; ++y) {
            EXPECT_TRUE(Near(ball, 0, y, kRed) && Near(ball, size / 2 - 1, y, kRed)) << y;
            EXPECT_TRUE(Near(ball, size / 2, y, kBlue) && Near(ball, size - 1, y, kBlue)) << y;
        }
        // Another entity's preview is its own.
        EXPECT_EQ(other, ball);
        // The link shows its target's preview with a boxed arrow in the
        // bottom left corner: white and black there, the preview elsewhere.
        int white = 0, black = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (x >= 8 * u || y < size - 8 * u) {
                    EXPECT_EQ(link.pixel(x, y), ball.pixel(x, y)) << x << ", " << y;
                    continue;
                }
                white += Near(link, x, y, Qt::white);
                black += Near(link, x, y, Qt::black);
            }
        EXPECT_GE(white, 4 * u * u);
        EXPECT_GE(black, 4 * u * u);
        // Without a preview and without a class icon: the default picture,
        // the same for a material and a folder, and not blank.
        EXPECT_EQ(plain, folder);
        EXPECT_NE(plain, ball);
        EXPECT_NE(plain.pixel(size / 2, size / 2), plain.pixel(0, 0));
    }
}

TEST_F(EntityControlImagesTest, TheMasksChooseThePreviewAndTheLinkMark)
{
    const QImage ball = Of(m_ball), link = Of(m_link), plain = Of(m_plain);
    ASSERT_NE(link, ball);
    // Links of materials lose their mark; the images follow the new mask
    // when they are made again.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kRefImageMaskControl, OnlyKind(1), 0);
    m_tree->UpdateControls(0);
    EXPECT_EQ(Of(m_link), ball);
    // Only folders get their preview: the ball shows the default picture,
    // and the widget is not asked for it.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kImageMaskControl, OnlyKind(1), 0);
    m_widget.asked.clear();
    m_tree->UpdateControls(0);
    EXPECT_EQ(Of(m_ball), plain);
    EXPECT_EQ(m_widget.asked.count(m_ball), 0u);
    EXPECT_EQ(m_tree->ReplaceEntityImage(m_ball, m_tree->FindItem(m_ball)), 2u);
    m_tree->LFM_ModifyControl(LcTreeCtrl::kImageMaskControl, OnlyKind(kMaterialKind), 0);
    m_tree->UpdateControls(0);
    EXPECT_EQ(Of(m_ball), ball);
}

TEST_F(EntityControlImagesTest, TheWidgetsReplacementIsShownInsteadOfThePreviewAndDestroyed)
{
    m_widget.replaced = m_ball;
    m_widget.asked.clear();
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kLargeImages);
    const QImage ball = Of(m_ball);
    EXPECT_TRUE(Near(ball, 3, 20, kGreen));
    EXPECT_TRUE(Near(ball, 44, 20, kRed));
    // The replacement is gone: the kit no longer knows it (no other image
    // was made since, so its address cannot be taken again).
    ASSERT_NE(m_widget.given, nullptr);
    LtImageFields fields{};
    EXPECT_EQ(RlImageGetFields(m_widget.given, &fields), 0x20000012u);
    // It was offered the entity's preview; the plain material's offer was
    // its class icon, which the kit's materials lack.
    LtData preview{};
    ASSERT_EQ(LiEntityGetVariable(m_ball, kPreviewVariable, &preview), 0u);
    EXPECT_EQ(m_widget.asked[m_ball], preview.value.ptr);
    ASSERT_EQ(m_widget.asked.count(m_plain), 1u);
    EXPECT_EQ(m_widget.asked[m_plain], nullptr);
    // Its other entities keep their own.
    EXPECT_TRUE(Near(Of(m_other), 3, 20, kRed));
}

TEST_F(EntityControlImagesTest, AChangedPreviewReachesEveryItemOfItsEntityAndItsLinks)
{
    const QImage before = Of(m_link);
    const LtData green = RlDataPointer(Halves(kGreen, kGreen));
    ASSERT_EQ(LiEntitySetVariable(m_ball, kPreviewVariable, &green), 0u);
    // Nothing changes until the tree is told.
    EXPECT_TRUE(Near(Of(m_ball), 0, 0, kRed));
    m_tree->LFM_EntityChanged(m_ball, 4);
    EXPECT_TRUE(Near(Of(m_ball), 0, 0, kGreen));
    EXPECT_TRUE(Near(Of(m_link), 15, 0, kGreen));
    EXPECT_NE(Of(m_link), before);

    // Told of no entity, or with the rebuild notice, the tree makes every
    // image again.
    const LtData blue = RlDataPointer(Halves(kBlue, kBlue));
    ASSERT_EQ(LiEntitySetVariable(m_ball, kPreviewVariable, &blue), 0u);
    const LtData red = RlDataPointer(Halves(kRed, kRed));
    ASSERT_EQ(LiEntitySetVariable(m_other, kPreviewVariable, &red), 0u);
    m_tree->LFM_EntityChanged(nullptr, 4);
    EXPECT_TRUE(Near(Of(m_ball), 0, 0, kBlue));
    EXPECT_TRUE(Near(Of(m_other), 0, 0, kRed));
    const LtData again = RlDataPointer(Halves(kGreen, kGreen));
    ASSERT_EQ(LiEntitySetVariable(m_ball, kPreviewVariable, &again), 0u);
    m_tree->LFM_Notify(nullptr, 125, nullptr, nullptr);
    EXPECT_TRUE(Near(Of(m_ball), 0, 0, kGreen));
}

TEST_F(EntityControlImagesTest, ImagesSwitchedOffLeaveTheItemsWithoutAndTheViewModeBringsThemBackLarge)
{
    m_tree->LFM_ModifyStyle(LcTreeCtrl::kShowImages, 0);
    EXPECT_FALSE(m_tree->ImagesShown());
    for (_LtEntity *e : {m_ball, m_other, m_plain, m_link, m_folder})
        EXPECT_TRUE(m_tree->FindItem(e)->icon(0).isNull());
    EXPECT_EQ(m_tree->ReplaceEntityImage(m_ball, m_tree->FindItem(m_ball)), 2u);
    // A size switch with images off only flips the flag.
    m_tree->ToggleLargeImages();
    EXPECT_TRUE(m_tree->LargeImages());
    EXPECT_TRUE(m_tree->FindItem(m_ball)->icon(0).isNull());
    m_tree->ToggleLargeImages();
    // View mode 4 | 1: images shown, large; the tree is rebuilt with them.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kViewModeControl, reinterpret_cast<void *>(uintptr_t{5}), 0);
    EXPECT_TRUE(m_tree->ImagesShown());
    EXPECT_TRUE(m_tree->LargeImages());
    EXPECT_EQ(m_tree->iconSize(), QSize(48, 48));
    EXPECT_TRUE(Near(Of(m_ball), 40, 40, kBlue));
    // View mode 4: small again.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kViewModeControl, reinterpret_cast<void *>(uintptr_t{4}), 0);
    EXPECT_FALSE(m_tree->LargeImages());
    EXPECT_EQ(Of(m_ball).size(), QSize(16, 16));
}

TEST_F(EntityControlImagesTest, TheListShowsEachPreviewAtBothSizesTheParentPictureAndFollowsChanges)
{
    LcWidgetListCtrl widget;
    ASSERT_EQ(LcListCtrl::CreateForWidget(&widget, m_parent.get(), "list", 0, 0, 1), 0);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    auto *list = dynamic_cast<LcListCtrl *>(widget.GetWindow());
    ASSERT_NE(list, nullptr);
    list->setGeometry(0, 0, 300, 400);
    list->LFM_ModifyStyle(0, LcListCtrl::kShowParent);
    list->LFM_SetActive(1, 0);
    list->LFM_SetEntity(m_root, 1);
    auto shown = [&](_LtEntity *e, int size) {
        const int index = list->FindItem(e);
        EXPECT_GE(index, 0);
        return index < 0 ? QImage()
                         : list->item(index)
                               ->icon()
                               .pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    };
    for (const int size : {48, 16}) {
        SCOPED_TRACE(size);
        const QImage ball = shown(m_ball, size), link = shown(m_link, size), plain = shown(m_plain, size);
        ASSERT_EQ(ball.size(), QSize(size, size));
        for (int y = 0; y < size; ++y) {
            EXPECT_TRUE(Near(ball, 0, y, kRed) && Near(ball, size / 2 - 1, y, kRed)) << y;
            EXPECT_TRUE(Near(ball, size / 2, y, kBlue) && Near(ball, size - 1, y, kBlue)) << y;
        }
        // The link's picture is its target's with the mark; the tree's at
        // the same size is the same picture.
        EXPECT_NE(link, ball);
        EXPECT_EQ(link.pixel(size - 1, 0), ball.pixel(size - 1, 0));
        m_tree->LFM_ModifyStyle(size == 48 ? 0 : LcTreeCtrl::kLargeImages,
                                size == 48 ? LcTreeCtrl::kLargeImages : 0);
        EXPECT_EQ(link, Of(m_link));
        EXPECT_EQ(plain, Of(m_plain));
    }
    // The ".." item has a picture of its own.
    ASSERT_TRUE(list->IsParentItem(0));
    const QImage up =
        list->item(0)->icon().pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(up.size(), QSize(48, 48));
    EXPECT_NE(up, shown(m_plain, 48));
    EXPECT_NE(up, shown(m_ball, 48));

    // A new preview shows once the list is told; one entity, or all.
    const LtData green = RlDataPointer(Halves(kGreen, kGreen));
    ASSERT_EQ(LiEntitySetVariable(m_ball, kPreviewVariable, &green), 0u);
    EXPECT_TRUE(Near(shown(m_ball, 48), 0, 0, kRed));
    list->LFM_EntityChanged(m_ball, 4);
    EXPECT_TRUE(Near(shown(m_ball, 48), 0, 0, kGreen));
    EXPECT_TRUE(Near(shown(m_ball, 16), 15, 15, kGreen));
    const LtData blue = RlDataPointer(Halves(kBlue, kBlue));
    ASSERT_EQ(LiEntitySetVariable(m_other, kPreviewVariable, &blue), 0u);
    list->LFM_EntityChanged(nullptr, 4);
    EXPECT_TRUE(Near(shown(m_other, 48), 0, 0, kBlue));
    // Without a preview nothing changes.
    const QImage before = shown(m_plain, 48);
    list->UpdateEntityImage(m_plain, list->FindItem(m_plain), 1);
    EXPECT_EQ(shown(m_plain, 48), before);

    // Images off: the list is filled again without pictures; the view mode
    // brings them back.
    list->LFM_ModifyStyle(LcListCtrl::kShowImages, 0);
    EXPECT_FALSE(list->ImagesShown());
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->item(i)->icon().isNull()) << i;
    list->LFM_ModifyControl(LcListCtrl::kViewModeControl, reinterpret_cast<void *>(uintptr_t{5}), 0);
    EXPECT_TRUE(list->ImagesShown());
    EXPECT_TRUE(Near(shown(m_ball, 48), 0, 0, kGreen));
    LfApp()->DestroyWidget(&widget);
}

namespace
{
// A material of a plain colour and a plastic reflectance (the kit gives it
// its four shader slots as children) whose shader children are shown
// (flags word bit 0x20000), with the preview given.
_LtEntity *ShownShaders(_LtEntity *parent, const char *name, _LtImage *preview, int *shown)
{
    LtMaterial m = LiMaterialCreate();
    LtShader colour = LiShaderCreate(0x50001, "plain");
    LtShader reflectance = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, colour);
    LiMaterialSetShader(m, reflectance);
    LiShaderDestroy(colour);
    LiShaderDestroy(reflectance);
    _LtEntity *material = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    EXPECT_NE(material, nullptr);
    const LtData value = RlDataPointer(preview);
    EXPECT_EQ(LiEntitySetVariable(material, kPreviewVariable, &value), 0u);
    _LtEntityRef *children = nullptr;
    LiEntityGetChildren(material, nullptr, 5, &children);
    *shown = 0;
    for (_LtEntityRef *at = children; at; at = at->next) {
        const LtData set = RlDataNat32(0x40000000 | 0x20000, LtTypeBitfield);
        *shown += LiEntitySetVariable(at->entity, 0x8009, &set) == 0;
    }
    LiEntityRefDestroy(children);
    EXPECT_EQ(LiEntitySetEntity(parent, material, nullptr, 0x20000), 0u);
    return material;
}
} // namespace

// With significant overlays the pictures are wider (58 x 48, 19 x 16): a
// material's preview keeps its place and its shown colour and reflectance
// shaders stand as badges in a column at its right, a default picture
// gets none; the bit off gives the narrow pictures back.
TEST_F(EntityControlImagesTest, SignificantOverlaysWidenThePicturesAndBadgeAMaterialsShownShaders)
{
    int shown = 0;
    _LtEntity *badged = ShownShaders(m_root, "badged", Halves(kRed, kBlue), &shown);
    ASSERT_EQ(shown, 4) << "the material's four shader slots";
    // The other materials show none of theirs.
    for (_LtEntity *material : {m_ball, m_other, m_plain}) {
        _LtEntityRef *children = nullptr;
        LiEntityGetChildren(material, nullptr, 5, &children);
        for (_LtEntityRef *at = children; at; at = at->next) {
            const LtData clear = RlDataNat32(0x80000000 | 0x20000, LtTypeBitfield);
            LiEntitySetVariable(at->entity, 0x8009, &clear);
        }
        LiEntityRefDestroy(children);
    }
    m_tree->LFM_SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    m_tree->LFM_SetEntity(m_root, 1);
    struct Case
    {
        int size, width, badgeX;
        int rows[5];
    };
    // The badges' colours top to bottom: colour, reflectance, transparency,
    // displacement; no texture space, so white in its row.
    const QColor badgeColours[4] = {QColor(220, 40, 40), QColor(240, 200, 40), QColor(60, 160, 230),
                                    QColor(120, 80, 40)};
    for (const Case &c : {Case{48, 58, 52, {4, 14, 23, 33, 42}}, Case{16, 19, 17, {1, 4, 7, 10, 13}}}) {
        SCOPED_TRACE(c.size);
        m_tree->LFM_ModifyStyle(c.size == 48 ? 0 : LcTreeCtrl::kLargeImages,
                                c.size == 48 ? LcTreeCtrl::kLargeImages : 0);
        m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kSignificantOverlays);
        EXPECT_EQ(m_tree->iconSize(), QSize(c.width, c.size));
        QTreeWidgetItem *item = m_tree->FindItem(badged);
        ASSERT_NE(item, nullptr);
        const QImage badges =
            item->icon(0).pixmap(QSize(c.width, c.size)).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(badges.size(), QSize(c.width, c.size));
        EXPECT_TRUE(Near(badges, 0, c.size / 2, kRed));
        EXPECT_TRUE(Near(badges, c.size - 1, c.size / 2, kBlue));
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(Near(badges, c.badgeX, c.rows[k], badgeColours[k])) << k;
        EXPECT_TRUE(Near(badges, c.badgeX, c.rows[4], Qt::white));
        // A material whose shaders are not shown has no badges.
        const QImage ball = m_tree->FindItem(m_ball)
                                ->icon(0)
                                .pixmap(QSize(c.width, c.size))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(Near(ball, c.badgeX, c.rows[k], Qt::white)) << k;
        m_tree->LFM_ModifyStyle(LcTreeCtrl::kSignificantOverlays, 0);
        EXPECT_EQ(m_tree->iconSize(), QSize(c.size, c.size));
    }
}

// The badges' helpers: refusals, no badges for what is no material.
TEST_F(EntityControlImagesTest, LightBadgesAnswerForMissingArgumentsAndPassOverWhatIsNoMaterial)
{
    QImage target(58, 48, QImage::Format_RGB32);
    EXPECT_EQ(LfClearBitmap(nullptr), 0x40000012u);
    EXPECT_EQ(LfClearBitmap(&target), 0u);
    EXPECT_EQ(target.pixel(57, 47), QColor(Qt::white).rgb());
    EXPECT_EQ(LfCopyBitmap(&target, nullptr, 0, 0), 0x40000012u);
    EXPECT_EQ(LfDrawLightBadges(nullptr, &target, 0), 0x40000012u);
    EXPECT_EQ(LfDrawLightBadges(m_ball, nullptr, 0), 0x40000012u);
    EXPECT_EQ(LfDrawLightBadges(m_folder, &target, 0), 0u);
    for (int y = 0; y < 48; ++y)
        EXPECT_EQ(target.pixel(52, y), QColor(Qt::white).rgb()) << y;
}

// The list widens both its pictures the same way and badges the material
// beside its 48-pixel preview.
TEST_F(EntityControlImagesTest, TheListsSignificantOverlaysWidenBothPicturesAndBadgeTheLargeOne)
{
    int shown = 0;
    _LtEntity *badged = ShownShaders(m_root, "badged", Halves(kRed, kBlue), &shown);
    ASSERT_EQ(shown, 4);
    LcWidgetListCtrl widget;
    ASSERT_EQ(LcListCtrl::CreateForWidget(&widget, m_parent.get(), "list", 0, 0, 1), 0);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    auto *list = dynamic_cast<LcListCtrl *>(widget.GetWindow());
    ASSERT_NE(list, nullptr);
    list->LFM_ModifyStyle(0, LcListCtrl::kSignificantOverlays);
    list->LFM_SetActive(1, 0);
    list->LFM_SetEntity(m_root, 1);
    EXPECT_EQ(list->iconSize(), QSize(58, 48));
    const int index = list->FindItem(badged);
    ASSERT_GE(index, 0);
    const QIcon icon = list->item(index)->icon();
    const QImage large = icon.pixmap(QSize(58, 48)).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage small = icon.pixmap(QSize(19, 16)).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(large.size(), QSize(58, 48));
    ASSERT_EQ(small.size(), QSize(19, 16));
    EXPECT_TRUE(Near(large, 52, 4, QColor(220, 40, 40)));
    EXPECT_TRUE(Near(small, 17, 1, QColor(220, 40, 40)));
    EXPECT_TRUE(Near(large, 0, 24, kRed));
    LfApp()->DestroyWidget(&widget);
}
