#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "viewmodel/view_model_context.h"

// The settings the configuration pages show, each by an id ("logLevel", "dns.listen",
// "app.autoRun", ...), read from the store and written through its notifier as a copy of the
// notifier's current record in which only that one field differs.
//
// Values travel as: bool; qint64; QString; enumerations as their member name (QString); lists
// as QStringList; maps as a QVariantList of two-text QStringLists (key, value) in order;
// an unset optional text as a null QVariant.

namespace ovra {

class SettingFieldsModel : public QObject
{
    Q_OBJECT

public:
    SettingFieldsModel(const ViewModelContext &state, QStringList ids, QObject *parent = nullptr);

    const QStringList &ids() const { return m_ids; }
    ViewModelContext state() const { return m_state; }

    // The field's current value; an invalid QVariant for an unknown id.
    QVariant value(const QString &id) const;
    // Writes the field through its notifier; a value equal to the stored one changes nothing.
    void setValue(const QString &id, const QVariant &value);

    // Every field id the pages know.
    static QStringList knownIds();
    // The member names of an enumeration field's options, in order; empty for other fields.
    static QStringList enumOptions(const QString &id);

signals:
    // Only the fields whose value differs from the one last told.
    void valueChanged(const QString &id);

private:
    void refresh();

    ViewModelContext m_state;
    QStringList m_ids;
    QHash<QString, QVariant> m_seen;
};

} // namespace ovra
