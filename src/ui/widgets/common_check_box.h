#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>

namespace ovra::ui {

// The round check box; the value may be none (drawn unchecked). A click, Space or toggle()
// asks the owner through `onChanged`; setValue shows the owner's answer. Takes focus;
// assistive technology sees a check box with its state.
class CommonCheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    CommonCheckBox(std::optional<bool> value, std::function<void(bool)> onChanged,
                   QWidget *parent = nullptr);
    std::optional<bool> value() const { return m_value; }
    void setValue(std::optional<bool> value);
    void toggle();
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    std::optional<bool> m_value;
    std::function<void(bool)> m_onChanged;
};

} // namespace ovra::ui
