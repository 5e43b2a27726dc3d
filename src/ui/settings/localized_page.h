#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

// A page whose content is built again when the language changes, so every text it shows is
// read anew from the catalogue of the new language.

namespace ovra::ui {

class LocalizedPage : public QWidget
{
    Q_OBJECT

public:
    explicit LocalizedPage(std::function<QWidget *()> build, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // Builds the content again now.
    void rebuild();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::function<QWidget *()> m_build;
    QPointer<QWidget> m_content;
    bool m_pending = false;
};

} // namespace ovra::ui
