#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

namespace ovra {

class WebView;

// The gateway's page. The page itself is shown by the web view helper in its own window; this
// route stands for it in the window: it tells the user to finish the payment there, can bring
// the window back, and closes it when the route goes. Reaching the return address, or the
// window closing, pops the route; the payment watch decides what happened.
class PaymentWebViewPage : public QWidget
{
    Q_OBJECT

public:
    PaymentWebViewPage(QUrl url, QList<QUrl> resultUrls, QWidget *parent = nullptr);
    ~PaymentWebViewPage() override;

    WebView *webView() const { return m_webView; }
    // The helper program of the pages opened from now on (empty: the one beside the program).
    static void setHelperPath(const QString &path);

private:
    void open();
    void leave();

    QUrl m_url;
    QList<QUrl> m_resultUrls;
    WebView *m_webView = nullptr;
    bool m_leaving = false;
};

} // namespace ovra
