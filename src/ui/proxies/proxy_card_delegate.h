#pragma once

#include <QStyledItemDelegate>

#include "model/enums.h"
#include "viewmodel/proxies/proxies_common.h"

class QTextLayout;

namespace ovra::ui {

// Paints one proxy card (a child index of the proxies model) into the option's rectangle: the
// name, the type or description line, the delay (a test button, a running mark, "Timeout" or
// "n ms") and, in groups where the core picks, the mark of the pinned proxy.
class ProxyCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProxyCardDelegate(QObject *parent = nullptr);

    void setCardType(ProxyCardType type) { m_cardType = type; }
    ProxyCardType cardType() const { return m_cardType; }
    // The phase of the running-test mark, 0..1.
    void setSpinPhase(double phase) { m_spinPhase = phase; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The area of the card that tests the proxy (the delay text or the test button).
    QRectF delayRect(const QRectF &card) const;

    // The measured line heights of the current theme.
    static TextHeights measure();
    // The delay text and colour for a stored delay (-1 → "Timeout" in red).
    static QString delayText(int delay);
    static QColor delayColor(int delay);

private:
    ProxyCardType m_cardType = ProxyCardType::expand;
    double m_spinPhase = 0;
};

// Draws text in at most `maxLines` lines inside the rectangle, the last one cut with an
// ellipsis. Plain text: nothing in it is markup or a mnemonic.
void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                    const QColor &color, int maxLines, Qt::Alignment align = Qt::AlignLeft);

// A running-test mark: an arc turning with the phase.
void paintSpinner(QPainter &painter, const QRectF &box, const QColor &color, double phase);

} // namespace ovra::ui
