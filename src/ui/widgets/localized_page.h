#pragma once

#include <functional>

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

// Calls `retranslate` once after a language change has reached `page`. The change comes as an
// event to every widget of the page, so the call waits until they have all had theirs.
void followLanguageChanges(QWidget *page, std::function<void()> retranslate);

// Shows the text now and again after every language change.
void localizeText(QLabel *label, CatalogueText text);
void localizeText(QAbstractButton *button, CatalogueText text);
void localizeText(QLabel *label, std::function<QString()> text);
void localizeText(QAbstractButton *button, std::function<QString()> text);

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
