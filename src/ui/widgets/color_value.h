#pragma once

#include <QColor>
#include <QObject>

// An observable colour that its owner hands to a picker: tells its listeners when a different
// colour is assigned.

namespace ovra::ui {

class ColorValue : public QObject
{
    Q_OBJECT

public:
    explicit ColorValue(QColor color = {}, QObject *parent = nullptr)
        : QObject(parent)
        , m_color(std::move(color))
    {
    }

    QColor value() const { return m_color; }
    void setValue(const QColor &color)
    {
        if (color == m_color)
            return;
        m_color = color;
        emit changed(m_color);
    }

signals:
    void changed(const QColor &color);

private:
    QColor m_color;
};

} // namespace ovra::ui
