#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include "ui/widgets/common_app_bar.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/localized_page.h"

#ifndef Q_MOC_RUN
#include "state/page_state.h"
#endif

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QVBoxLayout;

// The page shell: an app bar 56 high (title or search field, and the page's actions), an
// optional row of keyword chips, the body and an optional floating button. A page that passes
// a search configuration gets a search button and the app bar's search mode.

namespace ovra::ui {

class CommonPopScope;
class SystemBackBlock;

class CommonScaffold : public QWidget
{
    Q_OBJECT

public:
    struct Props
    {
        QWidget *body = nullptr;
        // Used unchanged when given; the scaffold then builds no app bar and search mode has
        // no visible effect.
        QWidget *appBar = nullptr;
        // None: the theme's page background (surface).
        std::optional<QColor> backgroundColor;
        // Required whenever `appBar` is not given.
        QString title;
        QList<QWidget *> actions;
        QWidget *floatingActionButton = nullptr;
        std::optional<AppBarSearchState> searchState;
        // Kept for callers; a desktop window has no bottom inset to avoid.
        bool avoidBottomInset = true;
    };

    explicit CommonScaffold(Props props, QWidget *parent = nullptr);
    ~CommonScaffold() override;

    QWidget *body() const { return m_body; }
    QWidget *appBar() const { return m_appBar; }
    QWidget *floatingActionButton() const { return m_fab; }
    // The built app bar (none when an app bar was given).
    CommonAppBar *builtAppBar() const { return m_builtBar; }

    void setTitle(const QString &title);
    void setActions(const QList<QWidget *> &actions);
    // A rebuild with a search parameter: an equal one changes nothing, an unequal one replaces
    // the app bar's search state (which as a rule ends search mode).
    void setSearchState(const std::optional<AppBarSearchState> &searchState);

    const AppBarState &appBarState() const { return m_appBarState; }
    bool isSearching() const;
    QString searchText() const;
    QLineEdit *searchField() const { return m_searchField; }

    // Starts search mode, as the search button does.
    void enterSearching();
    // The close button: empties a non-empty field, or leaves search mode when it is empty.
    void handleClear();
    // Leaves search mode (clearing the field first); nothing when not searching.
    void handleExitSearching();

    QStringList keywords() const { return m_keywords; }
    void setKeywords(const QStringList &keywords);
    // Removes the first occurrence of the keyword.
    void removeKeyword(const QString &keyword);

signals:
    void appBarStateChanged();
    void keywordsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A language change (QEvent::LanguageChange) reads the search hint again.
    void changeEvent(QEvent *event) override;

private:
    void setAppBarState(AppBarState state);
    void updateSearchState(const std::function<AppBarSearchState(const AppBarSearchState &)> &fn);
    void rebuildAppBar();
    void rebuildKeywords();
    void placeFloatingButton();
    void clearInput();

    Props m_props;
    AppBarState m_appBarState;
    QStringList m_keywords;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_appBar;
    QPointer<CommonAppBar> m_builtBar;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_keywordBox;
    QPointer<QWidget> m_fab;
    QLineEdit *m_searchField = nullptr;
    QPointer<IconButton> m_searchButton;
    QPointer<IconButton> m_searchBack;
    QPointer<IconButton> m_searchClose;
    QPointer<SystemBackBlock> m_backBlock;
    QPointer<CommonPopScope> m_popScope;
};

// The short form for settings pages: a title, actions and a body.
class BaseScaffold : public CommonScaffold
{
    Q_OBJECT

public:
    BaseScaffold(const QString &title, QWidget *body, QList<QWidget *> actions = {},
                 QWidget *parent = nullptr);
    // A catalogue title, read again after every language change.
    BaseScaffold(CatalogueText title, QWidget *body, QList<QWidget *> actions = {},
                 QWidget *parent = nullptr);
};

} // namespace ovra::ui
