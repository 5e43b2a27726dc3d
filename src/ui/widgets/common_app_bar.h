#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/icon_button.h"

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace ovra::ui {

// The app bar the scaffold and the sheets build: leading, title, actions, 56 high.
class CommonAppBar : public QWidget
{
    Q_OBJECT

public:
    explicit CommonAppBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Replaces the title by a widget (the search field); none restores the title text.
    void setTitleWidget(QWidget *widget);
    // The leading button; none lets the bar imply a back button when its page can be popped.
    void setLeading(QWidget *leading);
    void setAutomaticallyImplyLeading(bool imply);
    void setActions(const QList<QWidget *> &actions);
    void setCenterTitle(bool center);
    // None: no background of its own. A change of colour while the bar is shown blends from
    // the old colour to the new one.
    void setBackground(std::optional<QColor> color);
    // The colour painted now (transparent for none); part way between two while blending.
    QColor shownBackground() const { return m_shownBackground; }
    void setIconColor(std::optional<QColor> color);

    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *leading() const;
    QList<QWidget *> actions() const { return m_actions; }
    bool impliesBackButton() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void applyTheme();

    QHBoxLayout *m_row = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPointer<QWidget> m_titleWidget;
    QPointer<QWidget> m_leading;
    QPointer<IconButton> m_impliedBack;
    QList<QWidget *> m_actions;
    bool m_implyLeading = true;
    bool m_centerTitle = false;
    std::optional<QColor> m_background;
    QColor m_shownBackground = Qt::transparent;
    QVariantAnimation *m_backgroundBlend = nullptr;
    std::optional<QColor> m_iconColor;
};

} // namespace ovra::ui
