/*
 * Gathers the URL attributes of the model tree and the comment tags of plugins into link records,
 * draws them as labels over the scene, and answers the mouse on them. OpenGLDraw drives it:
 * RecalculateData rebuilds invalid records, ReorderData projects and sorts them, ChooseDrawn picks
 * the ones to draw, and DoOpenGLDraw2 leaves their rectangles with the viewer. Mouse handlers
 * therefore see the links of the last draw. The records belong to m_links; m_drawn, the hit lists
 * and m_context_link merely point at them. Clicks and menu commands end in Shell_Execute or
 * MakeTagCurrent.
 */
#include "tool/LcOmWin32HyperlinkTool.h"

#include <GL/gl.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "error/LcUComponent.h"
#include "app/LcOmMessageBox.h"
#include "comment/LcOpCommentList.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "kernel/LcOmWin32Kernel.h"
#include "kernel/LcOmWin32KernelViewer.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "options/LcOpGlobalProps.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "options/LcOpHyperlinkProps.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpPropertyNode.h"
#include "resource/LcUResource.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneRefList.h"
#include "scene/LcOpSceneSet.h"
#include "selection/LcOpSelection.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmImageList.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmTexture2d.h"
#include "text/LcOmWin32BasicString.h"
#include "text/LcOmWin32GLText.h"
#include "tool/LcOmCommentPlugin.h"
#include "tool/LcOmLinkTarget.h"
#include "tool/LcOmWin32HyperlinkViewerData.h"
#include "unit/LcOaUnit.h"
#include "value/LcOaData.h"
#include "window/LcOmWindow.h"

namespace
{

// Why a link's target was not opened, by the refusal of LcOmLinkTarget: the
// text's key and the shipped format, which takes the target.
struct RefusalText
{
    LcOmLinkTarget::Result result;
    const char *key;
    const char16_t *shipped;
};
// Shell_Execute looks its result up here. A result without a row still gives a message, but one
// that names no reason, so a new refusal needs a row of its own. Each format takes a single %s,
// the target.
constexpr RefusalText kRefusalTexts[] = {
    {LcOmLinkTarget::eREFUSED, "IDS_WIN32_LINK_REFUSED",
     u"\"%s\" is not opened: a link opens only an http, https or ftp address or a file."},
    {LcOmLinkTarget::eNO_FILE, "IDS_WIN32_LINK_NO_FILE", u"\"%s\" is not opened: there is no such file."},
    {LcOmLinkTarget::eOUTSIDE, "IDS_WIN32_LINK_OUTSIDE",
     u"\"%s\" is not opened: links open only files in the folder of their model."},
    {LcOmLinkTarget::eEXECUTABLE, "IDS_WIN32_LINK_EXECUTABLE",
     u"\"%s\" is not opened: it is a program, and links never start programs."},
    {LcOmLinkTarget::eSPAWN_FAILED, "IDS_WIN32_LINK_OPENER_FAILED",
     u"\"%s\" could not be opened: the desktop's opener (xdg-open) did not start or failed."},
    {LcOmLinkTarget::eTYPE_REFUSED, "IDS_WIN32_LINK_TYPE_REFUSED",
     u"\"%s\" is not opened: links open only the file types listed under \"Opened File Types\" in the "
     u"Hyperlinks settings."},
};

// A tag's iterator makes its tag current; an iterator of a kernel-only
// source brings it forward through Prepare.
void MakeTagCurrent(LcOpCommentIt *it)
{
    if (auto *desktop = dynamic_cast<LcOmCommentIt *>(it))
        desktop->MakeCurrent(-1);
    else
        it->Prepare(0);
}

// Decides whether a call of Initialise or Terminate does the work or returns 0 at once.
LcUComponent s_component;

const char16_t *U(const unsigned short *text)
{
    // Both types hold 16-bit units, so the same memory is read as UTF-16 and nothing is copied.
    // The result lives no longer than the argument.
    return reinterpret_cast<const char16_t *>(text);
}

std::u16string Str(const unsigned short *text)
{
    return text ? std::u16string(U(text)) : std::u16string();
}

QString QStr(const unsigned short *text)
{
    return text ? QString::fromUtf16(U(text)) : QString();
}

int StartsWith(const char *text, const std::string &prefix)
{
    return text && std::string(text).compare(0, prefix.size(), prefix) == 0;
}

// The text of a resource key, or the module's numbered string, or fallback.
LcUWideStringBuffer KeyText(const char *key, unsigned number, const char *fallback)
{
    LcUWideStringBuffer out;
    // A string that is found but empty counts as missing, here and in the module, so a blank
    // resource does not leave a menu entry or message without words.
    if (LcUResource::FindString(key, &out) && !out.IsNull() && !out.IsEmpty())
        return out;
    if (LcOmWin32BasicString::LoadResString(LcOmWin32GetGResourceHandle(), number, &out) && !out.IsNull() &&
        !out.IsEmpty())
        return out;
    out.SetFromUTF8String(fallback);
    return out;
}

// The icon drawn when the resource module has no icon strip: a small
// chain link, so that links never lack an icon.
QImage DefaultIcon()
{
    QImage icon(LcOmWin32HyperlinkTool::kIconSize, LcOmWin32HyperlinkTool::kIconSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(20, 60, 200), 2));
    p.drawEllipse(QRect(1, 5, 8, 6));
    p.drawEllipse(QRect(7, 5, 8, 6));
    return icon;
}

int SortCompare(const LcOmWin32Hyperlink *a, const LcOmWin32Hyperlink *b)
{
    // Ascending depth: the label with the smallest depth comes first in m_links, so it is first to
    // get room in ChooseDrawn and last to be painted in DrawFrame, on top of the others.
    double da = a->m_label.GetDepth(), db = b->m_label.GetDepth();
    return da < db ? -1 : (da > db ? 1 : 0);
}

} // namespace

LcOmWin32Hyperlink::~LcOmWin32Hyperlink()
{
    // The record owns the clone that FindAllComments made for it.
    delete m_comment_it;
}

QRect LcOmWin32Hyperlink::GetRect() const
{
    // The label's right and bottom edges lie just outside it, while QRect built from two points
    // includes both. Left 10 and right 26 give the columns 10 to 25, a width of 16; without the
    // -1, labels that only touch would count as overlapping.
    return QRect(QPoint(m_label.GetLeft(), m_label.GetTop()),
                 QPoint(m_label.GetRight() - 1, m_label.GetBottom() - 1));
}

LcOmWin32HyperlinkTool::LcOmWin32HyperlinkTool(LcOmWin32Kernel *kernel)
    : LcOpHyperlinkTool(kernel), m_win32_kernel(kernel)
{
    kernel->EditWin32Handlers().AddHandler(this);
    // The icons are loaded before the tool is activated, because link records take plain pointers
    // to these textures.
    LoadHyperlinkImages();
    Activate(kernel);
}

LcOmWin32HyperlinkTool::~LcOmWin32HyperlinkTool()
{
    // The handler is removed first, so that no window event reaches a tool that is half taken
    // apart. The icons go after the links, whose records point at them.
    m_win32_kernel->EditWin32Handlers().RemoveHandler(this);
    Deactivate();
    m_font.ReleaseWindow();
    DeleteLinks();
    m_images.clear();
}

int LcOmWin32HyperlinkTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32HyperlinkTool", __FILE__);
    // Only the first start brings up the base tool and its helpers. Terminate takes them down in
    // the opposite order.
    if (!start.IsFirst())
        return 0;
    LcOpHyperlinkTool::Initialise();
    LcOmCommentPlugin::Initialise();
    LcOmWin32BasicString::Initialise();
    return 1;
}

int LcOmWin32HyperlinkTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOmWin32BasicString::Terminate();
    LcOmCommentPlugin::Terminate();
    LcOpHyperlinkTool::Terminate();
    return 1;
}

int LcOmWin32HyperlinkTool::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOmWin32HyperlinkTool::Activate(LcOpState *state)
{
    BeginWatch(state, 0x24000);
    AddWatch(m_win32_kernel->GetUserPropertyEvent());
    AddWatch(m_win32_kernel->GetBeginEditEvent());
    AddWatch(m_win32_kernel->GetEndEditEvent());
    // GetClass can give null, here and below, and a null class is not watched.
    if (const LcOpElementClass *links = LcOpHyperlinksOverrideElement::GetClass())
        AddWatch(links);
    if (const LcOpElementClass *attributes = LcOpShadNodeAttribsElement::GetClass())
        AddWatch(attributes);
    DoCommentNotifyLock();
    // Links found earlier may not fit the state now watched, so the next RecalculateData starts
    // afresh.
    InvalidateData();
}

void LcOmWin32HyperlinkTool::Deactivate()
{
    DoCommentNotifyUnlock();
    EndWatch();
}

const LcOpHyperlinkProps &LcOmWin32HyperlinkTool::GetLinkProps() const
{
    return m_win32_kernel->GetGlobalProps()->m_hyperlinks;
}

void LcOmWin32HyperlinkTool::LoadHyperlinkImages()
{
    m_images.clear();
    LcOmImageList list(kIconSize, kIconSize);
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    std::string stripPath, maskPath;
    if (module && module->FindFile("bitmap", kIconStrip, "png", &stripPath)) {
        QImage strip(QString::fromUtf8(stripPath.c_str()));
        QImage mask;
        if (module->FindFile("bitmap", kIconMask, "png", &maskPath))
            mask = QImage(QString::fromUtf8(maskPath.c_str()));
        strip = strip.convertToFormat(QImage::Format_ARGB32);
        // A mask pixel that is not black marks a transparent icon pixel.
        if (!mask.isNull() && mask.size() == strip.size()) {
            // The cut lies at half grey: a mask value of 127 keeps the icon pixel and 128 clears
            // it. A mask of another size than the strip is ignored, as its pixels would not line
            // up.
            for (int y = 0; y < strip.height(); ++y)
                for (int x = 0; x < strip.width(); ++x)
                    if (qGray(mask.pixel(x, y)) > 127)
                        strip.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        // Cuts the strip into squares from the left. A strip two and a half icons wide gives two
        // icons, and one lower than an icon gives none.
        for (int x = 0; x + kIconSize <= strip.width() && strip.height() >= kIconSize; x += kIconSize)
            list.Add(strip.copy(x, 0, kIconSize, kIconSize));
    }
    // Guarantees at least one texture, so that index 0, the fallback of FindHyperlinkImage,
    // exists.
    if (list.GetImageCount() == 0)
        list.Add(DefaultIcon());
    for (int i = 0; i < list.GetImageCount(); ++i)
        m_images.push_back(std::make_unique<LcOmTexture2d>(&list, i));
}

void LcOmWin32HyperlinkTool::DoCommentNotifyLock()
{
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!LcOpCommentPlugin::IsA(plugin))
            continue;
        auto *comments = static_cast<LcOpCommentPlugin *>(plugin);
        // RecalculateData comes here on each draw, so plugins that already have their lock are
        // passed over.
        if (std::find(m_locked_plugins.begin(), m_locked_plugins.end(), comments) != m_locked_plugins.end())
            continue;
        // The lock may be null. The plugin is recorded all the same, and so is not asked again
        // until DoCommentNotifyUnlock empties both lists.
        m_comment_locks.push_back(comments->NotifyLock(m_win32_kernel, this));
        m_locked_plugins.push_back(comments);
    }
}

void LcOmWin32HyperlinkTool::DoCommentNotifyUnlock()
{
    for (LcOpLock *lock : m_comment_locks)
        if (lock)
            m_win32_kernel->Unlock(lock);
    m_comment_locks.clear();
    m_locked_plugins.clear();
}

void LcOmWin32HyperlinkTool::DeleteLinks()
{
    // Whatever points at a record is cleared before m_links frees the records: the drawn list, the
    // context link and the hit list of each viewer. A click or menu command that arrives
    // afterwards then finds no link instead of a freed one.
    m_drawn.clear();
    m_context_link = nullptr;
    // The hit lists and link tooltips of the viewers point at the links.
    std::vector<LcOaViewer *> viewers;
    m_win32_kernel->GetViewers(&viewers);
    for (LcOaViewer *viewer : viewers) {
        auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer);
        LcOmWin32HyperlinkViewerData *data = window ? window->GetHyperlinkData() : nullptr;
        if (!data)
            continue;
        data->EditHits().clear();
        data->GetLinkTip().Pop();
        for (int count = data->GetLinkTip().GetToolCount(), id = 1; id <= count; ++id)
            data->GetLinkTip().DelTool(unsigned(id));
    }
    m_links.clear();
}

void LcOmWin32HyperlinkTool::RecalculateData()
{
    // Comes before the early return, so that a comment plugin loaded since Activate gets its lock
    // even while the links are still valid.
    DoCommentNotifyLock();
    if (!GetHyperlinksEnabled() || !IsDataInvalid())
        return;
    DeleteLinks();
    // These textures go only after the records whose m_icon points at them.
    m_comment_images.clear();
    FindAllHyperlinks();
    FindAllComments();
    SetDataValid();
}

// A link without a category is hidden, while a category without a stored property is shown by its
// icon alone. With a property, its visibility decides, and icon type 0 asks for the name to be
// written on the label. show_text is set in every case, to 0 when the link is hidden for want of a
// category.
int LcOmWin32HyperlinkTool::IsLinkVisible(const LcOaName *category, int &show_text) const
{
    show_text = 0;
    if (!category)
        return 0;
    const LcOpHyperlinkCategoryProp *prop = GetLinkProps().m_categories.FindProp(category);
    if (!prop)
        return 1;
    show_text = prop->m_icon_type == 0 ? 1 : 0;
    return prop->m_visible;
}

void LcOmWin32HyperlinkTool::FindAllHyperlinks()
{
    const LcOaPartition *root = m_win32_kernel->GetPartition();
    if (!root || !root->GetRootLink())
        return;
    LcOpPropertyNode node(m_win32_kernel, nullptr, 1);
    node.SetAttrib(kURLAttribute);
    LcOaTempPath path;
    FindHyperlinks(&node, root->GetRootLink(), &path);
}

void LcOmWin32HyperlinkTool::FindHyperlinks(LcOpPropertyNode *node, const LcOaPathLink *link,
                                            LcOaTempPath *path)
{
    // Depth first with an explicit stack: model trees can be deeper than
    // the call stack allows.
    struct Frame
    {
        const LcOaPathLink *link;
        int entered;
    };
    std::vector<Frame> stack{{link, 0}};
    LcUWideStringBuffer dummy =
        KeyText("IDS_WIN32_OM_DUMMY_HYPERLINK", kDummyHyperlinkString, "<<Hyperlink>>");
    LcOaPropertyVector props;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        // A frame is met twice. The first time its node is pushed on the path and its children are
        // stacked; the second time, when the whole subtree is done, the node is popped. The path
        // therefore always leads to the item being read, which the box and the matrix below depend
        // on.
        if (frame.entered) {
            path->Pop();
            stack.pop_back();
            continue;
        }
        frame.entered = 1;
        // Copied out of the frame, because stacking the children may move the vector's storage and
        // leave the reference dangling.
        const LcOaPathLink *item = frame.link;
        path->Push(item->GetNode());
        node->SetPath(item, LcOaAttribute::ePROPS_ATTACHMENTS);
        int index = node->FindAttrib(kURLAttribute);
        if (index >= 0) {
            props.Clear();
            node->GetAttribProps(index, &props, 0);
            int n = 0;
            auto expected = [&n](const char *base) {
                // The first link of a node uses the plain property names and later ones append
                // their number: LcOaURLAttributeName for n = 0, then LcOaURLAttributeName1 and
                // LcOaURLAttributeName2.
                return n >= 1 ? std::string(base) + std::to_string(n) : std::string(base);
            };
            int size = props.Size();
            for (int j = 0; j < size;) {
                std::string nameKey = expected("LcOaURLAttributeName");
                std::string urlKey = expected("LcOaURLAttributeURL");
                std::string catKey = expected("LcOaURLAttributeCategory");
                auto internal = [&props](int k) { return props[k]->GetInternalNameNotNull(); };
                // Name, URL and category must stand side by side, in this order and with these
                // types. The range test comes first, since internal(j + 2) would otherwise read
                // past the end of the list.
                bool triple = j + 2 < size && nameKey == internal(j) && urlKey == internal(j + 1) &&
                              catKey == internal(j + 2) && props[j]->GetValue().IsWideString() &&
                              props[j + 1]->GetValue().IsWideString() && props[j + 2]->GetValue().IsName();
                if (!triple) {
                    // Anything that does not open a complete triple is stepped over one property
                    // at a time. n stays as it is, so the same link is still looked for further
                    // on.
                    ++j;
                    continue;
                }
                int showText = 0;
                LcOaName *category = props[j + 2]->GetValue().GetName();
                int next = j + 3;
                // The run of attachment-point coordinates after the triple.
                std::string pointBase = expected("LcOaURLAttributeAttachmentPoint");
                int run = 0;
                // The type test guards the GetAnyFloat calls below: a property that is not a float
                // ends the run even if its name fits.
                while (next + run < size && props[next + run]->GetValue().IsAnyFloat() &&
                       StartsWith(internal(next + run), pointBase))
                    ++run;
                if (IsLinkVisible(category, showText)) {
                    auto record = std::make_unique<LcOmWin32Hyperlink>();
                    record->m_kind = LcOmWin32Hyperlink::eHYPERLINK;
                    record->m_item = item;
                    record->m_show_text = showText;
                    const unsigned short *name = props[j]->GetValue().GetWideString();
                    record->m_name = name && *name ? LcUWideStringBuffer(name) : dummy;
                    const unsigned short *target = props[j + 1]->GetValue().GetWideString();
                    if (target)
                        record->m_target = target;
                    else
                        record->m_target.SetFromUTF8String("");
                    record->m_box = path->BoundingBox(0);
                    // Without attachment points the label hangs at the centre of the item's box,
                    // or at the origin when the box is empty.
                    record->m_anchor =
                        record->m_box.IsEmpty() ? LcLPos3f(0.0, 0.0, 0.0) : record->m_box.GetCenter();
                    record->m_icon = FindHyperlinkImage(record->m_target.GetString());
                    if (run >= 3) {
                        // Attachment points are given in the item's own coordinates. The matrix of
                        // the whole path takes them to the space in which the box and the camera
                        // are.
                        LcLTransform3f toWorld = path->MatrixBetween(0, path->GetLength());
                        // Whole triples only: a run of 7 numbers gives the points at g = 0 and g =
                        // 3, and the seventh is left out because 6 + 3 exceeds 7. The first point
                        // replaces the box centre, and the others wait in m_extra_anchors for
                        // ReorderData to choose among.
                        for (int g = 0; g + 3 <= run; g += 3) {
                            LcLPos3f p(props[next + g]->GetValue().GetAnyFloat(),
                                       props[next + g + 1]->GetValue().GetAnyFloat(),
                                       props[next + g + 2]->GetValue().GetAnyFloat());
                            p = p * toWorld;
                            if (g == 0)
                                record->m_anchor = p;
                            else
                                record->m_extra_anchors.push_back(p);
                        }
                    }
                    m_links.push_back(std::move(record));
                }
                // Every link of the item is read, with or without attachment
                // points.
                ++n;
                // A hidden link moves n and j on as well. If it did not, the names expected next
                // would still be those of the hidden link, and the ones after it would be missed.
                j = next + run;
            }
        }
        std::vector<const LcOaPathLink *> children;
        for (const LcOaPathLink *child = item->GetFirstChild(); child; child = child->GetNextSibling())
            children.push_back(child);
        // Stacked backwards, so that the first child ends on top and siblings are visited in model
        // order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(Frame{*it, 0});
    }
}

void LcOmWin32HyperlinkTool::FindAllComments()
{
    std::vector<LcOmCommentPlugin *> plugins;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
        if (LcOmCommentPlugin *plugin = LcOmCommentPlugin::FromPlugin(LcOpDB::GetPlugin(i)))
            plugins.push_back(plugin);
    for (LcOmCommentPlugin *plugin : plugins) {
        LcUWideStringBuffer user;
        plugin->GetUserString(&user);
        // The Ref holds the category over the two lookups below. When none is found, IsLinkVisible
        // answers 0 and the plugin's tags are left out.
        LcOaName *category = LcOaNameDict::Find(user.GetString(), plugin->GetName(), nullptr);
        if (category)
            category->Ref();
        int showText = 0;
        int visible = IsLinkVisible(category, showText);
        const LcOpHyperlinkCategoryProp *prop =
            category ? GetLinkProps().m_categories.FindProp(category) : nullptr;
        // Without a stored property, tags that carry no comments are hidden.
        int hideEmpty = !prop || prop->m_hide_icons_without_comments;
        if (category)
            category->Unref();
        if (!visible)
            continue;
        // The textures of all plugins share one vector, and first marks where this plugin's begin.
        // With 4 textures there already, icon mapping 2 means m_comment_images[6]. Records may
        // keep the texture pointers while the vector grows, because it holds the owners and not
        // the textures themselves.
        int first = int(m_comment_images.size());
        int count = 0;
        if (const LcOmImageList *images = plugin->GetImageList()) {
            count = images->GetImageCount();
            for (int k = 0; k < count; ++k)
                m_comment_images.push_back(std::make_unique<LcOmTexture2d>(images, k));
        }
        std::unique_ptr<LcOpCommentIt> it(plugin->Begin(m_win32_kernel));
        auto *desktop = dynamic_cast<LcOmCommentIt *>(it.get());
        // An iterator of another type leaves desktop null, and its plugin then adds no labels.
        for (; desktop && desktop->IsOn(); desktop->Next()) {
            const LcOpCommentList *comments = desktop->GetComments();
            if (hideEmpty && (!comments || comments->Size() == 0))
                continue;
            LcLPos3f position(0.0, 0.0, 0.0);
            // A tag that has no position cannot be placed in the scene and gets no record.
            if (!desktop->GetPosition(&position))
                continue;
            auto record = std::make_unique<LcOmWin32Hyperlink>();
            record->m_kind = LcOmWin32Hyperlink::eCOMMENT_TAG;
            if (!desktop->GetBounds(&record->m_box))
                record->m_box = LcLBox3f();
            // A tag without a usable icon of its own takes the tool's first.
            int mapping = desktop->GetIconMapping();
            record->m_icon = mapping >= 0 && mapping < count
                                 ? m_comment_images[size_t(first + mapping)].get()
                                 : (m_images.empty() ? nullptr : m_images[0].get());
            record->m_anchor = position;
            // The loop's iterator moves on to the next tag, so the record keeps a clone that stays
            // at this one for MakeTagCurrent.
            record->m_comment_it = desktop->Clone();
            desktop->GetText(&record->m_name);
            if (record->m_name.IsNull())
                record->m_name.SetFromUTF8String("");
            record->m_target.SetFromUTF8String("");
            record->m_show_text = showText;
            m_links.push_back(std::move(record));
        }
    }
}

int LcOmWin32HyperlinkTool::MatchPattern(const std::u16string &pattern, const std::u16string &target)
{
    // Parts between stars; the first part is anchored at the start, the
    // last (when the pattern does not end in a star) at the end, and each
    // part in between is found at its first place after the one before.
    // Taking the first place is enough for every part but the anchored last
    // one, which is tested against the end of the target instead, so a
    // match at a later place is never missed.
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        size_t star = pattern.find(u'*', start);
        parts.push_back(
            pattern.substr(start, star == std::u16string::npos ? std::u16string::npos : star - start));
        if (star == std::u16string::npos)
            break;
        start = star + 1;
    }
    // A pattern without a star matches only an equal target. Comparison goes by code unit, so
    // upper and lower case differ.
    if (parts.size() == 1)
        return pattern == target;
    const std::u16string &head = parts.front();
    const std::u16string &tail = parts.back();
    if (target.compare(0, head.size(), head) != 0)
        return 0;
    size_t p = head.size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        size_t found = target.find(parts[i], p);
        if (found == std::u16string::npos)
            return 0;
        p = found + parts[i].size();
    }
    if (tail.empty())
        return 1;
    // The length test keeps the last part from reusing characters already matched. For "ab*ba" and
    // the target "aba", p is 2 and the tail needs 2 more, but there are only 3 characters, so it
    // is no match; "abba" is one.
    return target.size() >= p + tail.size() &&
           target.compare(target.size() - tail.size(), tail.size(), tail) == 0;
}

const LcOmTexture2d *LcOmWin32HyperlinkTool::FindHyperlinkImage(const unsigned short *target) const
{
    if (m_images.empty())
        return nullptr;
    std::u16string text = Str(target);
    // Each character of this string separates patterns. When it is empty, a whole list counts as
    // one pattern.
    std::u16string separators = Str(LcOpDB::LookupResourceString(kTableName, 0, 1));
    for (int g = 0;; ++g) {
        // Group g pairs the patterns in entry 101 + g with the icon number in entry 201 + g, so
        // entry 103 goes with 203. The first group with a matching pattern wins. An empty list
        // ends the table, so the entries must be numbered without a gap.
        std::u16string list = Str(LcOpDB::LookupResourceString(kTableName, 101 + g, 1));
        if (list.empty())
            break;
        size_t pos = 0;
        // After a trailing separator pos equals the list's length. substr then gives an empty
        // token, which is skipped, and the search ends.
        while (pos <= list.size()) {
            size_t end = separators.empty() ? std::u16string::npos : list.find_first_of(separators, pos);
            std::u16string token =
                list.substr(pos, end == std::u16string::npos ? std::u16string::npos : end - pos);
            if (!token.empty() && MatchPattern(token, text)) {
                QString number = QStr(LcOpDB::LookupResourceString(kTableName, 201 + g, 1)).trimmed();
                bool ok = false;
                int index = number.toInt(&ok);
                // An index outside the strip takes the first icon.
                if (!ok || index < 0 || size_t(index) >= m_images.size())
                    index = 0;
                return m_images[size_t(index)].get();
            }
            if (end == std::u16string::npos)
                break;
            pos = end + 1;
        }
    }
    return m_images[0].get();
}

void LcOmWin32HyperlinkTool::ReorderData(const LcOm2dGLWndContext &context, ZuglText *font)
{
    const LcOaPartition *root = m_win32_kernel->GetPartition();
    if (!GetHyperlinksEnabled() || !root)
        return;
    const LcOpHyperlinkProps &props = context.GetProps();
    // The radius is set in metres, but positions are in the model's units: 10 metres in a model in
    // millimetres become 10000. It is then squared to compare with squared distances without
    // taking roots, here 100000000. A radius of 0 turns culling off.
    double limit =
        LcOaUnit::Convert(props.m_cull_radius, LcOaUnit::eMETRES, LcOaUnit::Linear(root->GetLinearUnits()));
    limit *= limit;
    const LcLPos3f &eye = context.GetCamera().GetPosition();
    auto squared = [&eye](const LcLPos3f &p) {
        double dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
        return dx * dx + dy * dy + dz * dz;
    };
    for (auto &owned : m_links) {
        LcOmWin32Hyperlink *link = owned.get();
        link->m_label.Reset();
        double d = squared(link->m_anchor);
        // Looks for the attachment point nearest to the eye. -1 means that the current anchor is
        // already the nearest, which a tie also leaves in place.
        int nearer = -1;
        for (size_t k = 0; k < link->m_extra_anchors.size(); ++k) {
            double e = squared(link->m_extra_anchors[k]);
            if (e < d) {
                d = e;
                nearer = int(k);
            }
        }
        if (limit > 0.0 && d > limit) {
            link->m_on_screen = 0;
            continue;
        }
        // A swap rather than an assignment: the former anchor stays among the extra points, and a
        // later frame or another viewer can bring it back.
        if (nearer >= 0)
            std::swap(link->m_anchor, link->m_extra_anchors[size_t(nearer)]);
        int x = 0, y = 0;
        double depth = 0.0;
        link->m_on_screen = context.ProjectPoint(link->m_anchor, link->m_box, &x, &y, &depth);
        // A link that is off the screen keeps the label reset above. A null name and font lay out
        // the icon alone.
        if (link->m_on_screen)
            link->m_label.Layout(link->m_show_text ? font : nullptr, context,
                                 link->m_show_text ? link->m_name.GetString() : nullptr, link->m_icon, x, y,
                                 depth);
    }
    // Sorting moves the owning pointers and not the records, so the addresses kept in hit lists
    // and in m_context_link stay good. It is stable so that labels of equal depth do not change
    // places from frame to frame.
    if (m_links.size() >= 2)
        std::stable_sort(m_links.begin(), m_links.end(),
                         [](const auto &a, const auto &b) { return SortCompare(a.get(), b.get()) < 0; });
}

void LcOmWin32HyperlinkTool::ChooseDrawn(const LcOpHyperlinkProps &props)
{
    m_drawn.clear();
    // A limit of zero or less draws nothing; it does not mean unlimited.
    size_t cap = props.m_max_icons > 0 ? size_t(props.m_max_icons) : 0;
    if (props.m_anti_collision && !props.m_3d_mode) {
        QRegion taken;
        for (auto &link : m_links) {
            if (m_drawn.size() >= cap)
                break;
            if (!link->m_on_screen)
                continue;
            QRect rect = link->GetRect();
            // A link that is passed over does not join the region and does not use up the cap. Of
            // three labels at columns 0 to 15, 10 to 25 and 20 to 35 in one row, the first is
            // kept, the second meets it and drops out, and the third is kept because it meets only
            // the second.
            if (taken.intersects(rect))
                continue;
            taken += rect;
            m_drawn.push_back(link.get());
        }
        return;
    }
    for (auto &link : m_links) {
        if (m_drawn.size() >= cap)
            break;
        if (link->m_on_screen)
            m_drawn.push_back(link.get());
    }
}

void LcOmWin32HyperlinkTool::OpenGLDraw(LcOpKernelViewer *viewer)
{
    if (!GetHyperlinksEnabled() || !viewer)
        return;
    m_font.Prepare(kTableName, viewer);
    DoOpenGLDraw1(viewer, m_font.GetText());
    // Only a viewer with a window gets tooltips and hit rectangles.
    if (viewer->IsWindowViewer())
        DoOpenGLDraw2(viewer);
    m_font.ReleaseOffscreen();
}

void LcOmWin32HyperlinkTool::DoOpenGLDraw1(LcOpKernelViewer *viewer, ZuglText *font)
{
    LcOm2dGLWndContext context(viewer, GetLinkProps());
    DrawFrame(context, font);
}

void LcOmWin32HyperlinkTool::DrawFrame(LcOm2dGLWndContext &context, ZuglText *font)
{
    // The order matters: records must exist before they are projected, and must be sorted before
    // ChooseDrawn gives the room to the first of them.
    RecalculateData();
    ReorderData(context, font);
    ChooseDrawn(context.GetProps());
    // Leaves before any GL state is touched, so that the pushes and pops below stay paired.
    if (m_drawn.empty())
        return;
    glDisable(GL_CULL_FACE);
    context.BeginOverlayState();
    if (context.GetProps().m_leader_x != 0 || context.GetProps().m_leader_y != 0) {
        // Leaders run from the anchor in the scene and need the eye's rotation, while the labels
        // are laid out in window coordinates. They therefore get a pass of their own, whose matrix
        // is popped before the ortho one is pushed.
        context.PushEyeRotation();
        for (LcOmWin32Hyperlink *link : m_drawn)
            link->m_label.DrawLeader(context, link->m_anchor);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    context.PushOrtho();
    // From the back of the list to its front, so that the label with the smallest depth is painted
    // last and covers the others.
    for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
        LcOmWin32Hyperlink *link = *it;
        link->m_label.Draw(link->m_show_text ? font : nullptr,
                           link->m_show_text ? link->m_name.GetString() : nullptr, context);
    }
    context.PopOrtho();
    glPopAttrib();
}

void LcOmWin32HyperlinkTool::DoOpenGLDraw2(LcOpKernelViewer *viewer)
{
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(viewer);
    if (!data)
        return;
    LcOmToolTipWindow &tip = data->GetLinkTip();
    for (int count = tip.GetToolCount(), id = 1; id <= count; ++id)
        tip.DelTool(unsigned(id));
    data->EditHits().clear();
    // The callers of HitTest pass the opposite of this setting as from_back, so the two must
    // change together. With three links drawn and the setting off, i = 0 takes m_drawn[2], the
    // first one painted. The topmost link is then added last, which is where RelayMouseMove looks
    // first.
    int forward = GetLinkProps().m_anti_collision;
    size_t n = m_drawn.size();
    for (size_t i = 0; i < n; ++i) {
        LcOmWin32Hyperlink *link = m_drawn[forward ? i : n - 1 - i];
        // The tip tells what the label does not: the target when the name is already written on
        // it, the name when only the icon shows.
        QString text = (link->m_show_text ? QStr(link->m_target) : QStr(link->m_name)).trimmed();
        if (!text.isEmpty())
            tip.AddTool(unsigned(i + 1), link->GetRect(), text);
        // The rectangle is copied, because a draw in another viewer lays out the same records anew
        // for its own camera.
        data->EditHits().push_back(LcOmWin32LinkHit{link->GetRect(), link});
    }
}

// Searches the list that the last DoOpenGLDraw2 left with this viewer. With anti-collision on, the
// list runs in the order of m_drawn and is read from the front; with it off, it was stored
// backwards and from_back reads it from the end. Both ways the link with the smallest depth is met
// first. The answer is null when link following is switched off in the properties, when the viewer
// has no hyperlink data, or when nothing lies under the point.
LcOmWin32Hyperlink *LcOmWin32HyperlinkTool::HitTest(LcOpKernelViewer *viewer, const QPoint &point,
                                                    int from_back)
{
    if (!GetLinkProps().m_links)
        return nullptr;
    auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer);
    LcOmWin32HyperlinkViewerData *data = window ? window->GetHyperlinkData() : nullptr;
    if (!data)
        return nullptr;
    const auto &hits = data->GetHits();
    if (from_back) {
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (it->m_rect.contains(point))
                return it->m_link;
    } else {
        for (const LcOmWin32LinkHit &hit : hits)
            if (hit.m_rect.contains(point))
                return hit.m_link;
    }
    return nullptr;
}

QPoint LcOmWin32HyperlinkTool::ToClient(LcOpKernelViewer *viewer, int x, int y)
{
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    // The kernel's mouse handlers count y from the bottom of the window, whereas the hit
    // rectangles count it from the top.
    return QPoint(x, LcOmWindow::FlipY(y, h));
}

void LcOmWin32HyperlinkTool::SetStatus(LcOpKernelViewer *viewer, const unsigned short *text)
{
    if (auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer))
        window->SetStatusBarText(text);
}

int LcOmWin32HyperlinkTool::MouseMove(LcOpKernelViewer *viewer, unsigned int, int x, int y, double)
{
    // Reset before the early return, so that GetCursor does not keep the link cursor once links
    // are disabled or the tool is busy.
    m_over_link = 0;
    if (!GetHyperlinksEnabled() || IsBusy() || !viewer)
        return 0;
    LcOmWin32Hyperlink *link = HitTest(viewer, ToClient(viewer, x, y), !GetLinkProps().m_anti_collision);
    if (link) {
        SetStatus(viewer, link->m_kind == LcOmWin32Hyperlink::eHYPERLINK ? link->m_target.GetString()
                                                                         : link->m_name.GetString());
        m_over_link = 1;
    } else {
        static const unsigned short kEmpty[] = {0};
        // Away from links the status text is cleared on each move, so an old target does not
        // linger.
        SetStatus(viewer, kEmpty);
    }
    return 0;
}

int LcOmWin32HyperlinkTool::MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y,
                                      double time)
{
    return MouseMove(viewer, modifiers, x, y, time);
}

int LcOmWin32HyperlinkTool::MouseDown(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int x,
                                      int y, double)
{
    if (!GetHyperlinksEnabled() || IsBusy() || button != 1 || !viewer)
        return 0;
    // Only claims the press when a link lies under it. Following the link waits for MouseUp.
    return HitTest(viewer, ToClient(viewer, x, y), !GetLinkProps().m_anti_collision) ? 1 : 0;
}

int LcOmWin32HyperlinkTool::MouseUp(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int x,
                                    int y, double)
{
    if (!GetHyperlinksEnabled() || IsBusy() || button != 1 || !viewer)
        return 0;
    LcOmWin32Hyperlink *link = HitTest(viewer, ToClient(viewer, x, y), !GetLinkProps().m_anti_collision);
    if (!link)
        return 0;
    if (link->m_kind == LcOmWin32Hyperlink::eHYPERLINK) {
        // With no target there is nothing to follow, and the release is left unclaimed.
        if (link->m_target.IsNull() || link->m_target.IsEmpty())
            return 0;
        LcUWideStringBuffer target(link->m_target);
        Shell_Execute(target.GetString(), m_win32_kernel, link->m_item);
        return 1;
    }
    if (link->m_comment_it)
        MakeTagCurrent(link->m_comment_it);
    return 1;
}

LcOpInputEnum::Cursor LcOmWin32HyperlinkTool::GetCursor(LcOpKernelViewer *, unsigned int)
{
    // Relies on the last MouseMove and makes no hit test of its own.
    return m_over_link ? Cursor(13) : Cursor(0);
}

int LcOmWin32HyperlinkTool::OnRButtonDown(LcOpKernelViewer *viewer, unsigned, int x, int y)
{
    if (!GetHyperlinksEnabled() || IsBusy())
        return 0;
    // The point goes to HitTest without ToClient, as this handler's y already counts from the top.
    // The link found is kept for OnCommand, and a click beside all links clears it.
    m_context_link = HitTest(viewer, QPoint(x, y), !GetLinkProps().m_anti_collision);
    return m_context_link ? 1 : 0;
}

// The caller owns the menu. Each action carries its command id as data, which OnContextMenu hands
// to OnCommand. The same id serves KeyText as the number of the module's string, so changing an id
// also changes which text is looked up.
QMenu *LcOmWin32HyperlinkTool::MakeContextMenu(const LcOmWin32Hyperlink *link) const
{
    if (!link ||
        (link->m_kind != LcOmWin32Hyperlink::eHYPERLINK && link->m_kind != LcOmWin32Hyperlink::eCOMMENT_TAG))
        return nullptr;
    auto *menu = new QMenu;
    auto add = [menu](int id, const char *key, const char *fallback) {
        QAction *action = menu->addAction(QStr(KeyText(key, unsigned(id), fallback).GetString()));
        action->setData(id);
        return action;
    };
    if (link->m_kind == LcOmWin32Hyperlink::eHYPERLINK) {
        QAction *follow =
            add(eCMD_HYPERLINK_EXECUTE, "ID_WIN32_LINK_HYPERLINK_EXECUTE", "<<Follow Hyperlink>>");
        // The entry stays in the menu but is greyed out when the link has no target.
        follow->setEnabled(!link->m_target.IsNull() && !link->m_target.IsEmpty());
        QAction *edit2 = add(eCMD_HYPERLINK_EDIT2, "ID_WIN32_LINK_HYPERLINK_EDIT2", "Edit hyperlink");
        edit2->setEnabled(!LcOpDB::GetActiveXMode());
        add(eCMD_HYPERLINK_EDIT, "ID_WIN32_LINK_HYPERLINK_EDIT", "<<Select item containing hyperlink>>");
    } else {
        add(eCMD_COMMENT_MAKE_CURRENT, "ID_WIN32_LINK_COMMENT_MAKE_CURRENT", "<<Follow Link>>");
    }
    return menu;
}

int LcOmWin32HyperlinkTool::OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y)
{
    if (!GetHyperlinksEnabled() || !viewer)
        return 0;
    // The position comes in screen coordinates, which the menu needs, while the hit test works in
    // those of the window. Without a window the point is used as it stands.
    QPoint client = window ? window->ScreenToClient(QPoint(x, y)) : QPoint(x, y);
    m_context_link = HitTest(viewer, client, !GetLinkProps().m_anti_collision);
    if (!m_context_link)
        return 0;
    std::unique_ptr<QMenu> menu(MakeContextMenu(m_context_link));
    // Menus need a widget application. Without one the click still counts as handled, and
    // m_context_link stays set for a later OnCommand.
    if (!menu || !QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QApplication"))
        return 1;
    // exec runs an event loop of its own, in which a redraw may rebuild the links. OnCommand
    // therefore reads m_context_link again, which DeleteLinks has set to null in that case. A menu
    // closed without a choice gives null and runs nothing.
    if (QAction *chosen = menu->exec(QPoint(x, y)))
        OnCommand(chosen->data().toInt());
    return 1;
}

// Only feeds the link tooltip. It answers 0 in every case, so the event goes on to its usual
// handling.
int LcOmWin32HyperlinkTool::PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event)
{
    if (!GetHyperlinksEnabled() || IsBusy() || !event)
        return 0;
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(viewer);
    if (data && event->type() == QEvent::MouseMove)
        data->GetLinkTip().RelayMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (data && event->type() == QEvent::Leave)
        data->GetLinkTip().Pop();
    return 0;
}

int LcOmWin32HyperlinkTool::OnCommand(int id)
{
    // Ids of other owners are answered with 0. From here on the command counts as handled, even
    // when there is no link left to act on.
    if (id != eCMD_COMMENT_MAKE_CURRENT && id != eCMD_HYPERLINK_EXECUTE && id != eCMD_HYPERLINK_EDIT &&
        id != eCMD_HYPERLINK_EDIT2)
        return 0;
    LcOmWin32Hyperlink *link = m_context_link;
    if (!GetHyperlinksEnabled() || !link)
        return 1;
    switch (id) {
    case eCMD_HYPERLINK_EXECUTE:
        if (!link->m_target.IsNull() && !link->m_target.IsEmpty()) {
            LcUWideStringBuffer target(link->m_target);
            Shell_Execute(target.GetString(), m_win32_kernel, link->m_item);
        }
        break;
    case eCMD_HYPERLINK_EDIT2:
        EditInState(m_win32_kernel, link->m_item);
        break;
    case eCMD_HYPERLINK_EDIT:
        if (link->m_item && LcOpSelectionElement::GetClass()) {
            // The selection is changed only while this lock is held; if it is not granted, the
            // selection stays as it was. The lock is released at the end of the block.
            LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_win32_kernel, 0u);
            if (lock.IsLocked())
                if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(m_win32_kernel, lock)) {
                    LcOpSelection *selection = element->Edit();
                    // Emptied first, so that the item replaces the current selection instead of
                    // joining it.
                    selection->SelectNone();
                    selection->AddPath(link->m_item);
                }
        }
        break;
    case eCMD_COMMENT_MAKE_CURRENT:
        if (link->m_comment_it)
            MakeTagCurrent(link->m_comment_it);
        break;
    default:
        break;
    }
    return 1;
}

void LcOmWin32HyperlinkTool::EditInState(LcOpState *, const LcOaPathLink *) {}

std::string LcOmWin32HyperlinkTool::ModelFolder(LcOpState *state, const LcOaPathLink *item)
{
    // An empty answer means that the folder is unknown: no state or item, a file index outside the
    // scene list, or a scene without a file name. Resolve is then given an empty folder.
    if (!state || !item)
        return std::string();
    int file = state->PathToFile(item);
    const LcOpSceneSet *set = state->GetSceneSet();
    // The index is checked at both ends before Get is called: with 2 scene files, only 0 and 1
    // pass.
    if (file < 0 || !set || file >= set->GetSceneRefs().GetSize())
        return std::string();
    const unsigned short *name = set->GetSceneRefs().Get(file)->GetFilename().GetString();
    if (!name || !*name)
        return std::string();
    LcUWideStringBuffer folder;
    LcUSysFile::PopPathW(name, &folder);
    QString text = QStr(folder.GetString());
    return text.toUtf8().toStdString();
}

// Answers 1 when the target was opened, and 0 after reporting why it was not. Split, Resolve and
// Open run in this order. From Resolve, eOPENED means only that the target may be opened, with the
// form to open left in argument; Open then has the last word and can still turn the result into a
// failure.
int LcOmWin32HyperlinkTool::Shell_Execute(const unsigned short *text, LcOpState *state,
                                          const LcOaPathLink *item)
{
    std::string utf8 = QStr(text).toUtf8().toStdString();
    std::string target, parameters;
    // Parameters that come with a document's link are never passed on.
    LcOmLinkTarget::Split(utf8, &target, &parameters);
    std::string argument;
    LcOmLinkTarget::Result result = LcOmLinkTarget::Resolve(target, ModelFolder(state, item), &argument);
    if (result == LcOmLinkTarget::eOPENED)
        result = LcOmLinkTarget::Open(argument);
    if (result == LcOmLinkTarget::eOPENED)
        return 1;
    // The beep and the box need a widget application. Without one the failure goes to standard
    // error alone.
    const bool gui = QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication");
    if (gui)
        QApplication::beep();
    LcUWideStringBuffer message =
        KeyText("IDS_WIN32_FAILED_SHELL_EX", kFailedShellString, "The link could not be followed.");
    // The message is built in up to three lines: the general failure, the link's text as given,
    // and the reason if the result has one.
    LcUWideStringBuffer line;
    line.SetFromUTF8String("\n");
    message.Append(line.GetString());
    if (text)
        message.Append(text);
    // Why, naming the target; a refused local file's type says where the
    // user can widen the list.
    const RefusalText *why = nullptr;
    for (const RefusalText &refusal : kRefusalTexts)
        if (refusal.result == result)
            why = &refusal;
    if (why) {
        LcUWideStringBuffer name, reason;
        // The reason names the target as Split left it, without parameters, whereas the line above
        // it shows the full text.
        name.SetFromUTF8String(target.c_str());
        LcOmWin32LocaleText::Format(&reason, why->key, reinterpret_cast<const unsigned short *>(why->shipped),
                                    name.GetString());
        message.Append(line.GetString());
        message.Append(reason.GetString());
    }
    // The box is the window layer's, over the active window: the base
    // library's box of a program without one only reaches standard error.
    const QString shown = QStr(message.GetString());
    // Written before the box is shown, so the report is on standard error even while the box waits
    // for an answer.
    std::fprintf(stderr, "%s\n", shown.toUtf8().constData());
    if (gui)
        LcOmMessageBox::Show(shown, LcUError::eMB_OK | LcUError::eMB_ICONWARNING,
                             QApplication::activeWindow());
    return 0;
}
