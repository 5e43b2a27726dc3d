#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

// Back handling. `CommonPopScope` keeps its page from being left by a pop attempt and lets an
// asynchronous callback decide; `SystemBackBlock` blocks the application's own back-or-exit
// handling (window close, Control+W, the home page's back action) while it exists.

namespace ovra::ui {

class Route;

class CommonPopScope : public QWidget
{
    Q_OBJECT

public:
    // Answers whether the page may be left; may await other work first.
    using OnPop = std::function<QCoro::Task<bool>()>;

    explicit CommonPopScope(OnPop onPop, QWidget *child = nullptr, QWidget *parent = nullptr);
    // The same with an answer known at once.
    static CommonPopScope *withAnswer(std::function<bool()> onPop, QWidget *child = nullptr,
                                      QWidget *parent = nullptr);
    ~CommonPopScope() override;

    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);

    // The route the scope sits in, once it is placed in a navigator.
    Route *route() const { return m_route; }
    // Registers with the route of the navigator the scope sits in; done when it is shown, and
    // may be called earlier by an owner that knows it is in place.
    void attach();
    // Leaves its route: later pop attempts no longer consult it.
    void detach();

    // A refused pop attempt: runs the callback, and pops the scope's route when it answers
    // true and the scope still exists.
    void handlePopAttempt();

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<> run();

    OnPop m_onPop;
    QPointer<QWidget> m_child;
    QPointer<Route> m_route;
    bool m_detached = false;
};

class SystemBackBlock : public QWidget
{
    Q_OBJECT

public:
    explicit SystemBackBlock(QWidget *child = nullptr, QWidget *parent = nullptr);
    // Clears the flag one event-loop turn after the block goes.
    ~SystemBackBlock() override;

    QWidget *child() const { return m_child; }

    // What sets the shared back-block flag (AppController::backBlock / unBackBlock); the shell
    // installs it. Without one, the flag is only kept here.
    using Handler = std::function<void(bool blocked)>;
    static void setHandler(Handler handler);
    // The flag as last set through the blocks (one event-loop turn after a change).
    static bool isBlocked();

private:
    static void schedule(bool blocked);

    QPointer<QWidget> m_child;
};

} // namespace ovra::ui
