#pragma once

#include <functional>

#include <QAbstractButton>

namespace ovra::ui {

// A Material-style switch. It shows the value it is given: a click, Space or toggle() asks the
// owner through `onChanged`, and the owner answers with setValue. Takes focus; assistive
// technology sees a checkable switch with its state.
class CommonSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CommonSwitch(bool value, std::function<void(bool)> onChanged = {},
                          QWidget *parent = nullptr);
    bool value() const { return isChecked(); }
    void setValue(bool value);
    // As a click does.
    void toggle();
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    std::function<void(bool)> m_onChanged;
};

} // namespace ovra::ui
