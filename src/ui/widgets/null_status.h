#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui/widgets/loading.h"

// The empty state shown in place of an empty list: an illustration above a bold label, a little
// above the middle. The illustrations are SVG drawings recoloured to the current scheme on a
// star-shaped badge.

namespace ovra::ui {

// The colour's ARGB value in lowercase hexadecimal without leading zeros, its first two digits
// removed ("6750a4" for an opaque colour).
QString colorToHex(const QColor &color);
// The SVG text with each placeholder colour replaced, in order: "#E8DEF8" secondary container,
// "#6750A4" primary, "#FDF7FF" surface, "#C4C7C5" outline variant.
QString recolorSvg(QString svg, const struct SchemeColors &colors);

// An SVG asset drawn at its own size in the colours of the scheme; an error icon when it
// cannot be loaded. Paths are relative to the program's folder unless absolute.
class ThemeAwareSvg : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeAwareSvg(const QString &assetPath, QWidget *parent = nullptr);

    bool failed() const { return m_failed; }
    QSize sizeHint() const override;

    // Where assets are looked for ("assets" beside the program unless set).
    static QString assetRoot();
    static void setAssetRoot(const QString &root);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_renderedText;
    QPixmap m_rendered;
    QSize m_size{200, 200};
    bool m_failed = false;
};

// The star badge in secondary container behind a drawing.
class EmptyIllustration : public QWidget
{
    Q_OBJECT

public:
    EmptyIllustration(const QString &assetPath, const StarShape &shape, QWidget *parent = nullptr);

    ThemeAwareSvg *drawing() const { return m_svg; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StarShape m_shape;
    ThemeAwareSvg *m_svg;
};

EmptyIllustration *proxyEmptyIllustration();
EmptyIllustration *dataEmptyIllustration();
EmptyIllustration *scriptEmptyIllustration();
EmptyIllustration *ruleEmptyIllustration();

class NullStatus : public QWidget
{
    Q_OBJECT

public:
    NullStatus(const QString &label, QWidget *illustration, QWidget *parent = nullptr);

    QString text() const;
    // A new text (another language) is laid out at its own height at once.
    void setText(const QString &text);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRun();

    QWidget *m_run;
    class QLabel *m_text = nullptr;
};

} // namespace ovra::ui
