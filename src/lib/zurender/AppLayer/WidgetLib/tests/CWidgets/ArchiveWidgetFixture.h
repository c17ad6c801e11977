#pragma once
// What the archive manager's, the archive list's and the library
// browser's tests share: a scratch folder, a session, archive files saved
// by the kit's own writer, and a prompter that answers the file dialogs
// from a queue and the unsaved-changes question with a chosen button.
#include "WidgetLibTestSupport.h"

#include "Dialogs/LcYesToAllDialog.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"
#include "sn_store.h"

#include <QDialog>
#include <QPushButton>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

class ArchivePrompter : public LcPrompter
{
public:
    ArchivePrompter() { m_previous = LcPrompter::Set(this); }
    ~ArchivePrompter() override { LcPrompter::Set(m_previous); }

    bool ChooseFileToOpenOrSave(QWidget *, int save, const std::string &filter, const std::string &extension,
                                const std::string &title, std::string &chosen) override
    {
        asked.push_back({save, filter, extension, title});
        if (files.empty())
            return false;
        chosen = files.front();
        files.pop_front();
        return !chosen.empty();
    }
    // The unsaved-changes question is answered with `answer` (a button of
    // the yes-to-all dialog); other dialogs run `modal` when set.
    int RunModal(QDialog *dialog) override
    {
        if (auto *question = dynamic_cast<LcYesToAllDialog *>(dialog)) {
            questions.push_back(question->Message().toStdString());
            labels = {question->YesButton()->text().toStdString(), question->NoButton()->text().toStdString(),
                      question->YesToAllButton()->text().toStdString()};
            QPushButton *button = answer == LcYesToAllDialog::kYes        ? question->YesButton()
                                  : answer == LcYesToAllDialog::kYesToAll ? question->YesToAllButton()
                                                                          : question->NoButton();
            button->click();
            return question->result();
        }
        ++modals;
        if (modal)
            modal(dialog);
        return 0;
    }
    void OpenAddress(const std::string &address) override { addresses.push_back(address); }

    struct Asked
    {
        int save;
        std::string filter, extension, title;
    };
    std::deque<std::string> files;
    std::vector<Asked> asked;
    std::vector<std::string> questions;
    std::vector<std::string> labels;
    std::vector<std::string> addresses;
    int answer = LcYesToAllDialog::kNo;
    int modals = 0;
    std::function<void(QDialog *)> modal;

private:
    LcPrompter *m_previous;
};

class ArchiveWidgetTest : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        char pattern[] = "/tmp/wlarchives-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        session = LiEntityCreateSession("archives", nullptr);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(LiSessionGet(), session);
    }
    void TearDown() override
    {
        if (session)
            LiEntityDestroy(session);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        WidgetLibTest::TearDown();
    }
    std::string Path(const std::string &name) const { return folder + "/" + name; }

    static _LtEntity *Directory(const char *name, std::initializer_list<_LtEntity *> children = {})
    {
        _LtEntity *d = LiEntityCreateDirectory(name, nullptr);
        for (_LtEntity *child : children)
            LiEntitySetEntity(d, child, nullptr, 0x30000);
        return d;
    }
    // A file holding a tree "top" with folders "A" (holding "a1", "a2") and
    // "B", written by the kit and the tree destroyed again.
    std::string ArchiveFile(const std::string &name, const char *top = "Shelf")
    {
        _LtEntity *tree =
            Directory(top, {Directory("A", {Directory("a1"), Directory("a2")}), Directory("B")});
        const std::string path = Path(name);
        EXPECT_EQ(LiEntitySave(tree, path.c_str()), 0u);
        ::unlink((path + ".bak").c_str());
        LiEntityDestroy(tree);
        return path;
    }
    // A file the session's archive list takes: its top holds a class
    // directory ("Materials", with one entity in it).
    std::string ListArchiveFile(const std::string &name, const char *top)
    {
        _LtEntity *tree = Directory(top, {Directory("Materials", {LiEntityCreateScene("in stock")})});
        const std::string path = Path(name);
        EXPECT_EQ(LiEntitySave(tree, path.c_str()), 0u);
        ::unlink((path + ".bak").c_str());
        LiEntityDestroy(tree);
        return path;
    }
    static _LtEntity *Pointer(_LtEntity *entity, LtNat32 code)
    {
        LtData d{};
        if (LiEntityGetVariable(entity, code, &d) & 2)
            return nullptr;
        return static_cast<_LtEntity *>(d.value.ptr);
    }
    static LtNat32 Type(_LtEntity *entity)
    {
        LtNat32 link = 0;
        const LtNat32 type = LiEntityGetType(entity, &link);
        return link ? link : type;
    }
    static std::vector<std::string> Names(_LtEntity *entity)
    {
        std::vector<std::string> names;
        for (_LtEntity *child : LfEntityChildren(entity))
            names.push_back(LfEntityName(child));
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }
    // The first child of entity named name (null when none).
    static _LtEntity *Child(_LtEntity *entity, const std::string &name)
    {
        for (_LtEntity *child : LfEntityChildren(entity))
            if (LfEntityName(child) == name)
                return child;
        return nullptr;
    }
    static _LtEntityRef *Chain(_LtEntity *entity)
    {
        static _LtEntityRef node;
        node = {};
        node.entity = entity;
        return &node;
    }

    std::string folder;
    _LtEntity *session = nullptr;
    ArchivePrompter prompter;
};
