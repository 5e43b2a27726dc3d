#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>

#include "ui/widgets/radio_group.h"

namespace ovra::ui {

// A round radio control bound to a group: checked while the group has its value chosen. A
// click, Space or activate() activates the value in the group. Takes focus; assistive
// technology sees a radio button with its state.
class CommonRadio : public QAbstractButton
{
    Q_OBJECT

public:
    CommonRadio(QVariant value, RadioGroup *group, QWidget *parent = nullptr);
    // As a click does: activates the value in its group.
    void activate();
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    void follow();

    QVariant m_value;
    QPointer<RadioGroup> m_group;
};

} // namespace ovra::ui
