#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace ovra::ui {

// The QR code of a text (error correction L, the smallest version that holds it) as a picture:
// black square modules on white, `size` pixels square including a `margin` of white. A null
// image when the text cannot be encoded.
QImage qrCodeImage(const QString &text, int size = 200, int margin = 10);

// Shows the QR code of a text at 200 logical pixels, white ground; the context menu asks for the
// QR options.
class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    explicit QrCodeView(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // What is drawn, one pixel per logical pixel.
    QImage picture() const { return m_picture; }

    QSize sizeHint() const override { return {200, 200}; }

signals:
    void optionsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
    QImage m_picture;
    qint64 m_pressedAt = -1;
};

} // namespace ovra::ui
