#pragma once

#include <QToolButton>

namespace ovra {

// A text for a widget that takes "&" as a shortcut mark (tool buttons, menus): every "&" shows
// as itself.
QString mnemonicSafe(QString text);

// A navigation destination: icon and label. A label too wide for the button is cut with an
// ellipsis when drawn; a compressible button asks for no more width than its icon needs.
class NavigationButton : public QToolButton
{
    Q_OBJECT

public:
    explicit NavigationButton(QWidget *parent = nullptr);

    void setCompressible(bool compressible);
    // The label as drawn at the button's width (a bar's label may take two lines) and the font
    // it is drawn in (a bar's label shrinks before it is cut).
    QString shownText() const;
    QFont shownFont() const;
    // The label as written, without the mnemonic escape.
    QString label() const;
    // The width at which the whole label shows.
    int labelWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Fitted
    {
        QString text;
        QFont font;
    };
    Fitted fitted() const;
    int labelMargin() const;
    // Where the selected destination's pill lies.
    QRectF indicatorRect() const;

    bool m_compressible = false;
};

} // namespace ovra
