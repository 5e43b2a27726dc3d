#pragma once

class QWidget;

// The gallery's second page: the segmented tab bar, the grids, the charts, the colour wheel,
// the list and map editors and the screen kit.
QWidget *buildKitPage();
