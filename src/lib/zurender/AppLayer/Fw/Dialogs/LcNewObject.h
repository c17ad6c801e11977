#pragma once
// LcNewObject: asks for one item of a list (a shader of a class, a
// registered window type). OK, or a double click on a row, answers the
// chosen item's value; Cancel answers -1; OK without a choice leaves the
// caller's answer as it was.
#include "Api/LcApplication.h"

#include <QDialog>

class QListWidget;

class LcNewObject : public QDialog
{
public:
    LcNewObject(int *answer, const char *caption, const LtWinfo *items, int count, QWidget *parent,
                void *font);

    QListWidget *List() const { return m_list; }

    void accept() override;
    void reject() override;

private:
    int *m_answer;
    const LtWinfo *m_items;
    int m_count;
    QListWidget *m_list = nullptr;
};
