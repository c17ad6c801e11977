#pragma once
// LcOmPluginPage: the source page of the find-comments bar's criteria: one
// check box for each of the first eight comment sources of the plug-in
// database, in database order, and the sources' icons gathered into one
// image list (each source's icons start at its image offset).
//
// The source list is read again on every activation and every find. Before
// the page was ever shown every source counts as selected; from its first
// activation on the check boxes decide, and they keep their states while
// the page lives.

#include <QWidget>

#include <vector>

#include "text/LcOmImageList.h"

class LcOmCommentPlugin;
class QCheckBox;

class LcOmPluginPage : public QWidget
{
public:
    static constexpr unsigned kTemplate = 13114;
    static constexpr int kFirstCheckId = 13247;
    static constexpr int kNumChecks = 8;
    static constexpr int kIconSize = 16;

    explicit LcOmPluginPage(QWidget *parent = nullptr);

    // Reads the comment sources and their icons from the plug-in database.
    void LoadCommentPlugins();
    // The page comes forward: reloads the sources and labels the boxes;
    // the first activation checks them all.
    void OnSetActive();
    // Rebuilds the selected flags (see the file comment).
    void Update(int save);

    int IsPluginSelected(int index);
    // Null, 0 beyond the count.
    LcOmCommentPlugin *GetPlugin(int index) const;
    int GetPluginImageOffset(int index) const;
    int GetNumPlugins() const { return int(m_plugins.size()); }
    const LcOmImageList *GetImageList() const { return &m_images; }
    QCheckBox *GetCheckBox(int index) const;
    int IsInitialised() const { return m_initialised; }

private:
    struct Source
    {
        LcOmCommentPlugin *plugin;
        int imageOffset;
    };

    int m_initialised = 0;
    std::vector<Source> m_plugins;
    std::vector<std::uint32_t> m_selected;
    LcOmImageList m_images;
    QCheckBox *m_checks[kNumChecks];
};
