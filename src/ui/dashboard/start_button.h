#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/kit_button.h"
#include "viewmodel/dashboard/start_button_view_model.h"

class QVariantAnimation;

// The dashboard's floating control: the start and stop button once the first connection is
// ready, before that the sign-in call to action, the sync progress or the error with a retry.

namespace ovra {

class FrameTicker;
class PageRegistry;
}

namespace ovra::ui {

class StartSwitcher;

// A pill button painted by the dashboard: an optional icon before the text, an optional icon
// (or a spinner) after it.
class PillButton : public KitButton
{
    Q_OBJECT

public:
    enum class Look
    {
        filled,
        outlinedError,
        disabled,
    };

    PillButton(Look look, const QString &text, QWidget *parent = nullptr);

    void setLeadingIcon(std::optional<char16_t> icon);
    void setTrailingIcon(std::optional<char16_t> icon);
    // A spinner before the text (leading) or in place of the trailing icon.
    void setLeadingSpinner(bool on);
    void setTrailingSpinner(bool on);
    bool trailingSpinner() const { return m_trailingSpinner; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTimer();

    Look m_look;
    std::optional<char16_t> m_leading;
    std::optional<char16_t> m_trailing;
    bool m_leadingSpinner = false;
    bool m_trailingSpinner = false;
    FrameTicker *m_spin;
    int m_step = 0;
};

// The start and stop button: the play/pause icon, turned by the owner's controller, and the
// label.
class StartStopButton : public KitButton
{
    Q_OBJECT

public:
    StartStopButton(const QString &label, const QVariantAnimation *playPause,
                    QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<const QVariantAnimation> m_playPause;
};

class StartButton : public QWidget
{
    Q_OBJECT

public:
    StartButton(const ViewModelContext &context, PageRegistry *registry, QWidget *parent = nullptr);

    StartButtonViewModel *model() const { return m_model; }
    // The child shown now and its key.
    QWidget *child() const;
    QString childKey() const { return m_key; }
    // The play/pause value: 0 play, 1 pause.
    double playPauseValue() const;

    QSize sizeHint() const override;

private:
    void rebuild();
    QWidget *buildChild();
    void openPlans();
    QCoro::Task<> runRetry(QPointer<PillButton> button);

    StartButtonViewModel *m_model;
    PageRegistry *m_registry;
    QVariantAnimation *m_playPause;
    StartSwitcher *m_switcher;
    QString m_key;
    bool m_running = false;
};

} // namespace ovra::ui
