#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "ui/widgets/kit_timing.h"

class QLabel;
class QTimer;
class QVariantAnimation;

// A transient message at the bottom of a page, with an optional action. One at a time per page:
// a new one replaces the one shown. It leaves after its duration (held while the pointer rests on
// it), when its action runs, or on Escape.

namespace ovra::ui {

class FilledButton;

class SnackBar : public QWidget
{
    Q_OBJECT

public:
    struct Action
    {
        QString label;
        std::function<void()> onPressed;
    };

    // Shows the message over the bottom of `host`. The message is plain text.
    static SnackBar *show(QWidget *host, const QString &message,
                          std::optional<Action> action = std::nullopt,
                          timing::Interval duration = timing::kSnackBarDuration);
    // The snack bar shown on `host` now, none when there is none.
    static SnackBar *current(QWidget *host);

    QString message() const;
    FilledButton *actionButton() const { return m_action; }
    bool isLeaving() const { return m_leaving; }
    // Starts leaving (the action, the timer and Escape end here).
    void dismiss();
    // Shows the message in the error colours (a failed operation).
    void setErrorTone(bool error);
    bool isErrorTone() const { return m_error; }

    QSize sizeHint() const override;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SnackBar(QWidget *host, const QString &message, std::optional<Action> action,
             timing::Interval duration);
    void place();

    QPointer<QWidget> m_host;
    QLabel *m_label;
    FilledButton *m_action = nullptr;
    std::function<void()> m_onAction;
    QTimer *m_timer;
    QVariantAnimation *m_slide;
    bool m_leaving = false;
    bool m_error = false;
};

} // namespace ovra::ui
