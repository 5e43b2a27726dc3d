/*
 * Gives toggle buttons an accessible interface whose role comes from a property on the button.
 * setToggleRole stores the role and, on its first call, installs the factory; Qt then asks the
 * factory for objects, and it answers only for buttons carrying that property, reporting them as
 * checkable with their live checked state.
 */
#include "ui/widgets/toggle_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace ovra::ui {
namespace {

const char *const kRoleProperty = "ovraToggleRole";

class ToggleAccessible : public QAccessibleWidget
{
public:
    ToggleAccessible(QAbstractButton *button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // With no accessible name set, the button's own label serves as the name.
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text();
        return text;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &name) override
    {
        // Both action names end in the same click.
        if (name == toggleAction() || name == pressAction())
            button()->click();
    }
};

QAccessibleInterface *toggleFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (!button)
        return nullptr;
    const QVariant role = button->property(kRoleProperty);
    // Returning null leaves unmarked buttons to Qt's own interfaces.
    if (!role.isValid())
        return nullptr;
    return new ToggleAccessible(button, QAccessible::Role(role.toInt()));
}

} // namespace

void setToggleRole(QAbstractButton *button, QAccessible::Role role)
{
    // A function-local static runs this once, so repeated calls install the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&toggleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    button->setProperty(kRoleProperty, int(role));
}

} // namespace ovra::ui
