// The clipboard entity set: delayed rendering of both formats, copy after
// cut, cut entities and a foreign clipboard set, reading headers and full
// entities back.
#include "FwTestSupport.h"

#include "Utils/LfEntityHelpers.h"

#include "OLE/LcOleMimeData.h"
#include "OLE/LfOleDataSource.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>
#include <vector>

namespace
{
// A mime data whose retrieveData can be asked directly.
class Probe : public LcOleMimeData
{
public:
    // retrieveData is protected in the base. Asking it directly passes over the checks QMimeData
    // makes first.
    QVariant Ask(const QString &mime) const { return retrieveData(mime, QMetaType(QMetaType::QByteArray)); }
};

class LfOleDataSourceTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        for (const char *name : {"brick", "glass", "steel"})
            m_entities.push_back(LiEntityCreateDirectory(name, nullptr));
        // Prepending reverses the order, so the loop runs backwards: the list reads brick, glass,
        // steel like m_entities, and the tests rely on those positions.
        for (size_t i = m_entities.size(); i-- > 0;)
            m_list = LiEntityRefPrepend(m_list, m_entities[i]);
        m_listener = LfAddClipboardListener([this] { ++m_changes; });
    }
    void TearDown() override
    {
        // The listener holds this fixture's pointer and has to go before the clipboard is cleared
        // and the fixture ends.
        LfRemoveClipboardListener(m_listener);
        // The set is released before its entities are destroyed, because destroying an entity that
        // is still cut has effects on the clipboard.
        LfReleaseCutEntities();
        QGuiApplication::clipboard()->clear();
        // Frees the list's nodes; the entities are destroyed one by one below.
        LiEntityRefDestroy(m_list);
        for (_LtEntity *e : m_entities)
            LiEntityDestroy(e);
        FwTest::TearDown();
    }
    std::vector<_LtEntity *> m_entities;
    _LtEntityRef *m_list = nullptr;
    int m_listener = 0, m_changes = 0;
    QWidget m_window;
};
} // namespace

TEST_F(LfOleDataSourceTest, TheFormatsRenderOnlyWhenRead)
{
    // With 1 as the second argument the data object goes on the clipboard, which then owns it.
    // With 0, as for a drag, the caller keeps it and deletes it.
    QMimeData *data = LfCopyEntitiesToClipboard(m_list, 1, 0);
    ASSERT_NE(data, nullptr);
    auto *ours = static_cast<LcOleMimeData *>(data);
    // Offering the formats costs no rendering; the count moves to 1 only once the headers are read
    // below.
    EXPECT_EQ(ours->RenderCount(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData(), data);
    EXPECT_EQ(data->formats(), (QStringList{"application/x-rayloom-fw-rla-object",
                                            "application/x-rayloom-fw-rla-object-header"}));
    LcObject::Read headers;
    ASSERT_EQ(LfGetClipboardEntityHeaders(&headers), 1);
    EXPECT_EQ(ours->RenderCount(), 1);
    ASSERT_EQ(headers.entities.size(), 3u);
    EXPECT_EQ(LfEntityName(headers.entities[1]), "glass");
    EXPECT_TRUE(headers.SameProcess());
    // A copy carries no window key, while a cut carries a nonzero one.
    EXPECT_EQ(headers.windowKey, 0u);
    // The entities read back are new ones that belong to the reader, not those in m_entities.
    headers.DestroyEntities();

    LcObject::Read full;
    ASSERT_EQ(LfGetClipboardEntities(&full), 1);
    ASSERT_EQ(full.entities.size(), 3u);
    EXPECT_EQ(LfEntityName(full.entities[2]), "steel");
    full.DestroyEntities();
    EXPECT_EQ(m_callBack.Count(8003), 0);
}

TEST_F(LfOleDataSourceTest, ARequestForAnotherFormatAnswersNothing)
{
    LfCopyEntitiesToClipboard(m_list, 1, 0);
    // The probe was never put on the clipboard, yet it renders the current set: the set is shared
    // and not held by each data object.
    Probe probe;
    // The second name differs from the real format only by a missing "rla-", so a loose comparison
    // would be caught.
    for (const char *mime : {"text/plain", "application/x-rayloom-fw-object", "application/x-qt-image"})
        EXPECT_FALSE(probe.Ask(QString::fromLatin1(mime)).isValid()) << mime;
    EXPECT_EQ(probe.RenderCount(), 0);
    EXPECT_TRUE(probe.Ask(QString::fromLatin1(LcOleMimeData::kObjectFormat)).isValid());
    // Without a set nothing renders.
    LfReleaseCutEntities();
    EXPECT_FALSE(probe.Ask(QString::fromLatin1(LcOleMimeData::kObjectFormat)).isValid());
}

TEST_F(LfOleDataSourceTest, CopyAfterCutReplacesTheSetAndClearsTheCutFlag)
{
    ASSERT_NE(LfCutEntitiesToClipboard(m_list), nullptr);
    EXPECT_EQ(LfIsClipboardCut(), 1);
    EXPECT_EQ(LfIsEntityCut(m_entities[0], &m_window), 1);
    LcObject::Read cut;
    ASSERT_EQ(LfGetClipboardEntityHeaders(&cut), 1);
    EXPECT_NE(cut.windowKey, 0u);
    cut.DestroyEntities();

    _LtEntityRef *one = LiEntityRefPrepend(nullptr, m_entities[2]);
    ASSERT_NE(LfCopyEntitiesToClipboard(one, 1, 0), nullptr);
    // The caller's list can be freed right after the copy, as the clipboard set does not depend on
    // it.
    LiEntityRefDestroy(one);
    EXPECT_EQ(LfIsClipboardCut(), 0);
    EXPECT_EQ(LfIsEntityCut(m_entities[0], &m_window), 0);
    // The returned list belongs to the caller, who frees it below.
    _LtEntityRef *set = LfClipboardSetTargets();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->entity, m_entities[2]);
    EXPECT_EQ(set->next, nullptr);
    LiEntityRefDestroy(set);
    // Nothing to copy gives no data and leaves the set.
    EXPECT_EQ(LfCopyEntitiesToClipboard(nullptr, 1, 0), nullptr);
}

TEST_F(LfOleDataSourceTest, AnotherProgramsDataUndimsTheCutAndStays)
{
    ASSERT_NE(LfCutEntitiesToClipboard(m_list), nullptr);
    // The test asks only for a rise, since one clipboard change may be reported more than once.
    const int before = m_changes;
    QGuiApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
    EXPECT_GT(m_changes, before);
    EXPECT_EQ(LfIsClipboardCut(), 0);
    EXPECT_EQ(LfIsEntityCut(m_entities[1], &m_window), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
    // A drag's data object after that leaves the text on the clipboard.
    QMimeData *drag = LfCopyEntitiesToClipboard(m_list, 0, 0);
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->hasFormat(QString::fromLatin1(LcOleMimeData::kObjectFormat)));
    // The drag's data still renders although the clipboard now holds another program's text.
    EXPECT_FALSE(drag->data(QString::fromLatin1(LcOleMimeData::kObjectFormat)).isEmpty());
    delete drag;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied elsewhere"));
}

TEST_F(LfOleDataSourceTest, ADestroyedCutEntityEmptiesTheClipboard)
{
    ASSERT_NE(LfCutEntitiesToClipboard(m_list), nullptr);
    LiEntityDestroy(m_entities[1]);
    // The destroyed entity leaves the vector so that TearDown does not destroy it a second time.
    m_entities.erase(m_entities.begin() + 1);
    EXPECT_EQ(LfIsEntityCut(m_entities[0], &m_window), 0);
    const QMimeData *left = QGuiApplication::clipboard()->mimeData();
    // An emptied clipboard may give no mime data at all or data without formats; both count as
    // empty.
    EXPECT_TRUE(!left || left->formats().isEmpty());
    LcObject::Read read;
    EXPECT_EQ(LfGetClipboardEntities(&read), 0);
    // The failed read raises notice 8003 once, while the successful reads of a copy raise none.
    EXPECT_EQ(m_callBack.Count(8003), 1);
}

TEST_F(LfOleDataSourceTest, RenderingWarnsOfAGoneEntityAndEmptiesTheClipboard)
{
    QMimeData *data = LfCopyEntitiesToClipboard(m_list, 1, 0);
    ASSERT_NE(data, nullptr);
    // This set was copied, not cut, and the loss is noticed only when the data is rendered below.
    LiEntityDestroy(m_entities[0]);
    m_entities.erase(m_entities.begin());
    // The bytes are held by value, so they stay readable after the rendering has emptied the
    // clipboard. They hold the two entities that are left.
    const QByteArray bytes = data->data(QString::fromLatin1(LcOleMimeData::kObjectFormat));
    EXPECT_EQ(m_callBack.Count(8153), 1);
    LcObject::Read read;
    ASSERT_EQ(LcObject::ReadFirst(bytes, &read), LcObject::eOK);
    EXPECT_EQ(read.entities.size(), 2u);
    read.DestroyEntities();
    // Only the address is compared, as the clipboard may already have deleted the object.
    EXPECT_NE(QGuiApplication::clipboard()->mimeData(), data);
}
