#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QString>
#include <QWidget>

#include "ui/widgets/localized_page.h"

class QAbstractButton;

// Chips and the compact button styles.

namespace ovra::ui {

enum class ChipType
{
    action,
    delete_,
};

// "ChipType.action" / "ChipType.delete"
QString chipTypeText(ChipType type);

// An action chip (the whole chip runs the callback) or a chip with a delete control (only the
// control runs it). Label padding 4 on each side, tap target shrink-wrapped. The label follows
// the language.
class CommonChip : public QWidget
{
    Q_OBJECT

public:
    CommonChip(LocalText label, std::function<void()> onPressed,
               ChipType type = ChipType::action, std::optional<QIcon> avatar = std::nullopt,
               QWidget *parent = nullptr);

    ChipType type() const { return m_type; }
    QString label() const { return m_label; }
    // The delete control's area (empty for an action chip).
    QRect deleteRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Space or Enter presses the chip; on a chip with a delete control Delete and Backspace
    // too.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    std::function<void()> m_onPressed;
    ChipType m_type;
    std::optional<QIcon> m_avatar;
    bool m_hovered = false;
    bool m_pressed = false;
};

// Compact filled button: padding 8 by 0, shrink-wrapped, compact density. Restyles `button`.
void applyMinFilledButtonTheme(QAbstractButton *button);
// Compact icon button: padding 4 by 0, compact, icon size 20 scaled by the text scale.
void applyMinIconButtonTheme(QAbstractButton *button);

} // namespace ovra::ui
