#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace ovra::ui {

// Widgets side by side while all of them fit at their minimum widths, else one under the other:
// a row of buttons or tags that must not run off a narrow window.
class WrapRow : public QWidget
{
    Q_OBJECT

public:
    explicit WrapRow(int spacing, QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    bool isStacked() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> shown() const;
    int sideBySideWidth() const;
    void arrange(int width);

    QBoxLayout *m_layout;
    QList<QWidget *> m_widgets;
    int m_spacing;
};

} // namespace ovra::ui
