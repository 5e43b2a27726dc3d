#pragma once

#include <optional>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "state/message_state.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/text.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace ovra {

namespace ui {
class FadeThroughBox;
}

class StatusManager;

// The card of the message on screen, on the high surface-container colour: its text and, when
// it has one, its button. Dragging it sideways past a third of its width swipes it away.
class StatusCard : public QFrame
{
    Q_OBJECT

public:
    explicit StatusCard(QWidget *parent = nullptr);

    void setMessage(const QString &id, const QString &text, const QString &actionLabel);
    QString messageId() const { return m_id; }
    QString text() const;
    QPushButton *actionButton() const { return m_button; }
    // The card is as wide as it is told and as high as its text needs at that width (at least
    // 54), so the boxes around it can size it before it shows.
    void setCardWidth(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void swiped(const QString &id);
    void actionPressed(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyTheme();

    QString m_id;
    ui::EmojiText *m_label;
    QPushButton *m_button;
    std::optional<int> m_pressX;
    int m_dragOffset = 0;
    int m_width = 0;
};

// The compact busy pill of the mobile view, on the surface-container colour: "Loading..." and
// the shared 32 by 32 spinner.
class LoadingPill : public QFrame
{
    Q_OBJECT

public:
    explicit LoadingPill(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The spinner, while the pill shows.
    ui::CommonCircleLoading *spinner() const { return m_spinner; }
    QLabel *label() const { return m_label; }
    // Reads the text again in the language loaded now.
    void retranslate();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QHBoxLayout *m_row;
    QLabel *m_label;
    QPointer<ui::CommonCircleLoading> m_spinner;
};

// Lays the status card and the loading pill over the top of `host`, aligned to its right edge,
// below the overlay top offset. Only the card and the pill take pointer input.
//
// A new message fades through from the one before; the area holding the card follows the
// card's size over a short animation, moving the pill below it; the pill slides in from the
// right and back out.
class StatusOverlay : public QWidget
{
    Q_OBJECT

public:
    StatusOverlay(StatusManager *manager, QWidget *host);

    // Distance from the top of the window at which overlays start.
    void setTopOffset(int offset);
    // The pill shows while loading in the mobile view; the side rail shows it otherwise.
    void setLoading(bool loading, bool mobileView);

    // The live card of the message on screen; null when there is none. Hidden while a new
    // message fades in.
    StatusCard *card() const { return m_card; }
    bool isCardSwitching() const;
    // The area holding the card, and the size it is heading to.
    QWidget *messageArea() const { return m_area; }
    QSize messageAreaTarget() const { return m_areaTarget; }
    bool isAreaResizing() const;

    LoadingPill *pill() const { return m_pill; }
    // Whether the pill shows or is sliding in; false from the moment it starts sliding out.
    bool isLoadingShown() const { return m_pillIn; }
    bool isPillSliding() const;
    // How far the pill is right of its place, in full widths of it with its margins, at the
    // slide's position t (0 out, 1 in place) while it comes in or goes out.
    static double pillOffset(bool comingIn, double t);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void clearIfEmpty();
    StatusCard *makeCard(const CommonMessage &message);
    int cardWidth() const;
    // Sizes the content and starts the area's resize when its size changes.
    void relayout();
    // Places the area, the card box and the pill where they are at this moment.
    void place();

    QPointer<StatusManager> m_manager;
    QWidget *m_host;
    QWidget *m_area;
    QPointer<ui::FadeThroughBox> m_box;
    QPointer<StatusCard> m_card;
    // The size of the card that is fading out, while the new one fades in.
    QSize m_leavingSize;
    QSize m_areaTarget{0, 0};
    QVariantAnimation *m_areaResize;
    bool m_clearPending = false;

    LoadingPill *m_pill;
    QVariantAnimation *m_pillSlide;
    double m_pillT = 0.0;
    bool m_pillIn = false;
    bool m_loadingKnown = false;
    int m_topOffset = 96;
};

} // namespace ovra
