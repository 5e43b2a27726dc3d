#pragma once

#include <functional>
#include <vector>

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/color_ext.h"
#include "viewmodel/view_model_context.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QSlider;

// The theme page: theme mode cards, the primary colour grid (with the scheme variant, a long
// press to delete a colour, add and reset), pure black and the text scale slider. Every control
// writes the theme settings at once.

namespace ovra {
class ThemeViewModel;
}

namespace ovra::ui {

class BaseScaffold;
class CommonCard;
class ColorSchemeBox;
class FilledButton;
class ListItem;

// The square tiles of the colour grid, laid out by the page's column rule.
class ThemeColorGrid : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeColorGrid(QWidget *parent = nullptr);

    void setTiles(QList<QWidget *> tiles);
    QList<QWidget *> tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<QWidget *> m_tiles;
};

class ThemeView : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeView(const ViewModelContext &context, QWidget *parent = nullptr);

    ThemeViewModel *model() const { return m_model; }
    QList<CommonCard *> modeCards() const { return m_modeCards; }
    ThemeColorGrid *colorGrid() const { return m_grid; }
    // The colour tiles in order (the system tile first), without the add tile.
    QList<ColorSchemeBox *> colorTiles() const { return m_colorTiles; }
    QWidget *addTile() const { return m_addTile; }
    FilledButton *variantButton() const { return m_variant; }
    FilledButton *cancelButton() const { return m_cancel; }
    QAbstractButton *resetButton() const { return m_reset; }
    // The delete buttons shown over the tiles of the marked colour.
    QList<QAbstractButton *> deleteButtons() const { return m_deleteButtons; }
    ListItem *pureBlackRow() const { return m_pureBlack; }
    ListItem *textScaleRow() const { return m_textScaleRow; }
    QSlider *textScaleSlider() const { return m_slider; }
    QLabel *textScaleLabel() const { return m_scaleLabel; }

    // The colour dialog, then the add.
    QCoro::Task<void> addColor();
    // The variant chooser.
    QCoro::Task<void> chooseVariant();

private:
    // Builds the rows (again, in the language now loaded).
    void buildContent();
    // Runs `apply` now and again whenever the theme changes (colours, text scale).
    void styled(std::function<void()> apply);
    void applyStyle();
    QWidget *buildModeRow();
    QWidget *buildColorRow();
    QWidget *buildPureBlackRow();
    QWidget *buildTextScaleRow();
    void refreshModes();
    void refreshColors();
    void refreshTextScale();

    ThemeViewModel *m_model;
    BaseScaffold *m_scaffold = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::vector<std::function<void()>> m_stylers;
    QList<CommonCard *> m_modeCards;
    ThemeColorGrid *m_grid = nullptr;
    QList<ColorSchemeBox *> m_colorTiles;
    QWidget *m_addTile = nullptr;
    QList<QAbstractButton *> m_deleteButtons;
    FilledButton *m_variant = nullptr;
    FilledButton *m_cancel = nullptr;
    QAbstractButton *m_reset = nullptr;
    ListItem *m_pureBlack = nullptr;
    ListItem *m_textScaleRow = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_scaleLabel = nullptr;
    bool m_busy = false;
};

} // namespace ovra::ui
