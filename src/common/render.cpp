/*
 * Pauses frame production by taking the dispatcher's frame callbacks away, and resumes it by
 * putting them back. The pause is delayed through the throttler under the renderPause tag, so a
 * resume inside the delay cancels it.
 */
#include "common/render.h"

#include "common/app_log.h"

namespace ovra {

Render::Render(FrameDispatcher *dispatcher, Throttler *throttler)
    : m_dispatcher(dispatcher)
    , m_throttler(throttler ? *throttler : ovra::throttler())
{}

Render &Render::instance()
{
    // The instance is never deleted, so the `this` captured by a pending pause job stays valid.
    static auto *instance = new Render;
    return *instance;
}

void Render::setDispatcher(FrameDispatcher *dispatcher)
{
    m_dispatcher = dispatcher;
}

void Render::pause()
{
    m_throttler.call(
        FunctionTag::renderPause, [this] { _pause(); }, timing::kRenderPause);
}

void Render::resume()
{
    m_throttler.cancel(FunctionTag::renderPause);
    _resume();
}

void Render::active()
{
    resume();
    pause();
}

void Render::_pause()
{
    if (m_paused)
        return;
    m_paused = true;
    if (m_dispatcher) {
        // The callbacks are kept so that _resume restores the same ones. The m_paused guard stops
        // a second pause from overwriting them with the nulls set below.
        m_beginFrame = m_dispatcher->beginFrameCallback();
        m_drawFrame = m_dispatcher->drawFrameCallback();
        m_dispatcher->setBeginFrameCallback(nullptr);
        m_dispatcher->setDrawFrameCallback(nullptr);
    }
    appLog(QStringLiteral("pause"));
}

void Render::_resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_dispatcher) {
        m_dispatcher->setBeginFrameCallback(m_beginFrame);
        m_dispatcher->setDrawFrameCallback(m_drawFrame);
        m_dispatcher->scheduleFrame();
    }
    appLog(QStringLiteral("resume"));
}

} // namespace ovra
