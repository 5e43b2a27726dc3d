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

private:
    std::function<QWidget *()> m_build;
    QPointer<QWidget> m_content;
};

// Calls `retranslate` once after a language change has reached `page`. The change comes as an
// event to every widget of the page, so the call waits until they have all had theirs.
void followLanguageChanges(QWidget *page, std::function<void()> retranslate);

} // namespace ovra::ui
