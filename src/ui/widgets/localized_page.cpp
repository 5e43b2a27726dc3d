/*
 * Ties widgets to language changes. A hidden follower object, parented to the widget, filters its
 * LanguageChange events and runs a callback once on the next event-loop pass. localizeText uses it
 * to reset a label's or button's text. LocalizedPage uses it to swap its whole content for a
 * freshly built one.
 */
#include "ui/widgets/localized_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ovra::ui {

namespace {

// Turns the language-change events a page gets into one deferred call.
class LanguageChangeFollower : public QObject
{
public:
    // Parented to the page, so it is deleted with it and never outlives the widget its callback
    // touches.
    LanguageChangeFollower(QWidget *page, std::function<void()> retranslate)
        : QObject(page)
        , m_retranslate(std::move(retranslate))
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_pending collapses several changes before the queued call runs into a single call.
        if (event->type() == QEvent::LanguageChange && !m_pending) {
            m_pending = true;
            // With this as context, the queued call is dropped if the follower, and so its page,
            // is gone first.
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                m_retranslate();
            });
        }
        // Events are only observed, never swallowed.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_retranslate;
    bool m_pending = false;
};

} // namespace

void followLanguageChanges(QWidget *page, std::function<void()> retranslate)
{
    // Nothing keeps the pointer; the page owns the follower through its QObject parent.
    new LanguageChangeFollower(page, std::move(retranslate));
}

void localizeText(QLabel *label, LocalText text)
{
    label->setText(text.text());
    followLanguageChanges(label, [label, text = std::move(text)] { label->setText(text.text()); });
}

void localizeText(QAbstractButton *button, LocalText text)
{
    button->setText(text.text());
    followLanguageChanges(button,
                          [button, text = std::move(text)] { button->setText(text.text()); });
}

LocalizedPage::LocalizedPage(std::function<QWidget *()> build, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Content is built before following starts, so the first text comes from the current language.
    rebuild();
    followLanguageChanges(this, [this] { rebuild(); });
}

void LocalizedPage::rebuild()
{
    QWidget *next = m_build();
    // A null build keeps the current content.
    if (!next)
        return;
    // The constructor installed a QVBoxLayout, so the cast matches.
    auto *box = static_cast<QVBoxLayout *>(layout());
    // m_content is a QPointer; if the old content was deleted elsewhere it is null and the new one
    // is simply added.
    if (m_content) {
        // The layout hands back the old content's item: ours to delete.
        delete box->replaceWidget(m_content, next);
        // Later: the old content may be inside the handler that changed the language.
        m_content->hide();
        m_content->deleteLater();
    } else {
        box->addWidget(next);
    }
    m_content = next;
}

} // namespace ovra::ui
