#pragma once

#include <optional>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "ui/widgets/kit_button.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/material_icon.h"

class QLineEdit;
class QVBoxLayout;
class QVariantAnimation;

// The parts every account form is made of: the centred card it sits on, its titled fields with
// the validator's message under each, the wide button that turns into a progress indicator while
// its operation runs, text links, the error line under a button and the red transient message.
// Texts from the panel are shown as plain text.

namespace ovra::ui {

class FilledButton;
class SnackBar;

// A scrolling area holding one centred card: 400 wide when the area is wider than 460, else the
// area's width less 32. Lay the form out in `column()`.
class AccountFormCard : public QScrollArea
{
    Q_OBJECT

public:
    explicit AccountFormCard(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    QWidget *card() const { return m_card; }

    static int cardWidth(int available);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitCard();

    QWidget *m_card;
    QVBoxLayout *m_column;
};

// A bold, centred title and the centred line under it.
QLabel *formTitle(const QString &text, QWidget *parent = nullptr);
QLabel *formSubtitle(const QString &text, QWidget *parent = nullptr);
// The same for catalogue texts, read again after every language change (as are the catalogue
// texts the classes below take).
QLabel *formTitle(CatalogueText text, QWidget *parent = nullptr);
QLabel *formSubtitle(CatalogueText text, QWidget *parent = nullptr);

// A one-line outlined entry with its label and leading icon, and the validator's message under
// it. A hidden entry (a password) has an eye button at its end that shows and hides the text.
class AccountField : public QWidget
{
    Q_OBJECT

public:
    AccountField(const QString &label, MaterialIcon icon, bool hidden = false,
                 QWidget *parent = nullptr);
    AccountField(CatalogueText label, MaterialIcon icon, bool hidden = false,
                 QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString label() const;
    // A label of the panel's or one the page keeps up to date itself.
    void setLabel(const QString &label);
    QLineEdit *editor() const { return m_edit; }

    // Only for hidden entries.
    bool isTextHidden() const { return m_hidden; }
    void setTextHidden(bool hidden);
    FilledButton *toggle() const { return m_toggle; }

    // The validator's message under the field, shown in the language of the moment; none hides
    // it.
    void setError(CatalogueText error);
    QString errorText() const;

signals:
    void textChanged(const QString &text);
    // Enter in the entry.
    void submitted();
    // The eye button asks to show (false) or hide (true) the text.
    void hideToggled(bool hidden);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Frame;
    void applyTheme();
    void retranslate();

    Frame *m_frame;
    QLabel *m_label;
    QLineEdit *m_edit;
    FilledButton *m_toggle = nullptr;
    QLabel *m_error;
    CatalogueText m_labelText = nullptr;
    CatalogueText m_errorText = nullptr;
    MaterialIcon m_icon;
    bool m_hidden = false;
};

// The wide filled button of a form, 48 high, with an optional icon after its label. While busy
// it is disabled and a turning progress arc stands in for the label.
class BusyButton : public KitButton
{
    Q_OBJECT

public:
    explicit BusyButton(const QString &text, std::optional<MaterialIcon> icon = std::nullopt,
                        QWidget *parent = nullptr);
    explicit BusyButton(CatalogueText text, std::optional<MaterialIcon> icon = std::nullopt,
                        QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // Keeps the label's room (drawn invisible) under the arc instead of leaving it out.
    void setKeepLabelWhileBusy(bool keep) { m_keepLabel = keep; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<MaterialIcon> m_icon;
    QVariantAnimation *m_turn;
    bool m_busy = false;
    bool m_keepLabel = false;
};

// A text button in the primary colour with an icon before its label.
class LinkButton : public KitButton
{
    Q_OBJECT

public:
    LinkButton(const QString &text, std::optional<MaterialIcon> icon = std::nullopt,
               QWidget *parent = nullptr);
    LinkButton(CatalogueText text, std::optional<MaterialIcon> icon = std::nullopt,
               QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A text longer than the width wraps (at a large text scale) instead of being cut.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The room the text has in a button `width` wide, and the text's box there.
    int textRoom(int width) const;
    QRect wrappedText(int width) const;

    std::optional<MaterialIcon> m_icon;
};

// A plain-text line in the error colour, hidden while empty.
class FormErrorText : public QLabel
{
    Q_OBJECT

public:
    explicit FormErrorText(QWidget *parent = nullptr);
    void setMessage(const QString &message);
};

// A red transient message at the bottom of `host` (plain text).
SnackBar *showErrorMessage(QWidget *host, const QString &message);
// A transient message at the bottom of `host`.
SnackBar *showFormMessage(QWidget *host, const QString &message);
// Closes the page that holds `page` (a form page pushed on a navigator) and, when given, shows
// the message over what is left, so it is read on the page below. A page in no navigator hides.
void closeFormPage(QWidget *page, const QString &message = {});

} // namespace ovra::ui
