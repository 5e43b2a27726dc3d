#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace ovra {

// The whole interface after a failed start: what happened, where the start-up log is, and the
// error text (selectable). Nothing on it acts; the user closes it.
class BootFailureWindow : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Ovra failed to start / 启动失败");
    static inline const QString kResetText = QStringLiteral(
        "Corrupt local settings were reset automatically. Please close this window and start "
        "Ovra again.\n本地配置损坏,已自动重置。请关闭本窗口后重新打开 Ovra,并重新登录。");
    static inline const QString kSupportText = QStringLiteral(
        "Please screenshot this page and contact support.\n请截图本页面并联系客服。");

    BootFailureWindow(const QString &errorText, bool settingsReset, QWidget *parent = nullptr);

    QString titleText() const;
    QString messageText() const;
    QString logText() const;
    QString errorText() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_log = nullptr;
    QPlainTextEdit *m_error = nullptr;
};

} // namespace ovra
