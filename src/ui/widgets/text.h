#pragma once

#include <optional>

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include "ui/widgets/theme.h"

// Texts: names with emoji drawn in the emoji font, and a label that offers its full text in a
// tooltip when it does not fit. Both show their text as plain text.

namespace ovra::ui {

struct TextSpan
{
    QString text;
    bool emoji = false;

    bool operator==(const TextSpan &) const = default;
};

// The runs of a text: text between emoji, and each emoji or emoji sequence (keycaps, flags,
// modifier and joiner sequences) on its own. An empty text gives none.
QList<TextSpan> buildTextSpans(const QString &text);

inline const QString kEmojiFontFamily = QStringLiteral("Twemoji");

// A text whose emoji runs use the emoji font, cut at the maximum lines (clipped unless an
// elide mode is given).
class EmojiText : public QWidget
{
    Q_OBJECT

public:
    EmojiText(const QString &text, const TextStyle &style, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setStyle(const TextStyle &style);
    void setMaxLines(std::optional<int> lines);
    // Qt::ElideNone clips (the default).
    void setOverflow(Qt::TextElideMode mode);
    QList<TextSpan> spans() const { return m_spans; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid;
    Laid layoutFor(double width) const;

    QString m_text;
    TextStyle m_style;
    QList<TextSpan> m_spans;
    std::optional<int> m_maxLines;
    Qt::TextElideMode m_overflow = Qt::ElideNone;
};

// A one-line plain-text label that is cut with an ellipsis and carries its full text as a
// tooltip (shown on hover and on a long press) when it does not fit. Without a bounded width
// it never gets a tooltip.
class TooltipText : public QLabel
{
    Q_OBJECT

public:
    explicit TooltipText(const QString &text, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    // True while the text is cut and the tooltip is set.
    bool hasTooltip() const { return !toolTip().isEmpty(); }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();

    QString m_full;
    class QTimer *m_longPress;
};

} // namespace ovra::ui
