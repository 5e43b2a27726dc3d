#include "ui/settings/localized_page.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ovra::ui {

LocalizedPage::LocalizedPage(std::function<QWidget *()> build, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void LocalizedPage::rebuild()
{
    m_pending = false;
    QWidget *next = m_build();
    if (!next)
        return;
    auto *box = static_cast<QVBoxLayout *>(layout());
    if (m_content) {
        box->replaceWidget(m_content, next);
        // Later: the old content may be inside the handler that changed the language.
        m_content->hide();
        m_content->deleteLater();
    } else {
        box->addWidget(next);
    }
    m_content = next;
}

void LocalizedPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event reaches every widget of the page; one rebuild, after the event has passed.
    if (event->type() == QEvent::LanguageChange && !m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            if (m_pending)
                rebuild();
        });
    }
}

} // namespace ovra::ui
