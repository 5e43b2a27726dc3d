/*
 * Evaluates a script in a new QuickJS runtime and context made for each call; the unique_ptr
 * deleters free both on every return. Limits are set on the runtime before the context exists, and
 * a Watchdog polled by the interrupt handler enforces the time limit. takeException and thrownText
 * turn errors into text, and the fail lambda chooses the timeout, memory or engine message. A
 * thenable result is settled through the job queue using global properties. The final value then
 * goes through JSON.stringify and is parsed into ordered JSON.
 */
#include "common/script_engine.h"

#include <chrono>
#include <memory>

extern "C" {
#include <quickjs.h>
}

namespace ovra {
namespace {

struct Watchdog
{
    std::chrono::steady_clock::time_point deadline;
    // Once set, it stays set, so every later interrupt check also stops the script, and fail can
    // tell a timeout from other errors.
    bool fired = false;
};

int interruptHandler(JSRuntime *, void *opaque)
{
    auto *dog = static_cast<Watchdog *>(opaque);
    // The engine calls this while the script runs; a nonzero return makes the engine abort the
    // script with an exception.
    if (std::chrono::steady_clock::now() >= dog->deadline)
        dog->fired = true;
    return dog->fired ? 1 : 0;
}

struct RuntimeDeleter
{
    void operator()(JSRuntime *rt) const { JS_FreeRuntime(rt); }
};
struct ContextDeleter
{
    void operator()(JSContext *ctx) const { JS_FreeContext(ctx); }
};

std::string toText(JSContext *ctx, JSValueConst value)
{
    const char *text = JS_ToCString(ctx, value);
    if (!text)
        return {};
    std::string result(text);
    JS_FreeCString(ctx, text);
    return result;
}

constexpr const char *kCannotShow = "the script threw a value that cannot be shown as text";

// A thrown value or a rejection reason as text, through its own toString. When that throws,
// kCannotShow; empty when the engine ran out of memory doing it.
std::string thrownText(JSContext *ctx, JSValueConst value)
{
    const char *converted = JS_ToCString(ctx, value);
    if (converted) {
        std::string text(converted);
        JS_FreeCString(ctx, converted);
        return text;
    }
    JSValue failure = JS_GetException(ctx);
    // A null exception means the engine could not even allocate an error. Otherwise the text of
    // the conversion's own failure is checked for an out-of-memory message.
    const bool memory =
        JS_IsNull(failure) || toText(ctx, failure).find("out of memory") != std::string::npos;
    // Clears any exception that the toText call above left pending, so the context holds none
    // afterwards.
    JS_FreeValue(ctx, JS_GetException(ctx));
    JS_FreeValue(ctx, failure);
    return memory ? std::string() : std::string(kCannotShow);
}

// The pending exception as text: "<Name>: <message>" plus the stack when the engine has one.
// Empty when the engine ran out of memory (it throws null when it cannot even make an error).
std::string takeException(JSContext *ctx)
{
    JSValue exception = JS_GetException(ctx);
    if (JS_IsNull(exception))
        return {};
    std::string text = thrownText(ctx, exception);
    // Empty and kCannotShow texts are returned unchanged; a stack is only added to a readable
    // message.
    if (text.empty() || text == kCannotShow) {
        JS_FreeValue(ctx, exception);
        return text;
    }
    if (JS_IsError(ctx, exception)) {
        JSValue stack = JS_GetPropertyStr(ctx, exception, "stack");
        if (JS_IsString(stack)) {
            std::string trace = toText(ctx, stack);
            while (!trace.empty() && (trace.back() == '\n' || trace.back() == ' '))
                trace.pop_back();
            if (!trace.empty())
                text += "\n" + trace;
        }
        JS_FreeValue(ctx, stack);
    }
    JS_FreeValue(ctx, exception);
    return text;
}

bool isThenable(JSContext *ctx, JSValueConst value)
{
    if (!JS_IsObject(value))
        return false;
    JSValue then = JS_GetPropertyStr(ctx, value, "then");
    const bool callable = JS_IsFunction(ctx, then);
    JS_FreeValue(ctx, then);
    return callable;
}

} // namespace

ScriptEngine::Outcome ScriptEngine::evaluate(std::string_view source,
                                             std::string_view fileName) const
{
    Outcome outcome;
    std::unique_ptr<JSRuntime, RuntimeDeleter> runtime(JS_NewRuntime());
    if (!runtime) {
        outcome.error = "the script engine could not start";
        return outcome;
    }
    JS_SetMemoryLimit(runtime.get(), m_limits.memoryBytes);
    JS_SetMaxStackSize(runtime.get(), m_limits.stackBytes);
    // The deadline counts from before the context is created, so setup time counts toward the
    // limit too.
    Watchdog dog{std::chrono::steady_clock::now() + m_limits.timeLimit.get()};
    JS_SetInterruptHandler(runtime.get(), interruptHandler, &dog);

    std::unique_ptr<JSContext, ContextDeleter> context(JS_NewContext(runtime.get()));
    if (!context) {
        outcome.error = "the script engine could not start (not enough memory)";
        return outcome;
    }
    JSContext *ctx = context.get();

    const std::string code(source);
    const std::string name(fileName);
    JSValue value = JS_Eval(ctx, code.c_str(), code.size(), name.c_str(), JS_EVAL_TYPE_GLOBAL);

    // Order matters here. A timeout can surface as any exception text, so dog.fired is checked
    // first. An empty text is how takeException and thrownText report memory exhaustion.
    auto fail = [&](std::string engineText) {
        if (dog.fired) {
            outcome.error = "the script was stopped after running longer than "
                            + std::to_string(m_limits.timeLimit.ms()) + " ms";
        } else if (engineText.empty() || engineText.find("out of memory") != std::string::npos) {
            outcome.error = "the script was stopped after using more than "
                            + std::to_string(m_limits.memoryBytes / (1024 * 1024))
                            + " MiB of memory";
        } else {
            outcome.error = std::move(engineText);
        }
    };

    if (JS_IsException(value)) {
        fail(takeException(ctx));
        return outcome;
    }

    if (isThenable(ctx, value)) {
        // Settle the promise through the job queue and keep its outcome on the global object.
        JSValue global = JS_GetGlobalObject(ctx);
        // JS_SetPropertyStr takes ownership of `value`, so it is not freed here. The global
        // property keeps the thenable alive while the jobs run.
        JS_SetPropertyStr(ctx, global, "__ovraPending", value);
        JS_FreeValue(ctx, global);
        // Promise.resolve adopts any thenable, so a plain object with a then method settles the
        // same way a promise does.
        static const char settle[] =
            "Promise.resolve(globalThis.__ovraPending).then("
            "v => { globalThis.__ovraSettled = { ok: true, value: v }; },"
            "e => { globalThis.__ovraSettled = { ok: false, error: e }; });";
        JSValue chained = JS_Eval(ctx, settle, sizeof(settle) - 1, "<settle>",
                                  JS_EVAL_TYPE_GLOBAL);
        if (JS_IsException(chained)) {
            fail(takeException(ctx));
            return outcome;
        }
        JS_FreeValue(ctx, chained);
        for (;;) {
            JSContext *jobContext = nullptr;
            // Returns 0 when the queue is empty and a negative number when a job threw; jobContext
            // names the context that job ran in.
            const int ran = JS_ExecutePendingJob(runtime.get(), &jobContext);
            if (ran == 0)
                break;
            if (ran < 0) {
                fail(takeException(jobContext ? jobContext : ctx));
                return outcome;
            }
        }
        global = JS_GetGlobalObject(ctx);
        JSValue settled = JS_GetPropertyStr(ctx, global, "__ovraSettled");
        JS_FreeValue(ctx, global);
        // A missing object means neither settle handler ran, for example when a then method never
        // calls either callback.
        if (!JS_IsObject(settled)) {
            JS_FreeValue(ctx, settled);
            outcome.error = "the script's promise never settled";
            return outcome;
        }
        JSValue ok = JS_GetPropertyStr(ctx, settled, "ok");
        const bool fulfilled = JS_ToBool(ctx, ok) > 0;
        JS_FreeValue(ctx, ok);
        if (!fulfilled) {
            JSValue error = JS_GetPropertyStr(ctx, settled, "error");
            // An empty-string reason would look like the memory case to fail, so it gets its own
            // message.
            const bool emptyText = JS_IsString(error) && toText(ctx, error).empty();
            std::string text = emptyText ? std::string() : thrownText(ctx, error);
            JS_FreeValue(ctx, error);
            JS_FreeValue(ctx, settled);
            if (emptyText)
                outcome.error = "the script's promise was rejected";
            else
                fail(std::move(text));
            return outcome;
        }
        // The earlier `value` was handed to the global property, so reassigning it here leaks
        // nothing; the fulfilled value takes its place for the JSON step.
        value = JS_GetPropertyStr(ctx, settled, "value");
        JS_FreeValue(ctx, settled);
    }

    // Undefined, functions and symbols stringify to undefined rather than a string. That leaves
    // outcome.value empty with no error.
    JSValue json = JS_JSONStringify(ctx, value, JS_UNDEFINED, JS_UNDEFINED);
    JS_FreeValue(ctx, value);
    if (JS_IsException(json)) {
        fail(takeException(ctx));
        return outcome;
    }
    if (JS_IsString(json)) {
        const std::string text = toText(ctx, json);
        try {
            // The round trip through JSON text gives an ordered_json that keeps the script's
            // property order.
            outcome.value = nlohmann::ordered_json::parse(text);
        } catch (const nlohmann::json::exception &e) {
            outcome.error = std::string("the script's result could not be read: ") + e.what();
        }
    }
    JS_FreeValue(ctx, json);
    return outcome;
}

} // namespace ovra
