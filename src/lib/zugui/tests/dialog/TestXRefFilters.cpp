// The open-file filters of the missing-reference dialog when a file
// plug-in of the database knows the reference's format.

#include <gtest/gtest.h>

#include "../kernel/Win32KernelFixture.h"
#include "dialog/LcOmWin32XRefDlg.h"
#include "plugin/LcOpFilePlugin.h"
#include "plugindb/LcOpDB.h"

namespace
{

// A reader of a made-up format with two suffixes.
class TkqFilePlugin : public LcOpFilePlugin
{
public:
    TkqFilePlugin() : LcOpFilePlugin(ePLUGIN_SCENE, eCAP_LOAD, "zutestxreftkq", 1)
    {
        SetFormat(reinterpret_cast<const unsigned short *>(u"Tkq"),
                  reinterpret_cast<const unsigned short *>(u"tkq"),
                  reinterpret_cast<const unsigned short *>(u"*.tkq;*.tkqz"),
                  reinterpret_cast<const unsigned short *>(u"Tkq models"));
    }
};

using XRefFilters = kerneltest::Win32KernelFixture;

} // namespace

TEST_F(XRefFilters, TheFirstMatchingPlugInNamesTheFormat)
{
    // The database owns the plug-in from here on.
    ASSERT_EQ(LcOpDB::LoadPlugin(new TkqFilePlugin, LcOpDB::eLOAD_DEFAULT), 1);
    const struct
    {
        const char16_t *reference;
        const char16_t *description;
        const char16_t *filter;
    } cases[] = {
        {u"parts/pump.tkq", u"Tkq models", u"*.tkq;*.tkqz"},
        {u"parts/pump.TKQZ", u"Tkq models", u"*.tkq;*.tkqz"},
        {u"parts/pump.tkqq", u"*.tkqq", u"*.tkqq"},
    };
    for (const auto &c : cases) {
        auto filters = LcOmWin32XRefDlg::BrowseFilters(QString::fromUtf16(c.reference));
        ASSERT_EQ(filters.size(), 2u);
        EXPECT_EQ(filters[0].first, QString::fromUtf16(c.description));
        EXPECT_EQ(filters[0].second, QString::fromUtf16(c.filter));
        EXPECT_EQ(filters[1].second, QStringLiteral("*.*"));
    }
}
