#pragma once

#include <QWidget>

namespace ovra {
class WebView;
} // namespace ovra

namespace ovra::ui {

// The support chat: the outside chat service's page in the web view, for the configured site
// and the current language. Nothing about the account is passed to it.
class CrispPage : public QWidget
{
    Q_OBJECT

public:
    explicit CrispPage(const QString &localeName, QWidget *parent = nullptr);

    WebView *webView() const { return m_view; }

private:
    WebView *m_view;
};

} // namespace ovra::ui
