// Icons of the hyperlink labels: the resource table's patterns choose an
// icon of the host's icon strip, a bad or out-of-range index takes the
// first icon, and the tags of a comment plug-in take their own icons when
// their mapping fits the plug-in's image list and the first icon otherwise.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../kernel/Win32KernelFixture.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentList.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmImageList.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmTexture2d.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmCommentPlugin.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "vector/LcLPos3f.h"

namespace
{

using kerneltest::HeadlessViewer;
using kerneltest::Win32KernelFixture;

// Only reinterprets the pointer and copies nothing, so the result is valid just as long as the
// text passed in.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// The pixel at the centre of the icon inside a framed texture.
QRgb IconCentre(const LcOmTexture2d *texture)
{
    // Half of a 16-pixel icon past the frame margin lands on the icon itself, clear of the frame.
    int x = LcOmTexture2d::kFrameMargin + 8, yFromTop = LcOmTexture2d::kFrameMargin + 8;
    // Texture rows run from the bottom up, so a distance from the top has to be flipped before it
    // can index the pixels.
    int row = texture->GetTextureHeight() - 1 - yFromTop;
    const unsigned char *p =
        texture->GetPixels().data() + (size_t(row) * size_t(texture->GetTextureWidth()) + size_t(x)) * 4;
    // Four bytes per pixel, red first; the fourth byte is ignored.
    return qRgb(p[0], p[1], p[2]);
}

// One scripted tag: the values TagIt reports while it stands on that entry.
struct Tag
{
    // Index into the plug-in's own image list; -1 stands for no icon.
    int mapping;
    int comments;
    // Used as a flag: zero makes GetPosition fail for this tag.
    int positioned;
};

// Walks a borrowed vector of Tag entries and logs Prepare calls. The constructor leaves the
// comment list empty, so whoever creates or repositions an iterator must call Fill before
// GetComments is meaningful.
class TagIt : public LcOmCommentIt
{
public:
    TagIt(LcOpCommentPlugin *creator, const std::vector<Tag> *tags, std::vector<int> *made)
        : LcOmCommentIt(creator), m_tags(tags), m_made(made)
    {}
    // The accessors index the vector unchecked, so they may be called only while this holds.
    int IsOn() const override { return m_at < m_tags->size(); }
    void Next() override
    {
        ++m_at;
        Fill();
    }
    void *GetItem() const override { return nullptr; }
    const LcOpCommentList *GetComments() const override { return &m_comments; }
    // Packs tag index and flags into one number: flags 0 on tag 1 logs 10. The log is shared, so
    // calls on clones show up in it too.
    void Prepare(int flags) override { m_made->push_back(int(m_at) * 10 + flags); }
    // On failure the output is left untouched. The index serves as x, which keeps placed tags
    // apart: tag 2 sits at (2, 0, -5).
    int GetPosition(LcLPos3f *position) const override
    {
        if (!(*m_tags)[m_at].positioned)
            return 0;
        *position = LcLPos3f(double(m_at), 0.0, -5.0);
        return 1;
    }
    int GetBounds(LcLBox3f *) const override { return 0; }
    void GetText(LcUWideStringBuffer *text) const override
    {
        text->SetFromUTF8String(("tag " + std::to_string(m_at)).c_str());
    }
    int GetExtra() const override { return 0; }
    int GetIconMapping() const override { return (*m_tags)[m_at].mapping; }
    void Renumber(LcOpState *, LcOpCommentRenumberer *) override {}
    // The copy shares the tags and the log but has its own index and comment list, so moving one
    // iterator doesn't disturb the other.
    LcOmCommentIt *Clone() const override
    {
        auto *copy = new TagIt(GetCreator(), m_tags, m_made);
        copy->m_at = m_at;
        copy->Fill();
        return copy;
    }
    // Rebuilds the comment list for the current index. Next also calls this after stepping past
    // the last tag, hence the bounds check; the list then just stays empty. Ids start at 1.
    void Fill()
    {
        m_comments.Clear();
        if (m_at < m_tags->size())
            for (int i = 0; i < (*m_tags)[m_at].comments; ++i)
                m_comments.PushBackOwn(new LcOpComment(std::uint64_t(i + 1)));
    }

private:
    const std::vector<Tag> *m_tags;
    std::vector<int> *m_made;
    size_t m_at = 0;
    LcOpCommentList m_comments;
};

// Comment plug-in that owns the tags and a two-icon list; its iterators point into this object and
// must not outlive it.
class TagPlugin : public LcOmCommentPlugin
{
public:
    TagPlugin(std::vector<Tag> tags, std::vector<int> *made)
        : LcOmCommentPlugin(0, "TestTagPlugin", 1), m_tags(std::move(tags)), m_made(made), m_images(16, 16)
    {
        // Red becomes index 0 and green index 1, so mappings 0 and 1 are the only ones that fit.
        for (QColor colour : {QColor(255, 0, 0), QColor(0, 255, 0)}) {
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(colour);
            m_images.Add(icon);
        }
    }
    const LcOmImageList *GetImageList() override { return &m_images; }

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetFromUTF8String("Test tags"); }
    LcOpCommentIt *IBegin(LcOpState *) override
    {
        auto *it = new TagIt(this, &m_tags, m_made);
        // Without this the first tag would appear to have no comments, since only Next fills the
        // list otherwise.
        it->Fill();
        return it;
    }
    LcOpLock *INotifyLock(LcOpState *, LcOpNotify *) override { return nullptr; }

private:
    std::vector<Tag> m_tags;
    std::vector<int> *m_made;
    LcOmImageList m_images;
};

class HyperlinkIconsTest : public Win32KernelFixture
{
protected:
    void SetUp() override
    {
        Win32KernelFixture::SetUp();
        const char *tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X characters in place,
        // so the folder name is taken from the pattern only after the call.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-icons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // A strip of three icons: blue, yellow, magenta.
        QImage strip(48, 16, QImage::Format_ARGB32);
        const QColor colours[] = {QColor(0, 0, 255), QColor(255, 255, 0), QColor(255, 0, 255)};
        for (int i = 0; i < 3; ++i)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    strip.setPixelColor(16 * i + x, y, colours[i]);
        // The file name starts with the module name and lies in the folder given to the module
        // below; keep these in step.
        ASSERT_TRUE(strip.save(QString::fromStdString(m_folder + "/zuguitest_bitmap_13116.png")));
        m_module = std::make_unique<LcOmResourceModule>("zuguitest", m_folder.c_str());
        // Remembered before it is replaced, so that TearDown can put it back.
        m_previous = LcOmWin32GetGResourceHandle();
        LcOmWin32SetGResourceHandle(m_module.get());
        for (const auto &[key, text] : m_strings)
            LcUResource::AddString(key.c_str(), W(text.c_str()));
    }
    void TearDown() override
    {
        // The string table is shared beyond this fixture, so entries left behind would be seen by
        // later tests.
        for (const auto &entry : m_strings)
            LcUResource::RemoveString(entry.first.c_str());
        // Restored while m_module still exists, so the global handle never points to a destroyed
        // module.
        LcOmWin32SetGResourceHandle(m_previous);
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(m_folder, ec);
        Win32KernelFixture::TearDown();
    }

    std::string m_folder;
    std::unique_ptr<LcOmResourceModule> m_module;
    const LcOmResourceModule *m_previous = nullptr;
    // Entry 0 is the list separator; each 10n holds patterns and the matching 20n the icon index.
    // "docs/a.pdf" matches 102, and 202 gives index 2, magenta. The values 7, -1 and "two" are
    // deliberately unusable for a strip of three.
    const std::vector<std::pair<std::string, std::u16string>> m_strings = {
        {"zugui_hyperlinktool_res_0", u";"},     {"zugui_hyperlinktool_res_101", u"http*;https*"},
        {"zugui_hyperlinktool_res_201", u"1"},   {"zugui_hyperlinktool_res_102", u"*.pdf"},
        {"zugui_hyperlinktool_res_202", u"2"},   {"zugui_hyperlinktool_res_103", u"*.doc"},
        {"zugui_hyperlinktool_res_203", u"7"},   {"zugui_hyperlinktool_res_104", u"*.txt"},
        {"zugui_hyperlinktool_res_204", u"-1"},  {"zugui_hyperlinktool_res_105", u"*.xls"},
        {"zugui_hyperlinktool_res_205", u"two"},
    };
};

TEST_F(HyperlinkIconsTest, PatternsChooseIconsAndBadIndicesTakeTheFirst)
{
    LcOmWin32KernelEx kernel;
    LcOmWin32HyperlinkTool tool(&kernel);
    // The 48-pixel strip is cut into 16-pixel icons, and they are there as soon as the tool is
    // constructed.
    ASSERT_EQ(tool.GetImages().size(), 3u);
    const LcOmTexture2d *blue = tool.GetImages()[0].get();
    const LcOmTexture2d *yellow = tool.GetImages()[1].get();
    const LcOmTexture2d *magenta = tool.GetImages()[2].get();
    EXPECT_EQ(IconCentre(blue), qRgb(0, 0, 255));
    EXPECT_EQ(IconCentre(magenta), qRgb(255, 0, 255));
    const struct
    {
        // "docs/a.pdf.bak" shows that a pattern has to match the whole target, not just a part of
        // it.
        const char16_t *target;
        const LcOmTexture2d *icon;
    } cases[] = {
        {u"https://a.example/", yellow}, // second token of the first list
        {u"docs/a.pdf", magenta},        // the pdf list
        {u"docs/a.pdf.bak", blue},       // no pattern
        {u"a.doc", blue},                // index 7: outside the strip
        {u"a.txt", blue},                // index -1
        {u"a.xls", blue},                // no number
        {u"", blue},
    };
    // Icons are compared by address, so the very texture held by the tool is expected. The targets
    // are plain ASCII, so narrowing them for the message loses nothing.
    for (const auto &c : cases)
        EXPECT_EQ(tool.FindHyperlinkImage(W(c.target)), c.icon)
            << std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target));
}

TEST_F(HyperlinkIconsTest, CommentTagsTakeTheirIconWhenItExistsAndSkipEmptyOrUnplacedTags)
{
    std::vector<int> made;
    // Tag 0 maps to icon 1, tag 1 has no icon (-1), tag 2 maps outside the
    // list, tag 3 has no comments, tag 4 has no position.
    auto *plugin = new TagPlugin({{1, 1, 1}, {-1, 2, 1}, {5, 1, 1}, {0, 0, 1}, {0, 1, 0}}, &made);
    ASSERT_EQ(LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT), 1);
    ASSERT_EQ(LcOmCommentPlugin::FromPlugin(plugin), plugin);
    LcOmWin32KernelEx kernel;
    HeadlessViewer viewer(&kernel);
    kernel.SetViewer(&viewer);
    {
        // The inner scope destroys the tool while the kernel still has its viewer.
        LcOmWin32HyperlinkTool tool(&kernel);
        tool.SetHyperlinksEnabled(1);
        tool.RecalculateData();
        ASSERT_EQ(tool.GetCommentImages().size(), 2u);
        // Five tags go in; tag 3 without comments and tag 4 without a position drop out, so link i
        // is still tag i.
        ASSERT_EQ(tool.GetLinks().size(), 3u);
        // Mapping 1 gives the plug-in's green icon. Mappings -1 and 5 fall back to the host
        // strip's first icon, blue, not to the plug-in's own first, red.
        const LcOmTexture2d *expected[] = {tool.GetCommentImages()[1].get(), tool.GetImages()[0].get(),
                                           tool.GetImages()[0].get()};
        for (size_t i = 0; i < 3; ++i) {
            const LcOmWin32Hyperlink &tag = *tool.GetLinks()[i];
            EXPECT_EQ(tag.m_kind, LcOmWin32Hyperlink::eCOMMENT_TAG);
            EXPECT_EQ(tag.m_icon, expected[i]) << "tag " << i;
            EXPECT_NE(tag.m_comment_it, nullptr);
        }
        EXPECT_EQ(IconCentre(tool.GetCommentImages()[1].get()), qRgb(0, 255, 0));
        // Following a tag makes its comment current through its own iterator.
        tool.GetLinks()[1]->m_comment_it->Prepare(0);
        // 1 * 10 + 0: the link's iterator still stands on tag 1. The single entry also shows that
        // gathering the links prepared no tag.
        EXPECT_EQ(made, (std::vector<int>{10}));
    }
    // The viewer is declared after the kernel and so destroyed first; detaching it keeps the
    // kernel from holding a dangling pointer.
    kernel.SetViewer(nullptr);
}

} // namespace
