#pragma once

#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "viewmodel/settings/setting_fields.h"
#include "viewmodel/settings/setting_validators.h"

namespace ovra {

// The port dialog's form: five texts read once from the stored ports, the expanded flag, and
// Submit and Reset, which write all five ports at once.
class PortDialogModel : public QObject
{
    Q_OBJECT

public:
    explicit PortDialogModel(const ViewModelContext &state, QObject *parent = nullptr);

    const PortTexts &texts() const { return m_texts; }
    QString text(PortField field) const { return m_texts[std::size_t(field)]; }
    void setText(PortField field, const QString &text);

    // While collapsed only the mixed port is shown.
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // The field's message for the texts as they are now.
    std::optional<QString> error(PortField field) const;

    // Checks all five fields, shown or hidden. A hidden field that fails expands the form.
    // When every field passes, writes the five numbers and asks to close. True when written.
    bool submit();
    // Asks for confirmation; confirmed, writes 7890 and four zeros and asks to close. True when
    // written.
    QCoro::Task<bool> reset();

signals:
    void expandedChanged();
    void closeRequested();

private:
    ViewModelContext m_state;
    PortTexts m_texts;
    bool m_expanded = false;
};

} // namespace ovra
