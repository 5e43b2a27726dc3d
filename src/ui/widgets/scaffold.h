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

// The small line icons the page chrome draws itself.
enum class IconGlyph
{
    back,
    backOutlined,
    close,
    search,
    moreVert,
};

// Paints a glyph in the given colour and square.
void paintGlyph(QPainter &painter, IconGlyph glyph, const QRectF &box, const QColor &color);

// A round icon button (48 x 48 by default) showing a glyph.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit IconButton(IconGlyph glyph, QWidget *parent = nullptr);

    IconGlyph glyph() const { return m_glyph; }
    // None: the app bar's icon colour (on-surface variant).
    void setColor(std::optional<QColor> color);
    void setIconSize(int size);
    // Padding around the icon; the button is the icon plus twice this.
    void setPadding(int padding);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    IconGlyph m_glyph;
    std::optional<QColor> m_color;
    int m_iconSize = 24;
    int m_padding = 12;
    bool m_hovered = false;
};

// The actions with a blank box `space` wide between each two, then one 8 wide at the end.
// Blank boxes are new widgets with the object name "genActionsGap".
QList<QWidget *> genActions(const QList<QWidget *> &actions, double space = 4);

// The app bar the scaffold and the sheets build: leading, title, actions, 56 high.
class CommonAppBar : public QWidget
{
    Q_OBJECT

public:
    explicit CommonAppBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Replaces the title by a widget (the search field); none restores the title text.
    void setTitleWidget(QWidget *widget);
    // The leading button; none lets the bar imply a back button when its page can be popped.
    void setLeading(QWidget *leading);
    void setAutomaticallyImplyLeading(bool imply);
    void setActions(const QList<QWidget *> &actions);
    void setCenterTitle(bool center);
    // None: no background of its own. A change of colour while the bar is shown blends from
    // the old colour to the new one.
    void setBackground(std::optional<QColor> color);
    // The colour painted now (transparent for none); part way between two while blending.
    QColor shownBackground() const { return m_shownBackground; }
    void setIconColor(std::optional<QColor> color);

    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *leading() const;
    QList<QWidget *> actions() const { return m_actions; }
    bool impliesBackButton() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void applyTheme();

    QHBoxLayout *m_row = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPointer<QWidget> m_titleWidget;
    QPointer<QWidget> m_leading;
    QPointer<IconButton> m_impliedBack;
    QList<QWidget *> m_actions;
    bool m_implyLeading = true;
    bool m_centerTitle = false;
    std::optional<QColor> m_background;
    QColor m_shownBackground = Qt::transparent;
    QVariantAnimation *m_backgroundBlend = nullptr;
    std::optional<QColor> m_iconColor;
};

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
};

} // namespace ovra::ui
