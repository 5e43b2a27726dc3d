#include "ui/widgets/color_value.h"

#include "moc_color_value.cpp"
