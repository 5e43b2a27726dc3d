#pragma once

#include <optional>

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ovra {

class StatusManager;

// The card of the message on screen: its text and, when it has one, its button. Dragging it
// sideways past a third of its width swipes it away.
class StatusCard : public QFrame
{
    Q_OBJECT

public:
    explicit StatusCard(QWidget *parent = nullptr);

    void setMessage(const QString &id, const QString &text, const QString &actionLabel);
    QString messageId() const { return m_id; }
    QString text() const;
    QPushButton *actionButton() const { return m_button; }

signals:
    void swiped(const QString &id);
    void actionPressed(const QString &id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_id;
    QLabel *m_label;
    QPushButton *m_button;
    std::optional<int> m_pressX;
    int m_dragOffset = 0;
};

// The compact busy pill of the mobile view: "Loading..." and a spinner.
class LoadingPill : public QFrame
{
    Q_OBJECT

public:
    explicit LoadingPill(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_angle = 0;
    int m_timer = 0;
};

// Lays the status card and the loading pill over the top of `host`, aligned to its right edge,
// below the overlay top offset. Only the card and the pill take pointer input.
class StatusOverlay : public QWidget
{
    Q_OBJECT

public:
    StatusOverlay(StatusManager *manager, QWidget *host);

    // Distance from the top of the window at which overlays start.
    void setTopOffset(int offset);
    // The pill shows while loading in the mobile view; the side rail shows it otherwise.
    void setLoading(bool loading, bool mobileView);

    StatusCard *card() const { return m_card; }
    bool isLoadingShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void relayout();

    QPointer<StatusManager> m_manager;
    QWidget *m_host;
    StatusCard *m_card;
    LoadingPill *m_pill;
    int m_topOffset = 96;
};

} // namespace ovra
