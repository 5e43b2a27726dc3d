#pragma once

#include <functional>
#include <type_traits>

#include <QPointer>
#include <QWidget>

#include "l10n/app_localizations.h"

class QAbstractButton;
class QLabel;

// How a view follows the language: every kept page registers what it shows with
// followLanguageChanges (or shows catalogue texts through localizeText) and reads its texts
// again when the language changes, keeping everything else it holds.

namespace ovra::ui {

// A message of the catalogue without arguments, e.g. &AppLocalizations::retry.
using CatalogueText = QString (AppLocalizations::*)() const;

inline QString catalogueText(CatalogueText text)
{
    return (appLocalizations.*text)();
}

// A text read in the language of the moment: a fixed text, a message of the catalogue, or a
// function that reads the catalogue (a message with arguments). Widgets that take one show it
// now and again after every language change.
class LocalText
{
public:
    LocalText() = default;
    LocalText(QString fixed)
    {
        if (!fixed.isEmpty())
            m_read = [fixed = std::move(fixed)] { return fixed; };
    }
    LocalText(CatalogueText text)
        : m_read([text] { return catalogueText(text); })
    {}
    template <class F,
              std::enable_if_t<
                  std::is_invocable_r_v<QString, F> && !std::is_convertible_v<F, QString>, int> = 0>
    LocalText(F read)
        : m_read(std::move(read))
    {}

    QString text() const { return m_read ? m_read() : QString(); }
    // No text given (or an empty fixed one).
    bool isEmpty() const { return !m_read; }

private:
    std::function<QString()> m_read;
};

// Calls `retranslate` once after a language change has reached `page`. The change comes as an
// event to every widget of the page, so the call waits until they have all had theirs.
void followLanguageChanges(QWidget *page, std::function<void()> retranslate);

// Shows the text now and again after every language change.
void localizeText(QLabel *label, LocalText text);
void localizeText(QAbstractButton *button, LocalText text);

// A page whose content is built again when the language changes, for pages that hold nothing
// but what their content shows.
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

} // namespace ovra::ui
