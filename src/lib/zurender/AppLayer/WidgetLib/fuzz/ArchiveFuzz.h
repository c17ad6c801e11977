#pragma once
// The input of the archive fuzz target: the bytes of an ".rla" file as a
// user hands one over (damaged counts, very long names, directories that
// hold themselves, tens of thousands of entities). The file is opened in
// the archive manager and in the library browser, whose trees are then
// walked, each entity's item expanded, to a depth and a number of items
// the walk bounds. Either the file is refused (no archive joins the
// session) or the archive is shown; every expanded item holds no more
// children than its entity has, and closing the archive takes it out
// again. The kit, the framework and the library must be started and a
// session made; the answer is 0, or the number of the broken rule.
#include "Api/LcPrompter.h"
#include "CWidgets/LcArchiveManager.h"
#include "CWidgets/LcLibrary.h"
#include "CWidgets/LcTreeCtrl.h"
#include "CWidgets/LcCWnd.h"
#include "Dialogs/LcYesToAllDialog.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetLibrary.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisesman.h"
#include "lisystem.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace wlafuzz
{
// The walk's bounds: levels below the root, and items in all.
inline constexpr int kMaxDepth = 24;
inline constexpr int kMaxItems = 20000;

class FilePrompter : public LcPrompter
{
public:
    explicit FilePrompter(std::string path) : m_path(std::move(path)) { m_previous = LcPrompter::Set(this); }
    ~FilePrompter() override { LcPrompter::Set(m_previous); }
    FilePrompter(const FilePrompter &) = delete;
    FilePrompter &operator=(const FilePrompter &) = delete;
    int Message(QWidget *, const char *) override { return 0; }
    // The unsaved-changes question is answered with discard.
    int RunModal(QDialog *dialog) override
    {
        if (auto *question = dynamic_cast<LcYesToAllDialog *>(dialog))
            question->YesToAllButton()->click();
        return 0;
    }
    bool ChooseFileToOpenOrSave(QWidget *, int, const std::string &, const std::string &, const std::string &,
                                std::string &chosen) override
    {
        chosen = m_path;
        return true;
    }
    void OpenAddress(const std::string &) override {}

private:
    std::string m_path;
    LcPrompter *m_previous;
};

inline LtNat32 OwnType(_LtEntity *entity)
{
    LtNat32 link = 0;
    const LtNat32 type = LiEntityGetType(entity, &link);
    return link ? link : type;
}

// Expands the tree below item to the bounds: 0, or 3 when an item holds
// more children than its entity.
inline int Walk(LcTreeCtrl &tree, QTreeWidgetItem *item, int depth, int &items)
{
    if (depth > kMaxDepth || items > kMaxItems)
        return 0;
    _LtEntity *entity = LcTreeCtrl::EntityOf(item);
    if (entity)
        tree.ExpandEntity(entity, item);
    const int shown = item->childCount();
    if (entity && static_cast<std::size_t>(shown) > LfEntityChildren(entity).size())
        return 3;
    for (int i = 0; i < shown && items <= kMaxItems; ++i) {
        ++items;
        if (const int broken = Walk(tree, item->child(i), depth + 1, items))
            return broken;
    }
    return 0;
}

inline int WalkTree(LcWidgetTreeCtrl *widget)
{
    auto *tree = widget ? dynamic_cast<LcTreeCtrl *>(widget->GetWindow()) : nullptr;
    if (!tree)
        return 4;
    int items = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (const int broken = Walk(*tree, tree->topLevelItem(i), 0, items))
            return broken;
    return 0;
}

inline std::vector<_LtEntity *> Archives(_LtEntity *container)
{
    std::vector<_LtEntity *> found;
    for (_LtEntity *child : LfEntityChildren(container))
        if (OwnType(child) == LcArchiveManager::kArchiveType)
            found.push_back(child);
    return found;
}
} // namespace wlafuzz

// Writes the input into folder/fuzz.rla and runs it through both windows;
// shown (when given) counts the windows that showed the archive.
inline int WlFuzzArchives(const std::uint8_t *data, std::size_t size, const std::string &folder,
                          int *shown = nullptr)
{
    if (shown)
        *shown = 0;
    using namespace wlafuzz;
    const std::string path = folder + "/fuzz.rla";
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 1;
    }
    FilePrompter prompter(path);
    LcCWnd parent;
    int broken = 0;
    {
        LcWidgetArchiveManager widget;
        if (widget.Create(&parent, "Archive Manager", 0) & 2)
            return 2;
        auto *manager = dynamic_cast<LcArchiveManager *>(widget.GetWindow());
        if (!manager)
            return 2;
        const std::size_t before = Archives(manager->Root()).size();
        manager->Command(LcArchiveManager::kOpenArchive);
        const auto after = Archives(manager->Root());
        if (after.size() > before + 1)
            broken = 5;
        if (!broken)
            broken = WalkTree(manager->Tree());
        if (!broken && after.size() == before + 1) {
            if (shown)
                ++*shown;
            // The list view of the new archive, then closing it.
            _LtEntity *archive = after.front();
            for (_LtEntity *a : after)
                if (LfEntityName(a) == "fuzz")
                    archive = a;
            manager->LFM_UpdateSelectEntity(nullptr, nullptr);
            _LtEntityRef node{archive, nullptr};
            manager->LFM_UpdateSelectEntity(&node, nullptr);
            manager->Command(LcArchiveManager::kToggleView);
            manager->Command(LcArchiveManager::kUpOneLevel);
            manager->Command(LcArchiveManager::kToggleView);
            manager->Command(LcArchiveManager::kCloseArchive);
            if (Archives(manager->Root()).size() != before)
                broken = 6;
        }
    }
    if (!broken) {
        LcWidgetLibrary widget;
        if (widget.Create(&parent, "Library", 0) & 2)
            return 7;
        auto *library = dynamic_cast<LcLibrary *>(widget.GetWindow());
        if (!library)
            return 7;
        _LtEntity *root = nullptr;
        LtData d{};
        if (!(LiEntityGetVariable(nullptr, 0xC08405, &d) & 2))
            root = static_cast<_LtEntity *>(d.value.ptr);
        const std::size_t before = Archives(root).size();
        library->Command(LcLibrary::kOpenArchive);
        const auto after = Archives(root);
        if (after.size() > before + 1)
            broken = 8;
        if (!broken)
            broken = WalkTree(library->Tree());
        if (shown && after.size() == before + 1)
            ++*shown;
        // Whatever was opened (named by its path) goes again.
        for (_LtEntity *archive : after)
            if (LfEntityName(archive) == path)
                LiEntityDestroy(archive);
        if (!broken && Archives(root).size() != before)
            broken = 9;
    }
    ::unlink(path.c_str());
    return broken;
}
