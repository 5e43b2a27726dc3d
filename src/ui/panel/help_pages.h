#pragma once

#include <QWidget>

namespace ovra {
class PageRegistry;
class WebView;
} // namespace ovra

namespace ovra::ui {

// The FAQ: an introduction with the way to support, then nine questions that open one by one.
class FaqPage : public QWidget
{
    Q_OBJECT

public:
    explicit FaqPage(PageRegistry &registry, QWidget *parent = nullptr);
};

// The support chat: the outside chat service's page in the web view, for the configured site
// and the current language. Nothing about the account is passed to it.
class ChatPage : public QWidget
{
    Q_OBJECT

public:
    explicit ChatPage(const QString &localeName, QWidget *parent = nullptr);

    WebView *webView() const { return m_view; }

private:
    WebView *m_view;
};

} // namespace ovra::ui
