/*
 * Turns a text into a QR picture and shows it in a focusable square widget that asks for options
 * on a secondary click or a long left press. qrCodeImage encodes the text's UTF-8 bytes and paints
 * whole-pixel black modules centred inside a white margin. QrCodeView keeps that image for its
 * current text, encoding again only when the text changes, and paints it over its fixed 200-pixel
 * area with a focus ring on top.
 */
#include "ui/panel/qr_code.h"

#include <memory>

#include <QContextMenuEvent>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <qrencode.h>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_style.h"
#include "ui/widgets/localized_page.h"

namespace ovra::ui {
namespace {

constexpr qint64 kQrLongPressMs = 500;

} // namespace

QImage qrCodeImage(const QString &text, int size, int margin)
{
    const QByteArray bytes = text.toUtf8();
    // The custom deleter frees the encoded symbol on every return path, including the early null
    // return below.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_L), &QRcode_free);
    // Encoding fails, for instance on text too long for any version, so a null image comes back;
    // QrCodeView then paints plain white.
    if (!code || code->width <= 0)
        return {};
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int inner = size - 2 * margin;
    // Whole pixels per module keep the edges sharp for scanners; the rest is spread around.
    const int module = std::max(1, inner / code->width);
    // Worked example: size 200 and margin 10 give inner 180; a 25-module symbol gets module 180 /
    // 25 = 7, covers 175 pixels, and starts at offset 10 + (180 - 175) / 2 = 12.
    const int offset = margin + (inner - module * code->width) / 2;
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(offset + x * module, offset + y * module, module, module,
                                 Qt::black);
    return image;
}

QrCodeView::QrCodeView(QWidget *parent)
    : QWidget(parent)
{
    // The fixed size matches the default size of qrCodeImage, so the picture is drawn one pixel
    // per logical pixel.
    setFixedSize(200, 200);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(appLocalizations.qrCode());
    followLanguageChanges(this, [this] { setAccessibleName(appLocalizations.qrCode()); });
}

void QrCodeView::setText(const QString &text)
{
    // Skips encoding again when the same text is set again, for example on each refresh of the
    // page that owns the view.
    if (text == m_text)
        return;
    m_text = text;
    m_picture = qrCodeImage(text);
    setAccessibleDescription(text);
    update();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The white ground is painted first, so an empty or failed code shows as a blank square.
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawImage(rect(), m_picture);
    if (showsFocusRing(this)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The 2-pixel pen is inset by 1 so the whole stroke stays inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void QrCodeView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event keeps it from reaching a parent's context menu handling.
    event->accept();
    emit optionsRequested();
}

void QrCodeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = QDateTime::currentMSecsSinceEpoch();
    QWidget::mousePressEvent(event);
}

void QrCodeView::mouseReleaseEvent(QMouseEvent *event)
{
    // A long press opens the options, as a secondary click does.
    if (event->button() == Qt::LeftButton && m_pressedAt >= 0 &&
        QDateTime::currentMSecsSinceEpoch() - m_pressedAt >= kQrLongPressMs)
        emit optionsRequested();
    // The reset means a release with no matching left press never counts as a long press.
    m_pressedAt = -1;
    QWidget::mouseReleaseEvent(event);
}

} // namespace ovra::ui
