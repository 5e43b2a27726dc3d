#include "ui/widgets/color_scheme_box.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/widgets/card.h"
#include "ui/widgets/icon.h"

namespace ovra::ui {

namespace {

SystemColors &installedSystemColors()
{
    static SystemColors colors;
    return colors;
}

// The 72 x 72 swatch: primary on the left half, secondary top right, tertiary bottom right,
// clipped to a rounded superellipse of radius 36.
class SchemeSwatch : public QWidget
{
public:
    explicit SchemeSwatch(QWidget *parent)
        : QWidget(parent)
    {
        // 72 across, smaller when the tile is: a grid of many columns gives less.
        setMinimumSize(16, 16);
        setMaximumSize(72, 72);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return {72, 72}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SchemeColors &c = schemeColorsOf(this);
        const double side = std::min(width(), height());
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        p.setClipPath(roundedSuperellipse(box, side / 2));
        const double x = box.x(), y = box.y();
        p.fillRect(QRectF(x, y, side / 2, side), c.primary);
        p.fillRect(QRectF(x + side / 2, y, side - side / 2, side / 2), c.secondary);
        p.fillRect(QRectF(x + side / 2, y + side / 2, side - side / 2, side - side / 2), c.tertiary);
    }
};

} // namespace

const SchemeColors &schemeColorsOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *box = qobject_cast<const PrimaryColorBox *>(w))
            return box->colors();
    }
    return theme().colors();
}

void PrimaryColorBox::setSystemColors(const SystemColors &colors)
{
    installedSystemColors() = colors;
}

const SystemColors &PrimaryColorBox::systemColors()
{
    return installedSystemColors();
}

Argb PrimaryColorBox::systemSeed(Brightness brightness)
{
    return systemPrimaryColor(installedSystemColors(), brightness);
}

PrimaryColorBox::PrimaryColorBox(std::optional<Argb> primaryColor, QWidget *child,
                                 bool ignoreConfig, QWidget *parent)
    : QWidget(parent)
    , m_primaryColor(primaryColor)
    , m_ignoreConfig(ignoreConfig)
{
    rebuild();
    // Registered before any child's listener, so children repaint with the new scheme.
    connect(&theme(), &Theme::changed, this, [this] {
        rebuild();
        update();
    });
    setChild(child);
}

void PrimaryColorBox::rebuild()
{
    const Brightness brightness = theme().brightness();
    Argb seed = 0;
    if (m_primaryColor)
        seed = *m_primaryColor;
    else if (m_ignoreConfig)
        seed = systemSeed(brightness);
    else
        // Without a colour and following the configuration: the theme's own seed.
        seed = theme().settings().seedColor;
    const SchemeVariant variant = theme().settings().variant;
    // The theme tells of every step of its colour blend; the scheme changes only with these.
    if (m_built && seed == m_seed && variant == m_variant && brightness == m_scheme.brightness)
        return;
    m_built = true;
    m_seed = seed;
    m_variant = variant;
    m_scheme = schemeFromSeed(seed, variant, brightness);
    m_colors = SchemeColors::from(m_scheme);
}

void PrimaryColorBox::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
    updateGeometry();
}

QSize PrimaryColorBox::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

void PrimaryColorBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------

ColorSchemeBox::ColorSchemeBox(std::optional<Argb> primaryColor, bool selected,
                               std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    m_box = new PrimaryColorBox(primaryColor, nullptr, true, this);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(8, 8, 8, 8);
    contentLayout->addWidget(new SchemeSwatch(content), 0, Qt::AlignCenter);

    auto *overlay = new QWidget;
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *overlayLayout = new QVBoxLayout(overlay);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    overlayLayout->addWidget(new SelectIcon(overlay), 0, Qt::AlignCenter);

    CommonCard::Options options;
    options.type = CommonCardType::plain;
    options.selected = selected;
    options.onPressed = std::move(onPressed);
    options.selectWidget = overlay;
    // The card is built inside the box, so it already paints with the generated scheme.
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_box->setChild(holder);
    m_card = new CommonCard(content, options, holder);
    holderLayout->addWidget(m_card);

    if (!primaryColor) {
        auto *badge = new IconView(Glyph::colorize, 20, this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_badge = badge;
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ColorSchemeBox::sizeHint() const
{
    return {88, 88};
}

void ColorSchemeBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A square, centred in whatever it is given.
    const int side = std::min(width(), height());
    m_box->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_badge) {
        const QRect box = m_box->geometry();
        m_badge->setGeometry(box.right() - 4 - 20 + 1, box.bottom() - 4 - 20 + 1, 20, 20);
        m_badge->raise();
    }
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_color_scheme_box.cpp"
