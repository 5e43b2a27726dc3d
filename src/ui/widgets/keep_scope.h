#pragma once

#include <QWidget>

// Marks a page of a lazily built page list (the home page's pages) as one to keep alive while
// it is out of view. The list asks `keepsAlive` before it discards a page.

namespace ovra::ui {

class KeepScope : public QWidget
{
    Q_OBJECT

public:
    explicit KeepScope(QWidget *child, bool keep, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool keep() const { return m_keep; }
    void setKeep(bool keep) { m_keep = keep; }

    // Whether the page is, or holds directly, a scope that asks to be kept.
    static bool keepsAlive(const QWidget *page);

private:
    QWidget *m_child;
    bool m_keep;
};

} // namespace ovra::ui
