#pragma once

#include <functional>

#include <QString>

#include "model/enums.h"

class QWidget;

namespace ovra {

// Builds the main page of a navigation entry. The screens register theirs at start-up; an entry
// without one shows an empty page with its title.
using PageBuilder = std::function<QWidget *(QWidget *parent)>;

void setPageBuilder(PageLabel label, PageBuilder builder);
QWidget *buildPage(PageLabel label, QWidget *parent = nullptr);

// The text of a navigation entry: the message whose key is the label's name.
QString pageTitle(PageLabel label);

} // namespace ovra
