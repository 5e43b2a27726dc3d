#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/dialog_overlay.h"
#include "ui/widgets/dialog_result.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/localized_page.h"

class QLabel;
class QScrollArea;
class QHBoxLayout;

// The shell of every message, prompt and input dialog, and the route that shows it over the
// window with a fade and scale.

namespace ovra::ui {

// A flat text button in the primary colour, as dialogs and sheets use it.
class TextButton : public KitButton
{
    Q_OBJECT

public:
    // The text follows the language.
    explicit TextButton(LocalText text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CommonDialog : public QWidget
{
    Q_OBJECT

public:
    // `title` is shown as plain text and follows the language; `child` is the content (taken
    // over); `actions` are the buttons at the bottom end; `padding` replaces the default content
    // padding.
    CommonDialog(LocalText title, QWidget *child, QList<QWidget *> actions = {},
                 std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);

    QString title() const;
    QWidget *child() const { return m_child; }
    // The scrolling box the content sits in.
    QScrollArea *contentBox() const { return m_scroll; }

    // Sizes the content box for the window's content size: width W - 40 (0 to 300), height at
    // most the smaller of H - 40 and 500.
    void setViewSize(const QSize &viewSize);
    QSize viewSize() const { return m_viewSize; }

    // Closes the dialog's route with the result (a value, or explicit none).
    void close(RouteResult result);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();
    void updateContentSize();
    void focusFirstField();

    QLabel *m_title = nullptr;
    bool m_focusGiven = false;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_child;
    QSize m_viewSize;
};

// The route of a common dialog: black barrier at 38 %, dismissible, optional background blur,
// fade and scale in over 150 ms, fade out over 75 ms.
class DialogRoute : public ModalRoute
{
    Q_OBJECT

public:
    explicit DialogRoute(QWidget *dialog, bool filter = true, QObject *parent = nullptr);

    QWidget *dialog() const { return m_dialog; }

protected:
    QWidget *buildContent(QWidget *overlay) override;
    void layoutContent(const QRect &area, double value) override;

private:
    QPointer<QWidget> m_dialog;
    TransformEffect *m_effect = nullptr;
};

// Shows the dialog (as a rule a CommonDialog) over the navigator of `context`; the route's
// result is what the dialog is closed with, dismissed when the barrier or Escape takes it away.
// Returns none (and deletes the dialog) when `context` is in no navigator.
DialogRoute *showCommonDialog(QWidget *context, QWidget *dialog, bool filter = true);
// The same, awaited.
QCoro::Task<RouteResult> showCommonDialogAsync(QWidget *context, QWidget *dialog,
                                               bool filter = true);

// The message dialog: true on confirm, false on cancel, dismissed otherwise. An empty `title`
// gives the "tip" text, an empty `confirmText` the "confirm" text. The message is plain,
// selectable text. Every text follows the language while the dialog is open.
QCoro::Task<DialogResult<bool>> showMessageDialog(QWidget *context, LocalText message,
                                                  LocalText title = {}, LocalText confirmText = {},
                                                  bool cancelable = true);

} // namespace ovra::ui
