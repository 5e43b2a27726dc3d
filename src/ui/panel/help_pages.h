#pragma once

#include <QWidget>

namespace ovra {
class PageRegistry;
} // namespace ovra

namespace ovra::ui {

// The FAQ: an introduction with the way to support, then nine questions that open one by one.
class FaqPage : public QWidget
{
    Q_OBJECT

public:
    explicit FaqPage(PageRegistry &registry, QWidget *parent = nullptr);
};

} // namespace ovra::ui
