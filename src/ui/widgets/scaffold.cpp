/*
 * Builds the page shell as a vertical layout of app bar, keyword-chip box and body, with the
 * floating button placed by hand over the bottom-right corner. The current AppBarState drives
 * rebuildAppBar, which sets up the scaffold's own bar either for search mode or for normal mode.
 * Search mode puts a back button, the search field and a close button in the bar. Normal mode
 * shows the title, a search button when the page is configured for one, and the page's actions.
 * While searching, a back block and a pop scope are held so that a back attempt leaves search mode
 * first. Keywords are shown as deletable chips in a wrapping FlowLayout, rebuilt whenever the list
 * changes.
 */
#include "ui/widgets/scaffold.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// The search-mode bar background for dark and light themes, and the search-mode icon colour, as
// chosen in rebuildAppBar.
const QColor kSearchBarDark = QColor::fromRgba(0xFF212121u);
const QColor kSearchBarLight = QColor::fromRgba(0xFFFFFFFFu);
const QColor kSearchIcon = QColor::fromRgba(0xFF9E9E9Eu);

// Lays its items out left to right, wrapping, with fixed gaps between items and rows.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
        : QLayout(parent)
        , m_h(hSpacing)
        , m_v(vSpacing)
    {}
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    ~FlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem *takeAt(int i) override
    {
        return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement without moving anything and returns only the height it would need.
    int heightForWidth(int width) const override { return doLayout(QRect(0, 0, width, 0), true); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        doLayout(rect, false);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The largest single minimum plus margins is enough, because narrow widths can put each item
    // on its own line.
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    int doLayout(const QRect &rect, bool testOnly) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        int x = area.x();
        int y = area.y();
        int lineHeight = 0;
        for (QLayoutItem *item : m_items) {
            const QSize hint = item->sizeHint();
            // An item wraps only when it is not first on its line, so an item wider than the area
            // sits alone and overflows.
            if (x > area.x() && x + hint.width() > area.right() + 1) {
                x = area.x();
                y += lineHeight + m_v;
                lineHeight = 0;
            }
            if (!testOnly)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + m_h;
            lineHeight = std::max(lineHeight, hint.height());
        }
        // Height from the rectangle's top to the last line's bottom, plus the bottom margin. With
        // 16 px margins and two lines of 32 px chips and an 8 px gap: the second line starts at
        // 56, so 56 + 32 + 16 = 104. With no items the result is the top and bottom margins alone.
        return y + lineHeight - rect.y() + m.bottom();
    }

    QList<QLayoutItem *> m_items;
    int m_h;
    int m_v;
};

} // namespace

// ---- CommonScaffold ----

CommonScaffold::CommonScaffold(Props props, QWidget *parent)
    : QWidget(parent)
    , m_props(std::move(props))
{
    setObjectName(QStringLiteral("commonScaffold"));
    // The app bar's state starts from the page's search configuration.
    m_appBarState = AppBarState::forSearch(m_props.searchState);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    if (m_props.appBar) {
        m_appBar = m_props.appBar;
    } else {
        m_builtBar = new CommonAppBar(this);
        m_appBar = m_builtBar;
    }
    m_appBar->setParent(this);
    m_layout->addWidget(m_appBar);

    m_keywordBox = new QWidget(this);
    m_keywordBox->setObjectName(QStringLiteral("keywordBox"));
    m_keywordBox->hide();
    m_layout->addWidget(m_keywordBox);

    // A page without a body still gets an empty widget, so the layout always has its stretch slot.
    m_body = m_props.body ? m_props.body : new QWidget;
    m_body->setParent(this);
    m_layout->addWidget(m_body, 1);

    // The floating button is not in the layout; placeFloatingButton positions it on resize and
    // raises it above the body.
    if (m_props.floatingActionButton) {
        m_fab = m_props.floatingActionButton;
        m_fab->setParent(this);
        m_fab->show();
        m_fab->raise();
    }

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(appLocalizations.search());
    m_searchField->hide();
    // textEdited fires only for user edits, not for clear() or setText, which is why clearInput
    // reports the empty text itself.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const auto &s = m_appBarState.searchState)
            s->onSearch(text);
    });

    // A theme change rebuilds the bar so the search-mode colours follow the new scheme.
    connect(&theme(), &Theme::changed, this, [this] {
        rebuildAppBar();
        update();
    });
    rebuildAppBar();
}

CommonScaffold::~CommonScaffold()
{
    // Leaving the page while searching releases the back block with it.
    delete m_backBlock;
    // m_popScope is a QPointer, so a scope already deleted is null here.
    delete m_popScope;
}

void CommonScaffold::setTitle(const QString &title)
{
    m_props.title = title;
    rebuildAppBar();
}

void CommonScaffold::setActions(const QList<QWidget *> &actions)
{
    m_props.actions = actions;
    rebuildAppBar();
}

void CommonScaffold::setSearchState(const std::optional<AppBarSearchState> &searchState)
{
    // Comparing with the last parameter rather than the live state lets an equal parameter leave a
    // search in progress untouched.
    if (searchState == m_props.searchState)
        return;
    m_props.searchState = searchState;
    setAppBarState(m_appBarState.withSearchState(searchState));
}

bool CommonScaffold::isSearching() const
{
    // An empty query still counts as searching; only an absent one does not.
    return m_appBarState.searchState && m_appBarState.searchState->query.has_value();
}

QString CommonScaffold::searchText() const
{
    return m_searchField->text();
}

void CommonScaffold::setAppBarState(AppBarState state)
{
    // An equal state neither rebuilds nor emits appBarStateChanged.
    if (state == m_appBarState)
        return;
    m_appBarState = std::move(state);
    rebuildAppBar();
    emit appBarStateChanged();
}

void CommonScaffold::updateSearchState(
    const std::function<AppBarSearchState(const AppBarSearchState &)> &fn)
{
    if (!m_appBarState.searchState)
        return;
    setAppBarState(m_appBarState.withSearchState(fn(*m_appBarState.searchState)));
}

void CommonScaffold::enterSearching()
{
    const auto &s = m_appBarState.searchState;
    // Search starts only when both the live state and the page's configuration allow the search
    // button, and not while already searching.
    if (!s || !s->autoAddSearch || !m_props.searchState || !m_props.searchState->autoAddSearch ||
        isSearching())
        return;
    updateSearchState([](const AppBarSearchState &st) { return st.entered(); });
}

void CommonScaffold::clearInput()
{
    m_searchField->clear();
    if (const auto &s = m_appBarState.searchState)
        s->onSearch(QString());
}

void CommonScaffold::handleClear()
{
    if (!isSearching())
        return;
    // The close button works in two steps: the first press empties the text, and a press on an
    // empty field leaves search mode.
    if (!m_searchField->text().isEmpty()) {
        clearInput();
        return;
    }
    updateSearchState([](const AppBarSearchState &st) { return st.left(); });
}

void CommonScaffold::handleExitSearching()
{
    if (!isSearching())
        return;
    // Clearing first reports an empty search before the mode is left.
    clearInput();
    updateSearchState([](const AppBarSearchState &st) { return st.left(); });
}

void CommonScaffold::rebuildAppBar()
{
    const bool searching = isSearching();

    // The back block and the pop scope exist exactly while searching, and wrap only the app
    // bar the scaffold builds: a supplied app bar shows nothing of search mode and holds
    // neither.
    const bool wrapped = searching && m_builtBar;
    if (wrapped && !m_backBlock) {
        m_backBlock = new SystemBackBlock(nullptr, this);
        m_backBlock->hide();
        // The callback may run after the scaffold is gone, so it checks a guarded pointer.
        // Returning true lets the pop go ahead; returning false consumes it and leaves search mode
        // instead.
        QPointer<CommonScaffold> self(this);
        m_popScope = CommonPopScope::withAnswer(
            [self] {
                if (!self || !self->isSearching())
                    return true;
                self->handleExitSearching();
                return false;
            },
            nullptr, this);
        m_popScope->hide();
        m_popScope->attach();
    } else if (!wrapped && m_backBlock) {
        delete m_backBlock;
        // Leaving search mode may happen inside the scope's own callback: it stops answering
        // pop attempts now and goes once that callback has returned.
        if (CommonPopScope *scope = m_popScope) {
            scope->detach();
            scope->deleteLater();
            m_popScope = nullptr;
        }
    }

    // A supplied app bar is never modified.
    if (!m_builtBar)
        return;
    CommonAppBar *bar = m_builtBar;
    const SchemeColors &c = theme().colors();
    if (searching) {
        // The search buttons are made once, as children of the bar, and reused on each rebuild.
        if (!m_searchBack) {
            m_searchBack = new IconButton(IconGlyph::back, bar);
            m_searchBack->setObjectName(QStringLiteral("searchBackButton"));
            connect(m_searchBack, &QAbstractButton::clicked, this,
                    &CommonScaffold::handleExitSearching);
        }
        if (!m_searchClose) {
            m_searchClose = new IconButton(IconGlyph::close, bar);
            m_searchClose->setObjectName(QStringLiteral("searchCloseButton"));
            connect(m_searchClose, &QAbstractButton::clicked, this, &CommonScaffold::handleClear);
        }
        bar->setLeading(m_searchBack);
        TextStyle style = theme().titleLarge();
        m_searchField->setFont(style.font);
        QPalette pal = m_searchField->palette();
        const QColor background = theme().isDark() ? kSearchBarDark : kSearchBarLight;
        pal.setColor(QPalette::Base, background);
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Text, theme().isDark() ? QColor(Qt::white) : c.onSurface);
        m_searchField->setPalette(pal);
        // Read before the field is placed in the bar, so a rebuild while already searching, such
        // as a theme change, does not take focus again.
        const bool wasShown = m_searchField->isVisible();
        bar->setTitleWidget(m_searchField);
        bar->setActions(genActions({m_searchClose}));
        bar->setBackground(background);
        bar->setIconColor(kSearchIcon);
        if (!wasShown)
            m_searchField->setFocus(Qt::OtherFocusReason);
    } else {
        bar->setLeading(nullptr);
        bar->setTitleWidget(nullptr);
        m_searchField->hide();
        QList<QWidget *> actions;
        const auto &s = m_appBarState.searchState;
        // The search button comes first, ahead of the page's actions, and is hidden rather than
        // deleted when the search configuration goes away.
        if (s && m_props.searchState && m_props.searchState->autoAddSearch) {
            if (!m_searchButton) {
                m_searchButton = new IconButton(IconGlyph::search, bar);
                m_searchButton->setObjectName(QStringLiteral("searchButton"));
                connect(m_searchButton, &QAbstractButton::clicked, this,
                        &CommonScaffold::enterSearching);
            }
            actions.append(m_searchButton);
        } else if (m_searchButton) {
            m_searchButton->hide();
        }
        actions.append(m_props.actions);
        if (m_searchClose)
            m_searchClose->hide();
        bar->setTitle(m_props.title);
        bar->setActions(genActions(actions));
        bar->setBackground(std::nullopt);
        bar->setIconColor(std::nullopt);
    }
}

void CommonScaffold::setKeywords(const QStringList &keywords)
{
    if (keywords == m_keywords)
        return;
    m_keywords = keywords;
    rebuildKeywords();
    emit keywordsChanged();
}

void CommonScaffold::removeKeyword(const QString &keyword)
{
    const qsizetype index = m_keywords.indexOf(keyword);
    if (index < 0)
        return;
    // The list is changed on a copy, so setKeywords sees the difference and rebuilds.
    QStringList next = m_keywords;
    next.removeAt(index);
    setKeywords(next);
}

void CommonScaffold::rebuildKeywords()
{
    const auto old = m_keywordBox->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Later: the press of one of these chips may be what got us here.
    for (QWidget *w : old) {
        w->hide();
        w->deleteLater();
    }
    // A widget holds one layout, so the old one must go before the new FlowLayout is installed on
    // the box.
    delete m_keywordBox->layout();
    if (m_keywords.isEmpty()) {
        m_keywordBox->hide();
        return;
    }
    auto *flow = new FlowLayout(m_keywordBox, 8, 8);
    flow->setContentsMargins(16, 16, 16, 16);
    for (const QString &k : m_keywords) {
        // Each chip captures a guarded pointer to the scaffold and its own keyword text, so a tap
        // after the scaffold is gone does nothing.
        QPointer<CommonScaffold> self(this);
        flow->addWidget(new CommonChip(
            k,
            [self, k] {
                if (self)
                    self->removeKeyword(k);
            },
            ChipType::delete_, std::nullopt, m_keywordBox));
    }
    m_keywordBox->show();
}

void CommonScaffold::placeFloatingButton()
{
    if (!m_fab)
        return;
    // The button sits 16 px from the bottom-right corner. For example, a 56×56 button in a 400×600
    // scaffold is placed at (328, 528).
    const QSize s = m_fab->sizeHint().expandedTo(m_fab->minimumSize());
    m_fab->setGeometry(width() - 16 - s.width(), height() - 16 - s.height(), s.width(), s.height());
    m_fab->raise();
}

void CommonScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void CommonScaffold::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_searchField->setPlaceholderText(appLocalizations.search());
    QWidget::changeEvent(event);
}

void CommonScaffold::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_props.backgroundColor.value_or(theme().colors().surface));
}

// ---- BaseScaffold ----

BaseScaffold::BaseScaffold(CatalogueText title, QWidget *body, QList<QWidget *> actions,
                           QWidget *parent)
    : BaseScaffold(catalogueText(title), body, std::move(actions), parent)
{
    // The delegated constructor sets the first title; this connection reads the title again after
    // each language change.
    followLanguageChanges(this, [this, title] { setTitle(catalogueText(title)); });
}

BaseScaffold::BaseScaffold(const QString &title, QWidget *body, QList<QWidget *> actions,
                           QWidget *parent)
    : CommonScaffold(
          [&] {
              // Only body, title and actions are set; every other field keeps its default.
              Props props;
              props.body = body;
              props.title = title;
              props.actions = std::move(actions);
              return props;
          }(),
          parent)
{}

} // namespace ovra::ui
