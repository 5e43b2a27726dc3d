#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "model/subscription_info.h"
#endif

// The usage line of an external provider: a bar of used / total and the text
// "<used> / <total> · <expiry>". Nothing at all without information or with a total of 0.

namespace ovra::ui {

// "1.5GB / 100GB · Long term effective"
QString subscriptionUsageText(const SubscriptionInfo &info);

class SubscriptionInfoView : public QWidget
{
    Q_OBJECT

public:
    explicit SubscriptionInfoView(std::optional<SubscriptionInfo> info, QWidget *parent = nullptr);

    bool isEmptyBox() const { return m_empty; }
    // used / total, at most 1.
    double progress() const { return m_progress; }
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_empty = true;
    double m_progress = 0;
    QString m_text;
};

} // namespace ovra::ui
