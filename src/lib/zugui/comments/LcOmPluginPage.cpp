/*
 * Binds a fixed column of check boxes, created hidden, to the plug-ins of the database that are
 * comment sources. Activation reloads the source list, labels and shows a box for each source that
 * has one, then derives the selected flags from the boxes. List, boxes and flags are matched by
 * index alone, so Update sizes the flags anew from the list each time.
 */
#include "comments/LcOmPluginPage.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "tool/LcOmCommentPlugin.h"

LcOmPluginPage::LcOmPluginPage(QWidget *parent) : QWidget(parent), m_images(kIconSize, kIconSize)
{
    setObjectName(QStringLiteral("LcOmPluginPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (int i = 0; i < kNumChecks; ++i) {
        m_checks[i] = new QCheckBox(this);
        LcOmDesktopResourceModule::SetControlId(m_checks[i], kFirstCheckId + i);
        m_checks[i]->hide();
        layout->addWidget(m_checks[i]);
    }
    layout->addStretch(1);
}

void LcOmPluginPage::LoadCommentPlugins()
{
    m_plugins.clear();
    // The list keeps its address: the results list shows its icons.
    m_images = LcOmImageList(kIconSize, kIconSize);
    const int count = LcOpDB::GetNumPlugins();
    for (int i = 0; i < count; ++i) {
        LcOmCommentPlugin *plugin = LcOmCommentPlugin::FromPlugin(LcOpDB::GetPlugin(i));
        // Other kinds of plug-in are skipped, so a source's index here can be lower than its
        // database index.
        if (!plugin)
            continue;
        // The offset is taken before the source's own icons are added: sources with 3 and 2 icons
        // get offsets 0 and 3.
        m_plugins.push_back({plugin, m_images.GetImageCount()});
        if (const LcOmImageList *icons = plugin->GetImageList())
            for (int k = 0; k < icons->GetImageCount(); ++k)
                m_images.Add(icons->GetIcon(k));
    }
}

void LcOmPluginPage::OnSetActive()
{
    LoadCommentPlugins();
    for (int i = 0; i < kNumChecks; ++i) {
        if (i < GetNumPlugins()) {
            LcUWideStringBuffer name;
            m_plugins[size_t(i)].plugin->GetUserString(&name);
            m_checks[i]->setText(QString::fromUtf16(reinterpret_cast<const char16_t *>(name.GetString()),
                                                    qsizetype(name.GetLength())));
            m_checks[i]->show();
            if (!m_initialised)
                m_checks[i]->setChecked(true);
        } else {
            m_checks[i]->hide();
        }
    }
    // Set after the loop, which checks the boxes only while this is 0, and before Update, which
    // ignores the boxes until it is 1.
    m_initialised = 1;
    Update(1);
}

void LcOmPluginPage::Update(int)
{
    // The boxes are the page's data: reading them is the exchange. A
    // source beyond the boxes cannot be left out, so it is always searched.
    m_selected.assign(m_plugins.size(), 1);
    if (!m_initialised)
        return;
    for (size_t i = 0; i < m_plugins.size(); ++i)
        m_selected[i] = i >= size_t(kNumChecks) || m_checks[i]->isChecked() ? 1 : 0;
}

int LcOmPluginPage::IsPluginSelected(int index)
{
    // Reads the boxes afresh, so a click made since activation counts without a signal handler.
    Update(1);
    return index >= 0 && size_t(index) < m_selected.size() ? int(m_selected[size_t(index)]) : 0;
}

LcOmCommentPlugin *LcOmPluginPage::GetPlugin(int index) const
{
    return index >= 0 && index < GetNumPlugins() ? m_plugins[size_t(index)].plugin : nullptr;
}

int LcOmPluginPage::GetPluginImageOffset(int index) const
{
    return index >= 0 && index < GetNumPlugins() ? m_plugins[size_t(index)].imageOffset : 0;
}

QCheckBox *LcOmPluginPage::GetCheckBox(int index) const
{
    return index >= 0 && index < kNumChecks ? m_checks[index] : nullptr;
}
